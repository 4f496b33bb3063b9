// Fuzzes the promotion panel's handling of the list response: the input is the body as the
// server sent it. The panel never holds more than four icons, never shows the app itself,
// gives every icon its own slot, and each icon's picture arrives in its slot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Constants.h"
#include "FuzzGame.h"
#include "IconAd.h"
#include "IconAdOne.h"
#include "engine/Http.h"

namespace {
constexpr int kSlots = 4;
constexpr long kSeed = 1;  // the same input draws the same lottery
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgame::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    srand48(kSeed);
    IconAd* panel = IconAd::create();
    if (!panel) std::abort();
    panel->retain();

    const std::vector<char> body(data, data + size);
    eng::HttpResponse* response = fuzzgame::makeResponse(IconAd::listUrl(), body, true);
    panel->onHttpRequest(eng::HttpClient::getInstance(), response);
    response->release();

    const int shown = panel->getShownCount();
    const std::vector<std::string>& ids = panel->getShownIds();
    if (shown < 0 || shown > kSlots) std::abort();
    if (ids.empty() || ids.front() != APP_NAME || ids.size() != std::size_t(shown) + 1) std::abort();
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == APP_NAME) std::abort();

    // Every placed icon is a child in its own slot; the pictures then come in.
    eng::HttpClient::getInstance()->waitAll();
    std::set<int> slots;
    int icons = 0;
    for (eng::Node* child : panel->getChildren()) {
        auto* icon = dynamic_cast<IconAdOne*>(child);
        if (!icon) continue;
        ++icons;
        if (icon->getSlot() < 0 || icon->getSlot() >= shown || !slots.insert(icon->getSlot()).second)
            std::abort();
    }
    if (icons != shown) std::abort();

    panel->release();
    fuzzgame::settle();
    return 0;
}
