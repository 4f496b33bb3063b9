// The host's automation surface: script parsing, and the `blaze` program run as a child
// process (flag errors, determinism of scripted runs, screenshots).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Host.h"
#include "engine/Http.h"
#include "engine/Node.h"
#include "engine/Trace.h"
#include "db_support.h"
#include "trace_json.h"

using namespace eng;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// --- script parsing -------------------------------------------------------------------------

TEST(ParseScript, ReadsCommandsCommentsAndBlankLines) {
    const std::string text =
        "# a replay\n"
        "\n"
        "0 dump\n"
        "12 touch 160.5 40   # jump\n"
        "12 key 6\n"
        "   30   screenshot out/a.png\n"
        "40 background\n"
        "41 foreground\n"
        "50 wait-http\n"
        "60 quit\n";
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseScript(text, "r.script", cmds, error)) << error;
    ASSERT_EQ(cmds.size(), 8u);
    EXPECT_EQ(cmds[0].frame, 0u);
    EXPECT_EQ(cmds[0].command, "dump");
    EXPECT_EQ(cmds[1].frame, 12u);
    EXPECT_EQ(cmds[1].command, "touch");
    // The arguments stay text, as they were written, and the trailing "# jump" is cut before they
    // are counted.
    EXPECT_EQ(cmds[1].args, std::vector<std::string>({"160.5", "40"}));
    EXPECT_EQ(cmds[1].line, 4);
    EXPECT_EQ(cmds[3].args, std::vector<std::string>({"out/a.png"}));
    EXPECT_EQ(cmds[7].command, "quit");
    EXPECT_EQ(cmds[7].line, 10);
}

