// The headless runner for tests, tools, benchmarks and fuzzers: the real game, launched
// offscreen in a fresh data directory, driven frame by frame, with its trace collected in memory.
#pragma once
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"

class GameApp;

class OffscreenRun {
public:
    struct Options {
        int frameWidth = 640, frameHeight = 1136;
        /// Empty: a fresh temporary directory, removed afterwards.
        std::string dataDir;
        /// Empty: the repository's Resources.
        std::string resourceRoot;
        long seed = 1;
        bool draw = false;
        /// A real window on the display, paced by the wall clock, instead of the offscreen frame.
        bool window = false;
    };
    OffscreenRun();
    explicit OffscreenRun(const Options& o);
    /// Shuts the engine down, deletes the app, removes a temporary data directory.
    ~OffscreenRun();

    /// The native start hook and the launch handler, as the desktop program runs them.
    void launch();
    /// Like `--round N`: the game scene of round n becomes the first scene (call after launch,
    /// before the first step); frame 0 is its first frame.
    void startRound(int n);
    /// Runs `frames` host ticks.
    void step(int frames = 1);
    /// Runs until the trace has a line containing `needle` or `maxFrames` ran; true if found.
    /// Only lines traced during this call count.
    bool stepUntil(const std::string& needle, int maxFrames);
    /// A tap (touch began and ended) at a design point, delivered in the next step.
    void tap(float x, float y);
    void key(int code);
    void background();
    void foreground();

    const std::vector<std::string>& trace() const { return trace_; }
    std::vector<std::string> traceWith(const std::string& needle) const;
    bool traced(const std::string& needle) const;
    void clearTrace() { trace_.clear(); }
    std::string dump() const;
    bool screenshot(const std::string& path);
    unsigned long frame() const;
    const std::string& dataDir() const { return dataDir_; }
    /// The first child of the running scene (the scene's layer), or null.
    eng::Node* runningLayer() const;
    template <class T>
    T* layer() const { return dynamic_cast<T*>(runningLayer()); }

private:
    Options opt_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::vector<std::string> trace_;
    GameApp* app_ = nullptr;
};
