/*
 * Loads sprites, frame animations and textures, putting an empty sprite or a plain wait in place
 * of pictures that fail to load.
 */
#include "Picture.h"

#include <cstdio>
#include <vector>

#include "engine/Director.h"
#include "engine/Texture.h"

using namespace eng;

Sprite* Picture::sprite(const std::string& file) {
    if (Sprite* s = Sprite::create(file)) return s;
    return Sprite::create();
}

ActionInterval* Picture::animate(const char* pattern, int count, float delay) {
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        files.emplace_back(name);
    }
    Animation* animation = Animation::createWithFiles(files, delay);
    // Six frames at 0.1 s become a wait of 0.6 s, so a loop around it keeps its pace.
    if (!animation || animation->getFrames().empty()) return DelayTime::create(delay * float(count));
    return Animate::create(animation);
}

Texture2D* Picture::retainedTexture(const std::string& file) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(file);
    // The caller owes one release for a non-null result.
    if (tex) tex->retain();
    return tex;
}
