// The promotion panel along the bottom of the title scene: four icons of the maker's other
// apps, picked from a list fetched over HTTP, or four built-in ones when the list is out of reach.
#pragma once
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Sprite.h"

class IconAd : public eng::Sprite {
public:
    /// One line of the list (its fields) with its number of lottery tickets. A pool of these
    /// draws exactly as the line repeated `weight` times would, without holding the copies.
    struct Ticket {
        std::vector<std::string> fields;
        long weight = 0;
    };
    using TicketPool = std::vector<Ticket>;

    /// The panel on its background "icon_back.png", centred on the bottom edge; null if the
    /// picture cannot be loaded.
    static IconAd* create();
    ~IconAd() override;

    /// Sends the list request; its response fills the panel.
    void showIcon();
    /// The list request's response callback.
    void onHttpRequest(eng::HttpClient* client, eng::HttpResponse* response);
    /// One lottery draw: places an icon for a drawn id not shown yet, with the odds of drawing
    /// again until such an id comes up. Ends without an icon only when no such id is left.
    void randomIcon(TicketPool pool);
    /// The four built-in icons and their titles.
    void localIcon();
    /// Adds one title label at (x, y) of the panel.
    void localName(const std::string& text, float x, float y);

    int getShownCount() const { return shownCount; }
    const std::vector<std::string>& getShownIds() const { return shownIds; }

    /// Address of the promotion list.
    static std::string listUrl();

private:
    IconAd() = default;
    void placeIcon(const std::vector<std::string>& fields);
    bool hasDrawableTicket(const TicketPool& pool) const;
    bool isShown(const std::string& id) const;

    int shownCount = 0;
    std::vector<std::string> shownIds;
};
