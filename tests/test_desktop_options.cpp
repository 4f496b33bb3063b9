// The desktop's options screen and its rules: which keys may be chosen and how the controls
// then read them, what settings.ini keeps of them, the window sizes offered, and the screen
// itself over the real title and pause dialog, driven by the controls offscreen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Constants.h"
#include "DesktopControls.h"
#include "DesktopSettings.h"
#include "GameLayer.h"
#include "KeyBindings.h"
#include "OptionsLayer.h"
#include "QuitDialog.h"
#include "TitleLayer.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "game_support.h"

using Action = KeyBindings::Action;
using Result = KeyBindings::BindResult;

namespace {

// One attempt to bind `key` to `action`, made on a set that still has its default keys, and the
// answer `bind` must give. `name` goes into the failure text.
struct BindCase {
    const char* name;
    Action action;
    const char* key;
    Result result;
};

// Instantiated with the prefix Keys, the table runs as the suite Keys/Binding, so the plain
// TEST(Binding, ...) further down is a separate suite and may do without this fixture class.
class Binding : public ::testing::TestWithParam<BindCase> {};

// Each row gets its own KeyBindings, so no row sees what another bound. The action's key is read
// before the attempt because a refusal must leave it as it was: "Z" for jumping gives Bound and
// the key reads "Z", while "P" for jumping gives Taken and the key still reads "Space".
TEST_P(Binding, AKeyIsBoundOnceAndFixedKeysNever) {
    const BindCase& c = GetParam();
    KeyBindings k;
    const std::string before = k.key(c.action);
    EXPECT_EQ(int(k.bind(c.action, c.key)), int(c.result)) << c.name;
    EXPECT_EQ(k.key(c.action), c.result == Result::Bound ? std::string(c.key) : before) << c.name;
}

// The rows rest on the defaults: Space jumps, Return confirms, P pauses. Binding an action to the
// key it holds already counts as Bound, not Taken; Taken is for a key another action holds, and
// Reserved for keys that no action may have.
INSTANTIATE_TEST_SUITE_P(
    Keys, Binding,
    ::testing::Values(BindCase{"a free letter for jumping", Action::Jump, "Z", Result::Bound},
                      BindCase{"a free key for confirming", Action::Confirm, "Tab", Result::Bound},
                      BindCase{"the key the action has already", Action::Pause, "P", Result::Bound},
                      BindCase{"pause's key for jumping", Action::Jump, "P", Result::Taken},
                      BindCase{"jump's key for confirming", Action::Confirm, "Space", Result::Taken},
                      BindCase{"Escape", Action::Pause, "Escape", Result::Reserved},
                      BindCase{"the phone's back key", Action::Jump, "AC Back", Result::Reserved},
                      BindCase{"an arrow", Action::Confirm, "Down", Result::Reserved},
                      BindCase{"the fixed jump key W", Action::Pause, "W", Result::Reserved},
                      BindCase{"mute", Action::Jump, "M", Result::Reserved},
                      BindCase{"fullscreen", Action::Jump, "F11", Result::Reserved},
                      BindCase{"the options key", Action::Jump, "O", Result::Reserved},
                      BindCase{"a modifier", Action::Jump, "Left Shift", Result::Reserved},
                      BindCase{"a key without a name", Action::Jump, "", Result::Reserved},
                      BindCase{"a name settings.ini cannot keep", Action::Jump, "#", Result::Reserved}),
    case_names::ByName());

// `translate` turns the key that was pressed into the default key of the action it is bound to, so
// the control mapping can go on knowing just Space, Return and P. Its second argument tells
// whether Alt is held.
TEST(Binding, TheControlsReadAChosenKeyAsTheKeyItStandsFor) {
    KeyBindings k;
    EXPECT_EQ(k.translate("Space", false), "Space");
    ASSERT_EQ(int(k.bind(Action::Jump, "Z")), int(Result::Bound));
    // This works only after the line above: while jumping still held Space, the same call would
    // answer Taken, as the table shows.
    ASSERT_EQ(int(k.bind(Action::Confirm, "Space")), int(Result::Bound));  // free again
    EXPECT_EQ(k.translate("Z", false), "Space") << "the new jump key jumps";
    EXPECT_EQ(k.translate("Space", false), "Return") << "the old jump key now confirms";
    EXPECT_EQ(k.translate("Return", false), "") << "the old confirm key does nothing";
    // With Alt held the chosen keys are passed over, so the fullscreen shortcut survives even
    // though Return alone has lost its action.
    EXPECT_EQ(k.translate("Return", true), "Return") << "Alt+Enter stays fullscreen";
    EXPECT_EQ(k.translate("P", false), "P");
    EXPECT_EQ(k.translate("Escape", false), "Escape");
    EXPECT_EQ(k.translate("W", false), "W");
}

// Gives each test its own temporary folder, with helpers to put a settings file there and to read
// it back as plain text.
class OptionsSettings : public ::testing::Test {
protected:
    // `load` and `save` are given the folder with its closing slash, the same form in which
    // OptionsScreen hands it to the controls.
    std::string dir() const { return data.path() + "/"; }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before the next `load`.
    void write(const std::string& text) { std::ofstream(data.file(DesktopSettings::kFileName)) << text; }
    // Used for failure messages; a file that cannot be opened gives an empty text rather than an
    // error.
    std::string read() const {
        std::ifstream in(data.file(DesktopSettings::kFileName));
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    dbtest::TempDir data;
};

// Two actions are rebound and confirming is left alone, so both chosen and default keys make the
// round trip. The single checks name the key that went wrong, which the comparison of the whole
// settings cannot.
TEST_F(OptionsSettings, KeysAndLanguageReadBackAsWritten) {
    DesktopSettings s;
    s.language = "en";
    ASSERT_EQ(int(s.keys.bind(Action::Jump, "Z")), int(Result::Bound));
    ASSERT_EQ(int(s.keys.bind(Action::Pause, "Q")), int(Result::Bound));
    ASSERT_TRUE(s.save(dir()));
    const DesktopSettings back = DesktopSettings::load(dir());
    EXPECT_TRUE(back == s) << read();
    EXPECT_EQ(back.keys.key(Action::Jump), "Z");
    EXPECT_EQ(back.keys.key(Action::Confirm), "Return");
}

// While no language is kept the screen speaks the one the pictures are in (the flag's or the
// system's); a kept one is the screen's language (the pictures follow it at the next start).
TEST(OptionsWords, FollowThePicturesUntilALanguageIsKept) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    const struct {
        const char* pictures;  // the language folder
        const char* kept;
        OptionsLanguage speaks;
    } cases[] = {
        {"", "", OptionsLanguage::Japanese},
        {"en", "", OptionsLanguage::English},
        {"en", "ja", OptionsLanguage::Japanese},
        {"", "en", OptionsLanguage::English},
    };
    // The language folder belongs to the shared FileUtils, so it outlives this test. The loop uses
    // EXPECT, which carries on after a failure, so the reset below it is still reached.
    for (const auto& c : cases) {
        fu->setLanguageFolder(c.pictures);
        EXPECT_EQ(OptionsLayer::languageOf(c.kept), c.speaks) << "'" << c.pictures << "' '" << c.kept << "'";
    }
    fu->setLanguageFolder("");
}

// The keys are judged as one set after reading: a single bad one drops them all. "key_jump=P"
// fails though the file names P once, because pausing, which the file leaves out, keeps its
// default P.
TEST_F(OptionsSettings, ASetWithAKeyTwiceOrAFixedKeyKeepsTheDefaultKeys) {
    const KeyBindings defaults;
    for (const char* text : {"key_jump=P\n", "key_jump=Z\nkey_pause=Z\n", "key_pause=Escape\n", "key_confirm=Up\n",
                             "key_jump=\n"}) {
        write(std::string("volume=40\n") + text);
        const DesktopSettings s = DesktopSettings::load(dir());
        EXPECT_TRUE(s.keys == defaults) << text;
        EXPECT_EQ(s.volume, 40) << "the other lines are still read: " << text;
    }
    // Keys swapped whole are a good set, though each alone would clash with the defaults.
    write("key_jump=P\nkey_pause=Space\n");
    // Reading the lines one by one through `bind` would fail here: P for jumping would be Taken
    // while pausing still held it.
    const DesktopSettings s = DesktopSettings::load(dir());
    EXPECT_EQ(s.keys.key(Action::Jump), "P");
    EXPECT_EQ(s.keys.key(Action::Pause), "Space");
    write("language=fr\n");
    EXPECT_EQ(DesktopSettings::load(dir()).language, "");
}

// `save` must not simply write out everything its copy holds. The second copy was loaded before
// the first one saved, so it still has Space for jumping; when it saves volume 20 and the
// language, the Z in the file has to stay.
TEST_F(OptionsSettings, TwoCopiesKeepEachOthersKeysAndVolume) {
    write("volume=50\n");
    DesktopSettings a = DesktopSettings::load(dir());
    // Both copies must be loaded before either saves. Loaded later, this one would already hold Z
    // and the test would prove nothing.
    DesktopSettings b = DesktopSettings::load(dir());
    ASSERT_EQ(int(a.keys.bind(Action::Jump, "Z")), int(Result::Bound));
    ASSERT_TRUE(a.save(dir()));
    b.volume = 20;
    b.language = "en";
    ASSERT_TRUE(b.save(dir()));
    const DesktopSettings s = DesktopSettings::load(dir());
    EXPECT_EQ(s.keys.key(Action::Jump), "Z") << read();
    EXPECT_EQ(s.volume, 20);
    EXPECT_EQ(s.language, "en");
}

// A display's size and the window sizes that must be offered for it, in order. A preset with an
// empty name shows up as text that starts with a space.
struct PresetCase {
    const char* name;
    int displayW, displayH;
    std::vector<std::string> sizes;  // "name WxH"
};

class Presets : public ::testing::TestWithParam<PresetCase> {};

// Each preset is flattened to text such as "1.5x 480x852", so one comparison covers names, sizes,
// order and count, and a failure prints both lists.
TEST_P(Presets, OfferWhatFitsAndTheLargest) {
    const PresetCase& c = GetParam();
    std::vector<std::string> got;
    for (const WindowPreset& p : OptionsLayer::windowPresets(c.displayW, c.displayH))
        got.push_back(p.name + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
    EXPECT_EQ(got, c.sizes) << c.name;
}

// The game is 320x568. On 1920x1080 the height is the limit: 2x would need 1136, so the largest is
// 320 * 1080 / 568 = 608 wide. On 1440x2560 the width is the limit: 1440 / 320 = 4.5, and 568 *
// 4.5 = 2556. At exactly 640x1136 the largest is 2x itself and is not listed twice. A display
// below 1x gets no sizes at all.
INSTANTIATE_TEST_SUITE_P(
    Displays, Presets,
    ::testing::Values(
        PresetCase{"full HD", 1920, 1080, {"1x 320x568", "1.5x 480x852", " 608x1080"}},
        PresetCase{"a tall display", 1440, 2560, {"1x 320x568", "1.5x 480x852", "2x 640x1136", " 1440x2556"}},
        PresetCase{"exactly 2x", 640, 1136, {"1x 320x568", "1.5x 480x852", "2x 640x1136"}},
        PresetCase{"smaller than the game", 300, 500, {}}),
    case_names::ByName());

/// The real game offscreen on the title (a later launch), or in round 1 for InARound, with the
/// desktop's controls.
class OptionsScreen : public ::testing::Test {
protected:
    // The round to start in, or 0 to stay on the title. SetUp reads it after construction is
    // complete, so an override in a derived fixture takes effect.
    virtual int round() const { return 0; }
    void SetUp() override {
        // Must be in place before the launch, which reads the stored visit count; a count of 3
        // would bring the review request up over the title.
        dbtest::writeRow(data.path() + "/karakuri.db", 1, 5);
        OffscreenRun::Options o;
        o.dataDir = data.path();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        if (round() > 0) run->startRound(round());
        controls = std::make_unique<DesktopControls>(eng::Host::get(), data.path() + "/");
        controls->prepare(true, false);
        // Presses made during a scene's hold-off are swallowed, so without these frames the first
        // key of a test would be lost.
        run->step(30);  // past the first moment of the scene
    }
    // The controls work on the host of the running game, so they are finished and released before
    // the run is.
    void TearDown() override {
        controls->finish();
        controls.reset();
        run.reset();
    }
    // Sends the press and then the release, with a frame after each. When the press closes a
    // screen, the release arrives at whatever lies beneath, so every call also checks that a stray
    // release does no harm there.
    void press(const std::string& name, eng::ButtonEvent::Device d = eng::ButtonEvent::Device::Keyboard) {
        eng::ButtonEvent e;
        e.device = d;
        e.name = name;
        e.key = name == "Escape" ? eng::KeyCode::KEY_BACK : eng::KeyCode::KEY_OTHER;
        for (bool down : {true, false}) {
            e.down = down;
            controls->button(e);
            run->step(1);
        }
    }
    // Looked up afresh on each call, because closing the screen takes the layer away; null means
    // that the options are not open.
    OptionsLayer* options() const { return OptionsLayer::findOn(eng::Director::getInstance()->getRunningScene()); }
    // Reads the file while the controls are still running, so a match proves that a change was
    // written at once and not on finishing.
    std::string settingsFile() const {
        std::ifstream in(data.path() + "/" + DesktopSettings::kFileName);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Declared first and so destroyed last: the folder outlives the game and the controls that
    // write into it.
    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
    std::unique_ptr<DesktopControls> controls;
};

// The same setup in round 1, with play running; a test that needs the pause dialog has to open it
// itself.
class OptionsInARound : public OptionsScreen {
protected:
    int round() const override { return 1; }
};

// Design points of the screen's buttons.
const eng::Vec2 kTitleEntry(290, 536), kSoundButton(236, 470), kVolumeDown(222, 432), kJumpKey(150, 222),
    kPauseKey(150, 188), kBackButton(160, 62);

// The Escape here covers two things: its press must close the options, and its release, which then
// lands on the title, must not bring up the quit question.
TEST_F(OptionsScreen, OpensFromTheTitlesButtonAndItsKeyAndClosesWithEscapeOnly) {
    ASSERT_NE(run->layer<TitleLayer>(), nullptr);
    run->tap(kTitleEntry.x, kTitleEntry.y);
    run->step(1);
    ASSERT_NE(options(), nullptr) << "the gear on the title opens the options";
    press("Escape");
    EXPECT_EQ(options(), nullptr);
    EXPECT_EQ(QuitDialog::findOn(eng::Director::getInstance()->getRunningScene()), nullptr)
        << "Escape closed the options and asked nothing";
    ASSERT_NE(run->layer<TitleLayer>(), nullptr);
    press("O");
    ASSERT_NE(options(), nullptr) << "O opens the options";
    run->tap(kBackButton.x, kBackButton.y);
    run->step(1);
    EXPECT_EQ(options(), nullptr) << "the back button closes them";
}

TEST_F(OptionsScreen, ChangesAreKeptAtOnceAndTheVolumeSampleSoundsAtTheNewVolume) {
    press("O");
    ASSERT_NE(options(), nullptr);
    // Cleared once the screen is open, so the sounds counted below come from the volume button
    // alone and not from opening the options.
    run->clearTrace();
    run->tap(kVolumeDown.x, kVolumeDown.y);
    run->step(1);
    EXPECT_EQ(controls->settings().volume, 90);
    EXPECT_NE(settingsFile().find("volume=90"), std::string::npos) << settingsFile();
    EXPECT_EQ(run->traceWith(SE_CURSOR).size(), 1u) << "one sample, and no click before it";
    EXPECT_NEAR(eng::SoundEffects::getInstance()->getPlayerVolume(), 0.9f, 1e-6) << "played at the new volume";
    EXPECT_TRUE(run->traced("volume 90%"));
    // The keys press the focused button: it starts on the sound switch.
    press("Return");
    EXPECT_TRUE(controls->settings().muted);
    EXPECT_NE(settingsFile().find("mute=1"), std::string::npos);
}

// The language entry keeps the choice and the pictures follow it from the next scene on.
TEST_F(OptionsScreen, TheLanguageIsKeptAndThePicturesFollowAtOnce) {
    const eng::Vec2 kLanguageButton(236, 318);
    press("O");
    ASSERT_NE(options(), nullptr);
    ASSERT_EQ(eng::FileUtils::getInstance()->getLanguageFolder(), "");
    run->tap(kLanguageButton.x, kLanguageButton.y);
    run->step(1);
    EXPECT_EQ(controls->settings().language, "en");
    EXPECT_NE(settingsFile().find("language=en"), std::string::npos) << settingsFile();
    EXPECT_EQ(eng::FileUtils::getInstance()->getLanguageFolder(), "en");
    // Looks up a real picture, since the folder's name alone would not show that file lookup
    // follows it.
    EXPECT_NE(eng::FileUtils::getInstance()->fullPathForFilename("title_btn_start.png").find("/en/"), std::string::npos)
        << "the next scene is made of the English pictures";
    // The button switches back and forth: the second tap keeps "ja" as a choice of its own, and
    // the pictures return to the folder they started from.
    run->tap(kLanguageButton.x, kLanguageButton.y);
    run->step(1);
    EXPECT_EQ(controls->settings().language, "ja");
    EXPECT_EQ(eng::FileUtils::getInstance()->getLanguageFolder(), "");
}

TEST_F(OptionsScreen, ThePadReachesTheGearThroughTheFocusRingAndBCloses) {
    const auto pad = eng::ButtonEvent::Device::Gamepad;
    press("dpup", pad);  // from the start button up to the gear
    press("a", pad);
    ASSERT_NE(options(), nullptr);
    press("b", pad);
    EXPECT_EQ(options(), nullptr);
    EXPECT_NE(run->layer<TitleLayer>(), nullptr) << "B closed the options only";
}

// Start has two meanings here: in play it opens the pause dialog, but with the options on top it
// confirms, although on the bare pause dialog it would resume the round.
TEST_F(OptionsInARound, ThePadReachesTheGearUnderThePauseDialog) {
    const auto pad = eng::ButtonEvent::Device::Gamepad;
    press("start", pad);
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    press("dpdown", pad);  // from "no" down to the gear
    press("a", pad);
    ASSERT_NE(options(), nullptr);
    press("start", pad);  // presses the focused button (the sound switch), never plays on
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(controls->settings().muted);
}

// Three attempts at the jump key, each begun by a tap on its entry: P is refused, Escape gives up,
// Z is taken. The round is then resumed to show that the controls act on the new key and not just
// store it.
TEST_F(OptionsInARound, AChosenJumpKeyJumpsAndTheOldOneNoLonger) {
    press("P");
    press("O");
    ASSERT_NE(options(), nullptr) << "O opens the options from the pause dialog";
    run->tap(kJumpKey.x, kJumpKey.y);
    run->step(1);
    press("P");  // pause's key: refused, jump keeps Space
    EXPECT_EQ(controls->settings().keys.key(Action::Jump), "Space");
    run->tap(kJumpKey.x, kJumpKey.y);
    run->step(1);
    press("Escape");  // gives up the choice, Escape is never a key to choose
    ASSERT_NE(options(), nullptr) << "Escape while choosing only gives up the choice";
    EXPECT_EQ(controls->settings().keys.key(Action::Jump), "Space");
    run->tap(kJumpKey.x, kJumpKey.y);
    run->step(1);
    press("Z");
    EXPECT_EQ(controls->settings().keys.key(Action::Jump), "Z");
    EXPECT_NE(settingsFile().find("key_jump=Z"), std::string::npos) << settingsFile();
    // No choice is pending now, so this Escape closes the screen, unlike the one above.
    press("Escape");
    ASSERT_EQ(options(), nullptr);
    press("Return");  // the pause dialog's "no": play on
    ASSERT_FALSE(eng::Director::getInstance()->isPaused());

    // Gives the runner time to be on the ground, so that the jump counts below start from 0.
    run->step(30);
    ASSERT_FALSE(gametest::course()->getInAir());
    press("Space");
    run->step(5);
    EXPECT_EQ(gametest::course()->getJumpCount(), 0) << "Space no longer jumps";
    EXPECT_FALSE(eng::Director::getInstance()->isPaused()) << "nor does it pause";
    // The count is exactly 1 although a press and a release were sent: the jump comes on the press
    // and the release adds none.
    press("Z");
    EXPECT_EQ(gametest::course()->getJumpCount(), 1) << "Z jumps";
}

// P would resume the round if it reached the pause dialog, so the round still being paused at the
// end shows that the options kept it. The director and the game layer each hold a paused state,
// and both are checked.
TEST_F(OptionsInARound, OverThePauseDialogItsKeysStayOnTheScreenAndTheRoundStaysPaused) {
    press("P");
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    press("O");
    ASSERT_NE(options(), nullptr) << "O opens the options from the pause dialog";
    press("P");
    press("Escape");
    EXPECT_EQ(options(), nullptr);
    EXPECT_TRUE(eng::Director::getInstance()->isPaused()) << "neither P nor Escape reached the round";
    EXPECT_TRUE(GameLayer::getInstance()->getIsPause());
    // During play the way in is hidden with the dialog.
    GameLayer::getInstance()->no();
    run->step(1);
    press("O");
    EXPECT_EQ(options(), nullptr);
}

}  // namespace
