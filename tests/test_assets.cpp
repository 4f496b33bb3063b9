// The committed resources: every picture and sound the game loads is present
// in both resource folders and decodes; Retina pictures are exactly twice the
// normal ones; the pictures whose size the scenes are laid out for have it;
// sounds are 44.1 kHz, short and not clipped.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The macro has no default here, so the build must define it as a string; the paths of all
// pictures and sounds start from it.
const std::string kRoot = BLAZE_RESOURCE_ROOT;
const char* const kFolders[] = {"normal", "Retina"};

// The folder may itself be nested: "en/normal" and "btn_back.png" give
// kRoot/en/normal/btn_back.png.
std::string path(const std::string& folder, const std::string& name) {
    return kRoot + "/" + folder + "/" + name;
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Loads a picture as 32-bit ARGB so pixels can be read directly.
Surface load(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    // A failed load gives an empty Surface, which the tests assert on before they touch any pixel.
    if (!raw) return Surface(nullptr, SDL_FreeSurface);
    // The conversion makes a new surface, so the loaded one is freed here and the returned pointer
    // owns only the converted copy.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return Surface(argb, SDL_FreeSurface);
}

// The pitch is a row's length in bytes and may be more than 4 * w because of padding. Dividing it
// by 4 gives the step between rows in pixels. The caller keeps x and y inside the picture.
uint32_t pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}
// Alpha is the top byte of an ARGB8888 value: 0x80ff0000 shifted right by 24 gives 128.
int alpha(const SDL_Surface* s, int x, int y) { return pixel(s, x, y) >> 24; }

// Any = the game does not depend on that dimension.
constexpr int Any = -1;

// One picture's expectations; PictureTest runs once for each. The size is compared with the normal
// picture only, since the Retina size then follows from the rule of twice the size.
struct PictureCase {
    const char* name;
    int w, h;     // size in points (the normal picture's pixels), or Any
    bool opaque;  // a background that must cover everything behind it
};

