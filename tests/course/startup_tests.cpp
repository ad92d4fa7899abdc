// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/course_rig.h"

namespace pcp::course {
namespace {

// Start screens: a title of 16 one-row units from row 5 and a blank 17th, a second screen, and
// page 6 with the display message, the stop message and the edition marker.
std::string startScreens(const std::string& edition) {
    std::string s = "module 9\n";
    for (int u = 1; u <= 16; ++u) {
        // Unit 1 lands on row 5 and unit 16 on row 20. The zero padding keeps titles distinct in
        // substring searches: a plain TITLE1 would also be found in TITLE10.
        s += "unit " + std::to_string(u) + " at " + std::to_string(4 + u) +
             ",10 size 1x10 colour 15 on 1\n|TITLE" + (u < 10 ? "0" : "") + std::to_string(u) +
             "\n";
    }
    s += "unit 17 at 21,10 size 1x10 colour 15 on 1 blank\n";
    s += "unit 18 at 3,30 size 1x8 colour 14 on 0\n|WELCOME!\n";
    s += "unit 19 at 22,1 size 1x20 colour 7 on 1\n|stays below\n";
    s += "unit 20 at 1,1 size 2x30 colour 7 on 0\n|Needs an 80-column display.\n|Sorry.\n";
    s += "unit 21 at 1,1 size 2x30 colour 7 on 0\n|The course stopped.\n|Please restart.\n";
    s += "unit 22 at 1,1 size 1x3 colour 7 on 0\n|" + edition + "\n";
    // A page holds at most ten units, so the title is split: ten on page 1, the rest on page 2
    // together with unit 19, which lies below the title on row 22.
    s += "page 1: 1 2 3 4 5 6 7 8 9 10\npage 2: 11 12 13 14 15 16 17 19\n";
    s += "page 3: 18\npage 4:\npage 5:\npage 6: 20 21 22\n";
    return s;
}

constexpr const char* module1 = R"(module 1
unit 1 at 1,1 size 1x12 colour 7 on 1
|OPENING PAGE
page 1: 1
page 2: 1
page 3: 1
)";

// Holds the start screens as module 9 and a short module 1 to hand over to. The equipment byte is
// set in the constructor because the display check reads it once the program starts. Anything a
// test wants to observe along the way must be scheduled on the host before start() is called.
struct StartRig : testing::CourseRig {
    explicit StartRig(const std::string& edition = "USA", uint8_t equipment = 0x21) {
        addSource(startScreens(edition));
        addSource(module1);
        loadImages();
        pc.bios.equipmentByte = equipment;
    }
    void start(double until) {
        runUntil(until, [&] { course.startProgram(); });
    }
    // Searches from the top and returns the first match. Rows count from 1, so 0 can stand for
    // text that is not on the screen.
    int rowOf(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (row(r).find(text) != std::string::npos) return r;
        return 0;
    }
};

TEST(StartScreens, RunInOrderAndHandOverToModuleOne) {
    StartRig rig;
    int firstRow = -1, secondScreenAt = 0;
    // At 1 s the title is still in its first position, as the scroll begins after 2 s.
    rig.host.at(1.0, [&](platform::Pc&) {
        firstRow = rig.rowOf("TITLE01");
        EXPECT_EQ(rig.rowOf("stays below"), 22);
        EXPECT_EQ(rig.pc.video.cellAt(25, 80).attr, 0x17) << "grey on blue";
        EXPECT_EQ(rig.course.st.currentModule, 9);
    });
    // Samples every tenth of a second and keeps the first sighting in tenths: i = 22 means 4.2 s
    // and is stored as 42.
    for (int i = 0; i < 100; ++i)
        rig.host.at(2.0 + i * 0.1, [&, i](platform::Pc&) {
            if (secondScreenAt == 0 && rig.rowOf("WELCOME!") != 0) secondScreenAt = 20 + i;
        });
    rig.start(10.5);
    EXPECT_EQ(firstRow, 5);
    // The scroll takes 20 steps after the first 2 s; a 0.06 s wait on a timer that counts
    // whole ticks of 0.055 s lasts two ticks.
    EXPECT_GE(secondScreenAt, 41);
    // Twenty steps of two ticks take 20 x 0.11 = 2.2 s, so the second screen is due near 4.2 s.
    // With one tick per step it would come near 3.1 s and miss the lower bound.
    EXPECT_LE(secondScreenAt, 45);
    EXPECT_EQ(rig.course.st.currentModule, 1);
    EXPECT_EQ(rig.rowOf("OPENING PAGE"), 1);
    // The stop message was read from the start module and must still be held after the change to
    // module 1, so that a later stop can show it.
    EXPECT_EQ(rig.course.st.messageLines[0].substr(0, 19), "The course stopped.");
    EXPECT_EQ(rig.course.st.messageLineCount, 2);
}

TEST(IntroScroll, MovesTheTitleUpAsOneBlockAndLeavesNoTrail) {
    StartRig rig;
    std::vector<int> rowsOfFirst, rowsOfLast;
    bool trail = false;
    // Samples lie 5 ms apart from 2 s to 5 s, much closer than one timer tick of 55 ms, so no
    // scroll position is skipped. A row is recorded only when it differs from the last one.
    for (int i = 0; i < 600; ++i)
        rig.host.at(2.0 + i * 0.005, [&](platform::Pc&) {
            if (rig.rowOf("WELCOME!") != 0) return;
            const int first = rig.rowOf("TITLE01"), last = rig.rowOf("TITLE16");
            if (rowsOfFirst.empty() || rowsOfFirst.back() != first) rowsOfFirst.push_back(first);
            if (rowsOfLast.empty() || rowsOfLast.back() != last) rowsOfLast.push_back(last);
            std::set<std::string> seen;
            for (int r = 1; r <= 25; ++r) {
                const std::string text = rig.row(r).substr(9, 10);
                // Inserting a title that is already in the set fails, which means the same line
                // stands on two rows at once.
                if (text.rfind("TITLE", 0) == 0 && !seen.insert(text).second) trail = true;
            }
        });
    rig.start(5);
    // The first line climbs one row per step from row 5; the final 0 means it has gone off the
    // top.
    EXPECT_EQ(rowsOfFirst, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    ASSERT_FALSE(rowsOfLast.empty());
    EXPECT_EQ(rowsOfLast.front(), 20);
    EXPECT_EQ(rowsOfLast.back(), 0) << "the title must leave the screen";
    EXPECT_FALSE(trail) << "a title line was left behind";
}

TEST(EditionTest, OnlyUsaInOneCaseIsTheFirstEdition) {
    struct Case {
        const char* marker;
        bool foreign;
        int menuPage3;
    };
    // Capitals throughout or small letters throughout count as the first edition, but the mixed
    // "Usa" does not. The foreign edition has the menu of module 3 one page later, 116 instead of
    // 115.
    for (const Case& c : {Case{"USA", false, 115}, Case{"usa", false, 115},
                          Case{"Usa", true, 116}, Case{"GER", true, 116}}) {
        StartRig rig(c.marker);
        rig.start(10);
        EXPECT_EQ(rig.course.st.foreignEdition, c.foreign) << c.marker;
        EXPECT_EQ(rig.course.st.menuPage(3), c.menuPage3) << c.marker;
    }
}

TEST(DisplayCheck, ByEquipmentByte) {
    struct Case {
        uint8_t equipment;
        bool stops;
        bool mono;
    };
    // Bits 4 and 5 of the equipment byte give the display: 0x20 is 80-column colour, 0x30 is
    // monochrome and 0x10 is 40-column colour. 0x01 has neither bit set and is refused like the
    // 40-column display.
    for (const Case& c : {Case{0x21, false, false}, Case{0x31, false, true},
                          Case{0x11, true, false}, Case{0x01, true, false}}) {
        StartRig rig("USA", c.equipment);
        rig.start(1);
        if (c.stops) {
            EXPECT_EQ(rig.row(1).substr(0, 27), "Needs an 80-column display.") << int(c.equipment);
            EXPECT_EQ(rig.comp.keyboard.bytes.mode, 6) << int(c.equipment);
        } else {
            EXPECT_EQ(rig.course.st.monoDisplay, c.mono) << int(c.equipment);
            EXPECT_EQ(rig.pc.video.cellAt(25, 80).attr, c.mono ? 0x07 : 0x17) << int(c.equipment);
        }
    }
}

TEST(StartUp, ABrokenStartTextEndsTheProgramNamingTheFile) {
    // Without its text the course cannot even show its stop message.
    StartRig rig;
    rig.files.put("C8TEXT.DAT", std::string_view("PCPTEXT"));
    bool failed = false;
    rig.host.stopAt(2);
    // The exception type tells the two endings apart. CourseDataFailure sets the flag, while
    // QuitRequested is swallowed and leaves it false, so a course that only ran until it was
    // stopped fails the check below.
    try {
        rig.course.startProgram();
    } catch (const platform::CourseDataFailure&) {
        failed = true;
    } catch (const platform::QuitRequested&) {
    }
    EXPECT_TRUE(failed) << "the course ran on without its text";
    const std::vector<std::string> errors = rig.pc.takeDataErrors();
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the wording of the reason open.
    EXPECT_EQ(errors[0].rfind("C8TEXT.DAT: ", 0), 0u) << errors[0];
}

TEST(StartUp, SetsThePrinterTimeoutAndThrowsAwayKeysOfTheStartScreens) {
    StartRig rig;
    // Both keys arrive while the start screens are showing. Had they been kept, Page Down could
    // have turned module 1 to its second page, and the x would still be in the buffer at the end.
    rig.host.keyAt(3, platform::scan::pgDn, true);
    rig.host.at(3.5, [](platform::Pc& pc) { pc.bios.keyBuffer.push('x'); });
    rig.start(10.5);
    EXPECT_EQ(rig.pc.bios.printerTimeout, 3);
    EXPECT_EQ(rig.course.st.currentModule, 1);
    EXPECT_EQ(rig.course.st.currentPage, 1);
    EXPECT_TRUE(rig.pc.bios.keyBuffer.empty());
}

} // namespace
} // namespace pcp::course
