// Drawing into memory with the software renderer: placement, rotation, opacity, tint,
// sampling, show-all bars and screenshots, read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"

using namespace eng;

namespace {

// Offscreen frames are rendered through the engine's own renderer into an SDL surface, and the
// tests compare single pixels with colours worked out by hand. Canvas owns the surface and
// everything that draws on it: a test builds a small node tree, hands its root to draw(), which
// runs one whole frame, then reads the result with at() in frame pixels or atDesign() in design
// points. The renderer works straight on the surface, so a test can also overwrite the picture
// between frames and see whether the next frame touched it. The later tests follow textures and
// their uploads across frames, budgets and renderers. RenderTest resets the shared Director and
// FileUtils around each test.
constexpr float kDesignW = 320, kDesignH = 568;

struct Rgb {
    int r, g, b;
};

// An offscreen frame of w x h pixels with the design area mapped onto it (show-all).
class Canvas {
public:
    // The initialisers run in the order the members are declared, and each layer is built from the
    // one before it: surface, SDL renderer, canvas, engine renderer. Changing the declaration
    // order would hand a later object an unset pointer.
    Canvas(int w, int h)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          sdl_(SDL_CreateSoftwareRenderer(surface_.get())),
          canvas_(sdl::makeCanvas(sdl_.get())),
          renderer_(std::make_unique<Renderer>(*canvas_, w, h)) {
        // The smaller ratio wins, so the whole design area fits and the spare space is split
        // evenly on both sides. For 800 x 1136 the ratios are 2.5 and 2, so the scale is 2, the
        // area is 640 x 1136 and it starts at x 80.
        scale_ = std::min(float(w) / kDesignW, float(h) / kDesignH);
        float vw = kDesignW * scale_, vh = kDesignH * scale_;
        viewport_ = Rect((float(w) - vw) / 2, (float(h) - vh) / 2, vw, vh);
    }
    ~Canvas() {  // textures go before the SDL renderer
        renderer_.reset();
        canvas_.reset();
    }
    Renderer& r() { return *renderer_; }
    void begin() { renderer_->beginFrame(scale_, viewport_); }
    // Runs one complete frame: begin, visit the tree from an identity transform, end. Pixels and
    // frameDrawn() are meant to be read after it returns.
    void draw(Node* n) {
        begin();
        n->visit(*renderer_, Affine(), true);
        renderer_->endFrame();
    }
    // The pitch is in bytes, so it is divided by 4 to count 32-bit pixels; rows may be padded,
    // which is why the width is not used. The shifts match the surface's ARGB8888 format. Nothing
    // checks the range, so x and y must lie inside the frame.
    Rgb at(int x, int y) const {
        Uint32 p = static_cast<const Uint32*>(surface_->pixels)[y * surface_->pitch / 4 + x];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    // The pixel under a design point.
    Rgb atDesign(float x, float y) const {
        // Design y grows upwards and surface rows grow downwards, hence the flip. In a 320 x 568
        // frame the point (100, 200) reads column 100, row 368. A y of 0 would give row 568, one
        // past the last, so callers stay above it.
        return at(int(viewport_.origin.x + x * scale_), int(viewport_.origin.y + (kDesignH - y) * scale_));
    }
    float scale() const { return scale_; }
    const Rect& viewport() const { return viewport_; }
    /// Paints the whole frame one colour behind the renderer's back (what a window would
    /// keep showing when a frame is not drawn).
    void paint(Rgb c) {
        // The fill goes to the surface directly, so the renderer is not told and still takes its
        // last frame to be on show.
        SDL_FillRect(surface_.get(), nullptr, SDL_MapRGB(surface_->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
    }

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    // Declared first and so destroyed last: the SDL renderer draws into this surface and must not
    // outlive it.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> sdl_;
    std::unique_ptr<platform::Canvas> canvas_;
    std::unique_ptr<Renderer> renderer_;
    float scale_ = 1;
    Rect viewport_;
};

// A texture of one colour (or a row of colours), made in memory.
Texture2D* solid(int w, int h, Rgb c) {
    // The cast comes first so that the whole product is computed as size_t. Four bytes a pixel, in
    // the order red, green, blue, alpha.
    std::vector<uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(c.r);
        px[i + 1] = uint8_t(c.g);
        px[i + 2] = uint8_t(c.b);
        px[i + 3] = 255;
    }
    Image img;
    img.initWithRGBA(w, h, px.data());
    auto* t = new Texture2D();
    t->initWithImage(&img);
    // The caller gets no reference of its own. A sprite must take the texture, or the caller
    // retain it, before the autorelease pool is next drained.
    t->autorelease();
    return t;
}

// The tolerance applies to each channel by itself; 0 asks for an exact match. The label tells
// which sample failed, since the reported line is in here and not in the test.
void expectColor(Rgb got, Rgb want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255};

class RenderTest : public ::testing::Test {
protected:
    // Director and FileUtils are shared by the whole process, so they are reset before as well as
    // after: a test then starts the same whatever ran before it.
    void SetUp() override {
        Director::reset();
        FileUtils* fu = FileUtils::getInstance();
        fu->reset();
        fu->setResourceRoot(BLAZE_TEST_RESOURCES);
        fu->setSearchPaths({"normal"});
        fu->setSearchResolutionsOrder({"normal"});
    }
    void TearDown() override {
        Director::reset();
        FileUtils::getInstance()->reset();
    }
};

TEST_F(RenderTest, SpriteLandsWhereItsAnchorSays) {
    Canvas c(320, 568);
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(solid(20, 10, kRed));
    s->setPosition(100, 200);  // covers x 90..110, y 195..205
    root->addChild(s);
    c.draw(root);
    // The samples sit one point inside the edges and two outside, so an error of a few points in
    // the anchor or the y flip shows up.
    expectColor(c.atDesign(100, 200), kRed, 0, "centre");
    expectColor(c.atDesign(91, 196), kRed, 0, "inside bottom left");
    expectColor(c.atDesign(88, 200), kBlack, 0, "left of it");
    expectColor(c.atDesign(100, 207), kBlack, 0, "above it");
    expectColor(c.atDesign(100, 193), kBlack, 0, "below it");
}

TEST_F(RenderTest, RotationOpacityTintAndHiddenParents) {
    Canvas c(320, 568);
    Node* root = Node::create();
    Sprite* bar = Sprite::createWithTexture(solid(40, 4, kWhite));
    bar->setPosition(100, 300);
    bar->setRotation(90);  // now upright: x 98..102, y 280..320
    root->addChild(bar);
    Sprite* faint = Sprite::createWithTexture(solid(10, 10, kWhite));
    faint->setPosition(200, 300);
    faint->setOpacity(128);
    root->addChild(faint);
    Sprite* tinted = Sprite::createWithTexture(solid(10, 10, kWhite));
    tinted->setPosition(250, 300);
    tinted->setColor(Color3B{255, 0, 0});
    root->addChild(tinted);
    Node* hidden = Node::create();
    hidden->setVisible(false);
    Sprite* inHidden = Sprite::createWithTexture(solid(10, 10, kWhite));
    inHidden->setPosition(50, 50);
    hidden->addChild(inHidden);
    root->addChild(hidden);
    c.draw(root);
    expectColor(c.atDesign(100, 315), kWhite, 0, "top of the upright bar");
    expectColor(c.atDesign(100, 285), kWhite, 0, "bottom of the upright bar");
    // Unrotated, the bar would cover x 80..120, so this point is lit if the rotation is ignored.
    expectColor(c.atDesign(115, 300), kBlack, 0, "where the bar lay before turning");
    // White at 128 of 255 over black gives 128; the tolerance of 2 leaves room for rounding in the
    // blend.
    expectColor(c.atDesign(200, 300), Rgb{128, 128, 128}, 2, "half opacity over black");
    expectColor(c.atDesign(250, 300), kRed, 0, "white tinted red");
    expectColor(c.atDesign(50, 50), kBlack, 0, "child of a hidden node");
}

TEST_F(RenderTest, ShowAllLeavesBlackBars) {
    const struct {
        // The three frames give thin bars above and below (scale 3.375, area 1080 x 1917, 1.5
        // pixels each), bars of 80 pixels at the sides, and an exact fit with none.
        int w, h;
    } frames[] = {{1080, 1920}, {800, 1136}, {640, 1136}};
    for (const auto& f : frames) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        Canvas c(f.w, f.h);
        c.begin();
        c.r().fillDesignArea(Color3B{255, 255, 255}, 255);
        c.r().endFrame();
        const Rect& v = c.viewport();
        expectColor(c.at(f.w / 2, f.h / 2), kWhite, 0, "inside");
        // Rounded, not cut off: with the edge at 1.5, row 1 is only half covered, and row 2 is the
        // first that must be fully white.
        int left = int(std::lround(v.origin.x)), top = int(std::lround(v.origin.y));
        expectColor(c.at(left, top), kWhite, 0, "first pixel of the design area");
        if (top > 0) {
            expectColor(c.at(f.w / 2, 0), kBlack, 0, "top bar");
            expectColor(c.at(f.w / 2, f.h - 1), kBlack, 0, "bottom bar");
        }
        if (left > 0) {
            expectColor(c.at(0, f.h / 2), kBlack, 0, "left bar");
            expectColor(c.at(f.w - 1, f.h / 2), kBlack, 0, "right bar");
        }
        // A sprite hanging over the edge of the design area does not paint the bars.
        Node* root = Node::create();
        // Centred, it covers x -40..360 and y -66..634, past the design area on all four sides. At
        // 800 x 1136 the 40 points are 80 pixels, just enough to reach column 0 if drawing were
        // not clipped.
        Sprite* wide = Sprite::createWithTexture(solid(400, 700, kRed));
        wide->setPosition(160, 284);
        root->addChild(wide);
        c.draw(root);
        if (top > 0) expectColor(c.at(f.w / 2, 0), kBlack, 0, "top bar under a big sprite");
        if (left > 0) expectColor(c.at(0, f.h / 2), kBlack, 0, "left bar under a big sprite");
    }
}

TEST_F(RenderTest, NearestSamplingKeepsHardEdgesLinearBlends) {
    // Two texels, black and white, stretched over 100 points.
    std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255};
    Image img;
    img.initWithRGBA(2, 1, px.data());
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "linear" : "nearest");
        Canvas c(320, 568);
        auto* t = new Texture2D();
        t->initWithImage(&img);
        if (smooth)
            t->setAntiAliasTexParameters();
        else
            t->setAliasTexParameters();
        Sprite* s = Sprite::createWithTexture(t);
        // Drops the reference from new; from here the sprite's own keeps the texture alive.
        t->release();
        s->setScale(50);  // 100 x 50 points
        s->setPosition(160, 284);
        Node* root = Node::create();
        root->addChild(s);
        c.draw(root);
        // The sprite spans x 110..210 and the texels meet at 160, with their centres at 135 and
        // 185. The ends lie outside the centres and stay pure either way. The middle sample lies
        // between them but on the black side: nearest gives 0, linear about 40 percent white.
        Rgb left = c.atDesign(115, 284), mid = c.atDesign(155, 284), right = c.atDesign(205, 284);
        expectColor(left, kBlack, 0, "left end");
        expectColor(right, kWhite, 0, "right end");
        if (smooth) {
            EXPECT_GT(mid.r, 20);
            EXPECT_LT(mid.r, 235);
        } else {
            EXPECT_EQ(mid.r, 0);
        }
    }
}

