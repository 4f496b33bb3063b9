// The director (scenes, pause, the frame), the view's show-all mapping, and the fade
// transition between scenes.
#include "engine/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Events.h"
#include "engine/MenuFocus.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

namespace eng {

// --- GLView ---------------------------------------------------------------------------------

namespace {
GLContextAttrs g_contextAttrs;
}

// The view is autoreleased: it must be retained, as setOpenGLView() does, before the pool drains.
GLView* GLView::create(const std::string& name) {
    auto* v = new GLView();
    v->name_ = name;
    v->autorelease();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& a) { g_contextAttrs = a; }
GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

// The policy argument is ignored, and a size that is not positive leaves the previous one in
// place.
void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (w > 0 && h > 0) design_ = Size(w, h);
}

// The smaller ratio wins so the whole design fits: 320x480 on a 1280x960 output gives min(4, 2) =
// 2.
float GLView::getScale() const {
    if (design_.width <= 0 || design_.height <= 0) return 1.0f;
    const Size out = getOutputSize();
    return std::min(out.width / design_.width, out.height / design_.height);
}

// Centres the scaled design and leaves equal bars: 320x480 on 1280x960 gives a 640x960 area
// starting at x = 320.
Rect GLView::getViewportRect() const {
    const float s = getScale();
    const float w = design_.width * s, h = design_.height * s;
    const Size out = getOutputSize();
    return Rect((out.width - w) / 2, (out.height - h) / 2, w, h);
}

// Output y grows downwards and design y upwards, hence the flip. With 320x480 on 1280x960, pixel
// (320, 0) becomes (0, 480).
Vec2 GLView::convertToDesign(float px, float py) const {
    const float s = getScale();
    const Rect vp = getViewportRect();
    return Vec2((px - vp.origin.x) / s, design_.height - (py - vp.origin.y) / s);
}

// --- Director -------------------------------------------------------------------------------

namespace {
Director* g_director = nullptr;

// A null scene gives false, so callers may pass running_ before there is one.
bool isFade(const Scene* s) { return dynamic_cast<const TransitionFade*>(s) != nullptr; }

/// The trace name of a scene: the class of its first layer.
std::string layerName(const Scene* s) {
    const std::vector<Node*>& children = s->getChildren();
    return children.empty() ? std::string() : children.front()->getClassName();
}
}  // namespace

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()) {}

Director::~Director() = default;

// Created on first use and again after reset(), so a pointer kept across reset() dangles.
Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::reset() {
    Director* d = g_director;
    if (!d) return;
    // Everything is torn down while the instance is still reachable: node destructors
    // unschedule themselves through it.
    if (d->next_) {
        d->next_->release();
        d->next_ = nullptr;
    }
    std::vector<Scene*> queued;
    queued.swap(d->queued_);
    for (Scene* s : queued) s->release();
    if (Scene* s = d->running_) {
        // Cleared first, so the exit callbacks find no running scene. If this is an unfinished
        // fade, its onExit() also takes down the outgoing scene.
        d->running_ = nullptr;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::drain();
    d->scheduler_->removeAll();
    d->actions_->removeAll();
    d->dispatcher_->removeAllEventListeners();
    d->textures_->removeAllTextures();
    if (d->view_) {
        d->view_->release();
        d->view_ = nullptr;
    }
    AutoreleasePool::drain();
    MenuFocus::setEnabled(false);
    // The global is cleared only after the delete; otherwise a getInstance() call from a
    // destructor would create a second director.
    delete d;
    g_director = nullptr;
}

void Director::setOpenGLView(GLView* v) {
    if (v == view_) return;
    if (v) v->retain();
    if (view_) view_->release();
    view_ = v;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size(320, 568);
}

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

// Nothing switches here: the change waits in next_ or queued_ for the main loop. The reference
// taken here passes along with the scene until running_ gives it up.
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    const bool fadeRunning = isFade(running_) && !static_cast<TransitionFade*>(running_)->isFinished();
    // A non-empty queue also counts, so that later requests cannot overtake earlier ones.
    const bool fadePending = (next_ && isFade(next_)) || !queued_.empty();
    if (fadeRunning || fadePending) {
        // A change asked for during a fade waits for it (and for earlier waiting ones).
        queued_.push_back(scene);
        return;
    }
    // A scene change not yet applied is superseded: the later one wins.
    if (next_) next_->release();
    next_ = scene;
    // Input goes off at the request, before the fade has even entered.
    if (isFade(scene)) dispatcher_->setEnabled(false);
}

bool Director::isInTransition() const {
    if (isFade(running_) && !static_cast<const TransitionFade*>(running_)->isFinished()) return true;
    return (next_ && isFade(next_)) || !queued_.empty();
}

void Director::applyNextScene() {
    if (!next_) return;
    Scene* s = next_;
    // Cleared before any callback runs, so a scene may ask for another change from its own
    // onEnter().
    next_ = nullptr;
    Scene* old = running_;
    if (isFade(s)) {
        // The old scene keeps running beneath the fade, which takes it over.
        dispatcher_->setEnabled(false);
        // Must come before running_ changes: the fade's onEnter() reads the running scene to learn
        // which one is outgoing, and retains it.
        s->onEnter();
        running_ = s;
        if (old) old->release();
        return;
    }
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    // Set before onEnter(), so the new scene's callbacks already see it as the running one.
    running_ = s;
    s->onEnter();
    s->onEnterTransitionDidFinish();
    if (old) old->release();
    if (queued_.empty()) dispatcher_->setEnabled(true);
    Trace::get().scene(layerName(s));
}

