// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/formats.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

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
        page[0] = 2;
        page[2] = 1;
        for (const std::size_t at : {std::size_t{0}, std::size_t{14}}) {
            unit[at] = 9;
            unit[at + 2] = unit[at + 4] = unit[at + 6] = 1;
            unit[at + 8] = 7;
        }
        std::vector<uint8_t> other = unit;
        other[8] = 15;
        std::string otherFile = c.unitFile;
        otherFile.replace(otherFile.size() - 3, 3, otherFile.ends_with("COL") ? "MON" : "COL");
        rig.files.put(c.pageFile, page);
        rig.files.put(c.unitFile, unit);
        rig.files.put(otherFile, other);
        rig.files.put("C" + std::string(1, c.pageFile[1]) + "TEXT.DAT",
                      components::format::makeTextArchive({{1, "a"}, {2, "b"}}));
        rig.course.st.currentModule = static_cast<int16_t>(c.module);
        rig.pc.bios.equipmentByte = c.equipment;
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
        rig.course.st.messageLines[0] = "Stopped.";
        rig.course.st.messageLineCount = 1;
        rig.runUntil(2, [&] { rig.course.loadModuleTables(); });
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6) << c.name;
        EXPECT_EQ(rig.row(1).substr(0, 8), "Stopped.") << c.name;
        // The table in memory was not overwritten by the bad file.
        EXPECT_EQ(rig.course.st.unitTable(1).row, 0) << c.name;
    }
}

TEST(ShowPage, DrawsUnitsInListOrderUpToTen) {
    PagesRig rig;
    rig.course.st.currentPage = 1;
    rig.course.showPage();
    EXPECT_EQ(rig.row(2).substr(2, 5), "Hello");
    EXPECT_EQ(rig.pc.video.cellAt(2, 3).attr, 0x1E);
    EXPECT_EQ(rig.row(5).substr(0, 11), "second line");
    EXPECT_EQ(rig.row(10).substr(9, 6), "linked");
    EXPECT_EQ(rig.pc.video.cellAt(10, 10).attr, 0x02);

    // Ten entries: all drawn, the last being unit 1.
    rig.pc.video.clear();
    rig.course.st.currentPage = 2;
    rig.course.showPage();
    EXPECT_EQ(rig.row(2).substr(2, 5), "Hello");
    EXPECT_EQ(rig.course.st.unitNumber, 1);

    // A page whose first entry is 0 draws nothing.
    rig.pc.video.clear();
    rig.course.st.currentPage = 4;
    rig.course.showPage();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), std::string(80, ' ')) << "row " << r;
}

TEST(ReadUnit, ALinkReplacesTheUnitNumber) {
    PagesRig rig;
    rig.course.st.unitNumber = 3;
    rig.course.readUnit();
    EXPECT_EQ(rig.course.st.unitNumber, 37);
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
    EXPECT_EQ(rig.course.st.messageLines[0], "first line" + std::string(30, ' '));
    EXPECT_EQ(rig.course.st.messageLines[2], "third line" + std::string(30, ' '));
    EXPECT_EQ(rig.comp.textReader.block[0], 0);

    rig.pc.video.writeText(20, 1, "left over");
    rig.runUntil(1, [&] { rig.course.fatalStop(); });
    EXPECT_EQ(rig.row(1).substr(0, 10), "first line");
    EXPECT_EQ(rig.row(3).substr(0, 10), "third line");
    EXPECT_EQ(rig.row(20), std::string(80, ' '));
    EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6);
}

} // namespace
} // namespace pcp::course
