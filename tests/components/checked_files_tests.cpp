// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/checked_files.h"
#include "components/components.h"
#include "components/formats.h"

namespace pcp::components {
namespace {

using platform::FileError;

// Checks the checksum list from its text form up to program start. makeChecksumList turns named
// bytes into text and parseChecksumList reads it back as sizes and CRCs; CheckedFileStore loads
// that list from the store beneath it and holds later reads against it. loadComponentImages is
// then run over stores that are sound or damaged in one place. The tests share dataFiles as their
// sound content, and a list has to be stored and loaded before a file is altered for the mismatch
// to be the thing tested.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The map keeps its names sorted, and the expected list text relies on that order as well as on
// the lengths 20 and 7.
const std::map<std::string, std::vector<uint8_t>> dataFiles = {
    {"C0PGTBL.COL", std::vector<uint8_t>(20, 1)},
    {"C0TEXT.DAT", bytesOf("records")},
};

TEST(ChecksumList, ListsEachFileAndReadsBack) {
    // Eight upper-case digits with leading zeros, plus the terminator, fill the nine characters.
    // The parser refuses lower-case digits.
    const auto hex = [](uint32_t v) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", v);
        return std::string(text);
    };
    const std::string list = format::makeChecksumList(dataFiles);
    // The expected text is put together by hand, so a change of format fails here even if writer
    // and parser change together.
    const std::string body = "PCPRIMER CHECKSUMS 1\n"
                             "C0PGTBL.COL 20 " + hex(format::crc32(dataFiles.at("C0PGTBL.COL"))) +
                             "\nC0TEXT.DAT 7 " + hex(format::crc32(dataFiles.at("C0TEXT.DAT"))) +
                             "\n";
    // The END checksum covers everything before it, including the header and the line break after
    // the last file.
    EXPECT_EQ(list, body + "END " + hex(format::crc32(bytesOf(body))) + "\n");
    format::ChecksumList read;
    std::string error;
    ASSERT_TRUE(format::parseChecksumList(bytesOf(list), read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("C0TEXT.DAT").size, 7u);
    EXPECT_EQ(read.at("C0TEXT.DAT").crc, format::crc32(dataFiles.at("C0TEXT.DAT")));
}

TEST(ChecksumList, RefusesAListThatIsDamaged) {
    const std::string good = format::makeChecksumList(dataFiles);
    const std::size_t second = good.find("C0TEXT.DAT");
    struct Case {
        const char* what;
        std::string list;
        std::string reason;
    };
    std::string changedSize = good;
    // The name has ten characters and a space follows, so offset 11 is the size digit 7. The line
    // stays well formed, and only the END checksum can tell that it changed.
    changedSize[second + 11] = '8';
    const Case cases[] = {
        {"empty", "", "not a checksum list"},
        {"other header", "PCPRIMER CHECKSUMS 2\n" + good.substr(21), "not a checksum list"},
        {"cut short", good.substr(0, good.size() / 2), "cut short at line"},
        {"no end line", good.substr(0, good.find("END")), "cut short at line 4"},
        {"a size changed", changedSize, "bad checksum"},
        {"text after the end", good + "more\n", "text after its end"},
        {"a line without its checksum", "PCPRIMER CHECKSUMS 1\nC0TEXT.DAT 7\nEND 00000000\n",
         "line 2 is damaged"},
        {"lower-case digits", "PCPRIMER CHECKSUMS 1\nC0TEXT.DAT 7 abcdef01\nEND 00000000\n",
         "line 2 is damaged"},
        {"a path", "PCPRIMER CHECKSUMS 1\n../X 7 ABCDEF01\nEND 00000000\n", "line 2 is damaged"},
        {"a file twice", "PCPRIMER CHECKSUMS 1\nA 1 00000000\nA 1 00000000\nEND 00000000\n",
         "line 3 names A again"},
    };
    for (const Case& c : cases) {
        format::ChecksumList read;
        std::string error;
        EXPECT_FALSE(format::parseChecksumList(bytesOf(c.list), read, error)) << c.what;
        // Only the start of the message is compared, so a case can leave out details such as the
        // line at which the halved list breaks off.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.what << ": " << error;
    }
}

struct CheckedFixture : ::testing::Test {
    // The plain store comes before the checked one that is built on it, since members are
    // constructed in this order. Tests change files directly and read through checked.
    platform::MemoryFileStore files;
    CheckedFileStore checked{files};

