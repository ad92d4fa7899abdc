// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zlib.h>

#include "render/screen_image.h"

namespace pcp::render {
namespace {

// Takes the output of encodePng apart without the encoder's help and compares it with the pixels
// that went in. The helper chunks walks the file by the big-endian lengths that be32 reads, and
// zlib unpacks the image data. The file tests then need to show just that writePng stores the same
// bytes, leaves nothing else behind and reports failure. They share the 3 x 2 picture of
// testImage.
uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// One chunk without its length and CRC, which are used up while splitting.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG into its chunks, checking each CRC.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<Chunk> out;
    std::size_t at = 8;
    // Twelve bytes is the smallest chunk: length, type and CRC of four bytes each around empty
    // data.
    while (at + 12 <= png.size()) {
        const uint32_t length = be32(png, at);
        // Must be tested before the copies below, whose end iterators are computed from this
        // length.
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "chunk past the end";
            break;
        }
        Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
                std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)};
        // The CRC covers type and data but not the length field, hence the start at + 4 and the
        // size 4 + length.
        const uLong crc = crc32(0, png.data() + at + 4, 4 + length);
        EXPECT_EQ(be32(png, at + 8 + length), crc) << c.type << " CRC";
        out.push_back(std::move(c));
        at += 12 + length;
    }
    // The loop also stops when fewer than 12 bytes are left; this catches such a remainder.
    EXPECT_EQ(at, png.size());
    return out;
}

Image testImage() {
    Image image;
    image.width = 3;
    image.height = 2;
    // Row by row from the top, as 0xRRGGBB. In 0x123456 the three channels differ, so swapped
    // channels would be noticed.
    image.pixels = {0x000000, 0x123456, 0xFFFFFF, 0xAA5500, 0x0000AA, 0x55FF55};
    return image;
}

TEST(Png, EncodesRgbRowsThatDecodeBackToThePixels) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(encodePng(testImage(), png, error)) << error;
    const std::vector<Chunk> parts = chunks(png);
    // Fatal on failure, because the parts are indexed below.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].type, "IHDR");
    EXPECT_EQ(be32(parts[0].data, 0), 3u);
    EXPECT_EQ(be32(parts[0].data, 4), 2u);
    EXPECT_EQ(parts[0].data[8], 8) << "bit depth";
    EXPECT_EQ(parts[0].data[9], 2) << "RGB";
    EXPECT_EQ(parts[1].type, "IDAT");
    EXPECT_EQ(parts[2].type, "IEND");

    // Two rows of one filter byte and three 3-byte pixels make 20 bytes. The spare byte lets
    // surplus data show up as a wrong size.
    std::vector<uint8_t> raw(2 * (1 + 3 * 3) + 1);
    // Goes in as the room available and comes back as the number of bytes unpacked.
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, parts[1].data.data(), parts[1].data.size()), Z_OK);
    ASSERT_EQ(rawSize, 2u * 10);
    EXPECT_EQ(raw[0], 0) << "filter of row 0";
    EXPECT_EQ(raw[10], 0) << "filter of row 1";
    // Pixel (1, 0) = 0x123456, pixel (2, 1) = 0x55FF55.
    EXPECT_EQ((std::vector<uint8_t>(raw.begin() + 4, raw.begin() + 7)),
              (std::vector<uint8_t>{0x12, 0x34, 0x56}));
    // Row 1 starts at 10; one filter byte and two pixels further on is 10 + 1 + 6 = 17.
    EXPECT_EQ((std::vector<uint8_t>(raw.begin() + 17, raw.begin() + 20)),
              (std::vector<uint8_t>{0x55, 0xFF, 0x55}));
}

TEST(Png, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    // One pixel short, no pixels at all although the count agrees with 0 x 0, and a negative
    // width.
    for (auto [w, h, n] : {std::tuple{3, 2, 5}, {0, 0, 0}, {-1, 2, 2}}) {
        Image image;
        image.width = w;
        image.height = h;
        image.pixels.assign(n, 0);
        std::vector<uint8_t> png;
        std::string error;
        EXPECT_FALSE(encodePng(image, png, error)) << w << "x" << h << " with " << n;
        EXPECT_FALSE(error.empty());
    }
}

// Gives a test a directory of its own, so that the entries in it can be counted, and removes it
// afterwards.
class PngFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the fixture's address keep tests in separate processes or objects
        // from meeting in one directory.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("pcprimer-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PngFile, WritesTheEncodedBytesAndNoTemporaryFile) {
    const std::string path = (dir_ / "screen.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, testImage(), error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    std::vector<uint8_t> expected;
    ASSERT_TRUE(encodePng(testImage(), expected, error));
    EXPECT_EQ(written, expected);
    // One entry is the picture itself; a temporary file left over would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PngFile, ReportsAnUnwritablePlace) {
    std::string error;
    // The directory in between does not exist, so the file cannot be created; the message must
    // name the file.
    EXPECT_FALSE(writePng((dir_ / "no-such-dir" / "x.png").string(), testImage(), error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

} // namespace
} // namespace pcp::render