TEST_F(RenderTest, LabelAtlasDrawsItsCells) {
    Canvas c(320, 568);
    Node* root = Node::create();
    // Cells are 25 x 40 and the first one stands for '0', so "10" takes the second cell and then
    // the first.
    LabelAtlas* digits = LabelAtlas::create("10", "number_25_40.png", 25, 40, '0');
    ASSERT_NE(digits, nullptr);
    digits->setPosition(100, 100);
    root->addChild(digits);
    c.draw(root);
    // Counts the bright pixels of a strip as high as one cell, out of 1000 for a strip 25 wide.
    // Counting ink avoids tying the test to the exact shapes in the picture.
    auto lit = [&](float x0, float x1) {
        int n = 0;
        for (float x = x0; x < x1; x += 1)
            for (float y = 100; y < 140; y += 1) {
                Rgb p = c.atDesign(x, y);
                if (p.r + p.g + p.b > 150) ++n;
            }
        return n;
    };
    EXPECT_GT(lit(100, 125), 40);  // "1"
    EXPECT_GT(lit(125, 150), 40);  // "0"
    EXPECT_GT(lit(125, 150), lit(100, 125));  // a zero has more ink than a one
    EXPECT_EQ(lit(150, 175), 0);   // nothing past the text
}

TEST_F(RenderTest, ScreenshotWritesThePictureAsPng) {
    Director::getInstance()->setContentScaleFactor(2.0f);
    FileUtils::getInstance()->setSearchPaths({"Retina"});
    FileUtils::getInstance()->setSearchResolutionsOrder({"Retina"});
    Canvas c(640, 1136);
    Node* root = Node::create();
    Sprite* back = Sprite::create("title_back.png");
    ASSERT_NE(back, nullptr);
    back->setPosition(160, 284);
    root->addChild(back);
    Sprite* start = Sprite::create("title_btn_start.png");
    start->setPosition(160, 200);
    root->addChild(start);
    Label* l = Label::createWithSystemFont("blaze \xe3\x82\xb9\xe3\x82\xbf\xe3\x83\xbc\xe3\x83\x88", "Arial-BoldMT", 24);
    l->setPosition(160, 450);
    l->setColor(Color3B{255, 230, 0});
    root->addChild(l);
    c.draw(root);
    std::string path = std::string(BLAZE_BINARY_DIR) + "/test_engine_render_shot.png";
    // Removes what an earlier run left, so that a save that writes nothing cannot pass on an old
    // picture.
    std::remove(path.c_str());
    ASSERT_TRUE(c.r().saveScreenshot(path));
    SDL_Surface* back_in = IMG_Load(path.c_str());
    ASSERT_NE(back_in, nullptr);
    EXPECT_EQ(back_in->w, 640);
    EXPECT_EQ(back_in->h, 1136);
    // The loader picks its own pixel format, so the picture is converted to the canvas's one and
    // the same shifts apply to both.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(back_in, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(back_in);
    ASSERT_NE(argb, nullptr);
    // The file holds what was drawn, pixel for pixel at a few places.
    for (auto [x, y] : {std::pair{320, 568}, std::pair{320, 736}, std::pair{10, 10}, std::pair{320, 236}}) {
        // At scale 2 the places are the middle of the background, the centre of the start button
        // (design y 200 is row 736), a corner, and the centre of the label (design y 450 is row
        // 236). PNG loses nothing, so the values must be equal.
        Uint32 p = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
        Rgb want = c.at(x, y);
        EXPECT_EQ(int((p >> 16) & 0xff), want.r) << x << "," << y;
        EXPECT_EQ(int((p >> 8) & 0xff), want.g) << x << "," << y;
        EXPECT_EQ(int(p & 0xff), want.b) << x << "," << y;
    }
    SDL_FreeSurface(argb);
    // The folder does not exist, so the file cannot be opened and the failure must come back as
    // false.
    EXPECT_FALSE(c.r().saveScreenshot("/nonexistent-dir/shot.png"));
}

