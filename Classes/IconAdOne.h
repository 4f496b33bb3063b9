// One downloaded promotion icon on the panel: its picture as a button that opens the app's
// link, the title under it and the "new" badge.
#pragma once
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Sprite.h"

class IconAdOne : public eng::Sprite {
public:
    /// An icon from the fields of one list entry (1: picture URL, 2: link, 3: title, 4: new
    /// flag) in `slot` 0 to 3; its picture download starts at once. Null if `fields` is short.
    static IconAdOne* create(const std::vector<std::string>& fields, int slot);
    /// Keeps the link, title, flag and slot and starts the download of the picture (without
    /// "-hd" on normal-resolution screens).
    IconAdOne(const std::string& iconUrl, const std::string& linkUrl, const std::string& title,
              const std::string& newFlag, int slot);
    ~IconAdOne() override;

    /// The picture request's response callback: shows the picture, title and badge, or
    /// leaves the slot empty when the bytes are no acceptable picture.
    void onGetPng(eng::HttpClient* client, eng::HttpResponse* response);
    /// A tap on an icon: the cursor sound, then the link in the browser (see isOpenableLink).
    static void clickIcon(const std::string& url);

    /// True for a link the browser may be given: an http or https address, or on the phone
    /// also a store link (market://), in UTF-8 without control characters (C0, DEL, C1) and
    /// without characters that turn the direction of text (U+202A-U+202E, U+2066-U+2069).
    static bool isOpenableLink(const std::string& url, bool phone);
#ifdef __ANDROID__
    static constexpr bool kOnThePhone = true;
#else
    static constexpr bool kOnThePhone = false;
#endif
    /// True when `bytes` start like a PNG whose header gives a width and height from 1 to
    /// `maxSide` pixels.
    static bool isAcceptablePng(const std::vector<char>& bytes, int maxSide);

    const std::string& getLinkUrl() const { return linkUrl; }
    const std::string& getTitle() const { return title; }
    const std::string& getNewFlag() const { return newFlag; }
    int getSlot() const { return slot; }

    /// Panel x of the centre of `slot`.
    static float slotX(int slot);

private:
    std::string linkUrl;
    std::string title;
    std::string newFlag;
    int slot = 0;
};