// Called by the fade's last tick, which has already entered the new scene, so onEnter() is not
// repeated here.
void Director::setNextScene(Scene* s) {
    if (!s) return;
    s->retain();
    Scene* fade = running_;
    running_ = s;
    if (fade) {
        if (fade->isRunning()) fade->onExit();
        fade->cleanup();
        fade->release();
    }
    // The new scene may have requested a change while entering; that one keeps next_ and the queue
    // waits.
    if (!queued_.empty() && !next_) {
        next_ = queued_.front();
        queued_.erase(queued_.begin());
    }
    // Input returns with the new scene unless another fade is about to start.
    dispatcher_->setEnabled(!(next_ && isFade(next_)));
    Trace::get().scene(layerName(s));
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }
void Director::end() { ending_ = true; }

// Without a view the scene is drawn at scale 1 over the renderer's full size.
void Director::drawScene(Renderer& r) {
    float scale = 1.0f;
    Rect viewport(0, 0, float(r.width()), float(r.height()));
    if (view_) {
        scale = view_->getScale();
        viewport = view_->getViewportRect();
    }
    r.beginFrame(scale, viewport);
    // The keys' focus follows dialogs that opened since the last frame.
    if (MenuFocus::isEnabled()) MenuFocus::refresh();
    if (running_) running_->visit(r, Affine(), true);
    r.endFrame();
}

// May be called ahead of mainLoop(), which then sees frameBegun_ and does not repeat it.
void Director::beginFrame() {
    frameBegun_ = true;
    scheduler_->beginFrame();
    actions_->beginFrame();
}

// Each call advances one fixed step, whatever time has really passed. Pausing stops only the
// scheduler and actions; scene changes, fades and drawing go on. A null renderer runs the frame
// without drawing.
void Director::mainLoop(Renderer* r) {
    if (!frameBegun_) beginFrame();
    applyNextScene();
    if (auto* fade = dynamic_cast<TransitionFade*>(running_)) {
        // The fade may hand over to its new scene (and be released) inside tick().
        fade->retain();
        fade->tick();
        fade->release();
    }
    if (!paused_) {
        scheduler_->update(kFrameSeconds);
        actions_->update(kFrameSeconds);
    }
    AutoreleasePool::drain();
    if (r) drawScene(*r);
    ++frames_;
    frameBegun_ = false;
}

// --- TransitionFade -------------------------------------------------------------------------

namespace {
// Pixels of the next scene's pictures uploaded ahead in each frame of a fade's first half: a
// full-window background (640 x 1136) is one frame's share.
constexpr long kPreparePixelsPerFrame = 1L << 20;
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene) return nullptr;
    auto* t = new TransitionFade();
    t->init();
    t->in_ = scene;
    scene->retain();
    t->color_ = color;
    // At least one frame, so a zero duration still completes, on its first tick.
    t->totalFrames_ = std::max(1, int(std::lround(double(duration) / kFrameSeconds)));
    t->autorelease();
    return t;
}

TransitionFade::~TransitionFade() {
    if (out_) out_->release();
    if (in_) in_->release();
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    // The outgoing scene is whatever runs now; it stays running until the fade ends.
    Scene* out = Director::getInstance()->getRunningScene();
    if (out && out != this && out != in_) {
        out->retain();
        out_ = out;
    }
    frame_ = 0;
    finished_ = false;
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (!finished_ && out_) {
        // Torn down before the end (director reset): the outgoing scene leaves with it.
        if (out_->isRunning()) out_->onExit();
        out_->cleanup();
        out_->release();
        out_ = nullptr;
    }
}

// Counts frames, not time. On the last one the new scene enters before the old one exits, and then
// the director takes over.
void TransitionFade::tick() {
    if (finished_) return;
    ++frame_;
    if (frame_ < totalFrames_) return;
    // Set before the callbacks, so a change requested by the entering scene is not held back by
    // this fade, and onExit() leaves out_ alone.
    finished_ = true;
    in_->onEnter();
    in_->onEnterTransitionDidFinish();
    if (out_) {
        Scene* out = out_;
        out_ = nullptr;
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
    Director* d = Director::getInstance();
    // This makes the director exit and release the fade; the extra reference held by mainLoop()
    // keeps the object valid for the line after.
    d->setNextScene(in_);
    d->getTextureCache()->removeUnusedTextures();
}

void TransitionFade::visit(Renderer& r, const Affine& parent, bool parentVisible) {
    // First half: the old scene under a rising overlay; second half: the new scene under a
    // falling one.
    const int half = std::max(1, totalFrames_ / 2);
    Scene* shown = nullptr;
    double cover = 0;
    if (frame_ < half && !finished_) {
        shown = out_;
        cover = double(frame_) / half;
    } else {
        shown = in_;
        cover = finished_ ? 0.0 : double(totalFrames_ - frame_) / double(totalFrames_ - half);
    }
    if (shown) shown->visit(r, parent, parentVisible);
    const double clamped = std::clamp(cover, 0.0, 1.0);
    r.fillDesignArea(color_, static_cast<unsigned char>(std::lround(clamped * 255)));
    // The new scene's pictures go up while the old one fades out, a share a frame, so that
    // the frame that first shows it does not upload them all.
    if (shown == out_ && in_ && r.preparesAhead()) r.prepare(*in_, kPreparePixelsPerFrame);
}

}  // namespace eng