// In a window that keeps its last picture, a frame drawing what the last one drew is not drawn
// at all; any change to what is drawn (or a lost picture) draws it. Off, every frame is drawn.
TEST_F(RenderTest, AFrameLikeTheLastDrawnIsSkippedAndEveryKindOfChangeIsDrawn) {
    const Rgb kGreen{0, 255, 0}, kBlue{0, 0, 255};
    struct Case {
        const char* name;
        // Applied between the first and the second frame; it gets the sprite, its parent and the
        // canvas, and uses what it needs.
        std::function<void(Sprite*, Node*, Canvas&)> change;
        bool drawn;
        bool skipping = true;
    };
    // Changes are kept small where they can be, such as opacity 254 or one tint channel at 254, so
    // that a comparison that rounds or leaves out a property is caught.
    const Case cases[] = {
        {"nothing changed", [](Sprite*, Node*, Canvas&) {}, false},
        {"nothing changed, skipping off", [](Sprite*, Node*, Canvas&) {}, true, false},
        {"moved a point", [](Sprite* s, Node*, Canvas&) { s->setPosition(101, 200); }, true},
        {"opacity", [](Sprite* s, Node*, Canvas&) { s->setOpacity(254); }, true},
        {"tint", [](Sprite* s, Node*, Canvas&) { s->setColor(Color3B{255, 254, 255}); }, true},
        {"rotated", [](Sprite* s, Node*, Canvas&) { s->setRotation(0.5f); }, true},
        {"hidden", [](Sprite* s, Node*, Canvas&) { s->setVisible(false); }, true},
        {"sampling", [](Sprite* s, Node*, Canvas&) { s->getTexture()->setAliasTexParameters(); }, true},
        {"another picture", [=](Sprite* s, Node*, Canvas&) { s->setTexture(solid(20, 10, kGreen)); }, true},
        {"the same texture made again with other pixels",
         [=](Sprite* s, Node*, Canvas&) {
             Texture2D* green = solid(20, 10, kGreen);
             Image img;
             img.initWithRGBA(20, 10, green->getRGBA().data());
             // The texture object stays the same and only its pixels are replaced, so comparing
             // pointers would find no change and show the old red.
             s->getTexture()->initWithImage(&img);
         },
         true},
        {"a sprite added", [=](Sprite*, Node* root, Canvas&) { root->addChild(Sprite::createWithTexture(solid(2, 2, kGreen))); },
         true},
        {"the window lost its pixels", [](Sprite*, Node*, Canvas& c) { c.r().invalidate(); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new canvas for each case, so no earlier frame exists and the first one has to be drawn
        // even with skipping on.
        Canvas c(320, 568);
        c.r().setSkipUnchangedFrames(k.skipping);
        Node* root = Node::create();
        Sprite* s = Sprite::createWithTexture(solid(20, 10, kRed));
        s->setPosition(100, 200);
        root->addChild(s);
        c.draw(root);
        EXPECT_TRUE(c.r().frameDrawn()) << "the first frame";
        // Blue marks the surface: it survives only if the next frame leaves the surface alone,
        // which checks frameDrawn() against real pixels.
        c.paint(kBlue);
        k.change(s, root, c);
        c.draw(root);
        EXPECT_EQ(c.r().frameDrawn(), k.drawn);
        // Drawn, the frame is cleared and painted anew; skipped, it is left as it was.
        expectColor(c.atDesign(10, 10), k.drawn ? kBlack : kBlue, 0, "the background");
        if (k.drawn && std::string(k.name).find("other pixels") != std::string::npos)
            expectColor(c.atDesign(100, 200), kGreen, 0, "the new pixels, not the old upload");
        // The frame after a drawn change is the same again: skipped where skipping is on.
        c.paint(kBlue);
        c.draw(root);
        EXPECT_EQ(c.r().frameDrawn(), !k.skipping);
        // Lets go of this case's autoreleased objects while its canvas still exists, so they don't
        // pile up over the cases.
        AutoreleasePool::drain();
    }
}

// Uploading ahead draws nothing, takes the pictures in drawing order while the budget lasts (at
// least one), and leaves those already up alone.
TEST_F(RenderTest, PreparingUploadsWithinItsBudgetAndDrawsNothing) {
    const Rgb kBlue{0, 0, 255};
    Canvas c(320, 568);
    Node* root = Node::create();
    std::vector<Texture2D*> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(solid(100, 100, kRed));  // 10,000 pixels each
        Sprite* s = Sprite::createWithTexture(pictures.back());
        s->setPosition(60.0f + 100.0f * float(i), 300);
        root->addChild(s);
    }
    // The frame is begun before the paint, so whatever beginning does to the surface cannot
    // disturb the blue checked later.
    c.begin();
    c.paint(kBlue);
    // The first picture takes 10,000 of the 15,000, and the 5,000 left are too few for the second.
    c.r().prepare(*root, 15000);
    EXPECT_TRUE(c.r().holdsUpload(pictures[0]));
    EXPECT_FALSE(c.r().holdsUpload(pictures[1])) << "over the budget";
    EXPECT_FALSE(c.r().holdsUpload(pictures[2]));
    // The first picture is already up and costs nothing, so the one upload a call may always make
    // goes to the second.
    c.r().prepare(*root, 1);
    EXPECT_TRUE(c.r().holdsUpload(pictures[1])) << "one a call, however small the budget";
    EXPECT_FALSE(c.r().holdsUpload(pictures[2]));
    c.r().prepare(*root, 1L << 20);
    EXPECT_TRUE(c.r().holdsUpload(pictures[2]));
    expectColor(c.atDesign(60, 300), kBlue, 0, "nothing drawn while preparing");
    c.draw(root);
    expectColor(c.atDesign(160, 300), kRed, 0, "drawn from the upload");
}

TEST_F(RenderTest, TexturesOutliveOrPredeceaseTheRenderer) {
    // A texture drawn by a renderer that goes first, then drawn by a new one.
    Texture2D* t = solid(4, 4, kRed);
    // The test keeps its own reference so that it can ask the texture about its upload after the
    // canvas is gone, and choose when to let go.
    t->retain();
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(10, 10);
    Node* root = Node::create();
    root->retain();
    root->addChild(s);
    {
        Canvas c(320, 568);
        c.draw(root);
        EXPECT_TRUE(t->isUploaded());
        EXPECT_TRUE(c.r().holdsUpload(t));
    }
    // Destroying the renderer must also clear the texture's uploaded state; otherwise the texture
    // would go on claiming an upload that went with it.
    EXPECT_FALSE(t->isUploaded());
    Canvas c2(320, 568);
    c2.draw(root);
    expectColor(c2.atDesign(10, 10), kRed, 0, "drawn again by a new renderer");
    root->removeAllChildren();
    t->release();  // freed while c2 still lives
    // The reference that solid() left to the pool ends here, after the sprite is detached and the
    // test's own is released.
    AutoreleasePool::drain();
    // One more frame with an empty tree: the renderer must cope with having drawn a texture that
    // has since been freed. The root was retained above, so it outlives the drain.
    c2.draw(root);
    root->release();
}

}  // namespace
