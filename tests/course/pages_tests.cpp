// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/formats.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

// Checks the path from a module's data files to the screen: loading and checking the page and unit
// tables, drawing a page, following a unit's link, and the stop message. The rig turns a small
// course source such as this one into data files, which some tests then damage. A test sets the
// current module, opens its text and loads its tables before it draws, since units are checked
// against the text records. Faulty data is reported as a data error and ends in the stop,
// recognised by keyboard mode 6 and the prepared message on row 1.
constexpr const char* module1 = R"(module 1
unit 1 at 2,3 size 1x5 colour 14 on 1 mono 15 on 0
|Hello
unit 2 at 4,1 size 3x40 colour 7 on 0
|first line
|second line
|third line
unit 3 at 10,10 size 1x6 colour 2 on 0 link 37
text 37 size 1x6
|linked
page 1: 1 2 3
page 2: 1 2 3 1 2 3 1 2 3 1
page 3: 3
)";

// Leaves module 1 open with its tables loaded, so a test only has to set currentPage or
// unitNumber.
struct PagesRig : testing::CourseRig {
    PagesRig() {
        addSource(module1);
        loadImages();
        course.st.currentModule = 1;
        course.openModuleTextCall();
        course.loadModuleTables();
    }
};

TEST(LoadModuleTables, ChoosesFilesByModuleDigitAndDisplay) {
    struct Case {
        int module;
        uint8_t equipment;
        const char* pageFile;
        const char* unitFile;
    };
    // The digit in the names is the module number less one, so module 9 uses C8. Equipment byte
    // 0x31 has bits 4 and 5 both set, which means monochrome and picks the .MON files; 0x21 picks
    // .COL.
    const Case cases[] = {
        {1, 0x21, "C0PGTBL.COL", "C0DUTBL.COL"},
        {9, 0x21, "C8PGTBL.COL", "C8DUTBL.COL"},
        {5, 0x31, "C4PGTBL.MON", "C4DUTBL.MON"},
    };
    for (const Case& c : cases) {
        testing::CourseRig rig;
        // Page 1 draws units 2 and 1; unit 1 is one cell on row 9, grey in the file asked
        // for and white in the other display's.
        std::vector<uint8_t> page(20, 0), unit(28, 0);
        // Entries are little-endian words, so bytes 0 and 2 are the low bytes of the first two.
        // The third entry stays 0 and ends the page.
        page[0] = 2;
        page[2] = 1;
        // A unit takes seven words, 14 bytes: row, column, height, width, foreground, background
        // and link. Offsets 0 and 14 are therefore units 1 and 2, and byte 8 of a unit is its
        // foreground.
        for (const std::size_t at : {std::size_t{0}, std::size_t{14}}) {
            unit[at] = 9;
            unit[at + 2] = unit[at + 4] = unit[at + 6] = 1;
            unit[at + 8] = 7;
        }
        std::vector<uint8_t> other = unit;
        // Only a colour differs. The two displays' tables may differ in that, while a different
        // place or link would be reported as an error.
        other[8] = 15;
        std::string otherFile = c.unitFile;
        otherFile.replace(otherFile.size() - 3, 3, otherFile.ends_with("COL") ? "MON" : "COL");
        rig.files.put(c.pageFile, page);
        rig.files.put(c.unitFile, unit);
        rig.files.put(otherFile, other);
        // The archive carries the same digit as the tables, and its one-character records fit the
        // 1x1 units; a shorter record would be refused.
        rig.files.put("C" + std::string(1, c.pageFile[1]) + "TEXT.DAT",
                      components::format::makeTextArchive({{1, "a"}, {2, "b"}}));
        rig.course.st.currentModule = static_cast<int16_t>(c.module);
        rig.pc.bios.equipmentByte = c.equipment;
        // The time limit lets the checks below run even if loading ends in the stop.
        rig.runUntil(1, [&] {
            rig.course.openModuleTextCall();
            rig.course.loadModuleTables();
        });
        EXPECT_EQ(rig.course.st.pageTable(1, 1), 2) << c.pageFile;
        EXPECT_EQ(rig.course.st.unitTable(1).row, 9) << c.unitFile;
        EXPECT_EQ(rig.course.st.unitTable(1).foreground, 7) << c.unitFile;
        EXPECT_NE(rig.comp.keyboard.bytes.mode, 6) << c.pageFile << " ended in the stop";
        EXPECT_EQ(rig.pc.takeDataErrors(), std::vector<std::string>{}) << c.pageFile;
    }
}

