// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_rig.h"

namespace pcp::course::dos {
namespace {

using testing::DosRig;

// The window's lines 1 to n from column 13.
std::vector<std::string> windowLines(const DosRig& rig, int n) {
    std::vector<std::string> lines;
    for (int r = 1; r <= n; ++r)
        lines.push_back(rig.windowLine(r));
    return lines;
}

// The time taken by waits of 0.2 s (slides) and 0.5 s (contents), which end on timer ticks:
// each lasts its length rounded to ticks, less up to one tick for where it starts.
void expectWaits(double seconds, int slideSteps, int contents) {
    constexpr double tick = 0.0549254;
    const double most = slideSteps * 4 * tick + contents * 10 * tick + 0.05;
    const double least = slideSteps * 3 * tick + contents * 9 * tick;
    EXPECT_GE(seconds, least);
    EXPECT_LE(seconds, most);
}

TEST(DosPrompt, UnknownAndNotSimulatedWordsGetTheirOwnAnswers) {
    struct Case {
        std::string line;
        std::string window; // line 1 of the window afterwards
        std::string lesson;
        bool error;
    };
    const std::vector<Case> cases = {
        {"zorble", "BAD COMMAND", "U76", true},
        // A drive name alone would change the current drive: the practice explains that it
        // keeps to drive A; a letter that is no drive of this computer is an invalid drive.
        {"B:", "", "U166", true},
        {"b:", "", "U166", true},
        {"  a:  ", "", "U166", true},
        {"C:", "BAD DRIVE", "U75", true},
        {"B:X", "BAD COMMAND", "U76", true},
        {"B", "BAD COMMAND", "U76", true},
        {"1:", "BAD COMMAND", "U76", true},
        {"REN A B", "", "U103", true},
        {"ren", "", "U103", true},
        {"BASIC", "BAD COMMAND", "U76", true},
        {"DIR/W", "BAD COMMAND", "U76", true},
        {"DIRECTORY", "BAD COMMAND", "U76", true},
        {"RENAME A B", "", "U103", true},
        {"cls", "", "U103", true},
        {"verify on", "", "U103", true},
        {"   ", "", "", false},
        {"\x01\xff*.:", "BAD COMMAND", "U76", true},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.command(c.line);
        EXPECT_EQ(rig.windowLine(1), c.window) << c.line;
        EXPECT_EQ(rig.lessonShown(), c.lesson) << c.line;
        EXPECT_EQ(rig.s().errorShown, c.error) << c.line;
    }
}

TEST(DosPrompt, TheWindowScrollsOnceItsEightLinesAreFull) {
    DosRig rig;
    for (int i = 1; i <= 10; ++i) {
        rig.dos->newDosLine();
        rig.dos->printDosText("LINE " + std::to_string(i));
    }
    EXPECT_EQ(rig.course.ed.inputRow, 8);
    const std::vector<std::string> want = {"LINE 3", "LINE 4", "LINE 5", "LINE 6",
                                           "LINE 7", "LINE 8", "LINE 9", "LINE 10"};
    EXPECT_EQ(windowLines(rig, 8), want);
    // Scrolling keeps to the window: row 9 and the columns beside it are untouched, and the
    // new line is black whatever the unit drawn last.
    EXPECT_EQ(rig.line(9), "");
    EXPECT_EQ(rig.pc.video.cellAt(8, 30).attr, 0x07);
}

TEST(DosPrompt, LongMessagesTakeTwoWindowLines) {
    struct Case {
        std::string text;
        std::string first, second;
    };
    const std::string a40(40, 'a');
    const std::vector<Case> cases = {
        {std::string(44, 'x'), std::string(44, 'x'), ""},
        {a40 + " bcde", a40, "bcde"},
        {"one two " + std::string(40, 'z'), "one two", std::string(40, 'z')},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.dos->newDosLine();
        rig.dos->printDosText(c.text);
        EXPECT_EQ(rig.windowLine(1), c.first) << c.text;
        EXPECT_EQ(rig.windowLine(2), c.second) << c.text;
    }
}

TEST(DosDir, ListsTheFilesThatFitInTheDosFormat) {
    struct Case {
        std::string line;
        std::vector<std::string> window;
        std::string lesson;
    };
    const std::string letter = "LETTER      1880 12-31-79 12:06p";
    const std::string budget1 = "BUDGET   1  1974 12-25-79 12:00a";
    const std::string budget2 = "BUDGET   2  1974 12-25-79 12:00a";
    const std::vector<Case> cases = {
        {"DIR",
         {"VOL A", "DIR OF A:\\", letter, budget1, budget2, "       3 FILES  4412 FREE"},
         "U73"},
        {"  dir  ",
         {"VOL A", "DIR OF A:\\", letter, budget1, budget2, "       3 FILES  4412 FREE"},
         "U73"},
        {"dir a:*.*",
         {"VOL A", "DIR OF A:\\", letter, budget1, budget2, "       3 FILES  4412 FREE"},
         "U73"},
        {"DIR LETTER", {"VOL A", "DIR OF A:\\", letter, "       1 FILES  4412 FREE"}, "U73"},
        {"DIR *", {"VOL A", "DIR OF A:\\", letter, "       1 FILES  4412 FREE"}, "U73"},
        {"DIR BUDGET.*",
         {"VOL A", "DIR OF A:\\", budget1, budget2, "       2 FILES  4412 FREE"},
         "U73"},
        {"DIR *.2", {"VOL A", "DIR OF A:\\", budget2, "       1 FILES  4412 FREE"}, "U73"},
        {"DIR LETTERXYZW", {"VOL A", "DIR OF A:\\", "NOT FOUND"}, "U74"}, // cut to LETTERXY
        {"DIR BUDGET", {"VOL A", "DIR OF A:\\", "NOT FOUND"}, "U74"},
        {"DIR B:", {"VOL B", "DIR OF B:\\", "NOT FOUND"}, "U74"},
        {"DIR C:", {"BAD DRIVE"}, "U75"},
        {"DIR :", {"BAD DRIVE"}, "U75"},
        {"DIR AB:", {"BAD DRIVE"}, "U75"},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.command(c.line);
        EXPECT_EQ(windowLines(rig, static_cast<int>(c.window.size())), c.window) << c.line;
        EXPECT_EQ(rig.windowLine(static_cast<int>(c.window.size()) + 1), "") << c.line;
        EXPECT_EQ(rig.lessonShown(), c.lesson) << c.line;
        EXPECT_EQ(rig.s().errorShown, c.lesson != "U73") << c.line;
    }
}

TEST(DosCopy, EveryFileOfAToBInSlotOrderWithItsAnimation) {
    DosRig rig;
    rig.command("COPY A:*.* B:");
    auto& disks = rig.s().disks;
    EXPECT_EQ(disks.directory('B'), disks.directory('A'));
    EXPECT_EQ(disks.freeBytes('B'), 10240 - 1880 - 1974 - 1974);
    EXPECT_EQ(disks.freeBytes('A'), 4412);
    EXPECT_EQ(rig.windowLine(1), "          3 COPIED");
    // B's picture holds the three names with their contents, on every second row.
    EXPECT_EQ(rig.line(15).substr(53), "LETTER      \x02\x01\x02\x01\x02\x01");
    EXPECT_EQ(rig.line(17).substr(53), "BUDGET   1  \xea\xef\xea\xef\xea\xef");
    EXPECT_EQ(rig.line(19).substr(53), "BUDGET   2  \xea\xef\xea\xef\xea\xef");
    EXPECT_EQ(rig.line(15).substr(5, 18), rig.line(15).substr(53, 18));
    // The transfer window is empty again and unit 110's rectangle is blanked.
    EXPECT_EQ(rig.row(18).substr(36, 6), std::string(6, ' '));
    EXPECT_EQ(rig.lessonShown(), "");
    EXPECT_FALSE(rig.s().errorShown);
    // Twelve steps of 0.2 s and 0.5 s of contents, for each of the three files.
    expectWaits(rig.pc.nowUs() / 1e6, 3 * 12, 3);

    // Again: the names exist on B and are replaced in place, costing nothing.
    rig.command("COPY A:*.* B:");
    EXPECT_EQ(disks.freeBytes('B'), 4412);
    EXPECT_EQ(disks.directory('B'), disks.directory('A'));
    EXPECT_EQ(rig.windowLine(2), "          3 COPIED");
}

TEST(DosCopy, AnswersAndTheirCountLines) {
    struct Case {
        std::vector<std::string> before;
        std::string line;
        std::vector<std::string> window;
        std::string lesson;
    };
    const std::vector<Case> cases = {
        {{}, "COPY", {"NO SOURCE"}, "U112"},
        {{}, "COPY B:", {"NO SOURCE"}, "U112"},
        {{}, "COPY B:X A:", {"NOT FOUND", "          0 COPIED"}, "U113"},
        {{}, "COPY LETTER", {"ONTO ITSELF", "          0 COPIED"}, "U114"},
        {{}, "COPY A:LETTER A:", {"ONTO ITSELF", "          0 COPIED"}, "U114"},
        {{}, "COPY C:LETTER B:", {"BAD DRIVE"}, "U75"},
        {{}, "COPY LETTER BB:", {"BAD DRIVE"}, "U75"},
        {{}, "COPY LETTER :", {"BAD DRIVE"}, "U75"},
        {{}, "COPY A:*.* A:X.*", {"NO SPACE", "          2 COPIED"}, "U115"},
        // Same diskette, copies that fit the pattern again are met later in the pass.
        {{}, "COPY * A:Z", {"ONTO ITSELF", "          1 COPIED"}, "U114"},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.command(c.line);
        EXPECT_EQ(windowLines(rig, static_cast<int>(c.window.size())), c.window) << c.line;
        EXPECT_EQ(rig.lessonShown(), c.lesson) << c.line;
        EXPECT_TRUE(rig.s().errorShown) << c.line;
    }
}

TEST(DosCopy, NamesFreeSpaceAndSlots) {
    {
        // A new file on A itself: slot 4, the source slides right and the copy back left.
        DosRig rig;
        rig.command("COPY LETTER A:Z");
        auto& disks = rig.s().disks;
        EXPECT_EQ(disks.slotAt('A', 97), "Z           1880 12-31-79 12:06p");
        EXPECT_EQ(disks.freeBytes('A'), 4412 - 1880);
        EXPECT_EQ(rig.line(21).substr(5), "Z           \x02\x01\x02\x01\x02\x01");
        expectWaits(rig.pc.nowUs() / 1e6, 24, 1);
    }
    {
        // X.* keeps each extension and renames; the third file no longer fits.
        DosRig rig;
        rig.command("COPY A:*.* A:X.*");
        auto& disks = rig.s().disks;
        EXPECT_EQ(disks.slotAt('A', 97).substr(0, 12), "X           ");
        EXPECT_EQ(disks.slotAt('A', 129).substr(0, 12), "X        1  ");
        EXPECT_EQ(disks.freeBytes('A'), 558);
    }
    {
        // Five names fill B; a sixth new name finds no room.
        DosRig rig;
        for (const char* name : {"P", "Q", "R", "S", "T"})
            rig.command(std::string("COPY LETTER B:") + name);
        auto& disks = rig.s().disks;
        EXPECT_EQ(disks.freeBytes('B'), 840);
        EXPECT_EQ(disks.findFreeSlot('B'), 129);
        rig.command("COPY LETTER B:U");
        EXPECT_EQ(rig.lessonShown(), "U115");
        EXPECT_EQ(disks.slotAt('B', 129).substr(0, 1), "T");
    }
    {
        // From B back to A, after B got its files.
        DosRig rig;
        rig.command("COPY A:LETTER B:NOTE");
        rig.command("copy b:note a:");
        EXPECT_EQ(rig.s().disks.slotAt('A', 97).substr(0, 12), "NOTE        ");
        EXPECT_EQ(rig.s().disks.freeBytes('A'), 4412 - 1880);
    }
}

TEST(DosFormat, FormatsOnlyBAndAsksAgain) {
    struct Case {
        std::string line;
        std::string lesson;
        bool error;
    };
    const std::vector<Case> refused = {
        {"FORMAT", "U78", true},   {"FORMAT A:", "U78", true}, {"format a:", "U78", true},
        {"FORMAT B", "U75", true}, {"FORMAT C:", "U75", true}, {"FORMAT B:X", "U75", true},
    };
    for (const Case& c : refused) {
        DosRig rig;
        rig.command(c.line);
        EXPECT_EQ(rig.lessonShown(), c.lesson) << c.line;
        EXPECT_EQ(rig.s().errorShown, c.error) << c.line;
        EXPECT_EQ(rig.windowLine(1), c.lesson == "U75" ? "BAD DRIVE" : "") << c.line;
    }

    DosRig rig;
    rig.command("COPY A:*.* B:");
    const double start = rig.pc.nowUs() / 1e6;
    // A key for "strike any key", then "y": format another, then "n".
    // Before the key: B's picture shows the files that are about to go.
    std::string pictureRow;
    rig.host.at(start + 0.3, [&](platform::Pc&) { pictureRow = rig.line(15).substr(53); });
    rig.keyAt(0.5, ' ');
    rig.keyAt(9, 'y');
    rig.keyAt(10, ' ');
    rig.keyAt(19, 'n');
    rig.command("format b:", 40);
    auto& disks = rig.s().disks;
    EXPECT_EQ(disks.directory('B'), std::string(160, ' '));
    EXPECT_EQ(disks.freeBytes('B'), 10240);
    EXPECT_EQ(disks.freeBytes('A'), 4412);
    EXPECT_EQ(pictureRow, "LETTER      \x02\x01\x02\x01\x02\x01");
    EXPECT_EQ(rig.lessonShown(), "U101");
    EXPECT_FALSE(rig.s().errorShown);
    // Window: message 19 over message 18 from column 12, then the last "another?" with its
    // answer echoed.
    EXPECT_EQ(rig.line(8), "            AGAIN? n");
    EXPECT_EQ(rig.line(5), "            FMT...DONE");
    // Three sweeps of 23 steps of 0.1 s each time round.
    EXPECT_GT(rig.pc.nowUs() / 1e6 - start, 2 * 6.9);
    EXPECT_LT(rig.pc.nowUs() / 1e6 - start, 20);
    rig.command("DIR B:");
    EXPECT_EQ(rig.lessonShown(), "U74");
}

TEST(DosFormat, APageKeyDuringTheWaitStillFormatsAndEndsWithoutTheClosingUnit) {
    DosRig rig;
    rig.host.keyAt(0.5, platform::scan::pgDn, true);
    rig.command("FORMAT B:", 30);
    EXPECT_EQ(rig.course.st.pendingAction, action::nextPage);
    EXPECT_EQ(rig.s().disks.freeBytes('B'), 10240);
    EXPECT_NE(rig.lessonShown(), "U101");
}

TEST(DosDiskcopy, MakesBACopyOfAOrRefusesOtherDrives) {
    for (const char* line : {"DISKCOPY", "DISKCOPY A:", "DISKCOPY B: A:", "DISKCOPY A B",
                             "DISKCOPY A: B", "DISKCOPY a:b:"}) {
        DosRig rig;
        rig.command(line);
        EXPECT_EQ(rig.lessonShown(), "U123") << line;
        EXPECT_EQ(rig.windowLine(1), "") << line;
        EXPECT_TRUE(rig.s().errorShown) << line;
    }
    DosRig rig;
    rig.command("COPY LETTER B:OLD");
    rig.keyAt(0.5, ' ');
    rig.keyAt(20, 'N');
    rig.command("diskcopy a: b: and more", 40);
    auto& disks = rig.s().disks;
    EXPECT_EQ(disks.directory('B'), disks.directory('A'));
    EXPECT_EQ(disks.freeBytes('B'), 10240 - 1880 - 1974 - 1974);
    EXPECT_EQ(rig.lessonShown(), "U122");
    EXPECT_EQ(rig.line(8), "            COPY AGAIN? N");
    EXPECT_EQ(rig.line(6), "            COPY DONE");
    // DISKCOPY's own COPY prints no count line.
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(rig.line(r).find("COPIED"), std::string::npos) << r;
}

} // namespace
} // namespace pcp::course::dos