TEST(ParseScript, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The key numbers are picked by how they would go wrong: 4294967302 is 2^32 + 6 and would wrap
    // to key 6 in 32 bits, and 2147483648 is one past the largest int. 1e400 overflows a double,
    // while -1e39 fits a double but not a float.
    const Case cases[] = {
        {"0 dump\nx touch 1 2\n", "s.txt:2: expected a frame number"},
        {"-1 dump\n", "s.txt:1: expected a frame number"},
        {"5 dump\n\n3 dump\n", "s.txt:3: frame 3 comes after frame 5"},
        {"1 jump\n", "s.txt:1: unknown command 'jump'"},
        {"1\n", "s.txt:1: missing command"},
        {"# c\n1 touch 10\n", "s.txt:2: 'touch' takes 2 arguments, got 1"},
        {"1 touch 10 y\n", "s.txt:1: 'touch' needs two numbers"},
        {"1 key back\n", "s.txt:1: 'key' needs a key code"},
        {"1 dump now\n", "s.txt:1: 'dump' takes 0 arguments, got 1"},
        {"1 screenshot\n", "s.txt:1: 'screenshot' takes 1 argument, got 0"},
        {"1 screenshot a.jpg\n", "s.txt:1: 'screenshot' needs a file name ending in .png"},
        {"1 quit 2\n", "s.txt:1: 'quit' takes 0 arguments"},
        // Numbers out of range are errors, not wrapped or cut.
        {"1 key 4294967302\n", "s.txt:1: 'key' needs a key code"},
        {"1 key 2147483648\n", "s.txt:1: 'key' needs a key code"},
        {"1 key 99999999999999999999\n", "s.txt:1: 'key' needs a key code"},
        {"1 touch 1e400 5\n", "s.txt:1: 'touch' needs two numbers"},
        {"1 touch 5 -1e39\n", "s.txt:1: 'touch' needs two numbers"},
        {"1 touch inf 5\n", "s.txt:1: 'touch' needs two numbers"},
        {"1234567890123 dump\n", "s.txt:1: expected a frame number"},
        {"1 screenshot a\x01.png\n", "s.txt:1: 'screenshot' needs a file name without control characters"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> cmds;
        std::string error;
        EXPECT_FALSE(parseScript(c.text, "s.txt", cmds, error)) << c.text;
        // rfind from position 0 is a prefix test, so a table entry may stop early: the 'quit' row
        // leaves out the count of arguments that the message can go on to give.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        // A failed parse hands back no commands, even when good lines came first: in the first
        // case "0 dump" is valid and still must not come out.
        EXPECT_TRUE(cmds.empty());
    }
    // A NUL byte inside the name would cut the file name written at the NUL.
    std::vector<ScriptCommand> cmds;
    std::string error;
    // The s suffix builds a std::string from the literal's full length, so the NUL and the ".png"
    // after it reach the parser. The table above could not hold this case, because a const char*
    // ends at the first NUL.
    EXPECT_FALSE(parseScript("1 screenshot karakuri.db\0.png\n"s, "s.txt", cmds, error));
    EXPECT_EQ(error.rfind("s.txt:1: 'screenshot' needs a file name without control characters", 0), 0u) << error;
    // The largest key code still is one.
    EXPECT_TRUE(parseScript("1 key 2147483647\n", "s.txt", cmds, error)) << error;
}

// --- the host loop in process -----------------------------------------------------------------

/// An application that notes its lifecycle calls with the host frame they came in.
class RecordingApp : public Application {
public:
    // Sets up the smallest scene that can take a touch: one layer with one listener bound to it.
    // runWithScene comes last, once the layer and its listener are in place.
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        // The Director is shared by the tests of a process, so a view may already be there from an
        // earlier launch; one is made just when it is missing.
        if (!d->getOpenGLView()) d->setOpenGLView(GLView::create("test"));
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        auto* l = EventListenerTouchOneByOne::create();
        // The listener keeps a bare pointer to this app, so the app must outlive the touches. Both
        // tests below call shutdown() while their app is still in scope.
        l->onTouchBegan = [this](Touch* t, Event*) {
            // An entry holds the host frame and x cut to a whole number, so the script line "2
            // touch 10 20" becomes "touch 2 10"; y is not noted.
            events.push_back("touch " + std::to_string(Host::get().frame()) + " " +
                             std::to_string(int(t->getLocation().x)));
            return true;
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
        d->runWithScene(scene);
        return true;
    }
    // Writes its entry, then stops the animation; applicationWillEnterForeground does the reverse.
    // The frame comes from the host, whose count goes on in between, which is how the entries can
    // read 5 and then 9.
    void applicationDidEnterBackground() override {
        events.push_back("background " + std::to_string(Host::get().frame()));
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        events.push_back("foreground " + std::to_string(Host::get().frame()));
        Director::getInstance()->startAnimation();
    }
    // Entries in the order the calls came. The test compares the whole list, so an extra entry
    // fails it just as a missing one does.
    std::vector<std::string> events;
};

/// Answers a request once the test opens the gate.
class GatedTransport : public HttpTransport {
public:
    // A shared_future can be waited on by several requests, and once the gate is open the wait
    // returns at once.
    explicit GatedTransport(std::shared_future<void> gate) : gate_(std::move(gate)) {}
    // Blocks the calling thread until the gate opens, then answers "ok" with status 200 without
    // using the network; the URL and the limits are ignored. It must not run on the thread that
    // opens the gate, or that thread would wait for itself.
    void perform(const std::string&, const HttpLimits&, unsigned, HttpResponse& resp) override {
        gate_.wait();
        resp.getResponseData()->assign({'o', 'k'});
        resp.setResponseCode(200);
        resp.setSucceed(true);
    }

private:
    std::shared_future<void> gate_;
};

// The order of the setup matters: the host is initialised before the launch, and the gated
// transport is in place before the request is sent, so the answer is held back until the clock
// node opens the gate.
TEST(HostLoop, ScriptCommandsRunInTheirFrameInOrder) {
    HostConfig cfg;
    cfg.offscreen = true;
    Host& host = Host::get();
    host.init(cfg);
    std::vector<std::string> trace;
    Trace::get().setSink([&](const std::string& l) { trace.push_back(l); });
    std::promise<void> gate;
    // This case is about a transfer still in flight across frames: deliver as transfers finish.
    HttpClient::getInstance()->setLockstep(false);
    HttpClient::getInstance()->setTransport(std::make_unique<GatedTransport>(gate.get_future().share()));
    RecordingApp app;
    host.launch(app);

    // A request sent before the run, answered during the game frame of frame 2 (after that
    // frame's delivery): `wait-http` at frame 3 waits for it and delivers it there.
    int updates = 0;
    // The extra reference keeps the clock alive until the running scene takes it as a child; the
    // release after addChild gives it back, leaving the scene to own the node.
    Node* clock = Node::create();
    clock->retain();
    clock->schedule([&](float) {
        // The callback runs once per game frame, so frames 0, 1 and 2 make updates 1, 2 and 3 and
        // the gate opens in frame 2. The test is == and not >=, because a promise can be set once
        // and a second set_value throws.
        if (++updates == 3) gate.set_value();
    }, "gate", 0.0f);
    // -1 is no frame number, so a callback that does not come shows up as a mismatch.
    int deliveredAt = -1;
    auto* req = new HttpRequest();
    req->setUrl("http://127.0.0.1:1/list.txt");
    req->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse*) { deliveredAt = int(host.frame()); });
    HttpClient::getInstance()->send(req);
    // Gives up the reference that came with new. It has to follow send(), which still needs the
    // request.
    req->release();

    std::vector<ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(parseScript("2 touch 10 20\n3 wait-http\n5 background\n6 touch 30 40\n"
                            "9 foreground\n10 touch 50 60\n10 dump\n12 quit\n13 dump\n",
                            "loop.script", script, error)) << error;
    // The scene given to runWithScene is still pending after the launch. Applying it here makes it
    // the running scene before frame 0, so the clock can join it and count that frame too.
    Director::getInstance()->applyPendingScene();
    Director::getInstance()->getRunningScene()->addChild(clock);
    clock->release();
    // The limit of 100 is out of reach: quit at frame 12 ends the run with status 0, before the
    // dump asked for at 13.
    EXPECT_EQ(host.run(100, script), 0);
    // If the run ended early the gate is still shut and has to be opened here. The check on
    // updates keeps it from being set a second time.
    if (updates < 3) gate.set_value();  // never leave the worker waiting

    // The touch at frame 6 falls between background and foreground and leaves no entry, while the
    // one at frame 10 arrives again.
    EXPECT_EQ(app.events, std::vector<std::string>({"touch 2 10", "background 5", "foreground 9", "touch 10 50"}));
    EXPECT_EQ(deliveredAt, 3);
    // Frames 0..4 and 9..11 ran the game; the background frames 5..8 only ticked the host.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 8u);
    // The host's own count includes the background frames: 0 to 11 have passed, and quit acts at
    // 12 before that frame plays. That makes 12 here against the Director's 8.
    EXPECT_EQ(host.frame(), 12u);
    ASSERT_GE(trace.size(), 2u);
    // The exit line is last, so the line before it must be the dump of frame 10. A dump from frame
    // 13 would push it out of this place.
    const nlohmann::json dump = tracejson::parse(trace[trace.size() - 2]);
    EXPECT_TRUE(tracejson::matches(trace[trace.size() - 2], {{"frame", 10}, {"type", "dump"}}) &&
                dump["root"]["class"] == "Scene")
        << trace[trace.size() - 2];
    EXPECT_TRUE(tracejson::matches(trace.back(), {{"frame", 12}, {"type", "exit"}})) << trace.back();
    host.shutdown();
    // The client is shared by the process, so the gated transport is taken out again for the tests
    // that follow. This comes after shutdown(), when the run is over.
    HttpClient::getInstance()->setTransport(nullptr);
}

