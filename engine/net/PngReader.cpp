// PngReader: libpng's progressive reader fed in small steps, stopped at the last image row.
#include "engine/PngReader.h"

#include "engine/Http.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>

namespace eng {

namespace {

// Bytes handed to the decoder at a time: after the last row at most this much more is read.
constexpr std::size_t kFeedStep = 4096;
constexpr int kBytesPerPixel = 4;
constexpr png_byte kOpaque = 0xff;
// The last of the seven interlace passes; with interlace handling on, the decoder reports
// every image row in every pass, so the last row of this pass completes the picture.
constexpr int kLastInterlacePass = 6;

std::atomic<std::size_t> totalBytes{0};
std::atomic<std::size_t> totalRows{0};

// What the decoder's callbacks share with `read`. Kept outside the frame that calls setjmp,
// so its values are sound after an error unwinds there.
struct ReadState {
    Pixels* out = nullptr;
    std::size_t stride = 0;
    bool interlaced = false;
    bool started = false;  // the header is read and the pixel rows are allocated
    bool done = false;     // the last row is complete
    bool ok = false;
    PngReadCost cost;
};

ReadState* stateOf(png_structp png) { return static_cast<ReadState*>(png_get_progressive_ptr(png)); }

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onWarning(png_structp, png_const_charp) {}

void onInfo(png_structp png, png_infop info) {
    ReadState* s = stateOf(png);
    // Every colour type and depth to 8-bit RGBA, as the textures want it.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, kOpaque, PNG_FILLER_AFTER);
    s->interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    s->stride = std::size_t(w) * kBytesPerPixel;
    if (w == 0 || h == 0 || png_get_rowbytes(png, info) != s->stride) png_error(png, "unexpected row layout");
    s->out->width = int(w);
    s->out->height = int(h);
    s->out->rgba.assign(s->stride * h, 0);
    s->started = true;
}

void onRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    ReadState* s = stateOf(png);
    if (!s->started || s->done || rowNumber >= png_uint_32(s->out->height)) return;
    if (row) {
        // Combines an interlace pass into what earlier passes left; a plain copy otherwise.
        png_progressive_combine_row(png, s->out->rgba.data() + s->stride * rowNumber, row);
        ++s->cost.rowsRead;
    }
    const int lastPass = s->interlaced ? kLastInterlacePass : 0;
    if (pass == lastPass && rowNumber + 1 == png_uint_32(s->out->height)) s->done = true;
}

// The decoding itself. No object with a destructor lives in this frame: an error in libpng
// jumps back to the setjmp below.
void decode(const unsigned char* data, std::size_t len, int maxSide, ReadState& s) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return;
    png_infop info = png_create_info_struct(png);
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        const auto side = png_uint_32(std::max(1, maxSide));
        png_set_user_limits(png, side, side);
        // Only what makes the pixels is read: every ancillary chunk but transparency is
        // skipped (no text or profile is inflated).
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_progressive_read_fn(png, &s, onInfo, onRow, nullptr);
        std::size_t at = 0;
        while (at < len && !s.done) {
            const std::size_t n = std::min(kFeedStep, len - at);
            s.cost.bytesRead += n;
            png_process_data(png, info, const_cast<png_bytep>(data + at), n);
            at += n;
        }
        s.ok = s.done;
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
}

}  // namespace

bool PngReader::isPng(const unsigned char* data, std::size_t len) {
    constexpr std::size_t kSignatureBytes = 8;
    return data && len >= kSignatureBytes && png_sig_cmp(data, 0, kSignatureBytes) == 0;
}

bool PngReader::read(const unsigned char* data, std::size_t len, int maxSide, Pixels& out, PngReadCost* cost) {
    out = Pixels();
    ReadState s;
    s.out = &out;
    if (isPng(data, len)) decode(data, len, maxSide, s);
    if (!s.ok) out = Pixels();
    totalBytes += s.cost.bytesRead;
    totalRows += s.cost.rowsRead;
    if (cost) *cost = s.cost;
    return s.ok;
}

PngReadCost PngReader::totals() {
    PngReadCost c;
    c.bytesRead = totalBytes.load();
    c.rowsRead = totalRows.load();
    return c;
}

void PngReader::resetTotals() {
    totalBytes = 0;
    totalRows = 0;
}

namespace net {

void install() {
    HttpClient::setPictureDecoder([](const unsigned char* data, std::size_t len, int maxSide, Pixels& out) {
        return PngReader::read(data, len, maxSide, out);
    });
}

}  // namespace net

}  // namespace eng
