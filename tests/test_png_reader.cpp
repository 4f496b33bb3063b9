// The reader for pictures from outside: whole pictures come out as RGBA, and what a hostile
// file costs is bounded by the picture's rows, not by what its compressed data would inflate to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PngReader.h"
#include "engine/Texture.h"
#include "png_build.h"

using namespace eng;

namespace {

// Limit passed to the reader for either side. The cases pin its edge: 512 by 512 must decode, 513
// wide must not.
constexpr int kMaxSide = 512;

// One row of the table: how to build the file, whether it must decode, and a ceiling on reading
// that holds for refused files too.
struct ReadCase {
    const char* name;
    pngbuild::Picture picture;
    bool decodes;
    std::size_t maxBytesRead;  // compressed bytes handed to the decoder, at most
};

TEST(PngReader, ReadsWholePicturesAndNoMoreThanTheirRows) {
    pngbuild::Picture icon;
    icon.width = icon.height = 114;
    pngbuild::Picture junk = icon;
    junk.junkBytes = std::size_t(200) << 20;  // 200 MB of zeros after the rows, ~200 KB packed
    pngbuild::Picture text = icon;
    text.textBytes = std::size_t(64) << 20;  // a comment that would inflate to 64 MB
    pngbuild::Picture wide = icon;
    // Only one side breaks the limit here and in the next case, so each side has to be checked by
    // itself.
    wide.width = kMaxSide + 1;
    pngbuild::Picture tall = icon;
    tall.height = 40000;
    pngbuild::Picture cut = icon;
    // The picture still claims 114 rows but carries half of them, so a partial decode must count
    // as failure.
    cut.rowsSent = 57;
    pngbuild::Picture interlaced = icon;
    interlaced.width = 37;  // passes of every width, some of them empty
    interlaced.height = 5;
    interlaced.pattern = interlaced.interlaced = true;
    pngbuild::Picture patterned = icon;
    patterned.pattern = true;
    pngbuild::Picture palette = icon;
    palette.kind = pngbuild::Picture::Kind::Palette8;
    palette.a = 128;
    pngbuild::Picture grey = icon;
    grey.kind = pngbuild::Picture::Kind::Grey16;
    pngbuild::Picture clear = icon;
    clear.width = clear.height = kMaxSide;
    clear.a = 0;

    // The ceilings are what catch needless reading: the junk case packs to about 200 KB but may
    // cost 16 KB, so the reader has to stop once the rows are done. The comment case gets 128 KB
    // because its packed text stands before the rows.
    const std::vector<ReadCase> cases = {
        {"a plain icon", icon, true, 16 * 1024},
        {"junk compressed after the rows", junk, true, 16 * 1024},
        {"a huge compressed comment before the rows", text, true, 128 * 1024},
        {"one pixel too wide", wide, false, 8 * 1024},
        {"far too tall", tall, false, 8 * 1024},
        {"rows cut short", cut, false, 16 * 1024},
        {"a transparent picture at the largest side", clear, true, 64 * 1024},
        {"every pixel in its place", patterned, true, 64 * 1024},
        {"an interlaced picture", interlaced, true, 16 * 1024},
        {"a palette with transparency", palette, true, 16 * 1024},
        {"16-bit grey", grey, true, 16 * 1024},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pngbuild::make(c.picture);
        Pixels out;
        PngReadCost cost;
        const bool ok = PngReader::read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), kMaxSide,
                                        out, &cost);
        EXPECT_EQ(ok, c.decodes);
        EXPECT_LE(cost.bytesRead, c.maxBytesRead) << "of " << file.size();
        // A refused picture must leave nothing behind in the output, and there are no pixels to
        // compare.
        if (!ok) {
            EXPECT_EQ(out.width, 0);
            EXPECT_TRUE(out.rgba.empty());
            continue;
        }
        // Interlaced rows arrive spread over several passes, so their count is not held to the
        // height.
        if (!c.picture.interlaced) {
            EXPECT_EQ(cost.rowsRead, c.picture.height);
        }
        // These three stop the test on a mismatch, because the loop below indexes the buffer by
        // the expected size.
        ASSERT_EQ(out.width, int(c.picture.width));
        ASSERT_EQ(out.height, int(c.picture.height));
        ASSERT_EQ(out.rgba.size(), std::size_t(out.width) * std::size_t(out.height) * 4);
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < c.picture.height; ++y)
            for (std::uint32_t x = 0; x < c.picture.width; ++x) {
                // The expected pixel holds red in its top byte: k = 0 shifts by 24, and k = 3
                // shifts by 0 for alpha. In a picture 37 wide, x = 2, y = 1 starts at byte (37 +
                // 2) * 4 = 156.
                const std::uint32_t want = pngbuild::pixelAt(c.picture, x, y);
                const std::size_t at = (std::size_t(y) * c.picture.width + x) * 4;
                for (int k = 0; k < 4; ++k)
                    if (out.rgba[at + std::size_t(k)] != ((want >> (24 - 8 * k)) & 0xff)) ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// The game's own pictures (RGB and RGBA) come out as the loader of its own files makes them.
TEST(PngReader, GivesThePixelsTheGamesOwnLoaderGives) {
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BLAZE_TEST_RESOURCES)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string file = bytes.str();
        // Points into the string above, which must outlive both decoders.
        const auto* data = reinterpret_cast<const unsigned char*>(file.data());
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageData(data, file.size()));
        Pixels out;
        ASSERT_TRUE(PngReader::read(data, file.size(), 4096, out));
        EXPECT_EQ(out.width, image->getWidth());
        EXPECT_EQ(out.height, image->getHeight());
        EXPECT_TRUE(out.rgba == image->getRGBA());
        image->release();
        ++compared;
    }
    // Without this, a folder with no pictures would pass.
    EXPECT_GT(compared, 0);
}

TEST(PngReader, RefusesWhatIsNoPicture) {
    const std::string png = pngbuild::make(pngbuild::Picture());
    // The 30-byte piece ends inside the header chunk, which takes 33 bytes with the signature. The
    // last input has a true signature, but its x bytes read as a chunk length of 0x78787878, far
    // beyond the data.
    const std::vector<std::string> inputs = {"", "GIF89a", png.substr(0, 8), png.substr(0, 30),
                                             std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x')};
    for (const std::string& in : inputs) {
        Pixels out;
        EXPECT_FALSE(PngReader::read(reinterpret_cast<const unsigned char*>(in.data()), in.size(), kMaxSide, out))
            << in.size() << " bytes";
        EXPECT_TRUE(out.rgba.empty());
    }
}

}  // namespace
