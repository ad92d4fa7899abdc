// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/formats.h"
#include "components/text_reader.h"
#include "coursec/data_files.h"
#include "coursec/source_parser.h"

namespace {

using pcp::coursec::Display;

// The tests compile module source into data, turn that data into the bytes of the page, unit and
// text files, and check the layout. Tables are compared as signed 16-bit words, while the text
// file is read back through the text reader. Most tests share one source whose gaps and links are
// chosen to show what is stored for absent pages and units. Source faults are reported as test
// failures before the data is used.
pcp::course::ModuleData compile(const std::string& source) {
    pcp::coursec::Diagnostics errors;
    auto parsed = pcp::coursec::parseModuleSource("t.course", source, errors);
    EXPECT_TRUE(errors.empty()) << pcp::coursec::formatDiagnostic(errors.front());
    return parsed.data;
}

// An odd byte count fails the test, and the loop then ignores the last byte instead of reading
// past the end.
std::vector<int> words(const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<int16_t>(pcp::components::format::readU16(bytes, i)));
    return out;
}

const char* const source = "module 5\n"
                           "unit 2 at 3,10 size 2x3 colour 14 on 1 mono 15 on 0\n"
                           "|abc\n"
                           "|de\n"
                           "unit 4 at 25,1 size 1x3 colour 12 on 4 link 300\n"
                           "text 300 size 1x3\n"
                           "|\xe2\x94\x80\xe2\x94\x80!\n"
                           "page 1: 4 2\n"
                           "page 3: 2 2 2 2 2 2 2 2 2 2\n";

TEST(DataFiles, PageTableHoldsTenWordsPerPageUpToTheLast) {
    const std::vector<int> table = words(pcp::coursec::pageTableFile(compile(source)));
    std::vector<int> expected(30, 0);
    // Entry e of page p is word (p - 1) x 10 + e - 1, so page 3 fills words 20 to 29. The table
    // ends there because page 3 is the last one given.
    expected[0] = 4, expected[1] = 2; // page 1
    for (int i = 20; i < 30; ++i)
        expected[i] = 2; // page 3; page 2 is not given
    EXPECT_EQ(table, expected);
}

TEST(DataFiles, UnitTablesCarryColourOrMonoColours) {
    const auto data = compile(source);
    const std::vector<int> colour = words(pcp::coursec::unitTableFile(data, Display::colour));
    const std::vector<int> mono = words(pcp::coursec::unitTableFile(data, Display::mono));
    const std::vector<int> expectedColour = {
        0,  0,  0, 0, 0,  0, 0,   // unit 1 absent
        3,  10, 2, 3, 14, 1, 0,   // unit 2
        0,  0,  0, 0, 0,  0, 0,   // unit 3 absent
        25, 1,  1, 3, 12, 4, 300, // unit 4, linked
    };
    std::vector<int> expectedMono = expectedColour;
    // Unit u starts at word (u - 1) x 7, with its colours at offsets 4 and 5. That gives words 11
    // and 12 for unit 2, and 25 and 26 for unit 4, which names no mono colours and gets 7 on 0.
    expectedMono[11] = 15, expectedMono[12] = 0; // given mono colours
    expectedMono[25] = 7, expectedMono[26] = 0;  // default mono colours
    EXPECT_EQ(colour, expectedColour);
    EXPECT_EQ(mono, expectedMono);
}

TEST(DataFiles, TextArchiveReadsBackThroughTheTextReader) {
    const std::vector<uint8_t> bytes = pcp::coursec::textArchiveFile(compile(source));
    pcp::components::TextArchive archive;
    std::string error;
    ASSERT_TRUE(pcp::components::TextArchive::parse(bytes, archive, error)) << error;
    // The count follows the highest text number, 300, and records count from 0, so text 300 is
    // record 299.
    EXPECT_EQ(archive.recordCount(), 300);
    // The 2x3 unit is stored as six characters without line breaks; the short line "de" is padded
    // to the width of 3.
    EXPECT_EQ(archive.record(1).take(0, 6), "abcde ");
    // Each line-drawing character takes three bytes in the UTF-8 source but one byte, C4, in the
    // archive. Width is therefore counted in characters, and the text fits its 3 columns.
    EXPECT_EQ(archive.record(299).take(0, 3), "\xC4\xC4!");
    EXPECT_EQ(archive.record(3).size(), 0u) << "unit 4 is linked and has no record";
    EXPECT_EQ(archive.record(0).size(), 0u);
}

TEST(DataFiles, ModuleFilesAreNamedByTheModuleDigit) {
    const auto files = pcp::coursec::moduleFiles(compile(source));
    std::vector<std::string> names;
    for (const auto& entry : files)
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"C4DUTBL.COL", "C4DUTBL.MON", "C4PGTBL.COL",
                                               "C4PGTBL.MON", "C4TEXT.DAT"}));
    EXPECT_EQ(pcp::coursec::moduleFileName(9, "PGTBL", "MON"), "C8PGTBL.MON");
    EXPECT_EQ(pcp::coursec::moduleFileName(1, "TEXT", "DAT"), "C0TEXT.DAT");
}

TEST(DataFiles, EmptyModuleGivesEmptyTables) {
    const auto data = compile("module 2\n");
    EXPECT_TRUE(pcp::coursec::pageTableFile(data).empty());
    EXPECT_TRUE(pcp::coursec::unitTableFile(data, Display::colour).empty());
    pcp::components::TextArchive archive;
    std::string error;
    // The tables have no bytes at all, but the text file must still parse as an archive, one with
    // no records.
    EXPECT_TRUE(
        pcp::components::TextArchive::parse(pcp::coursec::textArchiveFile(data), archive, error))
        << error;
    EXPECT_EQ(archive.recordCount(), 0);
}

} // namespace
