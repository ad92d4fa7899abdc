// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/psf_font.h"

#include <map>
#include <zlib.h>

#include "platform/cp437.h"

namespace pcp::render {

namespace {

// Turns the bytes of a PSF1 or PSF2 font, plain or gzipped, into a Font of 256 glyphs in 8 x 16
// cells. loadPsfFont unpacks the data if needed, then parseHeader reduces both formats to one
// RawFont of counts and offsets, checked against the data's size. readTable uses these to map
// Unicode characters to glyphs, and the last loop copies one glyph for each CP437 byte. The order
// matters: readTable and the copy loop rely on the checks in parseHeader.
constexpr int cellWidth = 8;
constexpr int cellHeight = 16;
constexpr int cp437Glyphs = 256;

bool isGzip(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Unpacks in steps of 64 KiB and appends each to out. The size is tested after each step, so a
// small file that expands enormously is stopped at most one step past psfMaxBytes. Only
// Z_STREAM_END counts as success; each way out after inflateInit2 has succeeded releases the
// stream with inflateEnd.
bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& error) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        error = "cannot start decompression";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    std::vector<uint8_t> chunk(64 * 1024);
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
        if (out.size() > psfMaxBytes) {
            inflateEnd(&zs);
            error = "font too large";
            return false;
        }
        // No progress with input left over means a truncated stream.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        error = "damaged gzip data";
        return false;
    }
    return true;
}

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The parsed file, before placement in CP437 order.
struct RawFont {
    std::size_t glyphCount = 0;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::size_t glyphOffset = 0;
    std::size_t tableOffset = 0; // 0 when the font has no Unicode table
    bool psf2 = false;
};

bool parseHeader(const std::vector<uint8_t>& b, RawFont& f, std::string& error) {
    // PSF1 has a 4-byte header and a fixed width of 8, so a row is one byte. With 256 glyphs of
    // height 16 the glyphs fill bytes 4 to 4099 and a table would start at 4 + 256 * 16 = 4100.
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        const uint8_t mode = b[2];
        f.glyphCount = (mode & 0x01) ? 512 : 256;
        f.width = 8;
        f.height = b[3];
        f.bytesPerRow = 1;
        f.glyphOffset = 4;
        if (mode & 0x06) f.tableOffset = f.glyphOffset + f.glyphCount * f.height;
    } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) {
        f.psf2 = true;
        const uint32_t headerSize = le32(b, 8);
        const uint32_t flags = le32(b, 12);
        const uint32_t length = le32(b, 16);
        const uint32_t charSize = le32(b, 20);
        const uint32_t height = le32(b, 24);
        const uint32_t width = le32(b, 28);
        // These limits hold glyphCount * charSize to 65536 * 512 bytes, so the offsets below
        // cannot overflow. charSize must match the size computed from width and height, because
        // the copy loop steps by the latter: 12 x 16 gives 16 * 2 = 32.
        if (headerSize < 32 || headerSize > b.size() || length == 0 || length > 65536 ||
            width == 0 || width > 64 || height == 0 || height > 64 ||
            charSize != height * ((width + 7) / 8)) {
            error = "bad PSF2 header";
            return false;
        }
        f.glyphCount = length;
        f.width = static_cast<int>(width);
        f.height = static_cast<int>(height);
        f.bytesPerRow = (width + 7) / 8;
        f.glyphOffset = headerSize;
        if (flags & 0x01) f.tableOffset = f.glyphOffset + f.glyphCount * charSize;
    } else {
        error = "not a PSF font";
        return false;
    }
    // Only PSF1 can get here with 0, as its height byte is taken unchecked; PSF2 has already
    // refused it.
    if (f.height == 0) {
        error = "glyph height 0";
        return false;
    }
    if (f.glyphOffset + f.glyphCount * f.height * f.bytesPerRow > b.size()) {
        error = "glyph data truncated";
        return false;
    }
    if (f.width > cellWidth || f.height > cellHeight) {
        error = "glyphs are " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                "; at most 8 x 16 fit the screen";
        return false;
    }
    return true;
}

// Decodes one UTF-8 character at b[at], advancing at; false on a malformed one.
bool decodeUtf8(const std::vector<uint8_t>& b, std::size_t& at, char32_t& c) {
    const std::string_view bytes(reinterpret_cast<const char*>(b.data()), b.size());
    return platform::decodeUtf8(bytes, at, c);
}