// With an empty script there is no quit, so the limit alone ends the run: frames 0 to 6 play and
// the count stands at 7. The Director's total agrees, as no frame was spent in the background.
TEST(HostLoop, RunStopsAfterTheFrameLimit) {
    HostConfig cfg;
    cfg.offscreen = true;
    Host& host = Host::get();
    host.init(cfg);
    RecordingApp app;
    host.launch(app);
    EXPECT_EQ(host.run(7, {}), 0);
    EXPECT_EQ(host.frame(), 7u);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 7u);
    host.shutdown();
}

// --- the program ----------------------------------------------------------------------------

struct Result {
    // -1 means the shell did not exit normally. Real exit statuses run from 0 to 255, so the two
    // cannot be confused.
    int exit = -1;
    std::string out, err;
};

// Reads the bytes unchanged, NULs included, as the PNG checks need. A file that cannot be opened
// gives an empty string, which callers test for instead of an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives a test its own temporary directory and runs the program inside it, so relative names in
// flags and scripts land there and TearDown removes them together. A test usually writes its input
// with write(), calls blaze() and then looks at the Result or at files under dir_.
class BlazeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "blaze-host-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and
        // dir_ can be set just after it has succeeded.
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error_code a failed removal is ignored; the other overload would throw out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Runs blaze with `args` (shell words) in the temp directory, with `env` (NAME=VALUE
    /// words) added to its environment and the deployment variables otherwise cleared.
    Result blaze(const std::string& args, std::string env = "") {
        // The next call overwrites both files, so their text is copied into the Result before
        // returning. That lets a test hold two results side by side.
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        // A run that names no writable directory keeps its default one inside the test's
        // directory, never in the home of whoever runs the tests.
        if (env.find("HOME") == std::string::npos)
            env += " XDG_DATA_HOME='" + (dir_ / "xdg").string() + "'";
        // The env text goes in unquoted, right after env's own options, so it may hold several
        // NAME=VALUE words and further options such as "-u XDG_DATA_HOME", as long as the options
        // come first. The args are unquoted too, so a path with spaces needs its own quotes, as
        // some callers give.
        std::string cmd = "cd '" + dir_.string() +
                          "' && env -u BLAZE_ICON_SERVER -u BLAZE_STORE_HOST -u BLAZE_DEVELOPER_ID " + env +
                          " '" + std::string(BLAZE_BINARY_DIR) +
                          "/blaze' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        Result r;
        // system() returns a wait status, not the exit code itself, so it has to be unpacked
        // before it can be compared with 2.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }
    // The temporary stream closes at the end of its statement, so the text is in the file before a
    // later blaze() call reads it. An existing file of that name is replaced.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }
    fs::path dir_;
};

TEST_F(BlazeProgram, BadFlagsExitWith2AndNameTheFlag) {
    struct Case {
        const char* args;
        const char* named;
    };
    // Round 0 and round 21 sit just outside 1 to 20. In "--frames= --trace" the empty text after
    // the equals sign is itself the value, so the flag does not reach on and take "--trace"
    // instead.
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--frames", "--frames"},
        {"--frames ten", "--frames"},
        {"--frames -3", "--frames"},
        {"--window 640", "--window"},
        {"--window 0x100", "--window"},
        {"--window 16384x16384", "--window"},
        {"--window 640x8193", "--window"},
        {"--round 0", "--round"},
        {"--round 21", "--round"},
        {"--round two", "--round"},
        {"--seed x", "--seed"},
        {"--lang fr", "--lang needs ja or en, got 'fr'"},
        {"--lang", "--lang needs a value"},
        {"--offscreen=yes", "--offscreen"},
        {"--offscreen=", "--offscreen takes no value"},
        {"--fullscreen==", "--fullscreen takes no value"},
        {"--frames= --trace", "got ''"},
        {"--icon-server ftp://x", "--icon-server"},
        {"--resources /nonexistent/blaze-res", "/nonexistent/blaze-res"},
        {"--script missing.script", "missing.script"},
    };
    for (const Case& c : cases) {
        // The good flags come first so that a bad one accepted by mistake still ends after one
        // frame without a window. They also show that an earlier "--frames 1" does not hide a
        // later bad value.
        Result r = blaze(std::string("--offscreen --frames 1 ") + c.args);
        EXPECT_EQ(r.exit, 2) << c.args;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << " -> " << r.err;
        // One newline in the text means the message is a single line, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// Flags are read in the order given: of two bad ones the first is named, and help or version
// ends the run where it stands.
TEST_F(BlazeProgram, TheFirstBadFlagOnTheLineIsNamed) {
    struct Case {
        const char* args;
        int exit;
        const char* named;  // on standard error ("" = nothing there, the text on standard output)
    };
    // In "--frames 1 --frames= --frames 2" the empty value in the middle fails although a good one
    // follows. "--help=1" still prints the help, whereas "--offscreen=yes" is refused.
    const Case cases[] = {
        {"--round 0 --frames x", 2, "--round needs"},
        {"--frames x --round 0", 2, "--frames needs"},
        {"--frames x --offscreen=yes", 2, "--frames needs"},
        {"--offscreen=yes --frames x", 2, "--offscreen takes no value"},
        {"--frames 1 --frames= --frames 2", 2, "got ''"},
        {"--frames x --help", 2, "--frames needs"},
        {"--help --frames x", 0, ""},
        {"--version --offscreen=1", 0, ""},
        {"--help=1", 0, ""},
    };
    for (const Case& c : cases) {
        Result r = blaze(std::string("--offscreen ") + c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args;
        if (*c.named) {
            EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << " -> " << r.err;
            EXPECT_TRUE(r.out.empty()) << c.args;
        } else {
            EXPECT_EQ(r.err, "") << c.args;
            EXPECT_NE(r.out.find("blaze"), std::string::npos) << c.args;
        }
    }
}

// A value reads the same given as `--flag VALUE` or `--flag=VALUE`, always in base 10; the
// last of several counts.
TEST_F(BlazeProgram, AValueReadsTheSameInEveryForm) {
    struct Case {
        const char* args;
        int frames;
    };
    // "010" must give 10, where reading it as octal would give 8.
    const Case cases[] = {
        {"--frames 7", 7},  {"--frames=7", 7},         {"--frames 010", 10},
        {"--frames +7", 7}, {"--frames 3 --frames=7", 7}, {"--frames=3 --frames 07", 7},
    };
    for (const Case& c : cases) {
        Result r = blaze(std::string("--offscreen --trace --data-dir d ") + c.args);
        ASSERT_EQ(r.exit, 0) << c.args << ": " << r.err;
        ASSERT_GE(r.out.size(), 2u) << c.args;
        // Cuts out the last line. The text ends in a newline, so the search starts one character
        // before it: in "a\nb\n", of size 4, it starts at 2, finds the newline at 1 and takes
        // "b\n". With a single line rfind gives npos, and npos + 1 is 0, the whole text. The size
        // check above keeps size - 2 from wrapping.
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_TRUE(tracejson::matches(last, {{"frame", c.frames}, {"type", "exit"}})) << c.args << ": " << last;
    }
}

TEST_F(BlazeProgram, ABadScriptLineIsReportedWithFileAndLineBeforeRunning) {
    // The first line is valid and would print a dump under --trace, so the empty output below
    // shows that the whole script is checked before frame 0.
    write("bad.script", "0 dump\n# fine so far\n7 fly 3\n");
    Result r = blaze("--offscreen --trace --script bad.script");
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("bad.script:3: unknown command 'fly'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing ran";
}

// A script is a regular file of a few megabytes at most, and every line is checked before a
// frame runs; each fault is one line on standard error and status 2.
TEST_F(BlazeProgram, BadScriptsAreRefusedBeforeRunning) {
    fs::create_directory(dir_ / "scripts.d");
    {
        std::ofstream big(dir_ / "big.script");
        const std::string line = "0 dump\n";
        // Writes 748983 lines of 7 bytes, 5242881 in total, just past 5 MiB. The lines are valid
        // commands, which leaves the size as the reason to refuse the file. The block around it
        // closes the stream before the program reads it.
        for (std::size_t n = 0; n <= (5u << 20) / line.size(); ++n) big << line;
    }
    // As in the parser test, the s suffix carries the bytes after the NUL into the file.
    std::ofstream(dir_ / "nul.script", std::ios::binary)
        << "0 dump\n3 screenshot karakuri.db\0.png\n"s;
    write("key.script", "0 dump\n2 key 4294967302\n");
    write("touch.script", "2 touch 1e400 3\n");
    struct Case {
        const char* script;
        const char* named;
    };
    // /dev/zero has no end, so a program that read it through before checking would not return; it
    // has to be refused by its type.
    const Case cases[] = {
        {"scripts.d", "'scripts.d' is not a regular file"},
        {"/dev/zero", "'/dev/zero' is not a regular file"},
        {"big.script", "'big.script' is larger than 4 MB"},
        {"nul.script", "nul.script:2: 'screenshot' needs a file name without control characters"},
        {"key.script", "key.script:2: 'key' needs a key code"},
        {"touch.script", "touch.script:1: 'touch' needs two numbers"},
    };
    for (const Case& c : cases) {
        Result r = blaze(std::string("--offscreen --trace --data-dir data --script ") + c.script);
        EXPECT_EQ(r.exit, 2) << c.script;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.script << ": something ran";
    }
    // Had the name in nul.script been cut at its NUL, the screenshot would have been written to
    // this file, in the directory the run starts in.
    EXPECT_FALSE(fs::exists(dir_ / "karakuri.db"));
}

// The default data directory that cannot be made is refused as clearly as --data-dir.
TEST_F(BlazeProgram, ADataDirectoryThatCannotBeMadeIsNamed) {
    // A plain file stands where a directory is needed, so making one below it fails for root as
    // well, which a matter of permissions would not do.
    write("file", "not a directory\n");
    const std::string home = (dir_ / "file").string();
    struct Case {
        const char* args;
        std::string env, named;
    };
    // The second row removes XDG_DATA_HOME so that the path is built from HOME with .local/share
    // added; the third sets XDG_DATA_HOME, and just "blaze/" is added.
    const Case cases[] = {
        {"--data-dir file/data", "", "'file/data'"},
        {"", "-u XDG_DATA_HOME HOME=" + home, "'" + home + "/.local/share/blaze/'"},
        {"", "XDG_DATA_HOME=" + home, "'" + home + "/blaze/'"},
    };
    for (const Case& c : cases) {
        Result r = blaze(std::string("--offscreen --frames 1 ") + c.args, c.env);
        EXPECT_EQ(r.exit, 2) << c.args << c.env;
        EXPECT_NE(r.err.find("cannot make the data directory " + c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The pictures' language: --lang, else settings.ini's language, else the system's (LANG and
// LANGUAGE on the desktop). The first launch's help page shows which one a run took.
TEST_F(BlazeProgram, TheLanguageComesFromTheFlagTheSettingsOrTheSystem) {
    const fs::path script = write("shot.script", "3 screenshot help.png\n4 quit\n");
    struct Case {
        const char* what;
        const char* env;
        const char* settings;  // settings.ini's text, or null for none
        const char* flag;
        const char* shows;
    };
    const Case cases[] = {
        {"C locale", "LANG=C.UTF-8", nullptr, "", "ja"},
        {"Japanese system", "LANG=ja_JP.UTF-8", nullptr, "", "ja"},
        {"German system", "LANG=de_DE.UTF-8", nullptr, "", "en"},
        {"fallback list", "LANG=C LANGUAGE=en_GB:ja", nullptr, "", "en"},
        {"settings over the system", "LANG=de_DE.UTF-8", "language=ja\n", "", "ja"},
        {"flag over the settings", "LANG=ja_JP.UTF-8", "language=ja\n", "--lang en", "en"},
        {"flag on the C locale", "LANG=C", nullptr, "--lang=en", "en"},
    };
    std::map<std::string, std::string> looks;  // language -> the help page's pixels
    int n = 0;
    for (const Case& c : cases) {
        // A fresh directory makes the run a first launch, which is what brings up the help page.
        const fs::path data = dir_ / ("data" + std::to_string(n++));
        fs::create_directories(data);
        if (c.settings) std::ofstream(data / "settings.ini") << c.settings;
        // Without this a run that wrote no picture would be judged by the one left from the case
        // before.
        fs::remove(dir_ / "help.png");
        // LANGUAGE is emptied first so that the value of whoever runs the tests does not count.
        // The case's own words come after it, and the later assignment wins, so the "fallback
        // list" row can still set it.
        Result r = blaze("--offscreen --seed 1 --data-dir '" + data.string() + "' --script '" + script.string() +
                             "' " + c.flag,
                         std::string("LANGUAGE= ") + c.env);
        ASSERT_EQ(r.exit, 0) << c.what << ": " << r.err;
        const std::string png = readFile(dir_ / "help.png");
        ASSERT_FALSE(png.empty()) << c.what;
        // emplace keeps an entry that is already there, so the first run in a language stores its
        // picture and later runs are compared with that one, byte for byte.
        const auto at = looks.emplace(c.shows, png).first;
        EXPECT_EQ(at->second, png) << c.what << " should show the " << c.shows << " pictures";
    }
    // Without these two checks a program that ignored the language altogether could pass. The size
    // comes first because looks[...] would add an empty entry for a missing language.
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_NE(looks["ja"], looks["en"]);
}

TEST_F(BlazeProgram, HelpListsEveryFlag) {
    Result r = blaze("--help");
    EXPECT_EQ(r.exit, 0);
    for (const char* flag : {"--offscreen", "--frames", "--window", "--data-dir", "--resources", "--round",
                             "--seed", "--script", "--trace", "--no-browser", "--icon-server",
                             "--store-host", "--developer-id", "--version", "--fullscreen", "--reset-records",
                             "--lang"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

// --reset-records empties the records of the runs and ends without a window; the progress and
// everything else in the file stay byte for byte as they were dumped, and no file is made where
// there was none.
TEST_F(BlazeProgram, ResetRecordsEmptiesOnlyTheRecords) {
    // The row (1, 7, 42) is what readRow must find afterwards. The notes table stands for content
    // that has nothing to do with the records.
    const std::string progress =
        "create table user_table(id integer primary key, no integer, visit_cnt integer);"
        "insert into user_table values(1, 7, 42); create table notes(x); insert into notes values('kept');";
    // The second row holds text in a number column and a negative count, so emptying must not
    // depend on the values making sense.
    const std::string records =
        "create table round_record(round integer primary key, best_left_cs integer, tries integer, clears integer);"
        "insert into round_record values(3, 512, 9, 2); insert into round_record values(5, 'x', -1, 1);";
    struct Case {
        const char* name;
        const char* args;
        std::string env;
        std::string dir;  // where the file is, in the test's directory
        std::string sql;  // "" for no file
        int exit;
        const char* says;
    };
    // a_damaged_table has a round_record without the expected columns, and no_records_yet has
    // none. Both must still end with a table that can be counted and holds 0 rows.
    const Case cases[] = {
        {"given_directory", "--data-dir data", "", "data", progress + records, 0, "are emptied"},
        {"default_directory", "", "", "xdg/blaze", progress + records, 0, "are emptied"},
        {"a_damaged_table", "--data-dir data", "", "data", progress + "create table round_record(y);", 0, "are emptied"},
        {"no_records_yet", "--data-dir data", "", "data", progress, 0, "are emptied"},
        {"no_file", "--data-dir data", "", "data", "", 0, "no saved data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are cleared, since cases share them and the no_file case must find nothing
        // left from the ones before it.
        fs::remove_all(dir_ / "data");
        fs::remove_all(dir_ / "xdg");
        const fs::path db = dir_ / c.dir / "karakuri.db";
        if (!c.sql.empty()) {
            fs::create_directories(db.parent_path());
            ASSERT_TRUE(dbtest::execSql(db.string(), c.sql));
        }
        const auto before = dbtest::sqliteCli(db.string(), ".dump user_table notes");
        Result r = blaze(std::string("--reset-records ") + c.args, c.env);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        if (c.sql.empty()) {
            // Looks for the directory and not just the file, so making an empty directory would
            // fail as well.
            EXPECT_FALSE(fs::exists(db.parent_path())) << "nothing is made";
            continue;
        }
        EXPECT_EQ(dbtest::sqliteCli(db.string(), ".dump user_table notes"), before);
        EXPECT_EQ(dbtest::readRow(db.string()), (dbtest::Row{1, 7, 42}));
        EXPECT_EQ(dbtest::sqliteCli(db.string(), "select count(*) from round_record"), "0\n");
    }

    // A file that is no database is named and left as it is.
    fs::create_directories(dir_ / "bad");
    const fs::path bad = write("bad/karakuri.db", "not a database at all\n");
    Result r = blaze("--reset-records --data-dir bad");
    // Status 1 marks work that failed, apart from the 2 that bad flags and scripts give.
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("cannot empty the records in '" + std::string("bad/karakuri.db") + "'"), std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(bad), "not a database at all\n");
}

TEST_F(BlazeProgram, VersionIsPrintedAloneAndNothingRuns) {
    Result r = blaze("--version --frames 100000");
    EXPECT_EQ(r.exit, 0);
    // regex_match has to cover the whole output, so a trace line or a second line of text would
    // fail it.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("blaze [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(BlazeProgram, AScriptedRunIsTheSameEveryTime) {
    write("s.script",
          "0 dump\n"
          "5 touch 160 284\n"
          "20 touch 160 60\n"
          "30 key 6\n"
          "45 touch 100 500\n"
          "59 dump\n");
    write("r.script",
          "40 touch 160 40\n"
          "52 touch 160 40\n"
          "90 touch 160 40\n"
          "100 dump\n"
          "170 dump\n");
    struct Case {
        const char* args;
        int frames;
    };
    const Case cases[] = {
        {"--script s.script", 60},             // menus, fades, a key
        {"--script r.script --round 1", 180},  // physics, jumps, the countdown
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string common = "--offscreen --seed 7 --trace --frames " + std::to_string(c.frames) + " " + c.args;
        // The two runs get separate new data directories, so nothing saved by the first can change
        // the second.
        Result first = blaze(common + " --data-dir a" + std::to_string(n));
        Result second = blaze(common + " --data-dir b" + std::to_string(n));
        ++n;
        ASSERT_EQ(first.exit, 0) << first.err;
        ASSERT_EQ(second.exit, 0) << second.err;
        // The whole output is compared, so a trace line must not hold a clock time or the name of
        // the data directory, which differs between the runs.
        EXPECT_EQ(first.out, second.out);
        EXPECT_NE(first.out.find("\"type\":\"dump\",\"root\":{\"class\":\"Scene\""), std::string::npos);
        EXPECT_NE(first.out.find("{\"frame\":0,\"type\":\"scene\""), std::string::npos);
        // The last line is the exit, after the last frame.
        ASSERT_GE(first.out.size(), 2u);
        std::string last = first.out.substr(first.out.rfind('\n', first.out.size() - 2) + 1);
        EXPECT_TRUE(tracejson::matches(last, {{"frame", c.frames}, {"type", "exit"}})) << last;
    }
}

TEST_F(BlazeProgram, QuitEndsTheRunAtItsFrame) {
    // There is no --frames here, so quit is what ends the run; the dump at frame 20 must leave
    // nothing in the trace.
    write("q.script", "12 quit\n20 dump\n");
    Result r = blaze("--offscreen --trace --script q.script");
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.find("\"dump\""), std::string::npos);
    std::istringstream lines(r.out);
    std::vector<std::string> trace;
    for (std::string l; std::getline(lines, l);) trace.push_back(l);
    EXPECT_TRUE(tracejson::anyMatches(trace, {{"frame", 12}, {"type", "exit"}})) << r.out;
}

TEST_F(BlazeProgram, TheScreenshotCommandWritesAPngOfTheFrameSize) {
    struct Case {
        const char* window;
        uint32_t w, h;
    };
    const Case cases[] = {{"", 640, 1136}, {"--window 360x640", 360, 640}, {"--window=320X568", 320, 568}};
    for (const Case& c : cases) {
        write("shot.script", "3 screenshot shot.png\n");
        fs::remove(dir_ / "shot.png");
        Result r = blaze(std::string("--offscreen --frames 5 --script shot.script ") + c.window);
        ASSERT_EQ(r.exit, 0) << r.err;
        std::string png = readFile(dir_ / "shot.png");
        // A PNG opens with 8 bytes of signature, then 4 of chunk length and 4 of chunk type. The
        // width is therefore at byte 16 and the height at 20, and more than 24 bytes make both
        // readable.
        ASSERT_GT(png.size(), 24u) << c.window;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // PNG numbers have their high byte first: 640 is 00 00 02 80, or 2 * 256 + 128. The cast
        // to uint8_t comes first because a signed char 0x80 would be -128 and fill the upper bits
        // with ones.
        auto be32 = [&](std::size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), c.w);  // IHDR width and height
        EXPECT_EQ(be32(20), c.h);
    }
}

// --resources relative to the current directory: every picture loads, as with the full path.
TEST_F(BlazeProgram, ARelativeResourceFolderLoadsEveryPicture) {
    // Taken relative to dir_, because blaze() changes into that directory before the program
    // starts. fs::relative gives an empty path when there is no way from one to the other, which
    // the next line catches.
    const fs::path relative = fs::relative(BLAZE_TEST_RESOURCES, dir_);
    ASSERT_TRUE(!relative.empty() && relative.is_relative()) << relative;
    Result r = blaze("--offscreen --frames 5 --trace --data-dir data --round 1 --resources '" +
                     relative.string() + "'");
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.find("cannot be decoded"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out.substr(0, 2000);
    // Shows that the game scene did come up, so the two searches above did not pass merely because
    // no picture was asked for.
    EXPECT_NE(r.out.find("\"layer\":\"GameLayer\""), std::string::npos);
}

TEST_F(BlazeProgram, ARoundStartsInTheGameSceneAtFrameZero) {
    Result r = blaze("--offscreen --frames 3 --trace --round 4");
    ASSERT_EQ(r.exit, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> scenes;
    for (std::string l; std::getline(lines, l);)
        if (l.find("\"type\":\"scene\"") != std::string::npos) scenes.push_back(l);
    // One scene line means that no menu or help scene came before the round.
    ASSERT_EQ(scenes.size(), 1u) << r.out;
    EXPECT_TRUE(tracejson::matches(scenes[0], {{"frame", 0}, {"type", "scene"}, {"layer", "GameLayer"}}))
        << scenes[0];
}

TEST_F(BlazeProgram, SettingsComeFromFlagsBeforeTheEnvironment) {
    // The first launch shows the help; a tap leads to the title, which asks the icon server.
    write("title.script", "5 touch 160 284\n");
    struct Case {
        const char* env;
        const char* flag;
        const char* url;
    };
    const Case cases[] = {
        {"", "", "\"url\":\"https://icons.example.com/"},
        {"BLAZE_ICON_SERVER=http://env.test", "", "\"url\":\"http://env.test/"},
        {"BLAZE_ICON_SERVER=http://env.test", "--icon-server http://flag.test", "\"url\":\"http://flag.test/"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new data directory per run keeps it a first launch; otherwise the scripted tap would
        // not meet the help page it is meant to leave.
        Result r = blaze(std::string("--offscreen --frames 8 --trace --script title.script --data-dir d") +
                         std::to_string(n++) + " " + c.flag, c.env);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find(c.url), std::string::npos) << c.env << " " << c.flag << "\n" << r.out;
    }
    // A bad value from the environment ends the run with status 2 like a bad flag, and the message
    // names the variable, since there is no flag to name.
    Result bad = blaze("--offscreen --frames 1", "BLAZE_ICON_SERVER=ftp://x");
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("BLAZE_ICON_SERVER"), std::string::npos) << bad.err;
}

}  // namespace