TEST(LoadModuleTables, AnOversizedOrMissingTableEndsInTheStopMessage) {
    // 3080 bytes would be 220 units of 14 bytes; this is one byte more.
    const auto oversized = std::vector<uint8_t>(3081, 0);
    struct Case {
        const char* name;
        bool removePage;
        bool oversizeUnits;
    };
    for (const Case& c : {Case{"missing page table", true, false},
                          Case{"oversized unit table", false, true}}) {
        testing::CourseRig rig;
        rig.addSource(module1);
        rig.loadImages();
        if (c.removePage) rig.files.remove("C0PGTBL.COL");
        if (c.oversizeUnits) rig.files.put("C0DUTBL.COL", oversized);
        rig.course.st.currentModule = 1;
        // The stop prints whatever messageLines holds, so the test supplies a line to look for.
        rig.course.st.messageLines[0] = "Stopped.";
        rig.course.st.messageLineCount = 1;
        rig.runUntil(2, [&] { rig.course.loadModuleTables(); });
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6) << c.name;
        EXPECT_EQ(rig.row(1).substr(0, 8), "Stopped.") << c.name;
        // The table in memory was not overwritten by the bad file.
        EXPECT_EQ(rig.course.st.unitTable(1).row, 0) << c.name;
    }
}

// Tables that load but hold what the drawing code cannot use are damaged data: each fault is
// named with its file, and the stop message follows; the first entry that is 0 or negative
// still ends a page.
TEST(LoadModuleTables, TablesTheCodeCannotDrawEndInTheStopMessage) {
    // Word k of unit u in a unit table file, little-endian.
    const auto setWord = [](std::vector<uint8_t>& file, int u, int k, int16_t value) {
        // Units count from 1 and words from 0: word 5 of unit 2 is at (1 * 7 + 5) * 2 = byte 24.
        const auto at = static_cast<std::size_t>(((u - 1) * 7 + k) * 2);
        file[at] = static_cast<uint8_t>(value & 0xFF);
        file[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    struct Case {
        const char* name;
        // A std::function, because the functions made by edit carry the file name and the change
        // with them.
        std::function<void(platform::MemoryFileStore&)> damage;
        std::string expected; // the first data error; empty: the data is sound
    };
    // Makes a damage function that reads a file, changes its bytes and puts it back. It runs after
    // edit has returned, so it holds copies of file and change.
    const auto edit = [&](const char* file, std::function<void(std::vector<uint8_t>&)> change) {
        return [file, change](platform::MemoryFileStore& files) {
            std::vector<uint8_t> bytes;
            // A failure here leaves only this lambda, not the whole test.
            ASSERT_EQ(files.read(file, 1 << 16, bytes), platform::FileError::none);
            change(bytes);
            files.put(file, bytes);
        };
    };
    // Some of the numbers: unit 2 is three rows high, so at row 24 it would need row 26. Unit 1
    // shows "Hello", five characters, so width 6 asks for one too many. Byte 2 of the page table
    // is the low byte of page 1's second entry; 0xFF 0xFF there is -1, which ends the page before
    // the 9 after it is looked at. Three pages are 60 bytes, and two fewer leave 29 words.
    const Case cases[] = {
        {"sound", [](platform::MemoryFileStore&) {}, ""},
        {"unit below the screen", edit("C0DUTBL.COL", [&](auto& b) { setWord(b, 2, 0, 24); }),
         "C0DUTBL.COL: module 1: unit 2 (3x40 at row 24, column 1) is not on the 80 x 25 screen"},
        {"unit wider than its record", edit("C0DUTBL.COL", [&](auto& b) { setWord(b, 1, 3, 6); }),
         "C0DUTBL.COL, C0TEXT.DAT: module 1: unit 1 (1x6 at row 2, column 3) does not fit its "
         "record 1 of 5 characters"},
        {"colour out of range", edit("C0DUTBL.COL", [&](auto& b) { setWord(b, 2, 5, 99); }),
         "C0DUTBL.COL: module 1: unit 2 has colours out of range (7 on 99, mono 7 on 0)"},
        {"link to a record that is not there",
         edit("C0DUTBL.COL", [&](auto& b) { setWord(b, 3, 6, 300); }),
         "C0DUTBL.COL, C0TEXT.DAT: module 1: unit 3 has no record 300 to show"},
        {"page naming a missing unit",
         edit("C0PGTBL.COL", [](auto& b) { b[2] = 9; }),
         "C0PGTBL.COL, C0DUTBL.COL: module 1: page 1 names unit 9, which does not exist"},
        {"negative entry ends the page",
         edit("C0PGTBL.COL", [](auto& b) { b[2] = 0xFF, b[3] = 0xFF, b[4] = 9; }), ""},
        {"half a page", edit("C0PGTBL.COL", [](auto& b) { b.resize(b.size() - 2); }),
         "C0PGTBL.COL: 29 words, not whole pages of 10"},
        {"the other display's table moved",
         edit("C0DUTBL.MON", [&](auto& b) { setWord(b, 1, 0, 3); }),
         "C0DUTBL.MON: 1 unit differs from C0DUTBL.COL in place or link"},
    };
    for (const Case& c : cases) {
        testing::CourseRig rig;
        rig.addSource(module1);
        rig.loadImages();
        c.damage(rig.files);
        rig.course.st.currentModule = 1;
        rig.course.st.messageLines[0] = "Stopped.";
        rig.course.st.messageLineCount = 1;
        rig.runUntil(2, [&] {
            rig.course.openModuleTextCall();
            rig.course.loadModuleTables();
        });
        const std::vector<std::string> errors = rig.pc.takeDataErrors();
        if (c.expected.empty()) {
            EXPECT_EQ(errors, std::vector<std::string>{}) << c.name;
            EXPECT_NE(rig.comp.keyboard.bytes.mode, 6) << c.name;
            continue;
        }
        ASSERT_FALSE(errors.empty()) << c.name;
        // Only the first error is compared, as one fault may lead to further reports.
        EXPECT_EQ(errors.front(), c.expected) << c.name;
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6) << c.name;
        EXPECT_EQ(rig.row(1).substr(0, 8), "Stopped.") << c.name;
    }
}

// The lists of what each module's code draws are checked as the data loads: module 1 of the
// shipped course without its menu page stops with the reason the list gives.
TEST(LoadModuleTables, DataShortOfTheModulesListsEndsInTheStopMessage) {
    testing::CourseRig rig;
    // The small module above is loaded without this check; here the data must hold the pages that
    // the module's own code asks for.
    rig.course.checkModuleLists = true;
    rig.addSourceFile(std::string(PCPRIMER_SOURCE_DIR) + "/course/us/01-opening.course");
    rig.loadImages();
    std::vector<uint8_t> pages;
    ASSERT_EQ(rig.files.read("C0PGTBL.COL", 4096, pages), platform::FileError::none);
    // Two pages of ten entries of two bytes, 40 bytes in all. That is still whole pages, so the
    // table's shape is not what gets refused.
    pages.resize(2 * 10 * 2); // pages 1 and 2 only
    rig.files.put("C0PGTBL.COL", pages);
    rig.course.st.currentModule = 1;
    rig.course.st.messageLines[0] = "Stopped.";
    rig.course.st.messageLineCount = 1;
    rig.runUntil(2, [&] {
        rig.course.openModuleTextCall();
        rig.course.loadModuleTables();
    });
    const std::vector<std::string> errors = rig.pc.takeDataErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "C0PGTBL.COL: module 1: page 3 is missing (the course menu)");
    EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6);

    // The whole module passes.
    testing::CourseRig whole;
    // The same source and the same check without the cut, which ties the error above to the
    // missing page.
    whole.course.checkModuleLists = true;
    whole.addSourceFile(std::string(PCPRIMER_SOURCE_DIR) + "/course/us/01-opening.course");
    whole.loadImages();
    whole.course.st.currentModule = 1;
    whole.runUntil(2, [&] {
        whole.course.openModuleTextCall();
        whole.course.loadModuleTables();
    });
    EXPECT_EQ(whole.pc.takeDataErrors(), std::vector<std::string>{});
}

