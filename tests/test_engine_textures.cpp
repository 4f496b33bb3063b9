// The texture cache across scene changes: pictures of a scene that is gone are freed when the
// fade that replaced it ends, pictures still shown stay, and a revisited scene loads again.
// Pictures decoded in the background (as a window does) come out as those decoded in place, and
// the worker that decodes them ends when that is turned off. A window uploads the next scene's
// pictures during the first half of the fade.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>

#include "OffscreenRun.h"
#include "png_build.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

Scene* sceneShowing(const char* picture) {
    Scene* s = Scene::create();
    Layer* l = Layer::create();
    s->addChild(l);
    l->addChild(Sprite::create(picture));
    return s;
}

TEST(TextureCache, ASceneChangeFreesOnlyThePicturesNothingShows) {
    OffscreenRun run;
    run.launch();
    run.step(2);
    Director* d = Director::getInstance();
    TextureCache* cache = d->getTextureCache();
    ASSERT_NE(cache->getTextureForKey("help_back.png"), nullptr) << "the first launch shows help";

    // A picture held by something outside any scene (as the player holds its poses) stays.
    Texture2D* held = cache->addImage("player_jump.png");
    ASSERT_NE(held, nullptr);
    held->retain();

    d->replaceScene(TransitionFade::create(0.5f, sceneShowing("select_back.png"), Color3B::BLACK));
    run.step(15);
    EXPECT_NE(cache->getTextureForKey("help_back.png"), nullptr) << "still shown while fading out";
    run.step(20);
    EXPECT_EQ(cache->getTextureForKey("help_back.png"), nullptr) << "freed once the fade ended";
    EXPECT_NE(cache->getTextureForKey("select_back.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("player_jump.png"), held);

    // Coming back loads the picture again.
    d->replaceScene(TransitionFade::create(0.5f, sceneShowing("help_back.png"), Color3B::BLACK));
    run.step(35);
    EXPECT_NE(cache->getTextureForKey("help_back.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("select_back.png"), nullptr);
    held->release();
}

// Uploading ahead is a window's: the offscreen run uploads a picture when it first draws it.
TEST(TextureCache, AWindowUploadsTheNextScenesPicturesWhileTheOldOneFadesOut) {
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "ahead" : "offscreen");
        OffscreenRun::Options o;
        o.draw = true;
        OffscreenRun run(o);
        run.launch();
        run.step(2);
        Renderer* r = Host::get().renderer();
        ASSERT_NE(r, nullptr);
        r->setPrepareAhead(ahead);
        Director* d = Director::getInstance();
        d->replaceScene(TransitionFade::create(0.5f, sceneShowing("select_back.png"), Color3B::BLACK));
        run.step(3);  // the old scene still shows under the rising overlay
        Texture2D* next = d->getTextureCache()->getTextureForKey("select_back.png");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->isUploaded(), ahead);
        EXPECT_EQ(r->holdsUpload(next), ahead);
        run.step(30);
        EXPECT_TRUE(next->isUploaded()) << "drawn once the new scene shows";
    }
}

/// The threads of this process.
int threadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

struct BackgroundCase {
    const char* name;
    pngbuild::Picture picture;
};

const BackgroundCase kBackgroundCases[] = {
    {"rgba", [] { pngbuild::Picture p; p.width = 37; p.height = 23; p.pattern = true; return p; }()},
    {"palette", [] { pngbuild::Picture p; p.width = 5; p.height = 9; p.kind = pngbuild::Picture::Kind::Palette8; return p; }()},
    {"interlaced", [] { pngbuild::Picture p; p.width = 19; p.height = 11; p.pattern = true; p.interlaced = true; return p; }()},
};

std::string writeFile(const std::string& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(TextureCache, APictureDecodedInTheBackgroundIsTheOneDecodedInPlace) {
    OffscreenRun run;
    run.launch();
    run.step(1);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const BackgroundCase& c : kBackgroundCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = pngbuild::make(c.picture);
        const std::string inPlace = writeFile(run.dataDir(), std::string(c.name) + "-a.png", bytes);
        const std::string background = writeFile(run.dataDir(), std::string(c.name) + "-b.png", bytes);
        TextureCache::setDecodeInBackground(false);
        Texture2D* a = cache->addImage(inPlace);
        TextureCache::setDecodeInBackground(true);
        Texture2D* b = cache->addImage(background);
        TextureCache::setDecodeInBackground(false);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPixelsWide(), int(c.picture.width));
        EXPECT_EQ(b->getPixelsHigh(), int(c.picture.height));
        EXPECT_EQ(b->getContentSize().width, a->getContentSize().width);
        EXPECT_TRUE(b->getRGBA() == a->getRGBA());
    }
}

// Many pictures asked for at once are decoded in order by one worker, which is gone once
// background decoding is turned off; the pictures asked for are all decoded by then.
TEST(TextureCache, BackgroundDecodesShareOneWorkerThatEndsWhenTurnedOff) {
    OffscreenRun run;
    run.launch();
    run.step(1);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const int before = threadCount();
    std::vector<Texture2D*> textures;
    TextureCache::setDecodeInBackground(true);
    for (int i = 0; i < 40; ++i) {
        pngbuild::Picture p;
        p.width = 16 + unsigned(i);
        p.height = 9;
        p.pattern = true;
        textures.push_back(cache->addImage(writeFile(run.dataDir(), "many" + std::to_string(i) + ".png", pngbuild::make(p))));
        ASSERT_NE(textures.back(), nullptr);
    }
    EXPECT_LE(threadCount(), before + 1) << "one worker, not a thread a picture";
    TextureCache::setDecodeInBackground(false);
    EXPECT_EQ(threadCount(), before);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        EXPECT_TRUE(textures[i]->pixelsReady()) << i;
        EXPECT_EQ(textures[i]->getRGBA().size(), std::size_t(textures[i]->getPixelsWide()) * 9 * 4) << i;
    }
}

TEST(TextureCache, APictureCutShortDecodedInTheBackgroundStaysBlankAndIsLogged) {
    OffscreenRun run;
    run.launch();
    run.step(1);
    pngbuild::Picture p;
    p.width = 8;
    p.height = 20;
    p.rowsSent = 3;
    const std::string path = writeFile(run.dataDir(), "cut.png", pngbuild::make(p));
    TextureCache::setDecodeInBackground(true);
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(path);
    TextureCache::setDecodeInBackground(false);
    ASSERT_NE(t, nullptr) << "the header gives the size at once";
    EXPECT_EQ(t->getPixelsHigh(), 20);
    run.clearTrace();
    const std::vector<uint8_t>& px = t->getRGBA();
    ASSERT_EQ(px.size(), 8u * 20u * 4u);
    for (uint8_t v : px) ASSERT_EQ(v, 0);
    EXPECT_TRUE(run.traced("picture cannot be decoded"));
}

}  // namespace
