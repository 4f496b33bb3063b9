#include "IconAd.h"

#include <cstdlib>

#include "Constants.h"
#include "IconAdOne.h"
#include "NativeBridge.h"
#include "Settings.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using namespace eng;

namespace {

constexpr const char* kTag = "IconAd";
constexpr const char* kListPath = "/icon/txt/list_android.txt";
constexpr const char* kBackPicture = "icon_back.png";

constexpr int kSlots = 4;
constexpr std::size_t kMinFields = 6;
constexpr std::size_t kIdField = 0;
constexpr std::size_t kWeightField = 5;
// One chance in four for the second line: the two lowest bits of a draw both 0.
constexpr long kSecondLineMask = 3;
// A draw that keeps hitting shown ids gives up after this many tries (the pool may be nearly
// all shown ids with huge weights).
constexpr int kMaxDrawsPerSlot = 256;
// The promotion list is a few lines of text.
constexpr std::size_t kListMaxBytes = 64 * 1024;

// Built-in icons, each a 57-point picture named after the app id.
struct LocalApp {
    const char* id;
    const char* title;
};
constexpr LocalApp kLocalApps[kSlots] = {
    {"kite2", "カイト２"},
    {"arrow", "アロー"},
    {"tumble", "タンブル"},
    {"glider3", "グライダー３"},
};
constexpr float kLocalMenuX = 160.0f;
constexpr float kIconY = 43.0f;       // centre of the icons, panel points
constexpr float kTitleY = 8.0f;       // centre of the titles
constexpr float kLocalGap = 20.0f;    // between neighbouring built-in icons
constexpr float kTitleFontSize = 10.0f;

unsigned long long totalTickets(const IconAd::TicketPool& pool) {
    unsigned long long total = 0;
    for (const IconAd::Ticket& t : pool) total += static_cast<unsigned long long>(t.weight);
    return total;
}

// The line holding ticket `index` when the lines are laid out `weight` times each, in order.
const std::string& lineOfTicket(const IconAd::TicketPool& pool, unsigned long long index) {
    for (const IconAd::Ticket& t : pool) {
        const auto w = static_cast<unsigned long long>(t.weight);
        if (index < w) return t.line;
        index -= w;
    }
    return pool.back().line;
}

}  // namespace

std::string IconAd::listUrl() { return Settings::iconServerOrigin + kListPath; }

IconAd* IconAd::create() {
    IconAd* panel = new IconAd();
    if (!panel->initWithFile(kBackPicture)) {
        delete panel;
        return nullptr;
    }
    panel->setAnchorPoint(Vec2(0.5f, 0.0f));
    panel->setPosition(Director::getInstance()->getVisibleSize().width / 2, 0.0f);
    panel->autorelease();
    return panel;
}

IconAd::~IconAd() {}

void IconAd::showIcon() {
    HttpRequest* request = new HttpRequest();
    request->setUrl(listUrl());
    request->setRequestType(HttpRequest::Type::GET);
    request->setMaxBodyBytes(kListMaxBytes);
    request->setResponseCallback(this, [this](HttpClient* c, HttpResponse* r) { onHttpRequest(c, r); });
    HttpClient::getInstance()->send(request);
    request->release();
    log(LOG_DEBUG, kTag, "IconAd: 通信開始");
}

void IconAd::onHttpRequest(HttpClient*, HttpResponse* response) {
    log(LOG_DEBUG, kTag, "IconAd: 通信終了");
    if (!response || !response->isSucceed()) {
        log(LOG_DEBUG, kTag, "IconAd: 通信エラー");
        localIcon();
        return;
    }
    const std::vector<char>& data = *response->getResponseData();
    const std::vector<std::string> lines = Util::split(std::string(data.begin(), data.end()), '\n');

    TicketPool pool;
    shownIds.push_back(APP_NAME);
    int accepted = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Util::split(line, ' ');
        if (fields.size() < kMinFields) break;
        const long weight = std::atoi(fields[kWeightField].c_str());
        if (weight > 0) pool.push_back(Ticket{line, weight});
        const std::string& id = fields[kIdField];
        if (accepted == 0 && id != APP_NAME) {
            placeIcon(fields);
        } else if (accepted == 1) {
            const bool wins = (lrand48() & kSecondLineMask) == 0;
            if (wins && id != APP_NAME) placeIcon(fields);
        }
        ++accepted;
    }
    if (accepted == 0) return;
    const int draws = kSlots - shownCount;
    for (int i = 0; i < draws; ++i) randomIcon(pool);
}

void IconAd::randomIcon(TicketPool pool) {
    if (!hasDrawableTicket(pool)) {
        log(LOG_DEBUG, kTag, "IconAd: nothing left to draw");
        return;
    }
    const unsigned long long total = totalTickets(pool);
    for (int attempt = 0; attempt < kMaxDrawsPerSlot; ++attempt) {
        const auto index = static_cast<unsigned long long>(lrand48()) % total;
        const std::vector<std::string> fields = Util::split(lineOfTicket(pool, index), ' ');
        const std::string& id = fields[kIdField];
        bool same = false;
        for (const std::string& shown : shownIds) {
            log(LOG_DEBUG, kTag, "disp:%s random:%s", shown.c_str(), id.c_str());
            if (shown == id) {
                log(LOG_DEBUG, kTag, "同じ");
                same = true;
                break;
            }
        }
        if (!same) {
            placeIcon(fields);
            return;
        }
    }
    log(LOG_DEBUG, kTag, "IconAd: no new id after %d draws", kMaxDrawsPerSlot);
}

void IconAd::placeIcon(const std::vector<std::string>& fields) {
    if (shownCount >= kSlots) return;
    if (IconAdOne* icon = IconAdOne::create(fields, shownCount)) addChild(icon);
    ++shownCount;
    shownIds.push_back(fields[kIdField]);
}

bool IconAd::isShown(const std::string& id) const {
    for (const std::string& s : shownIds)
        if (s == id) return true;
    return false;
}

bool IconAd::hasDrawableTicket(const TicketPool& pool) const {
    for (const Ticket& t : pool)
        if (t.weight > 0 && !isShown(Util::split(t.line, ' ')[kIdField])) return true;
    return false;
}

void IconAd::localIcon() {
    std::vector<MenuItem*> items;
    for (const LocalApp& app : kLocalApps) {
        const std::string url = Settings::storeProductUrl(app.id, "");
        MenuItemSprite* item = Util::createMenuItem((std::string(app.id) + ".png").c_str(), [url](Ref*) {
            Util::sound(SE_CURSOR);
            NativeBridge::showBrowser(url.c_str());
        });
        if (item) items.push_back(item);
    }
    if (!items.empty()) {
        Menu* menu = Menu::createWithArray(items);
        menu->alignItemsHorizontallyWithPadding(kLocalGap);
        menu->setPosition(kLocalMenuX, kIconY);
        addChild(menu);
    }
    for (int k = 0; k < kSlots; ++k) localName(kLocalApps[k].title, IconAdOne::slotX(k), kTitleY);
}

void IconAd::localName(const std::string& text, float x, float y) {
    Label* label = Label::createWithSystemFont(text, FONT_BOLD, kTitleFontSize);
    if (!label) return;
    label->setPosition(x, y);
    addChild(label);
}
