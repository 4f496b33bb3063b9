// The texture cache across scene changes: pictures of a scene that is gone are freed when the
// fade that replaced it ends, pictures still shown stay, and a revisited scene loads again.
#include <gtest/gtest.h>

#include "OffscreenRun.h"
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

}  // namespace
