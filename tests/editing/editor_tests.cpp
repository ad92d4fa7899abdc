// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editing_rig.h"

namespace pcp::course {
namespace {

// Drives the practice editor with single keys and checks typing, word wrap, insert mode, cursor
// movement, scrolling, deletion and the key indicators. Keys with a scan code go in through
// extended, while characters, Backspace, Tab and Enter go in through character or typeKeys. Most
// tests fill the lines, place the cursor, press keys and then compare the editor's fields and the
// screen. The last test presses random keys and relies on windowFault alone, so a new rule about
// the window or the text belongs there.
constexpr uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kIns = 82,
                  kDel = 83, kBackTab = 15, kScrollLock = 70, kCapsLock = 58, kNumLock = 69,
                  kShift = 42, kCtrlHome = 119;

// Each word with its space takes five characters, so the first 60 characters are twelve words and
// a trailing space. Column 68, index 60, is then the start of a new word.
const std::string fullWords =
    "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm"; // 64

struct TypingCase {
    const char* name;
    std::string line1;
    int column;
    std::string typed;
    std::string wantLine1, wantLine2;
    int wantLine, wantColumn;
};

TEST(PracticeEditor, OverwriteTypingAndWordWrap) {
    const TypingCase cases[] = {
        {"letters move the cursor", "", 8, "abc", "abc", "", 1, 11},
        {"typing over keeps the rest", "hello world", 8, "J", "Jello world", "", 1, 9},
        // Column 72 then 73: the word after the last space moves to the next line.
        {"word into column 73 wraps", fullWords.substr(0, 60), 68, "nopqrs",
         fullWords.substr(0, 59), "nopqrs", 2, 14},
        {"space in column 73 only moves", fullWords + "  ", 73, " ", fullWords, "", 2, 8},
        {"a line without spaces stays", std::string(65, 'q'), 73, "z", std::string(65, 'q') + "z",
         "", 2, 8},
    };
    for (const auto& c : cases) {
        EditingRig rig;
        rig.setLine(1, c.line1);
        rig.place(1, 4, c.column);
        rig.typeKeys(c.typed);
        EXPECT_EQ(rig.line(1), c.wantLine1) << c.name;
        EXPECT_EQ(rig.line(2), c.wantLine2) << c.name;
        EXPECT_EQ(rig.e.cursorLine, c.wantLine) << c.name;
        EXPECT_EQ(rig.e.cursorColumn, c.wantColumn) << c.name;
        EXPECT_EQ(rig.windowFault(), "") << c.name;
    }
}

// The six letters replace "012345" and the rest, "6789", keeps its place: the wrap does not push
// the next line along.
TEST(PracticeEditor, WrappedWordOverwritesOnlyTheStartOfTheNextLine) {
    EditingRig rig;
    rig.setLine(1, fullWords.substr(0, 60));
    rig.setLine(2, "0123456789");
    rig.place(1, 4, 68);
    rig.typeKeys("nopqrs");
    EXPECT_EQ(rig.line(2), "nopqrs6789");
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(PracticeEditor, WrapOnTheLastLineLandsOnThatLine) {
    EditingRig rig;
    rig.setLine(55, fullWords.substr(0, 60));
    rig.place(55, 15, 68);
    rig.typeKeys("nopqrs");
    EXPECT_EQ(rig.line(55), "nopqrs" + fullWords.substr(6, 53));
    EXPECT_EQ(rig.e.cursorLine, 55);
    EXPECT_EQ(rig.e.cursorColumn, 14);
    EXPECT_EQ(rig.windowFault(), "");
}

// Column 73 refuses an insert even on an empty line, and a full line refuses it anywhere because
// the shift would push its last character out. A refusal sounds one 2000 Hz tone and leaves both
// text and cursor alone.
TEST(PracticeEditor, InsertModeShiftsTheLineAndRefusesAtTheMargin) {
    struct Case {
        const char* name;
        std::string line;
        int column;
        bool refused;
        std::string want;
    } cases[] = {
        {"insert in the middle", "abcdef", 10, false, "abXcdef"},
        {"insert in column 73", "", 73, true, ""},
        {"insert into a full line", std::string(66, 'f'), 8, true, std::string(66, 'f')},
    };
    for (const auto& c : cases) {
        EditingRig rig;
        rig.setLine(1, c.line);
        rig.place(1, 4, c.column);
        rig.extended(kIns);
        // Discards what was sounded up to here, so that the count below covers the typed character
        // alone.
        rig.pc.speaker.takeEvents();
        rig.typeKeys("X");
        EXPECT_EQ(rig.line(1), c.want) << c.name;
        EXPECT_EQ(rig.tones(2000).size(), c.refused ? 1u : 0u) << c.name;
        EXPECT_EQ(rig.e.cursorColumn, c.refused ? c.column : c.column + 1) << c.name;
        EXPECT_EQ(rig.windowFault(), "") << c.name;
    }
}

// Insert mode starts the cursor two scan lines higher, at 4 instead of 6, or at 10 instead of 12
// on a mono display. The second press must bring the lower shape back.
TEST(PracticeEditor, InsShowsItsModeInTheCursorShape) {
    for (bool mono : {false, true}) {
        EditingRig rig;
        rig.course.st.monoDisplay = mono;
        rig.extended(kIns);
        EXPECT_EQ(rig.pc.video.cursor().startLine, mono ? 10 : 4);
        rig.extended(kIns);
        EXPECT_EQ(rig.pc.video.cursor().startLine, mono ? 12 : 6);
        EXPECT_EQ(rig.pc.video.cursor().endLine, mono ? 13 : 7);
    }
}

struct MoveCase {
    const char* name;
    int line, row, column;
    std::vector<uint8_t> keys; // extended codes; 8 and 9 stand for Backspace and Tab
    int wantLine, wantRow, wantColumn;
};

// Codes 8, 9 and 13 are sent as characters and anything else as an extended code, so a case can
// mix both kinds in one list. Extended keys with those three codes can't be pressed this way.
void pressAll(EditingRig& rig, const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) {
        if (k == 8 || k == 9 || k == 13)
            rig.character(k);
        else
            rig.extended(k);
    }
}

TEST(PracticeEditor, CursorMovesAtTheMargins) {
    const MoveCase cases[] = {
        {"Right in column 73", 3, 6, 73, {kRight}, 4, 7, 8},
        {"Left in column 8", 3, 6, 8, {kLeft}, 2, 5, 73},
        {"Left in column 8 of line 1", 1, 4, 8, {kLeft}, 1, 4, 73},
        {"Tab from 8", 1, 4, 8, {9}, 1, 4, 16},
        {"Tab from 15", 1, 4, 15, {9}, 1, 4, 16},
        {"Tab from 64", 1, 4, 64, {9}, 1, 4, 72},
        {"Tab from 71", 1, 4, 71, {9}, 1, 4, 72},
        {"Tab from 72", 1, 4, 72, {9}, 2, 5, 8},
        {"Tab from 73", 1, 4, 73, {9}, 2, 5, 8},
        {"back tab from 16", 1, 4, 16, {kBackTab}, 1, 4, 8},
        {"back tab from 9", 1, 4, 9, {kBackTab}, 1, 4, 8},
        {"back tab from 15", 1, 4, 15, {kBackTab}, 1, 4, 8},
        {"back tab from 8", 2, 5, 8, {kBackTab}, 1, 4, 73},
        {"Enter", 2, 5, 30, {13}, 3, 6, 8},
        {"Up on line 1", 1, 4, 20, {kUp}, 1, 4, 20},
        {"Down on line 55", 55, 15, 20, {kDown}, 55, 15, 20},
        {"Down on the bottom row scrolls", 12, 15, 20, {kDown}, 13, 15, 20},
        {"Up on the top row scrolls", 13, 4, 20, {kUp}, 12, 4, 20},
        {"Home from the middle", 30, 9, 40, {kHome}, 25, 4, 8},
        {"Home twice", 30, 9, 40, {kHome, kHome}, 1, 4, 8},
        {"End from the middle", 30, 9, 40, {kEnd}, 36, 15, 8},
    };
    for (const auto& c : cases) {
        EditingRig rig;
        for (int n = 1; n <= 40; ++n)
            rig.setLine(n, "line " + std::to_string(n));
        rig.place(c.line, c.row, c.column);
        pressAll(rig, c.keys);
        EXPECT_EQ(rig.e.cursorLine, c.wantLine) << c.name;
        EXPECT_EQ(rig.e.cursorRow, c.wantRow) << c.name;
        EXPECT_EQ(rig.e.cursorColumn, c.wantColumn) << c.name;
        EXPECT_EQ(rig.windowFault(), "") << c.name;
    }
}

TEST(PracticeEditor, EndTwiceScrollsOnToTheLastUsedLine) {
    EditingRig rig;
    for (int n = 1; n <= 30; ++n)
        rig.setLine(n, "line " + std::to_string(n));
    rig.place(5, 6, 20);
    rig.extended(kEnd);
    EXPECT_EQ(rig.e.cursorLine, 14);
    rig.extended(kEnd);
    EXPECT_EQ(rig.e.cursorLine, 30);
    EXPECT_EQ(rig.e.cursorRow, 15);
    EXPECT_EQ(rig.windowFault(), "");
    // Already at the last used line: End on the corner still moves on one line.
    rig.extended(kEnd);
    EXPECT_EQ(rig.e.cursorLine, 31);
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(PracticeEditor, ScrollLockMovesTheTextUnderTheCursor) {
    EditingRig rig;
    for (int n = 1; n <= 55; ++n)
        rig.setLine(n, "line " + std::to_string(n));
    rig.place(7, 10, 20);
    rig.extended(kScrollLock);
    // The capital letter tells the two states apart, since the other indicator text is "off".
    EXPECT_EQ(rig.pc.video.charAt(12, 75), 'O') << "the Scroll Lock indicator shows ON";
    std::vector<int> rows;
    for (int i = 0; i < 48; ++i) {
        rig.extended(kDown);
        rows.push_back(rig.e.cursorRow);
        ASSERT_EQ(rig.windowFault(), "") << "after Down " << i + 1;
    }
    // The text scrolls until line 55 reaches row 15 (43 lines), then the cursor moves.
    EXPECT_EQ(rows[42], 10);
    EXPECT_EQ(rows[43], 11);
    EXPECT_EQ(rig.e.cursorLine, 55);
    EXPECT_EQ(rig.e.cursorRow, 15);
    for (int i = 0; i < 60; ++i)
        rig.extended(kUp);
    EXPECT_EQ(rig.e.cursorLine, 1);
    EXPECT_EQ(rig.e.cursorRow, 4);
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(PracticeEditor, BackspaceAndDelete) {
    struct Case {
        const char* name;
        int line, row, column;
        uint8_t key;
        std::string want1, want2;
        int wantLine, wantColumn;
    } cases[] = {
        {"Backspace blanks the left neighbour", 1, 4, 11, 8, "ab def", "0123456789", 1, 10},
        {"Backspace in column 8 of line 1", 1, 4, 8, 8, "abcdef", "0123456789", 1, 73},
        {"Backspace in column 8 blanks the end of the line above", 2, 5, 8, 8, "abcdef",
         "0123456789", 1, 73},
        {"Del closes the gap", 2, 5, 10, kDel, "abcdef", "013456789", 2, 10},
        {"Del in column 73", 1, 4, 73, kDel, "abcdef", "0123456789", 1, 73},
    };
    for (const auto& c : cases) {
        EditingRig rig;
        rig.setLine(1, "abcdef");
        rig.setLine(2, "0123456789");
        rig.e.textLines[1][65] = 'Z';
        rig.place(c.line, c.row, c.column);
        if (c.key == 8)
            rig.character(8);
        else
            rig.extended(c.key);
        std::string want1 = c.want1;
        want1.resize(66, ' ');
        // Column 73 is cleared by Backspace from column 8, which wraps there, and by Del in column
        // 73 itself.
        const bool endBlanked = c.key == 8 ? c.column == 8 : c.column == 73;
        want1[65] = endBlanked ? ' ' : 'Z';
        EXPECT_EQ(rig.e.textLines[1], want1) << c.name;
        EXPECT_EQ(rig.line(2), c.want2) << c.name;
        EXPECT_EQ(rig.e.cursorLine, c.wantLine) << c.name;
        EXPECT_EQ(rig.e.cursorColumn, c.wantColumn) << c.name;
        EXPECT_EQ(rig.windowFault(), "") << c.name;
    }
}

// Extended code 0 must clear just as Ctrl+Home does. The cut count is set by hand, as the test
// needs a stack that isn't empty and not the lines on it.
TEST(PracticeEditor, CtrlHomeClearsTheTextAndTheCutStack) {
    for (uint8_t code : {kCtrlHome, uint8_t{0}}) {
        EditingRig rig;
        rig.setLine(3, "text");
        rig.e.cutCount = 2;
        rig.place(3, 6, 20);
        rig.extended(code);
        EXPECT_EQ(rig.line(3), "") << int(code);
        EXPECT_EQ(rig.e.cutCount, 0) << int(code);
        EXPECT_EQ(rig.e.lastUsedLine, 1);
        EXPECT_EQ(rig.e.cursorLine, 1);
        EXPECT_EQ(rig.windowFault(), "") << int(code);
    }
}

// Shift reverses both indicators for as long as it is held: with Caps Lock off the case shows
// UPPER, and with Num Lock on the pad shows arrows. The substring offsets are one less than the
// screen column, so 74 reads from column 75.
TEST(PracticeEditor, IndicatorsFollowTheHandlerCodesAndTheKeyState) {
    EditingRig rig;
    const auto caseText = [&] { return rig.row(4).substr(74, 5); };
    const auto padText = [&] { return rig.row(8).substr(74, 6); };
    rig.extended(kCapsLock);
    EXPECT_EQ(caseText(), "UPPER");
    rig.extended(kCapsLock);
    EXPECT_EQ(caseText(), "lower");
    rig.extended(kNumLock);
    EXPECT_EQ(padText(), "digits");
    // Shift is taken to be down until the key-state byte says it is up.
    rig.comp.keyboard.bytes.keyState = 0x80;
    rig.extended(kShift);
    // trackShift notices the change and sets indicatorChanged; the screen changes when
    // drawIndicators runs, so the test calls both in that order.
    rig.practice.trackShift();
    ASSERT_TRUE(rig.e.indicatorChanged);
    rig.practice.drawIndicators();
    EXPECT_EQ(caseText(), "UPPER");
    EXPECT_EQ(padText(), "arrows");
    rig.comp.keyboard.bytes.keyState = 0;
    // Cleared by hand so that the next assertion proves the release was noticed, and not just the
    // earlier press.
    rig.e.indicatorChanged = false;
    rig.practice.trackShift();
    ASSERT_TRUE(rig.e.indicatorChanged);
    rig.practice.drawIndicators();
    EXPECT_EQ(caseText(), "lower");
    EXPECT_EQ(padText(), "digits");
}

// On page kind 2 F3 must leave the text alone; on kind 3 the same key cuts the line.
TEST(PracticeEditor, FunctionKeysWorkOnlyOnCommandPages) {
    for (int16_t kind : {2, 3}) {
        EditingRig rig;
        rig.setLine(1, "ab");
        rig.practice.pageKind = kind;
        rig.place(1, 4, 8);
        rig.extended(59 + 2); // F3: cut
        EXPECT_EQ(rig.line(1), kind == 3 ? "" : "ab") << "page kind " << kind;
    }
}

// Any key in any order, in any mode, keeps the window true and stays inside the text.
TEST(PracticeEditor, RandomKeysKeepTheWindowTrue) {
    // Fixed seeds give the same keys on each run, so the seed and key number in a failure message
    // are enough to repeat it.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        EditingRig rig;
        std::mt19937 random(seed);
        for (int n = 1; n <= 50; n += 3)
            rig.setLine(n, "some words on line " + std::to_string(n));
        rig.place(1, 4, 8);
        for (int i = 0; i < 3000; ++i) {
            const unsigned pick = random() % 100;
            if (pick < 45) {
                // The character runs from 1 to 255 and leaves out 0, which would make the key an
                // extended one.
                rig.character(static_cast<uint8_t>(1 + random() % 255));
            } else {
                // The range includes 0 and 119, which clear the text, as well as Ins, Scroll Lock
                // and the function keys, so the modes change and mix during a run.
                uint8_t code = static_cast<uint8_t>(random() % 140);
                if (code == 63 || code == 1) code = 80; // no printing or music here
                rig.extended(code);
            }
            const std::string fault = rig.windowFault();
            // Stops at the first fault, since later keys would run on a state that is already
            // wrong and hide the key that caused it.
            ASSERT_EQ(fault, "") << "seed " << seed << " after key " << i;
        }
    }
}

} // namespace
} // namespace pcp::course
