// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/dos/diskettes.h"

namespace pcp::course::dos {
namespace {

// Checks the simulated diskettes, from the word typed in a command to the directory it acts on.
// fileSpecPattern splits a word into a drive and a twelve-character pattern, and findMatch looks
// for such a pattern in a directory, leaving the place in foundPosition. A directory is one string
// of 160 characters, five slots of 32, addressed by positions that count from 1: 1, 33, 65, 97 and
// 129. The tests that use a Diskettes make their own and call resetDiskettes first.
TEST(FileSpec, SpecificationsBecomeTwelveCharacterPatterns) {
    struct Case {
        std::string word;
        std::string drive;
        std::string pattern;
    };
    const std::vector<Case> cases = {
        {"", "A", ""},
        {"B:", "B", ""},
        {"LETTER", "A", "LETTER      "},
        {"A:LETTER", "A", "LETTER      "},
        {"*", "A", "????????    "},
        {"*.*", "A", "????????????"},
        {"BUDGET.*", "A", "BUDGET   ???"},
        {"*.1", "A", "?????????1  "},
        {"A*B", "A", "A?B?????    "},          // characters after the star stay
        {"A**", "A", "A?*?????    "},          // a second star is a plain character
        {"LONGFILENAME", "A", "LONGFILE    "}, // names are cut to eight
        {"X.ABCD", "A", "X        ABC"},       // extensions to three
        {"X.", "A", "X           "},
        {".1", "A", "         1  "},
        {"X.A*", "A", "X        A??"},
        {"M?MO", "A", "M?MO        "},
        {":X", "", "X           "}, // an empty drive
        {"AB:X", "AB", "X           "},
        {"C:", "C", ""},
        {"A:B:C", "A", "B:C         "}, // only the first colon names the drive
        {"X.Y.Z", "A", "X        Y.Z"},
    };
    for (const Case& c : cases) {
        // No case expects "?", so a drive left unset shows up, also for the empty word, which must
        // give A.
        std::string drive = "?";
        EXPECT_EQ(fileSpecPattern(c.word, drive), c.pattern) << c.word;
        EXPECT_EQ(drive, c.drive) << c.word;
    }
}

TEST(Diskettes, DriveAStartsWithThreeFilesAndBEmpty) {
    Diskettes d;
    d.resetDiskettes("LETTER", "BUDGET");
    EXPECT_EQ(d.slotAt('A', 1), "LETTER      1880 12-31-79 12:06p");
    EXPECT_EQ(d.slotAt('A', 33), "BUDGET   1  1974 12-25-79 12:00a");
    EXPECT_EQ(d.slotAt('A', 65), "BUDGET   2  1974 12-25-79 12:00a");
    EXPECT_EQ(d.slotAt('A', 97), std::string(32, ' '));
    EXPECT_EQ(d.directory('A').size(), 160u);
    EXPECT_EQ(d.directory('B'), std::string(160, ' '));
    // 10240 less 1880 and twice 1974 leaves 4412.
    EXPECT_EQ(d.freeBytes('A'), 4412);
    EXPECT_EQ(d.freeBytes('B'), 10240);
    // Longer names are cut to eight so the slots keep their width.
    d.resetDiskettes("ABCDEFGHIJ", "");
    EXPECT_EQ(d.directory('A').size(), 160u);
    EXPECT_EQ(d.slotAt('A', 1).substr(0, 12), "ABCDEFGH    ");
}

TEST(Diskettes, DayFirstEntriesKeepTheLayoutWithAGermanDateAndTime) {
    Diskettes d;
    d.resetDiskettes("BRIEF", "KASSE", true);
    // The German time has no letter after it, so an extra blank before it keeps the slot at 32
    // characters.
    EXPECT_EQ(d.slotAt('A', 1), "BRIEF       1880 31.12.84  12.06");
    EXPECT_EQ(d.slotAt('A', 33), "KASSE    1  1974 25.12.84   0.00");
    EXPECT_EQ(d.slotAt('A', 65), "KASSE    2  1974 25.12.84   0.00");
    EXPECT_EQ(d.directory('A').size(), 160u);
    EXPECT_EQ(d.freeBytes('A'), 4412);
    EXPECT_EQ(slotSize(d.slotAt('A', 1)), 1880);
}

TEST(Diskettes, AfternoonFilesAreTheirPOrAHourFromTwelve) {
    struct Case {
        std::string stamp; // positions 17 to 32
        bool afternoon;
    };
    // 12:00a is not afternoon although its hour is 12, and 23.59 is although it has no letter. An
    // hour with a character that is no digit counts as not afternoon.
    const std::vector<Case> cases = {
        {" 12-31-79 12:06p", true},  {" 12-25-79 12:00a", false}, {" 31.12.84  12.06", true},
        {" 25.12.84   0.00", false}, {" 25.12.84  11.59", false}, {" 25.12.84  23.59", true},
        {" 25.12.84   9.00", false}, {" 25.12.84  x2.00", false}, {"", false},
    };
    for (const Case& c : cases) {
        // Name and size take 16 characters, so the stamp starts at position 17. An empty stamp
        // stands for an empty slot.
        const std::string slot =
            c.stamp.empty() ? std::string(32, ' ') : "NAME        1880" + c.stamp;
        EXPECT_EQ(afternoonSlot(slot), c.afternoon) << "'" << c.stamp << "'";
    }
    EXPECT_FALSE(afternoonSlot("SHORT"));
}

TEST(Diskettes, PatternsFitSlotsPositionByPosition) {
    const std::string letter = "LETTER      1880 12-31-79 12:06p";
    const std::string budget1 = "BUDGET   1  1974 12-25-79 12:00a";
    struct Case {
        std::string pattern;
        bool letter, budget1;
    };
    // Blanks in a pattern must match too, so eight "?" and four blanks refuse a file with an
    // extension. An unpadded pattern such as "LETTER" fits nothing.
    const std::vector<Case> cases = {
        {"????????????", true, true},  {"????????    ", true, false},
        {"LETTER      ", true, false}, {"BUDGET      ", false, false},
        {"BUDGET   ???", false, true}, {"?????????1  ", false, true},
        {"L?TTER      ", true, false}, {"", false, false},
        {"LETTER", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(letter, c.pattern), c.letter) << "'" << c.pattern << "'";
        EXPECT_EQ(matchesPattern(budget1, c.pattern), c.budget1) << "'" << c.pattern << "'";
    }
}

TEST(Diskettes, FindMatchStartsAtItsPositionAndSkipsEmptySlots) {
    Diskettes d;
    d.resetDiskettes("LETTER", "BUDGET");
    EXPECT_TRUE(d.findMatch('A', "BUDGET   ???", 1));
    EXPECT_EQ(d.foundPosition, 33);
    // The search resumes one slot after the match at 33, and 33 + 32 is 65.
    EXPECT_TRUE(d.findMatch('A', "BUDGET   ???", 34 + 31));
    EXPECT_EQ(d.foundPosition, 65);
    EXPECT_FALSE(d.findMatch('A', "BUDGET   ???", 97));
    EXPECT_EQ(d.foundPosition, 129); // the last position looked at
    // An empty slot never fits, not even the all-"?" pattern.
    EXPECT_FALSE(d.findMatch('B', "????????????", 1));
    // 161 is one slot past the last, where a loop that adds 32 after a match at 129 ends up.
    EXPECT_FALSE(d.findMatch('A', "????????????", 161));
}

TEST(Diskettes, FreeSlotsAreTheFirstBlankOneOrElseTheFifth) {
    Diskettes d;
    d.resetDiskettes("LETTER", "BUDGET");
    EXPECT_EQ(d.findFreeSlot('A'), 97);
    EXPECT_EQ(d.findFreeSlot('B'), 1);
    d.writeSlot('A', 97, "X           1880 12-31-79 12:06p");
    d.writeSlot('A', 129, "Y           1880 12-31-79 12:06p");
    // A full directory gives 129 as well, so the position alone does not say that there is room;
    // the slot there must be looked at before it is overwritten.
    EXPECT_EQ(d.findFreeSlot('A'), 129);
    EXPECT_EQ(d.slotAt('A', 129).substr(0, 1), "Y");
    // Writes keep the directory's width whatever they are given, and stay on the slots.
    d.writeSlot('B', 33, "SHORT");
    // 200 is no slot position, so this write must change nothing.
    d.writeSlot('B', 200, "NOWHERE");
    d.writeSlot('B', 1, std::string(40, 'Z'));
    EXPECT_EQ(d.directory('B').size(), 160u);
    EXPECT_EQ(d.slotAt('B', 33), "SHORT" + std::string(27, ' '));
    EXPECT_EQ(d.slotAt('B', 1), std::string(32, 'Z'));
    d.emptyDrive('B');
    EXPECT_EQ(d.directory('B'), std::string(160, ' '));
    EXPECT_EQ(d.freeBytes('B'), 10240);
}

TEST(Diskettes, SizesAreReadFromTheirFourPositions) {
    EXPECT_EQ(slotSize("LETTER      1880 12-31-79 12:06p"), 1880);
    // The size is right-aligned in positions 13 to 16, so blanks before the digits are skipped. A
    // slot too short to hold a size gives 0.
    EXPECT_EQ(slotSize("X             12 12-31-79 12:06p"), 12);
    EXPECT_EQ(slotSize("X"), 0);
}

} // namespace
} // namespace pcp::course::dos
