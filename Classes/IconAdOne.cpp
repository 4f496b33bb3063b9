#include "IconAdOne.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "Constants.h"
#include "NativeBridge.h"
#include "Util.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/Menu.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

constexpr const char* kTag = "IconAd";
constexpr const char* kBadgePicture = "icon_new.png";
constexpr const char* kHiResMark = "-hd";
constexpr const char* kNewFlagOn = "1";

constexpr std::size_t kIconField = 1, kLinkField = 2, kTitleField = 3, kNewField = 4;

constexpr float kSlotX0 = 45.0f;       // panel x of slot 0's centre
constexpr float kSlotStep = 77.0f;     // from one slot to the next
constexpr float kIconY = 43.0f;
constexpr float kTitleY = 8.0f;
constexpr float kBadgeX0 = 64.0f;
constexpr float kBadgeY = 63.0f;
constexpr float kTitleFontSize = 10.0f;
constexpr float kIconSlotSide = 57.0f;                // points
constexpr float kTitleMaxWidth = kSlotStep - 4.0f;    // a little space between neighbours
constexpr unsigned char kPressedOpacity = 150;
constexpr char32_t kFirstPrintable = 0x20, kDelete = 0x7f, kLastC1 = 0x9f;
constexpr char32_t kFirstBidiEmbed = 0x202a, kLastBidiEmbed = 0x202e;      // LRE .. RLO
constexpr char32_t kFirstBidiIsolate = 0x2066, kLastBidiIsolate = 0x2069;  // LRI .. PDI

// An icon is a small picture (114 pixels on high-resolution screens); anything far larger is
// refused before it is decoded.
constexpr std::size_t kPictureMaxBytes = 512 * 1024;
constexpr int kPictureMaxSide = 512;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::uint32_t bigEndian32(const std::vector<char>& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

}  // namespace

float IconAdOne::slotX(int slot) { return kSlotX0 + kSlotStep * static_cast<float>(slot); }

IconAdOne* IconAdOne::create(const std::vector<std::string>& fields, int slot) {
    if (fields.size() <= kNewField) return nullptr;
    IconAdOne* icon = new IconAdOne(fields[kIconField], fields[kLinkField], fields[kTitleField],
                                    fields[kNewField], slot);
    if (!icon->init()) {
        icon->release();  // a request in flight keeps it until its callback has run
        return nullptr;
    }
    icon->autorelease();
    return icon;
}

IconAdOne::IconAdOne(const std::string& iconUrl, const std::string& linkUrl_,
                     const std::string& title_, const std::string& newFlag_, int slot_)
    : linkUrl(linkUrl_), title(title_), newFlag(newFlag_), slot(slot_) {
    std::string url = iconUrl;
    if (!Util::isRetina()) {
        const std::string::size_type hd = url.find(kHiResMark);
        if (hd != std::string::npos) url.erase(hd, std::char_traits<char>::length(kHiResMark));
    }
    if (url.empty()) return;  // no address (or one too long to keep): the slot stays empty
    HttpRequest* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setMaxBodyBytes(kPictureMaxBytes);
    request->setPictureMaxSide(kPictureMaxSide);  // decoded by the worker that receives it
    request->setResponseCallback(this, [this](HttpClient* c, HttpResponse* r) { onGetPng(c, r); });
    HttpClient::getInstance()->send(request);
    request->release();
}

IconAdOne::~IconAdOne() {}

bool IconAdOne::isOpenableLink(const std::string& url, bool phone) {
    // A control character (a tab, a line break, DEL, a C1 control such as U+0085) or a
    // character that turns the direction of text (which makes an address read as another)
    // has no place in an address, whatever a browser would make of it; nor has text that is
    // no UTF-8.
    for (std::size_t i = 0; i < url.size();) {
        char32_t c = 0;
        const std::size_t n = Utf8::decode(url, i, c);
        if (n == 0) return false;
        if (c < kFirstPrintable || (c >= kDelete && c <= kLastC1) || (c >= kFirstBidiEmbed && c <= kLastBidiEmbed) ||
            (c >= kFirstBidiIsolate && c <= kLastBidiIsolate))
            return false;
        i += n;
    }
    // On the phone a store link opens the store app; the desktop has none.
    if (phone && startsWithNoCase(url, "market://")) return true;
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool IconAdOne::isAcceptablePng(const std::vector<char>& bytes, int maxSide) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    constexpr std::size_t kHeaderEnd = 24;  // signature, IHDR length and type, width, height
    if (bytes.size() < kHeaderEnd) return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i)
        if (std::uint8_t(bytes[i]) != kSignature[i]) return false;
    if (bigEndian32(bytes, 8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' ||
        bytes[15] != 'R')
        return false;
    const std::uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
    const auto side = static_cast<std::uint32_t>(maxSide);
    return w >= 1 && h >= 1 && w <= side && h <= side;
}

void IconAdOne::onGetPng(HttpClient*, HttpResponse* response) {
    // Whatever bytes arrived were tried (decoded off the frame loop); a failed transfer has none.
    if (!response) return;
    Pixels* picture = response->getPicture();
    if (!picture || !isAcceptablePng(*response->getResponseData(), kPictureMaxSide)) return;
    Image* image = new Image();
    if (!image->initWithPixels(std::move(*picture))) {
        image->release();
        return;
    }
    Texture2D* texture = new Texture2D();
    const bool made = texture->initWithImage(image);
    image->release();
    if (!made) {
        texture->release();
        return;
    }
    Sprite* normal = Sprite::createWithTexture(texture);
    Sprite* pressed = Sprite::createWithTexture(texture);
    texture->release();
    if (!normal || !pressed) return;
    pressed->setOpacity(kPressedOpacity);

    const float x = slotX(slot);
    const std::string link = linkUrl;
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, [link](Ref*) { clickIcon(link); });
    if (!item) return;
    // A picture larger than its slot is shown scaled down to fit it, and so takes touches only
    // there (an item takes the touches inside its scaled box).
    const Size size = item->getContentSize();
    const float side = std::max(size.width, size.height);
    if (side > kIconSlotSide) item->setScale(kIconSlotSide / side);
    Menu* menu = Menu::create(item);
    menu->setPosition(x, kIconY);
    addChild(menu);

    // A title wider than its slot is cut to fit, with an ellipsis.
    const std::string shownTitle = Label::fitWidth(title, FONT_BOLD, kTitleFontSize, kTitleMaxWidth);
    if (Label* label = Label::createWithSystemFont(shownTitle, FONT_BOLD, kTitleFontSize)) {
        label->setPosition(x, kTitleY);
        addChild(label);
    }
    if (newFlag == kNewFlagOn) {
        if (Sprite* badge = Sprite::create(kBadgePicture)) {
            badge->setPosition(kBadgeX0 + kSlotStep * static_cast<float>(slot), kBadgeY);
            addChild(badge);
        }
    }
}

void IconAdOne::clickIcon(const std::string& url) {
    Util::sound(SE_CURSOR);
    // The link comes from the network: only web addresses (and on the phone store links) go to
    // the browser.
    if (!isOpenableLink(url, kOnThePhone)) {
        log(LOG_WARN, kTag, "IconAd: not a web address, ignored: %s", url.c_str());
        return;
    }
    NativeBridge::showBrowser(url.c_str());
}