// Maps each single code point of the table to the first glyph that lists it. Sequences
// (combining forms) are skipped: the PC shows no combined characters.
bool readTable(const std::vector<uint8_t>& b, const RawFont& f, std::map<char32_t, int>& map,
               std::string& error) {
    std::size_t at = f.tableOffset;
    for (std::size_t glyph = 0; glyph < f.glyphCount; ++glyph) {
        // Stays set until the glyph's list ends, so the single characters must come before the
        // first sequence to be mapped.
        bool inSequence = false;
        for (;;) {
            if (at + (f.psf2 ? 1 : 2) > b.size()) {
                error = "Unicode table truncated";
                return false;
            }
            char32_t c = 0;
            if (f.psf2) {
                // 0xFF and 0xFE never occur in UTF-8, so they can serve as end and sequence marks
                // and must be tested before decoding.
                if (b[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (b[at] == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                if (!decodeUtf8(b, at, c)) {
                    error = "bad UTF-8 in the Unicode table";
                    return false;
                }
            } else {
                c = static_cast<char32_t>(b[at] | b[at + 1] << 8);
                at += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
            }
            // emplace leaves an existing entry alone, which is what lets the first glyph win.
            if (!inSequence) map.emplace(c, static_cast<int>(glyph));
        }
    }
    return true;
}

} // namespace

bool loadPsfFont(const std::vector<uint8_t>& bytes, Font& out, std::string& error,
                 std::vector<uint8_t>& missingCp437) {
    missingCp437.clear();
    std::vector<uint8_t> inflated;
    if (isGzip(bytes)) {
        if (!gunzip(bytes, inflated, error)) return false;
    } else if (bytes.size() > psfMaxBytes) {
        error = "font too large";
        return false;
    }
    const std::vector<uint8_t>& b = isGzip(bytes) ? inflated : bytes;

    RawFont f;
    if (!parseHeader(b, f, error)) return false;
    std::map<char32_t, int> byUnicode;
    if (f.tableOffset != 0 && !readTable(b, f, byUnicode, error)) return false;

    Font font;
    font.width = cellWidth;
    font.height = cellHeight;
    font.rows.assign(static_cast<std::size_t>(cp437Glyphs) * cellHeight, 0);
    // An odd remainder goes below and to the right: height 13 gives top = 3 / 2 = 1, with one
    // blank row above and two below.
    const int top = (cellHeight - f.height) / 2;
    const int left = (cellWidth - f.width) / 2;
    // For width 6, 0xFF00 >> 6 is 0x3FC, cut to 0xFC: the six leftmost bits. Padding bits in the
    // file would otherwise show up as pixels.
    const auto keep = static_cast<uint8_t>(0xFF00u >> f.width); // pixels inside the glyph
    for (int ch = 0; ch < cp437Glyphs; ++ch) {
        // Starts as the character's own index, which also serves when the table lacks the
        // character; such a character is reported as missing but may still get a picture.
        long glyph = ch;
        if (f.tableOffset != 0) {
            const auto it = byUnicode.find(platform::cp437ToUnicode(static_cast<uint8_t>(ch)));
            if (it != byUnicode.end()) {
                glyph = it->second;
            } else {
                missingCp437.push_back(static_cast<uint8_t>(ch));
            }
        } else if (static_cast<std::size_t>(ch) >= f.glyphCount) {
            missingCp437.push_back(static_cast<uint8_t>(ch));
        }
        if (static_cast<std::size_t>(glyph) >= f.glyphCount) continue; // stays blank
        const std::size_t base = f.glyphOffset + glyph * f.height * f.bytesPerRow;
        for (int y = 0; y < f.height; ++y) {
            const uint8_t row = b[base + y * f.bytesPerRow] & keep;
            font.rows[static_cast<std::size_t>(ch) * cellHeight + top + y] =
                static_cast<uint8_t>(row >> left);
        }
    }
    // Each failure returns before this point, so out keeps its former font when loading fails.
    out = std::move(font);
    return true;
}

bool loadPsfFont(const std::vector<uint8_t>& bytes, Font& out, std::string& error) {
    std::vector<uint8_t> missing;
    return loadPsfFont(bytes, out, error, missing);
}

} // namespace pcp::render
