// Sprite: a node that shows one texture.
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Renderer.h"

namespace eng {

// A node that shows one texture at a time, centred on its anchor. The create functions pair `new`
// with an init step and either autorelease the finished sprite or release it and return null.
// Texture changes all end in setTexture, which swaps the held reference and sizes the node, and
// draw then passes that size and texture to the renderer.
Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    if (!s->initWithFile(file)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
    auto* s = new Sprite();
    if (!s->initWithTexture(tex)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Sprite::init() { return initWithTexture(nullptr); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(file);
    if (!tex) return false;
    return initWithTexture(tex);
}

bool Sprite::initWithTexture(Texture2D* tex) {
    if (!Node::init()) return false;
    setTexture(tex);
    return true;
}

void Sprite::setTexture(Texture2D* tex) {
    // Retain comes before release: if the same texture is set again and this sprite holds its last
    // reference, releasing first would destroy it.
    if (tex) tex->retain();
    if (texture_) texture_->release();
    texture_ = tex;
    setContentSize(tex ? tex->getContentSize() : Size());
}

void Sprite::setTexture(const std::string& file) {
    // A file that cannot be loaded gives null here, so the old picture is dropped and the size
    // becomes zero.
    setTexture(Director::getInstance()->getTextureCache()->addImage(file));
}

void Sprite::draw(Renderer& r, const Affine& toWorld) {
    if (!texture_) return;
    const Size& s = getContentSize();
    r.drawTexture(texture_, toWorld, s.width, s.height, getOpacity(), nullptr, getColor());
}

void Sprite::dumpExtra(JsonWriter& w) const {
    if (texture_ && !texture_->getName().empty()) w.field("picture", texture_->getName());
}

}  // namespace eng
