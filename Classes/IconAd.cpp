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
#include "engine/Utf8.h"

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
// A draw that keeps hitting shown ids is redrawn this many times, then drawn once among the
// ids not shown yet: the same odds as redrawing for ever, without its cost when the pool is
// nearly all shown ids with huge weights.
constexpr int kRedrawsPerSlot = 256;
// lrand48 gives 31 bits: a larger total is drawn from two of its values.
constexpr unsigned long long kOneDrawRange = 1ULL << 31;
constexpr int kDrawBits = 31;
// Fields of a list line are kept to these many bytes: an id (or any other field) longer is
// cut, an address longer is dropped (a title is cut again to fit its slot).
constexpr std::size_t kMaxIdBytes = 256;
constexpr std::size_t kMaxFieldBytes = 512;
constexpr std::size_t kIconField = 1, kLinkField = 2;
// The promotion list is a few lines of text: what is read of it is cut to this size, at the
// end of its last whole line. A longer list is fetched up to kListFetchMaxBytes (more is a
// failed request) so that its first lines still count.
constexpr std::size_t kListMaxBytes = 64 * 1024;
constexpr std::size_t kListFetchMaxBytes = 1024 * 1024;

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

// The entry holding ticket `index` when the entries are laid out `weight` times each, in order.
const IconAd::Ticket& entryOfTicket(const IconAd::TicketPool& pool, unsigned long long index) {
    for (const IconAd::Ticket& t : pool) {
        const auto w = static_cast<unsigned long long>(t.weight);
        if (index < w) return t;
        index -= w;
    }
    return pool.back();
}

// A ticket number below `total`: one lrand48 value while the total fits in its range, two
// (62 bits, far more than any list's total) past it.
unsigned long long drawTicket(unsigned long long total) {
    const auto first = static_cast<unsigned long long>(lrand48());
    if (total <= kOneDrawRange) return first % total;
    const auto second = static_cast<unsigned long long>(lrand48());
    return ((first << kDrawBits) | second) % total;
}

// The fields of a list line kept within their lengths.
std::vector<std::string> boundedFields(std::vector<std::string> fields) {
    if (fields.size() > kMinFields) fields.resize(kMinFields);  // the rest is never read
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t cap = k == kIdField ? kMaxIdBytes : kMaxFieldBytes;
        if (fields[k].size() <= cap) continue;
        const bool address = k == kIconField || k == kLinkField;
        fields[k] = address ? std::string() : Utf8::truncate(fields[k], cap);
    }
    return fields;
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
    request->setMaxBodyBytes(kListFetchMaxBytes);
    request->setResponseCallback(this, [this](HttpClient* c, HttpResponse* r) { onHttpRequest(c, r); });
    HttpClient::getInstance()->send(request);
    request->release();
    log(LOG_DEBUG, kTag, "IconAd: 通信開始");
}

void IconAd::onHttpRequest(HttpClient*, HttpResponse* response) {
    log(LOG_DEBUG, kTag, "IconAd: 通信終了");
    if (!response || !response->isSucceed()) {
        log(LOG_DEBUG, kTag, "IconAd: 通信エラー");
        // Why, in the engine's words: a timeout, the size cap, an HTTP status, TLS, a refused
        // redirect.
        const std::string why = response ? response->getErrorBuffer() : std::string();
        log(LOG_WARN, kTag, "IconAd: the list could not be fetched: %s", why.empty() ? "no answer" : why.c_str());
        localIcon();
        return;
    }
    const std::vector<char>& data = *response->getResponseData();
    std::string text(data.begin(), data.end());
    if (text.size() > kListMaxBytes) {
        const std::string::size_type end = text.rfind('\n', kListMaxBytes - 1);
        text.resize(end == std::string::npos ? 0 : end + 1);
        log(LOG_INFO, kTag, "IconAd: the list has %zu bytes; its first %zu (whole lines) are read", data.size(),
            text.size());
    }
    const std::vector<std::string> lines = Util::split(text, '\n');

    TicketPool pool;
    shownIds.push_back(APP_NAME);
    int accepted = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> fields = Util::split(line, ' ');
        if (fields.size() < kMinFields) break;
        const long weight = std::atoi(fields[kWeightField].c_str());
        fields = boundedFields(std::move(fields));
        if (weight > 0) pool.push_back(Ticket{fields, weight});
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
    for (int attempt = 0; attempt < kRedrawsPerSlot; ++attempt) {
        const Ticket& drawn = entryOfTicket(pool, drawTicket(total));
        const std::string& id = drawn.fields[kIdField];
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
            placeIcon(drawn.fields);
            return;
        }
    }
    TicketPool rest;
    for (Ticket& t : pool)
        if (!isShown(t.fields[kIdField])) rest.push_back(std::move(t));
    log(LOG_DEBUG, kTag, "IconAd: drawing among the %zu entries not shown after %d draws", rest.size(),
        kRedrawsPerSlot);
    placeIcon(entryOfTicket(rest, drawTicket(totalTickets(rest))).fields);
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
        if (t.weight > 0 && !isShown(t.fields[kIdField])) return true;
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
