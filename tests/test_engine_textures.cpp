// The texture cache across scene changes: pictures of a scene that is gone are freed when the
// fade that replaced it ends, pictures still shown stay, and a revisited scene loads again.
// Pictures decoded in the background (as a window does) come out as those decoded in place.
#include <gtest/gtest.h>

#include <fstream>

#include "OffscreenRun.h"
#include "png_build.h"
#include "engine/Director.h"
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
