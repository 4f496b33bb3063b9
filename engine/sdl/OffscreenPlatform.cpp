// The memory-only platform (engine_sdl): a software renderer on an ARGB8888 surface, no events, and a clock
// that is just the number of frames shown times the fixed step.
#include <SDL.h>

#include "engine/Log.h"
#include "engine/Types.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"

namespace eng {
namespace platform {

namespace {

class OffscreenPlatform : public Platform {
public:
    ~OffscreenPlatform() override {
        canvas_.reset();  // its textures go before the SDL renderer
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }


    Canvas* openView(const std::string&, int w, int h) override {
        if (renderer_) return canvas_.get();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) {
            log(LOG_ERROR, "host", "cannot make a %dx%d frame in memory: %s", w, h, SDL_GetError());
            return nullptr;
        }
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            log(LOG_ERROR, "host", "cannot make the software renderer: %s", SDL_GetError());
            SDL_FreeSurface(surface_);
            surface_ = nullptr;
            return nullptr;
        }
        canvas_ = sdl::makeCanvas(renderer_);
        return canvas_.get();
    }


    bool pacesFrames() const override { return false; }
    bool showsFrames() const override { return false; }
    bool hasAudioOutput() const override { return false; }

    void pollEvents(std::vector<PlatformEvent>&) override {}
    void present() override { ++presented_; }
    double now() override { return double(presented_) * kFrameSeconds; }
    void delay(double) override {}

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    unsigned long presented_ = 0;
};

}  // namespace
}  // namespace platform

namespace sdl {
std::unique_ptr<platform::Platform> makeOffscreen() { return std::make_unique<platform::OffscreenPlatform>(); }
}  // namespace sdl

}  // namespace eng
