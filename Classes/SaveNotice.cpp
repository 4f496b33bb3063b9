/*
 * Puts up a label only while progress waits in the record store; on entering the scene it asks for
 * a retry, then polls every frame until nothing waits.
 */
#include "SaveNotice.h"

#include <new>

#include "Constants.h"
#include "RecordStore.h"

using namespace eng;

namespace {
constexpr int kNoticeZ = 10;  // over everything else on the scene
}  // namespace

void SaveNotice::addTo(Node* layer, const Vec2& position) {
    if (!RecordStore::get().progressWaiting()) return;
    SaveNotice* n = new (std::nothrow) SaveNotice();
    if (!n) return;
    if (!n->initWithSystemFont(kText, FONT_BOLD, kFontSize, Size(), TextHAlignment::CENTER)) {
        delete n;
        return;
    }
    // Only after init succeeds: the failure path above deletes the object itself.
    n->autorelease();
    n->setPosition(position);
    layer->addChild(n, kNoticeZ);
}

void SaveNotice::onEnter() {
    Label::onEnter();
    RecordStore::get().retryNow();
    scheduleUpdate();
}

void SaveNotice::update(float) {
    if (RecordStore::get().poll()) return;
    unscheduleUpdate();
    // Comes last, as the parent may hold the last reference.
    removeFromParent();
}
