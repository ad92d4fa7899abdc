// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/components.h"
#include "components/formats.h"

namespace pcp::components {
namespace {

// Checks how the two component images, one for the text reader and one for the screen writer, are
// built, checked and loaded. The fixture keeps a good pair in an in-memory file store; a test
// replaces, damages or removes one of them and then calls loadComponentImages. On success the
// components take their settings from the images, which shows in the text file they open and the
// characters they draw. On refusal the error text must begin with the name of the file at fault.
// Cases in a table share one fixture, so SetUp runs again before each of them.
std::array<uint8_t, 256> identityTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    return table;
}

// Recomputes the CRC after a deliberate change, so that the check under test is reached.
void reseal(std::vector<uint8_t>& image) {
    // The last four bytes are the checksum of everything before them, so the image must hold at
    // least four bytes, or this unsigned subtraction wraps.
    const std::size_t body = image.size() - 4;
    const uint32_t crc = format::crc32(std::span<const uint8_t>(image).first(body));
    // The lowest byte goes first: 0xCBF43926 is stored as 26 39 F4 CB.
    for (int k = 0; k < 4; ++k)
        image[body + k] = static_cast<uint8_t>(crc >> (8 * k));
}

// The order of the members matters: pc keeps a pointer to files and components is built on pc, so
// destruction in reverse order takes down the users before what they use.
struct ImagesFixture : ::testing::Test {
    platform::MemoryFileStore files;
    platform::Pc pc;
    std::unique_ptr<Components> components;

    // Run by the test framework before a test and also called by the loops below. A new Components
    // and a fresh pair of images keep one case's damage out of the next; pc itself is not renewed.
    void SetUp() override {
        pc.files = &files;
        components = std::make_unique<Components>(pc);
        files.put(textReaderImageName, makeTextReaderImage("M#TEXT.DAT", 4096));
        files.put(screenWriterImageName, makeScreenWriterImage(identityTable()));
    }
};

TEST(Crc32, MatchesTheStandardCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(format::crc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size())),
              0xCBF43926u);
    // With no input the initial value and the final inversion of CRC-32 cancel out, which gives 0.
    EXPECT_EQ(format::crc32({}), 0u);
}

TEST_F(ImagesFixture, GoodImagesConfigureBothComponents) {
    std::array<uint8_t, 256> table = identityTable();
    // One entry that differs from the identity table of SetUp, so a 'Z' on the screen can only
    // come from the table loaded here.
    table['A'] = 'Z';
    files.put(screenWriterImageName, makeScreenWriterImage(table));
    // The pattern in the reader's image is M#TEXT.DAT; for module 3 the '#' becomes 3, which gives
    // this name.
    files.put("M3TEXT.DAT", format::makeTextArchive({{1, "A"}}));
    // Starts non-empty to show that a successful load clears the text.
    std::string error = "stale";
    ASSERT_TRUE(loadComponentImages(*components, error)) << error;
    EXPECT_TRUE(error.empty());

    ASSERT_TRUE(components->textReader.openModuleText(3)) << "the configured name pattern";
    components->screenWriter.block = {1, 1, 1, 1, 1, 7, 0, 0};
    components->screenWriter.drawUnit();
    EXPECT_EQ(pc.video.charAt(1, 1), 'Z') << "the configured translation";
}

