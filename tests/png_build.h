// PNG files made byte by byte for the picture tests: plain ones, and hostile ones whose
// compressed data goes on far past the image rows.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngbuild {

inline void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

struct Picture {
    std::uint32_t width = 1, height = 1;
    std::uint8_t r = 230, g = 120, b = 40, a = 255;
    std::size_t rowsSent = ~std::size_t(0);  // fewer rows than the height: a picture cut short
    std::size_t junkBytes = 0;               // zeros compressed into the stream after the rows
    std::size_t textBytes = 0;               // a compressed text chunk before the rows
    bool pattern = false;                    // red = x, green = y (mod 256) instead of one colour
    bool interlaced = false;                 // Adam7
    enum class Kind { Rgba8, Palette8, Grey16 } kind = Kind::Rgba8;  // palette: one entry, with alpha
};

/// The colour of pixel (x, y): RGBA.
inline std::uint32_t pixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
    if (p.kind == Picture::Kind::Grey16) return (std::uint32_t(p.r) * 0x010101u) << 8 | 0xff;
    if (!p.pattern || p.kind == Picture::Kind::Palette8) return (std::uint32_t(p.r) << 24) | (std::uint32_t(p.g) << 16) | (std::uint32_t(p.b) << 8) | p.a;
    return ((x & 0xff) << 24) | ((y & 0xff) << 16) | (std::uint32_t(p.b) << 8) | p.a;
}

/// The image data (a filter byte and RGBA pixels per row), then `junkBytes` zeros, deflated
/// as one stream, then the file around it.
inline std::string make(const Picture& p) {
    std::string raw;
    std::size_t rowsLeft = p.rowsSent;
    auto addRow = [&](std::uint32_t y, std::uint32_t x0, std::uint32_t dx) {
        if (rowsLeft == 0) return;
        --rowsLeft;
        raw += '\0';
        for (std::uint32_t x = x0; x < p.width; x += dx) {
            if (p.kind == Picture::Kind::Palette8) {
                raw += '\0';
            } else if (p.kind == Picture::Kind::Grey16) {
                raw += static_cast<char>(p.r);
                raw += static_cast<char>(p.r);
            } else {
                const std::uint32_t c = pixelAt(p, x, y);
                for (int shift = 24; shift >= 0; shift -= 8) raw += static_cast<char>((c >> shift) & 0xff);
            }
        }
    };
    if (!p.interlaced) {
        for (std::uint32_t y = 0; y < p.height; ++y) addRow(y, 0, 1);
    } else {
        // The seven passes: first column and row, then column and row steps.
        const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& ps : passes)
            if (ps[0] < p.width)
                for (std::uint32_t y = ps[1]; y < p.height; y += ps[3]) addRow(y, ps[0], ps[2]);
    }
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string packed;
    std::vector<unsigned char> buf(1 << 16);
    auto pump = [&](const std::string& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<const char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    pump(raw, Z_NO_FLUSH);
    const std::string zeros(1 << 20, '\0');
    for (std::size_t left = p.junkBytes; left > 0;) {
        const std::size_t n = left < zeros.size() ? left : zeros.size();
        pump(zeros.substr(0, n), Z_NO_FLUSH);
        left -= n;
    }
    pump(std::string(), Z_FINISH);
    deflateEnd(&z);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, p.width);
    put32(header, p.height);
    const bool grey = p.kind == Picture::Kind::Grey16, palette = p.kind == Picture::Kind::Palette8;
    header += static_cast<char>(grey ? 16 : 8);           // bits per sample
    header += static_cast<char>(grey ? 0 : palette ? 3 : 6);  // colour type
    header += std::string("\x00\x00", 2);                // deflate, no filter
    header += static_cast<char>(p.interlaced ? 1 : 0);
    chunk(out, "IHDR", header);
    if (palette) {
        chunk(out, "PLTE", std::string{static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)});
        chunk(out, "tRNS", std::string(1, static_cast<char>(p.a)));
    }
    if (p.textBytes > 0) {
        uLongf size = compressBound(static_cast<uLong>(p.textBytes));
        std::string text(size, '\0');
        const std::string plain(p.textBytes, 'a');
        compress2(reinterpret_cast<Bytef*>(&text[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION);
        text.resize(size);
        chunk(out, "zTXt", std::string("Comment\0\0", 9) + text);
    }
    constexpr std::size_t kChunkBytes = 1 << 16;
    for (std::size_t at = 0; at < packed.size(); at += kChunkBytes) chunk(out, "IDAT", packed.substr(at, kChunkBytes));
    chunk(out, "IEND", "");
    return out;
}

}  // namespace pngbuild
