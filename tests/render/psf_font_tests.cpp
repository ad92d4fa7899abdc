// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/cp437.h"
#include "render/psf_font.h"

namespace pcp::render {
namespace {

// Builds PSF fonts in memory, loads them with loadPsfFont and checks which stored glyph ended up
// at which CP437 place. For a given row y, patternRow differs for all 256 glyphs, as 7 is odd, so
// a misplaced glyph is noticed. The files store their glyphs in reverse, which means that the
// Unicode table has to be followed to get them right. The helper gzip packs such a file, and row
// reads the loaded font, 16 bytes to a character.
uint8_t patternRow(int glyph, int y) {
    return static_cast<uint8_t>(glyph * 7 + y * 13 + 1);
}

void appendUtf8(std::vector<uint8_t>& out, char32_t c) {
    std::string s;
    platform::appendUtf8(s, c);
    out.insert(out.end(), s.begin(), s.end());
}

// 256 glyphs stored in reverse CP437 order: glyph g is listed under the Unicode character of
// CP437 byte 255 - g. CP437 'A' is left out of the table, and glyph 0 also carries a
// two-character sequence that must not be taken for a single character.
std::vector<uint8_t> psf1(int height = 16) {
    // The two magic bytes, the mode, in which 0x02 announces the Unicode table, and the glyph
    // height, which is also the bytes per glyph since PSF1 is 8 pixels wide.
    std::vector<uint8_t> b = {0x36, 0x04, 0x02, static_cast<uint8_t>(height)};
    for (int g = 0; g < 256; ++g)
        for (int y = 0; y < height; ++y)
            b.push_back(patternRow(g, y));
    for (int g = 0; g < 256; ++g) {
        const auto ch = static_cast<uint8_t>(255 - g);
        if (ch != 'A') {
            // Stored as 16 bits, low byte first, which is enough for the characters of CP437.
            const char32_t u = platform::cp437ToUnicode(ch);
            b.push_back(static_cast<uint8_t>(u));
            b.push_back(static_cast<uint8_t>(u >> 8));
        }
        // 0xFFFE opens the sequence, then follow 0x0042 and 0x0301. A loader that took the B by
        // itself would put glyph 0 at 0x42, where glyph 189 belongs.
        if (g == 0) b.insert(b.end(), {0xFE, 0xFF, 0x42, 0x00, 0x01, 0x03}); // 'B' + accent
        // Ends the glyph's entry. The glyph without a character gets one too, or the entries after
        // it would slip by one glyph.
        b.insert(b.end(), {0xFF, 0xFF});
    }
    return b;
}

// The charSize is passed separately from width and height so that a test can make them contradict
// each other.
std::vector<uint8_t> psf2(uint32_t width, uint32_t height, uint32_t charSize) {
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    // Version, header size, flags (1 for the table) and glyph count, then the sizes, as 32-bit
    // numbers with the low byte first; with the magic that makes the 32 bytes stated.
    for (uint32_t v : {0u, 32u, 1u, 256u, charSize, height, width})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    for (int g = 0; g < 256; ++g)
        for (uint32_t y = 0; y < charSize; ++y)
            b.push_back(patternRow(g, static_cast<int>(y)));
    for (int g = 0; g < 256; ++g) {
        const auto ch = static_cast<uint8_t>(255 - g);
        if (ch != 'A') appendUtf8(b, platform::cp437ToUnicode(ch));
        // In this format the table is UTF-8 and one 0xFF ends an entry, a byte that cannot occur
        // in UTF-8.
        b.push_back(0xFF);
    }
    return b;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, one deflate call with Z_FINISH is enough.
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

uint8_t row(const Font& f, int ch, int y) {
    return f.rows[ch * 16 + y];
}

TEST(PsfFont, PlacesGlyphsByTheUnicodeTableInPsf1AndGzip) {
    for (const auto& [label, bytes] : {std::pair{"psf1", psf1()}, {"psf1.gz", gzip(psf1())}}) {
        Font font;
        std::string error;
        std::vector<uint8_t> missing;
        ASSERT_TRUE(loadPsfFont(bytes, font, error, missing)) << label << ": " << error;
        ASSERT_EQ(font.rows.size(), 256u * 16) << label;
        // Character 0x20, for example, must show stored glyph 255 - 32 = 223.
        for (int ch : {0x01, 0x20, 0x42, 0xB3, 0xDB, 0xFE})
            for (int y = 0; y < 16; ++y)
                ASSERT_EQ(row(font, ch, y), patternRow(255 - ch, y)) << label << " CP437 " << ch;
        // No entry names 'A', so it is reported and takes the glyph at its own index, 65.
        EXPECT_EQ(missing, std::vector<uint8_t>{'A'}) << label;
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(row(font, 'A', y), patternRow('A', y)) << label << ": 'A' keeps its index";
    }
}

TEST(PsfFont, Psf2WithShorterNarrowerGlyphsIsCentredInTheCell) {
    Font font;
    std::string error;
    std::vector<uint8_t> missing;
    ASSERT_TRUE(loadPsfFont(psf2(6, 14, 14), font, error, missing)) << error;
    EXPECT_EQ(missing, std::vector<uint8_t>{'A'});
    const int ch = 0xC4; // box horizontal: glyph 255 - 0xC4
    EXPECT_EQ(row(font, ch, 0), 0);
    EXPECT_EQ(row(font, ch, 15), 0);
    // Fourteen rows leave one blank row above and below, and six columns leave one on each side:
    // the mask keeps the six glyph pixels, the shift centres them. Row 0 of glyph 59 is 0x9E,
    // which becomes 0x9C and then 0x4E.
    for (int y = 0; y < 14; ++y)
        EXPECT_EQ(row(font, ch, y + 1), (patternRow(255 - ch, y) & 0xFC) >> 1) << "row " << y;
}

TEST(PsfFont, FontWithoutTableIsTakenInCp437Order) {
    std::vector<uint8_t> bytes = psf1();
    // The table bytes are still at the end of the file; without the mode bit they are not to be
    // used.
    bytes[2] = 0x00; // no Unicode table
    Font font;
    std::string error;
    std::vector<uint8_t> missing;
    ASSERT_TRUE(loadPsfFont(bytes, font, error, missing)) << error;
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(row(font, 0xDB, 3), patternRow(0xDB, 3));
}

TEST(PsfFont, RejectsUnusableFiles) {
    const std::vector<uint8_t> good = psf1();
    const std::vector<uint8_t> packed = gzip(good);
    auto cut = [](std::vector<uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    // The table is cut right after the ten-byte entry of glyph 0. The fonts that are too tall or
    // too wide have a charSize that fits their dimensions, so the dimensions alone must get them
    // refused; 8 x 16 with 15 bytes is the contradictory one.
    const Case cases[] = {
        {"empty", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"glyphs cut short", cut(good, 4 + 100)},
        {"table cut short", cut(good, 4 + 256 * 16 + 10)},
        {"gzip cut short", cut(packed, packed.size() / 2)},
        {"gzip damaged",
         [&] {
             auto v = packed;
             // Leaves the header and the 8-byte trailer as they are, so that the damage sits in
             // the compressed data.
             for (std::size_t i = 12; i < v.size() - 8; ++i)
                 v[i] ^= 0x5A;
             return v;
         }()},
        {"glyphs too tall", psf2(8, 32, 32)},
        {"glyphs too wide", psf2(9, 16, 32)},
        {"char size disagrees", psf2(8, 16, 15)},
        {"height zero", psf1(0)},
    };
    for (const Case& c : cases) {
        Font font;
        // A recognisable content, to show below that a failed load does not write to the font.
        font.rows = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(loadPsfFont(c.bytes, font, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_EQ(font.rows, (std::vector<uint8_t>{1, 2, 3})) << c.label << ": output untouched";
    }
}

} // namespace
} // namespace pcp::render