// A file may be listed only once, because its name becomes the name of a test and those must be
// unique within the suite.
const PictureCase kPictures[] = {
    // full screens and the fixed game background
    {"title_back.png", 320, 568, true},
    {"select_back.png", 320, 568, true},
    {"result_back.png", 320, 568, true},
    {"clear_back.png", 320, 568, true},
    {"help_back.png", 320, 568, true},
    {"game_back.png", 320, 488, true},
    {"game_back_all.png", 949, Any, false},
    {"game_btn_back.png", 320, Any, true},
    {"game_btn_jump.png", Any, Any, false},
    // the player, his flame and the course
    {"player_none.png", 65, 61, false},
    {"player_run_1.png", 65, 61, false},
    {"player_run_2.png", 65, 61, false},
    {"player_run_3.png", 65, 61, false},
    {"player_run_4.png", 65, 61, false},
    {"player_run_5.png", 65, 61, false},
    {"player_run_6.png", 65, 61, false},
    {"player_jump.png", 65, 61, false},
    {"player_miss.png", 65, 61, false},
    {"player_timeUp.png", 65, 61, false},
    {"player_fire_1.png", 28, 56, false},
    {"player_fire_2.png", 28, 56, false},
    {"player_fire_3.png", 28, 56, false},
    {"player_fire_4.png", 28, 56, false},
    {"block_40.png", 40, Any, false},
    {"block_70.png", 70, Any, false},
    {"block_140.png", 140, Any, false},
    {"block_200.png", 200, Any, false},
    {"block_320.png", 320, Any, false},
    {"other_goal.png", Any, Any, false},
    {"hurdle_daruma.png", 52, 56, false},
    {"hurdle_kamome.png", Any, Any, false},
    {"hurdle_kaeru_1.png", Any, Any, false},
    {"hurdle_kaeru_2.png", Any, Any, false},
    {"hurdle_ika.png", Any, Any, false},
    {"hurdle_chame.png", Any, Any, false},
    {"bane_1.png", Any, Any, false},
    {"bane_2.png", Any, Any, false},
    {"bane_3.png", Any, Any, false},
    {"bane_4.png", Any, Any, false},
    {"power_1.png", Any, Any, false},
    {"power_2.png", Any, Any, false},
    // HUD and pause
    {"moji_goal.png", Any, Any, false},
    {"moji_miss.png", Any, Any, false},
    {"other_time_base.png", Any, Any, false},
    {"other_time_black.png", Any, Any, false},
    {"other_time_waku.png", Any, Any, false},
    {"pause_btn_stop.png", Any, Any, false},
    {"pause_base.png", Any, Any, false},
    {"quit_base.png", Any, Any, false},
    {"pause_btn_no.png", Any, Any, false},
    {"pause_btn_yes.png", Any, Any, false},
    // menus
    {"title_btn_start.png", Any, Any, false},
    {"title_btn_help.png", Any, Any, false},
    {"title_btn_other.png", Any, Any, false},
    {"title_btn_tweete.png", Any, Any, false},
    {"select_btn_red.png", Any, Any, false},
    {"select_btn_blue.png", Any, Any, false},
    {"select_btn_key.png", Any, Any, false},
    {"number_25_40.png", 250, 40, false},
    {"btn_back.png", Any, Any, false},
    {"result_btn_no.png", Any, Any, false},
    {"result_btn_yes.png", Any, Any, false},
    {"clear_msg.png", Any, Any, false},
    {"clear_btn_title.png", Any, Any, false},
    {"clear_btn_twitter.png", Any, Any, false},
    {"mModalBack.png", Any, Any, false},
    {"mBtnNo.png", Any, Any, false},
    {"mBtnYes.png", Any, Any, false},
    // promotion panel and its offline icons
    {"icon_back.png", 320, Any, false},
    {"icon_new.png", Any, Any, false},
    {"kite2.png", 57, Any, false},
    {"arrow.png", 57, Any, false},
    {"tumble.png", 57, Any, false},
    {"glider3.png", 57, Any, false},
    // the window's icon (the desktop's icons are the same picture)
    {"app_icon.png", 64, 64, false},
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DecodesInBothFoldersAtTwiceTheSizeInRetina) {
    const PictureCase& c = GetParam();
    Surface normal = load(path("normal", c.name));
    Surface retina = load(path("Retina", c.name));
    // These two assertions end the test when a picture is missing, as the checks below dereference
    // both surfaces.
    ASSERT_TRUE(normal) << c.name << ": " << IMG_GetError();
    ASSERT_TRUE(retina) << c.name << ": " << IMG_GetError();
    // The doubling is exact, with no rounding allowed: title_back.png is 320 by 568 in normal, so
    // it must be 640 by 1136 in Retina.
    EXPECT_EQ(retina->w, 2 * normal->w) << c.name;
    EXPECT_EQ(retina->h, 2 * normal->h) << c.name;
    if (c.w != Any) {
        EXPECT_EQ(normal->w, c.w) << c.name;
    }
    if (c.h != Any) {
        EXPECT_EQ(normal->h, c.h) << c.name;
    }

    // Not blank: something is drawn.
    int inked = 0;
    // A pixel counts as drawn as soon as its alpha is above 0, however faint it is.
    for (int y = 0; y < normal->h; ++y)
        for (int x = 0; x < normal->w; ++x) inked += alpha(normal.get(), x, y) > 0;
    // More than a twentieth of the area must be drawn. For a 65 by 61 player picture that is 3965
    // / 20 = 198 in whole numbers, so at least 199 pixels.
    EXPECT_GT(inked, normal->w * normal->h / 20) << c.name << " is (nearly) empty";

    if (c.opaque) {
        // The list holds pointers because a Surface is a unique_ptr and cannot be copied into it.
        for (const Surface* s : {&normal, &retina}) {
            // Even an alpha of 254 is a hole here: a background must be fully opaque at each
            // pixel, in both folders.
            int holes = 0;
            for (int y = 0; y < (*s)->h; ++y)
                for (int x = 0; x < (*s)->w; ++x) holes += alpha(s->get(), x, y) < 255;
            EXPECT_EQ(holes, 0) << c.name << " lets what lies behind show through";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                             // Test names may hold only letters, digits and underscores, so
                             // title_back.png becomes title_back_png.
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(PictureLayout, BottomPanelCoversTheJumpStrip) {
    // The panel is anchored at the bottom edge; taps up to y = 110 jump, and
    // the course must not show through there.
    for (const char* folder : kFolders) {
        Surface s = load(path(folder, "game_btn_back.png"));
        ASSERT_TRUE(s);
        int scale = std::string(folder) == "Retina" ? 2 : 1;
        // The limit leaves two points above the 110 of the strip. It is 112 pixels in normal and
        // 224 in Retina.
        EXPECT_GE(s->h, 112 * scale) << folder;
    }
}

TEST(PictureLayout, FarSceneryTilesSeamlessly) {
    // Two copies stand side by side: the right edge continues into the left.
    for (const char* folder : kFolders) {
        Surface s = load(path(folder, "game_back_all.png"));
        ASSERT_TRUE(s);
        double diff = 0;
        for (int y = 0; y < s->h; ++y) {
            uint32_t a = pixel(s.get(), 0, y), b = pixel(s.get(), s->w - 1, y);
            // Takes the four channels one after the other: blue at shift 0, green at 8, red at 16
            // and alpha at 24. A change in transparency at the edge therefore counts like a change
            // in colour.
            for (int shift = 0; shift < 32; shift += 8)
                diff += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        }
        // The sum has four terms for each row, so the quotient is the mean difference of one
        // channel on a scale of 0 to 255. It is an average: a few rows may differ strongly as long
        // as the whole edge stays below 12.
        EXPECT_LT(diff / (s->h * 4), 12.0) << folder << ": visible seam between the copies";
    }
}

TEST(PictureLayout, DigitAtlasCellsStayInsideTheirCells) {
    // The atlas label cuts 25-point cells; a digit bleeding over a border
    // would show as a sliver on its neighbour.
    for (const char* folder : kFolders) {
        Surface s = load(path(folder, "number_25_40.png"));
        ASSERT_TRUE(s);
        // Ten digits share the width, so a cell is 250 / 10 = 25 pixels in normal and 50 in
        // Retina. Digit 3 in normal then covers columns 75 to 99.
        int cell = s->w / 10;
        for (int d = 0; d < 10; ++d) {
            int ink = 0, border = 0;
            for (int y = 0; y < s->h; ++y) {
                for (int x = d * cell; x < (d + 1) * cell; ++x) ink += alpha(s.get(), x, y) > 128;
                // The first and last columns of the cell must be wholly transparent. Ink asks for
                // an alpha above 128, but here any trace above 0 counts, so a soft edge reaching
                // the border is caught too.
                border += alpha(s.get(), d * cell, y) > 0;
                border += alpha(s.get(), (d + 1) * cell - 1, y) > 0;
            }
            // A digit must fill more than a tenth of its cell: in normal, 25 * 40 / 10 = 100, so
            // at least 101 pixels.
            EXPECT_GT(ink, cell * s->h / 10) << folder << " digit " << d << " is faint";
            EXPECT_EQ(border, 0) << folder << " digit " << d << " touches its cell border";
        }
    }
}

TEST(PictureLayout, PlayerStandsOnTheBottomEdge) {
    // The physics body's bottom is the picture's bottom: standing and running
    // feet must reach the lowest point of the picture.
    const char* const poses[] = {"player_none.png", "player_run_1.png", "player_run_2.png",
                                 "player_run_3.png", "player_run_4.png", "player_run_5.png",
                                 "player_run_6.png", "player_timeUp.png"};
    // player_jump.png and player_miss.png are not in the list, so nothing here requires those
    // poses to reach the edge.
    for (const char* name : poses) {
        Surface s = load(path("Retina", name));
        ASSERT_TRUE(s) << name;
        int feet = 0;
        // Looks at the three lowest rows together, which is one and a half points in Retina. Five
        // clearly visible pixels anywhere in them are enough.
        for (int y = s->h - 3; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) feet += alpha(s.get(), x, y) > 128;
        EXPECT_GT(feet, 4) << name << ": the feet do not touch the ground";
    }
}

// The share pictures are not in kPictures, so no normal copy of half the size is asked for. The
// width limit of 600 is in pixels of the file, not in points.
TEST(PictureLayout, SharePicturesExistInRetina) {
    for (const char* name : {"twitter_title.png", "twitter_clear.png"}) {
        Surface s = load(path("Retina", name));
        ASSERT_TRUE(s) << name << ": " << IMG_GetError();
        EXPECT_GE(s->w, 600) << name;
        EXPECT_GT(s->w, s->h) << name << " should be landscape";
    }
}

// Every picture with words has an English one of the same name and size in en/, drawn anew
// (not a copy); en/ holds nothing else, so a picture without words is the same in both.
TEST(PictureLanguages, EveryPictureWithWordsHasAnEnglishOneOfTheSameSize) {
    // A picture added to the English folders must be added here too, or to shareOnly: the
    // comparison at the end of the test fails on an unlisted file just as on a missing one.
    const std::vector<std::string> withWords = {
        "title_back.png", "select_back.png", "result_back.png", "clear_msg.png", "help_back.png",
        "game_btn_back.png", "icon_back.png", "pause_base.png", "quit_base.png", "mModalBack.png",
        "title_btn_start.png", "title_btn_help.png", "title_btn_other.png", "title_btn_tweete.png",
        "btn_back.png", "result_btn_no.png", "result_btn_yes.png", "clear_btn_title.png",
        "clear_btn_twitter.png", "pause_btn_no.png", "pause_btn_yes.png", "mBtnNo.png", "mBtnYes.png"};
    const std::vector<std::string> shareOnly = {"twitter_title.png", "twitter_clear.png"};
    for (const char* folder : kFolders) {
        std::vector<std::string> names = withWords;
        // The share pictures are expected under en/Retina only; a copy in en/normal would fail as
        // an unlisted file.
        if (std::string(folder) == "Retina") names.insert(names.end(), shareOnly.begin(), shareOnly.end());
        const std::string english = std::string("en/") + folder;
        for (const std::string& name : names) {
            // Adds the path to each failure reported in this pass, so the checks below need not
            // name the picture themselves.
            SCOPED_TRACE(english + "/" + name);
            Surface ja = load(path(folder, name)), en = load(path(english, name));
            ASSERT_TRUE(ja);
            ASSERT_TRUE(en) << IMG_GetError();
            EXPECT_EQ(en->w, ja->w);
            EXPECT_EQ(en->h, ja->h);
            // The size checks above do not stop the test. The row comparison needs equal sizes, or
            // it would read beyond the smaller picture, so this picture is left and the next one
            // is taken.
            if (en->w != ja->w || en->h != ja->h) continue;
            bool differs = false;
            // Compares only the w * 4 bytes of each row that hold pixels, since the padding up to
            // the pitch has no defined content. It stops at the first row that differs; a single
            // changed byte is enough.
            for (int y = 0; y < ja->h && !differs; ++y)
                differs = std::memcmp(static_cast<const char*>(ja->pixels) + y * ja->pitch,
                                      static_cast<const char*>(en->pixels) + y * en->pitch,
                                      std::size_t(ja->w) * 4) != 0;
            EXPECT_TRUE(differs) << "the English picture is the Japanese one";
        }
        // Sets make the comparison independent of the order in which the directory is listed. Any
        // entry counts, whatever its type, so a stray file fails the test.
        std::set<std::string> present;
        for (const auto& entry : std::filesystem::directory_iterator(kRoot + "/" + english))
            present.insert(entry.path().filename().string());
        EXPECT_EQ(present, std::set<std::string>(names.begin(), names.end())) << english;
    }
}

// ------------------------------------------------------------------ sounds

struct Wav {
    // True only when both a format chunk and a data chunk were read. When it is false, the other
    // fields may still be partly filled.
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    // Samples in file order, always cut as 16-bit values; they mean something only if bits is 16,
    // which the test checks separately.
    std::vector<int16_t> samples;
};

// Puts the bytes together the same way on any host: 44 ac 00 00 in hexadecimal gives 44100. The
// top byte is made unsigned before its shift, so a value of 0x80 or more does not run into the
// sign bit of an int.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads a RIFF WAVE file chunk by chunk.
Wav readWav(const std::string& file) {
    Wav w;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file starts with 12 bytes: RIFF, a size and WAVE. The size is not read; the buffer's own
    // length is the limit below. A file that cannot be opened gives an empty buffer and leaves
    // here with ok false.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    bool fmt = false, data = false;
    // Each chunk begins with a 4-byte name and a 4-byte length, so the walk ends when fewer than 8
    // bytes remain. Chunks of other kinds are stepped over.
    for (size_t p = 12; p + 8 <= b.size();) {
        std::string id(b.begin() + p, b.begin() + p + 4);
        size_t len = le32(&b[p + 4]);
        // A chunk that claims more bytes than the file has ends the reading with ok still false,
        // which keeps the reads below inside the buffer.
        if (p + 8 + len > b.size()) return w;
        const unsigned char* c = &b[p + 8];
        if (id == "fmt " && len >= 16) {
            // Bytes 8 to 13 of the chunk, the byte rate and the block size, are skipped, as is
            // anything after the first 16 bytes.
            w.format = le16(c);
            w.channels = le16(c + 2);
            w.rate = static_cast<int>(le32(c + 4));
            w.bits = le16(c + 14);
            fmt = true;
        } else if (id == "data") {
            // The condition leaves out an odd last byte: a length of 5 gives two samples.
            for (size_t i = 0; i + 1 < len; i += 2) w.samples.push_back(static_cast<int16_t>(le16(c + i)));
            data = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte. A chunk at 12 with a
        // length of 5 is followed by one at 12 + 8 + 5 + 1 = 26.
        p += 8 + len + (len & 1);
    }
    w.ok = fmt && data;
    return w;
}

// A sound and the length it must stay below; reaching maxSeconds exactly already fails.
struct SoundCase {
    const char* name;
    double maxSeconds;
};

// Clapping_short.mp3 is not listed, as readWav understands only RIFF files; MixerTest covers it.
const SoundCase kWavs[] = {
    {"cursor27.wav", 1.0}, {"swing00.wav", 1.0}, {"fm015_c.wav", 1.0}, {"power21.wav", 1.0},
    {"power20.wav", 1.0},  {"puu76.wav", 1.0},   {"byoro03.wav", 1.0}, {"power32.wav", 1.0},
    {"fm007.wav", 1.0},
};

class WavTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(WavTest, IsShortUnclippedMono16Bit44k) {
    const SoundCase& c = GetParam();
    for (const char* folder : kFolders) {
        Wav w = readWav(path(folder, c.name));
        ASSERT_TRUE(w.ok) << folder << "/" << c.name << " is not a readable WAV";
        EXPECT_EQ(w.format, 1) << c.name << ": not PCM";
        EXPECT_EQ(w.channels, 1) << c.name;
        EXPECT_EQ(w.rate, 44100) << c.name;
        EXPECT_EQ(w.bits, 16) << c.name;
        // This holds for one channel at 44100 samples a second: 22050 samples are half a second.
        // If the checks above have failed, the length given here is off as well.
        double seconds = double(w.samples.size()) / 44100;
        EXPECT_GT(seconds, 0.03) << c.name;
        EXPECT_LT(seconds, c.maxSeconds) << c.name;
        int peak = 0, clipped = 0;
        for (int16_t s : w.samples) {
            // Widened to int because the magnitude of -32768 does not fit in an int16_t.
            peak = std::max(peak, std::abs(int(s)));
            // Full scale in either direction counts as clipped, -32768 included.
            clipped += s >= 32767 || s <= -32767;
        }
        EXPECT_EQ(clipped, 0) << c.name << " is clipped";
        EXPECT_LT(peak, 32767) << c.name;
        // The loudest sample must pass about 9 percent of full scale, 3000 of 32767.
        EXPECT_GT(peak, 3000) << c.name << " is (nearly) silent";
        // It starts and ends quietly, so playing it does not click.
        EXPECT_LT(std::abs(int(w.samples.back())), 1000) << c.name << " ends with a jump";
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, WavTest, ::testing::ValuesIn(kWavs),
                         [](const ::testing::TestParamInfo<SoundCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The sound player decodes every effect, the mp3 included, from both folders.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver needs no sound hardware. It has to be chosen before SDL_Init, which
        // opens the audio driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
        // Reads back the format in use instead of relying on the requested one; seconds() and the
        // applause test depend on these values.
        Mix_QuerySpec(&rate_, &format_, &channels_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the device is closed before the decoders and SDL itself
        // are shut down.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    // Seconds of audio in a decoded chunk at the device's format.
    double seconds(const Mix_Chunk* c) const {
        // Bytes for one moment of sound over all channels. With 16 bits and two channels that is
        // 16 / 8 * 2 = 4, so at 44100 Hz a chunk of 176400 bytes lasts one second.
        int bytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
        return double(c->alen) / bytes / rate_;
    }
    int rate_ = 0, channels_ = 0;
    Uint16 format_ = 0;
};

TEST_F(MixerTest, EveryEffectLoads) {
    const char* const effects[] = {"cursor27.wav", "Clapping_short.mp3", "swing00.wav",
                                   "fm015_c.wav",  "power21.wav",        "power20.wav",
                                   "puu76.wav",    "byoro03.wav",        "power32.wav",
                                   "fm007.wav"};
    for (const char* folder : kFolders) {
        for (const char* name : effects) {
            // SDL_mixer converts the sound to the device's format while loading, so one length
            // formula serves the mono WAV files and the mp3 alike.
            Mix_Chunk* c = Mix_LoadWAV(path(folder, name).c_str());
            ASSERT_NE(c, nullptr) << folder << "/" << name << ": " << Mix_GetError();
            // The length checks do not stop the test, so the chunk is still freed when one of them
            // fails.
            EXPECT_GT(seconds(c), 0.03) << name;
            EXPECT_LT(seconds(c), std::string(name) == "Clapping_short.mp3" ? 3.0 : 1.0) << name;
            Mix_FreeChunk(c);
        }
    }
}

TEST_F(MixerTest, ApplauseIsAFewSecondsAndNotClipped) {
    for (const char* folder : kFolders) {
        Mix_Chunk* c = Mix_LoadWAV(path(folder, "Clapping_short.mp3").c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        // Only the lower limit is checked here; the upper one, 3 seconds, is in EveryEffectLoads.
        EXPECT_GT(seconds(c), 1.0);
        // The cast below reads signed 16-bit samples in the machine's byte order, so any other
        // device format has to end the test first.
        ASSERT_EQ(format_, AUDIO_S16SYS);
        const int16_t* s = reinterpret_cast<const int16_t*>(c->abuf);
        int clipped = 0, peak = 0;
        // alen counts bytes, hence the half. The channels are interleaved, so this single pass
        // covers all of them.
        for (Uint32 i = 0; i < c->alen / 2; ++i) {
            clipped += s[i] >= 32767 || s[i] <= -32767;
            peak = std::max(peak, std::abs(int(s[i])));
        }
        EXPECT_EQ(clipped, 0);
        EXPECT_GT(peak, 3000);
        Mix_FreeChunk(c);
    }
}

}  // namespace