    // Also called by hand to put the two sound files back. It removes nothing, so a file added
    // under another name stays.
    void SetUp() override {
        for (const auto& [name, bytes] : dataFiles)
            files.put(name, bytes);
    }
    // The list describes dataFiles, not what the store holds at the moment, and takes effect only
    // once loadChecksumList has run.
    void list() { files.put(format::checksumListName, format::makeChecksumList(dataFiles)); }
};

TEST_F(CheckedFixture, DataWithoutAListIsReadAsItIs) {
    files.put("C0TEXT.DAT", bytesOf("changed"));
    files.put("EXTRA.DAT", bytesOf("x"));
    std::string error;
    // A missing list is no error: loading succeeds, and reads then pass changed and extra files
    // through.
    ASSERT_TRUE(checked.loadChecksumList(error)) << error;
    EXPECT_FALSE(checked.hasChecksumList());
    EXPECT_TRUE(checked.verifyListedFiles(error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(checked.read("C0TEXT.DAT", 100, bytes), FileError::none);
    EXPECT_EQ(bytes, bytesOf("changed"));
    EXPECT_EQ(checked.read("EXTRA.DAT", 100, bytes), FileError::none);
}

TEST_F(CheckedFixture, AListedFileMustMatchAndAnUnlistedOneIsRefused) {
    list();
    std::string error;
    ASSERT_TRUE(checked.loadChecksumList(error)) << error;
    ASSERT_TRUE(checked.verifyListedFiles(error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(checked.read("C0TEXT.DAT", 100, bytes), FileError::none);
    EXPECT_EQ(bytes, bytesOf("records"));

    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
        FileError result;
    };
    // The changed letter keeps the length at 7, so only the CRC can catch it; the next two cases
    // differ in length. The unlisted file has the bytes of a listed one, which shows that the name
    // decides. All are well under the read limit of 100.
    const Case cases[] = {
        {"one letter changed", "C0TEXT.DAT", bytesOf("recordz"), FileError::damaged},
        {"cut short", "C0TEXT.DAT", bytesOf("record"), FileError::damaged},
        {"grown", "C0PGTBL.COL", std::vector<uint8_t>(22, 1), FileError::damaged},
        {"not listed", "C9TEXT.DAT", bytesOf("records"), FileError::unlisted},
    };
    for (const Case& c : cases) {
        // Each case starts from sound files and a freshly loaded list, and only then is one file
        // altered.
        SetUp();
        list();
        ASSERT_TRUE(checked.loadChecksumList(error)) << error;
        files.put(c.file, c.bytes);
        bytes = bytesOf("untouched");
        EXPECT_EQ(checked.read(c.file, 100, bytes), c.result) << c.what;
        EXPECT_EQ(bytes, bytesOf("untouched")) << c.what << ": nothing is handed out";
        // An unlisted file has no entry to verify, so the whole-list check is made for the damaged
        // cases only.
        if (c.result == FileError::damaged) {
            EXPECT_FALSE(checked.verifyListedFiles(error)) << c.what;
            EXPECT_EQ(error, std::string(c.file) +
                                 ": damaged: does not match its checksum in CHECKSUM.LST")
                << c.what;
        }
    }
    // The last case altered neither listed file, so the removed one is the only fault left to
    // report.
    files.remove("C0PGTBL.COL");
    EXPECT_FALSE(checked.verifyListedFiles(error));
    EXPECT_EQ(error, "C0PGTBL.COL: missing");
}

// Start-up reads the list first: a damaged list, or a damaged file it lists, stops it with a
// line naming the file, before the images are read.
TEST(ComponentImagesWithAList, StartUpNamesTheDamagedFile) {
    std::array<uint8_t, 256> identity{};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i) identity[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    std::map<std::string, std::vector<uint8_t>> all = dataFiles;
    // The two images join the files before the list is made from all of them, as a listed store
    // refuses names it does not know.
    all[textReaderImageName] = makeTextReaderImage("C#TEXT.DAT", 4096);
    all[screenWriterImageName] = makeScreenWriterImage(identity);
    struct Case {
        const char* what;
        std::function<void(platform::MemoryFileStore&)> damage;
        std::string error; // empty: start-up goes on
    };
    const Case cases[] = {
        {"sound", [](platform::MemoryFileStore&) {}, ""},
        {"no list", [](platform::MemoryFileStore& f) { f.remove(format::checksumListName); }, ""},
        {"list damaged",
         [](platform::MemoryFileStore& f) { f.put(format::checksumListName, bytesOf("junk")); },
         "CHECKSUM.LST: not a checksum list"},
        {"text changed", [](platform::MemoryFileStore& f) { f.put("C0TEXT.DAT", bytesOf("recordZ")); },
         "C0TEXT.DAT: damaged: does not match its checksum in CHECKSUM.LST"},
    };
    for (const Case& c : cases) {
        platform::MemoryFileStore files;
        for (const auto& [name, bytes] : all) files.put(name, bytes);
        files.put(format::checksumListName, format::makeChecksumList(all));
        // Damage comes after the list is stored, so the list still describes the sound bytes.
        c.damage(files);
        platform::Pc pc;
        // The machine holds only a pointer to the store, which is declared first and so outlives
        // it.
        pc.files = &files;
        Components components(pc);
        std::string error;
        // The expected error also gives the expected result: an empty one means that loading must
        // succeed and leave error empty.
        EXPECT_EQ(loadComponentImages(components, error), c.error.empty()) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
} // namespace pcp::components
