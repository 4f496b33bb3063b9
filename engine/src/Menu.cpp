// Menus: items with callbacks, sprite items with a pressed image, and the menu taking taps.
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Json.h"
#include "engine/MenuFocus.h"
#include "engine/Renderer.h"

namespace eng {

// --- MenuItem -------------------------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool MenuItem::initWithCallback(MenuCallback cb) {
    if (!Node::init()) return false;
    callback_ = std::move(cb);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may drop the last other reference to this item (or reset it): keep both alive.
    MenuCallback cb = callback_;
    retain();
    cb(this);
    release();
}

namespace {
// The focus highlight: a bright ring with a dark edge, so that it reads on light and dark
// pictures alike, a little outside the button. Sizes in design points.
constexpr float kRingGap = 2, kRingWidth = 3, kEdgeWidth = 1.5f;
const Color3B kRingColor{255, 214, 0};
const Color3B kEdgeColor{40, 20, 0};
constexpr unsigned char kEdgeOpacity = 200;

/// Four bars of width `w` around `inner` grown by `grow`, in the item's local points.
void ring(Renderer& r, const Affine& toWorld, const Rect& inner, float grow, float w,
          const Color3B& c, unsigned char opacity) {
    const float x0 = inner.origin.x - grow - w, y0 = inner.origin.y - grow - w;
    const float x1 = inner.origin.x + inner.size.width + grow, y1 = inner.origin.y + inner.size.height + grow;
    const float width = x1 + w - x0, height = y1 + w - y0;
    r.fillRect(toWorld, Rect(x0, y0, width, w), c, opacity);
    r.fillRect(toWorld, Rect(x0, y1, width, w), c, opacity);
    r.fillRect(toWorld, Rect(x0, y0 + w, w, height - 2 * w), c, opacity);
    r.fillRect(toWorld, Rect(x1, y0 + w, w, height - 2 * w), c, opacity);
}
}  // namespace

void MenuItem::visit(Renderer& r, const Affine& parent, bool parentVisible) {
    Node::visit(r, parent, parentVisible);
    if (!parentVisible || !isVisible() || !MenuFocus::showsHighlight(this)) return;
    const Affine toWorld = parent.concat(getNodeToParentTransform());
    const Rect box(0, 0, getContentSize().width, getContentSize().height);
    ring(r, toWorld, box, kRingGap - kEdgeWidth, kEdgeWidth, kEdgeColor, kEdgeOpacity);
    ring(r, toWorld, box, kRingGap, kRingWidth, kRingColor, 255);
    ring(r, toWorld, box, kRingGap + kRingWidth, kEdgeWidth, kEdgeColor, kEdgeOpacity);
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

// --- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, MenuCallback cb) {
    auto* item = new MenuItemSprite();
    if (!item->initWithNormalSprite(normalSprite, selectedSprite, std::move(cb))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* sel, MenuCallback cb) {
    if (!normal || !initWithCallback(std::move(cb))) return false;
    // The images fill the item's box from its bottom-left corner.
    normal_ = normal;
    normal_->setAnchorPoint(Vec2(0, 0));
    normal_->setPosition(Vec2(0, 0));
    addChild(normal_);
    if (sel) {
        selectedImg_ = sel;
        selectedImg_->setAnchorPoint(Vec2(0, 0));
        selectedImg_->setPosition(Vec2(0, 0));
        selectedImg_->setVisible(false);
        addChild(selectedImg_);
    }
    setContentSize(normal_->getContentSize());
    return true;
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (selectedImg_) {
        normal_->setVisible(false);
        selectedImg_->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    normal_->setVisible(true);
    if (selectedImg_) selectedImg_->setVisible(false);
}

namespace {
std::string pictureOf(const Node* n) {
    auto* s = dynamic_cast<const Sprite*>(n);
    return s && s->getTexture() ? s->getTexture()->getName() : std::string();
}
}  // namespace

void MenuItemSprite::dumpExtra(JsonWriter& w) const {
    std::string normal = pictureOf(normal_);
    if (!normal.empty()) w.field("picture", normal);
    std::string sel = pictureOf(selectedImg_);
    if (!sel.empty()) w.field("selected", sel);
}

// --- Menu -----------------------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item) { return createWithArray({item}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->initWithArray(items)) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Node::init()) return false;
    // The menu's origin is its position; items are placed around it.
    setAnchorPoint(Vec2(0, 0));
    Director* d = Director::getInstance();
    Size vis = d->getVisibleSize();
    Vec2 org = d->getVisibleOrigin();
    setPosition(Vec2(org.x + vis.width / 2, org.y + vis.height / 2));
    for (MenuItem* item : items)
        if (item) addChild(item);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || selectedItem_) return false;
        MenuItem* item = itemForTouch(t->getLocation());
        if (!item) return false;
        selectedItem_ = item;
        item->selected();
        return true;
    };
    listener->onTouchMoved = [this](Touch* t, Event*) {
        forgetRemovedSelection();
        MenuItem* item = itemForTouch(t->getLocation());
        if (item == selectedItem_) return;
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = item;
        if (selectedItem_) selectedItem_->selected();
    };
    listener->onTouchEnded = [this](Touch* t, Event*) {
        forgetRemovedSelection();
        MenuItem* item = selectedItem_;
        selectedItem_ = nullptr;
        if (!item) return;
        item->unselected();
        if (itemForTouch(t->getLocation()) != item) return;
        // The callback may remove this menu: keep it (and the item) alive until it returns.
        retain();
        item->retain();
        item->activate();
        item->release();
        release();
    };
    listener->onTouchCancelled = [this](Touch*, Event*) {
        forgetRemovedSelection();
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::forgetRemovedSelection() {
    // The pressed item may have been taken out of the menu (and freed) since the touch began;
    // compare pointers only.
    if (!selectedItem_) return;
    for (Node* c : getChildren())
        if (c == selectedItem_) return;
    selectedItem_ = nullptr;
}

MenuItem* Menu::itemForTouch(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    const auto& kids = getChildren();
    // Topmost first: the reverse of drawing order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& kids = getChildren();
    if (kids.empty()) return;
    float width = padding * float(kids.size() - 1);
    for (const Node* c : kids) width += c->getContentSize().width * c->getScaleX();
    float x = -width / 2;
    for (Node* c : kids) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace eng