TEST(ShowPage, DrawsUnitsInListOrderUpToTen) {
    PagesRig rig;
    rig.course.st.currentPage = 1;
    rig.course.showPage();
    EXPECT_EQ(rig.row(2).substr(2, 5), "Hello");
    // 0x1E is colour 14 on background 1, as the source gives for unit 1.
    EXPECT_EQ(rig.pc.video.cellAt(2, 3).attr, 0x1E);
    EXPECT_EQ(rig.row(5).substr(0, 11), "second line");
    // Unit 3 links to text 37, so that record appears at the place and in the colour of unit 3.
    EXPECT_EQ(rig.row(10).substr(9, 6), "linked");
    EXPECT_EQ(rig.pc.video.cellAt(10, 10).attr, 0x02);

    // Ten entries: all drawn, the last being unit 1.
    rig.pc.video.clear();
    // Page 2 fills its ten entries and has no 0 to end it, so the drawing must stop by count.
    rig.course.st.currentPage = 2;
    rig.course.showPage();
    EXPECT_EQ(rig.row(2).substr(2, 5), "Hello");
    // The ninth entry, unit 3, leaves 37 here through its link; a 1 shows that the tenth entry was
    // read as well.
    EXPECT_EQ(rig.course.st.unitNumber, 1);

    // A page whose first entry is 0 draws nothing.
    rig.pc.video.clear();
    // The module has three pages, so the entries of page 4 were never filled and are 0.
    rig.course.st.currentPage = 4;
    rig.course.showPage();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), std::string(80, ' ')) << "row " << r;
}

