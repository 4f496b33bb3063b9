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
};

/// The image data (a filter byte and RGBA pixels per row), then `junkBytes` zeros, deflated
/// as one stream, then the file around it.
inline std::string make(const Picture& p) {
    std::string raw;
    const std::size_t rows = p.rowsSent < p.height ? p.rowsSent : p.height;
    for (std::size_t y = 0; y < rows; ++y) {
        raw += '\0';
        for (std::uint32_t x = 0; x < p.width; ++x) {
            raw += static_cast<char>(p.r);
            raw += static_cast<char>(p.g);
            raw += static_cast<char>(p.b);
            raw += static_cast<char>(p.a);
        }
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
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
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