TEST_F(ImagesFixture, DamagedImagesAreRefusedNamingTheFile) {
    struct Case {
        const char* what;
        const char* file;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*damage)(std::vector<uint8_t>&);
        const char* reason;
    };
    // The offsets follow the image layout: byte 7 is in the signature, 8 is the kind, 9 the
    // version, 11 is in the length field and 13 in the payload. The header cases reseal the image,
    // so the checksum is right and only the header is wrong. The size cases leave the checksum
    // wrong and still expect a size message, so the size has to be judged before the checksum.
    const Case cases[] = {
        {"too short", "SCOREADU.CIM", [](std::vector<uint8_t>& b) { b.resize(15); }, "too short"},
        {"signature", "SCOREADU.CIM",
         [](std::vector<uint8_t>& b) {
             b[7] = 0;
             reseal(b);
         },
         "bad signature"},
        {"kind", "PTSCNMRI.CIM",
         [](std::vector<uint8_t>& b) {
             b[8] = 'T';
             reseal(b);
         },
         "wrong kind"},
        {"version", "PTSCNMRI.CIM",
         [](std::vector<uint8_t>& b) {
             b[9] = 2;
             reseal(b);
         },
         "unsupported version 2"},
        {"extra byte", "SCOREADU.CIM", [](std::vector<uint8_t>& b) { b.push_back(0); },
         "size does not match"},
        {"length field too large", "PTSCNMRI.CIM", [](std::vector<uint8_t>& b) { b[11] = 9; },
         "size does not match"},
        {"payload changed", "SCOREADU.CIM", [](std::vector<uint8_t>& b) { b[13] ^= 1; },
         "bad checksum"},
        {"checksum changed", "PTSCNMRI.CIM", [](std::vector<uint8_t>& b) { b.back() ^= 0x80; },
         "bad checksum"},
        {"oversized writer", "PTSCNMRI.CIM", [](std::vector<uint8_t>& b) { b.resize(513); },
         "too large"},
        {"oversized reader", "SCOREADU.CIM", [](std::vector<uint8_t>& b) { b.resize(28001); },
         "too large"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<uint8_t> image;
        // Stops the test on a failed read, since the damage functions index into the image without
        // checking its size.
        ASSERT_EQ(files.read(c.file, 1 << 20, image), platform::FileError::none);
        c.damage(image);
        files.put(c.file, image);
        std::string error;
        EXPECT_FALSE(loadComponentImages(*components, error)) << c.what;
        // rfind with position 0 matches only at the start, so this is a "starts with" test.
        EXPECT_EQ(error.rfind(std::string(c.file) + ": ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Here the container is well formed or the file is absent, so the refusal has to come from the
// payload check or the file lookup. The other image stays good, which leaves one file to blame.
TEST_F(ImagesFixture, MissingImagesAndBadPayloadsAreRefused) {
    struct Case {
        const char* what;
        const char* file;
        std::optional<std::vector<uint8_t>> image; // nullopt: the file is removed
        std::string expected;
    };
    const Case cases[] = {
        {"missing writer", "PTSCNMRI.CIM", std::nullopt, "PTSCNMRI.CIM: missing"},
        {"missing reader", "SCOREADU.CIM", std::nullopt, "SCOREADU.CIM: missing"},
        {"short table", "PTSCNMRI.CIM",
         format::makeImage(format::screenWriterKind, std::vector<uint8_t>(255, ' ')),
         "PTSCNMRI.CIM: translation table"},
        {"pattern without '#'", "SCOREADU.CIM", makeTextReaderImage("TEXT.DAT", 4096),
         "SCOREADU.CIM: text file pattern"},
        {"pattern with a path", "SCOREADU.CIM", makeTextReaderImage("../#.DAT", 4096),
         "SCOREADU.CIM: text file pattern"},
        {"empty reader payload", "SCOREADU.CIM",
         format::makeImage(format::textReaderKind, std::vector<uint8_t>{}), "SCOREADU.CIM: empty"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.image)
            files.put(c.file, *c.image);
        else
            files.remove(c.file);
        std::string error;
        EXPECT_FALSE(loadComponentImages(*components, error)) << c.what;
        // Compares only the beginning, so the message may go on with details after the expected
        // text.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error;
    }
}

TEST(ComponentImages, BuildersRefuseWhatCannotBeWritten) {
    // 257 characters, with the '#' present, so the length is the only thing wrong with the
    // pattern.
    EXPECT_THROW(makeTextReaderImage(std::string(256, 'a') + "#", 100), std::invalid_argument);
    // 65536 is the first size that no longer fits in 16 bits.
    EXPECT_THROW(format::makeImage('S', std::vector<uint8_t>(65536)), std::invalid_argument);
}

} // namespace
} // namespace pcp::components