TEST(ReadUnit, ALinkReplacesTheUnitNumber) {
    PagesRig rig;
    rig.course.st.unitNumber = 3;
    // unitNumber goes in as the index into the unit table and comes out as the record to show. It
    // has to be set again before another call, because after a link it no longer names the unit.
    rig.course.readUnit();
    EXPECT_EQ(rig.course.st.unitNumber, 37);
    // The link changes only which text is shown; the row is still that of unit 3.
    EXPECT_EQ(rig.course.st.unitRow, 10);
    EXPECT_EQ(rig.course.writerBlock()[4], 37);
    rig.course.st.unitNumber = 2;
    rig.course.readUnit();
    EXPECT_EQ(rig.course.st.unitNumber, 2);
    EXPECT_EQ(rig.course.st.unitHeight, 3);
    EXPECT_EQ(rig.course.st.unitWidth, 40);
}

TEST(ReadMessageText, FillsLinesOfTheUnitsWidthAndFatalStopWritesThem) {
    PagesRig rig;
    rig.course.st.unitNumber = 2;
    rig.course.readMessageText();
    ASSERT_EQ(rig.course.st.messageLineCount, 3);
    // The unit is 40 wide, so the 10 characters of text are followed by 30 spaces.
    EXPECT_EQ(rig.course.st.messageLines[0], "first line" + std::string(30, ' '));
    EXPECT_EQ(rig.course.st.messageLines[2], "third line" + std::string(30, ' '));
    EXPECT_EQ(rig.comp.textReader.block[0], 0);

    // Text outside the message's three rows, to show that fatalStop clears the screen before it
    // writes.
    rig.pc.video.writeText(20, 1, "left over");
    rig.runUntil(1, [&] { rig.course.fatalStop(); });
    EXPECT_EQ(rig.row(1).substr(0, 10), "first line");
    EXPECT_EQ(rig.row(3).substr(0, 10), "third line");
    EXPECT_EQ(rig.row(20), std::string(80, ' '));
    EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6);
}

} // namespace
} // namespace pcp::course
