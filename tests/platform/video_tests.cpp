// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/video.h"

#include <gtest/gtest.h>
#include <string>

namespace pcp::platform {
namespace {

// Checks an 80 by 25 text screen whose rows and columns count from 1, and the change tracking that
// tells hosts what is new. Text, fill and scroll operations clip to the screen and store
// characters with a colour attribute. A real change raises the generation number, while rows and
// scrolls keep records of their own. Tests compare the generation before and after an operation,
// or let separate readers follow the scroll log. rowText collects one row through charAt, so
// contents can be compared as 80-character strings.
std::string rowText(const Video& video, int row) {
    std::string out;
    for (int c = 1; c <= Video::columns; ++c)
        out += static_cast<char>(video.charAt(row, c));
    return out;
}

TEST(Video, AttributesFromColourNumbers) {
    EXPECT_EQ(makeAttribute(7, 0), 0x07);
    EXPECT_EQ(makeAttribute(14, 1), 0x1E);
    // The background is shifted up four bits, and a foreground of 16 or more sets bit 7: 0x02 +
    // 0x40 + 0x80 = 0xC2. A background of 12 sets that same bit, 0x0F + 0xC0 = 0xCF, so the
    // attribute alone does not tell blinking from a bright background.
    EXPECT_EQ(makeAttribute(16 + 2, 4), 0xC2) << "blinking foreground";
    EXPECT_EQ(makeAttribute(15, 12), 0xCF) << "bright background with blinking off";
}

TEST(Video, WriteTextClipsAndMovesTheCursor) {
    struct Case {
        int row, column;
        std::string text;
        int expectRow; // row whose content changes (0: none)
        std::string expectRowText;
        int cursorColumn;
    };
    const std::string blank(80, ' ');
    // At column 78 only ABC fits, and the cursor stops at 80 rather than 81. At column -1, A and B
    // fall on columns -1 and 0, C lands on 1, and the cursor ends behind E at 4. Rows 0 and 26 are
    // off the screen: nothing is written and the cursor stays at its initial column 1.
    const Case cases[] = {
        {3, 1, "HELLO", 3, "HELLO" + blank.substr(5), 6},
        {3, 78, "ABCDE", 3, blank.substr(3) + "ABC", 80},
        {3, -1, "ABCDE", 3, "CDE" + blank.substr(3), 4},
        {0, 1, "ABC", 0, "", 1},
        {26, 1, "ABC", 0, "", 1},
    };
    for (const Case& c : cases) {
        Video video;
        video.setColours(14, 1);
        video.writeText(c.row, c.column, c.text);
        for (int r = 1; r <= Video::rows; ++r) {
            EXPECT_EQ(rowText(video, r), r == c.expectRow ? c.expectRowText : blank)
                << c.text << " at " << c.row << "," << c.column << " row " << r;
        }
        EXPECT_EQ(video.cursor().column, c.cursorColumn) << c.text << " at " << c.column;
        if (c.expectRow != 0) {
            EXPECT_EQ(video.cursor().row, c.row);
            EXPECT_EQ(video.cellAt(c.row, std::max(c.column, 1)).attr, 0x1E);
        }
    }
}

TEST(Video, PutTextLeavesTheCursor) {
    Video video;
    video.setCursorPosition(10, 20);
    video.putText(2, 79, "XYZ", 0x70);
    EXPECT_EQ(rowText(video, 2).substr(78), "XY");
    EXPECT_EQ(video.cellAt(2, 80).attr, 0x70);
    EXPECT_EQ(video.cursor().row, 10);
    EXPECT_EQ(video.cursor().column, 20);
}

TEST(Video, RectangleOperationsClipToTheScreen) {
    Video video;
    // A rectangle is top, left, height, width: this one asks for rows 24 to 28 and columns 79 to
    // 83, of which a 2 by 2 corner is on the screen.
    video.fill({24, 79, 5, 5}, '#', 0x1F);
    EXPECT_EQ(rowText(video, 23).substr(76), "    ");
    EXPECT_EQ(rowText(video, 24).substr(76), "  ##");
    EXPECT_EQ(rowText(video, 25).substr(76), "  ##");
    video.fill({-3, -3, 5, 5}, '*', 0x07);
    EXPECT_EQ(rowText(video, 1).substr(0, 3), "*  ") << "rows -3..1, columns -3..1";
    EXPECT_EQ(rowText(video, 2).substr(0, 3), "   ");
    video.recolour({25, 80, 1, 1}, 0x4E);
    EXPECT_EQ(video.cellAt(25, 80), (Cell{'#', 0x4E}));
    video.recolour({30, 1, 5, 80}, 0x00); // entirely off the screen
    video.fill({1, 1, 0, 80}, 'x', 0x00); // empty
    EXPECT_EQ(video.cellAt(25, 80), (Cell{'#', 0x4E}));
    EXPECT_EQ(video.cellAt(1, 3), (Cell{' ', 0x07}));
}

TEST(Video, ScrollMovesLinesAndBlanksTheFreedOne) {
    Video video;
    for (int r = 1; r <= 4; ++r)
        video.putText(r, 1, std::string(4, static_cast<char>('0' + r)), 0x07);
    // Copied before the first scroll, so both directions start from the same four rows of digits.
    Video down = video;
    // Rows 1 to 3, columns 2 and 3: the cells move up one row, and row 3 is blanked with 0x30
    // instead of taking in the 4s from outside the rectangle.
    video.scrollUp({1, 2, 3, 2}, 0x30);
    EXPECT_EQ(rowText(video, 1).substr(0, 4), "1221");
    EXPECT_EQ(rowText(video, 2).substr(0, 4), "2332");
    EXPECT_EQ(rowText(video, 3).substr(0, 4), "3  3");
    EXPECT_EQ(rowText(video, 4).substr(0, 4), "4444");
    EXPECT_EQ(video.cellAt(3, 2).attr, 0x30);
    down.scrollDown({2, 1, 3, 4}, 0x40);
    EXPECT_EQ(rowText(down, 1).substr(0, 4), "1111");
    EXPECT_EQ(rowText(down, 2).substr(0, 4), "    ");
    EXPECT_EQ(rowText(down, 3).substr(0, 4), "2222");
    EXPECT_EQ(rowText(down, 4).substr(0, 4), "3333");
    EXPECT_EQ(down.cellAt(2, 4).attr, 0x40);
    // A rectangle reaching past the bottom scrolls what is on the screen.
    video.putText(25, 1, "Z", 0x07);
    video.scrollUp({24, 1, 5, 1}, 0x07);
    EXPECT_EQ(video.charAt(24, 1), 'Z');
    EXPECT_EQ(video.charAt(25, 1), ' ');
}

TEST(Video, ClearUsesTheCurrentColoursAndHomesTheCursor) {
    Video video;
    video.setCursorPosition(12, 40);
    video.setColours(15, 1);
    video.clear();
    EXPECT_EQ(video.cellAt(25, 80), (Cell{' ', 0x1F}));
    EXPECT_EQ(video.cursor().row, 1);
    EXPECT_EQ(video.cursor().column, 1);
}

TEST(Video, OffScreenReadsAndWritesAreSafe) {
    Video video;
    video.putCell(0, 1, Cell{'x', 0x70});
    video.putCell(1, 81, Cell{'x', 0x70});
    EXPECT_EQ(video.cellAt(0, 0), (Cell{' ', 0x07}));
    EXPECT_EQ(video.cellAt(26, 81), (Cell{' ', 0x07}));
    // The cursor is clamped on each axis separately, row -5 to 1 and column 200 to 80, whereas the
    // off-screen cells written above are dropped.
    video.setCursorPosition(-5, 200);
    EXPECT_EQ(video.cursor().row, 1);
    EXPECT_EQ(video.cursor().column, 80);
}

TEST(Video, EveryChangeIsSeenByTheHosts) {
    Video video;
    uint64_t seen = video.generation();
    // Brings `seen` up to the present on each call, so the answer covers only what happened since
    // the call before.
    const auto changed = [&] {
        const bool grew = video.generation() > seen;
        seen = video.generation();
        return grew;
    };
    video.putText(1, 1, "a", 0x07);
    EXPECT_TRUE(changed());
    video.setCursorVisible(true);
    EXPECT_TRUE(changed());
    video.setBorder(3);
    EXPECT_TRUE(changed());
    video.setBlinkEnabled(false);
    EXPECT_TRUE(changed());
    // The "a" on row 1 gives the scroll something to move; scrolling cells that are already blank
    // in the same attribute would not raise the generation.
    video.scrollUp({1, 1, 2, 2}, 0x07);
    EXPECT_TRUE(changed());
}

// The course sets the cursor and writes the same text on every pass of its waiting loops:
// what changes nothing must not look like a change, or the hosts never sleep.
TEST(Video, WhatChangesNothingIsNoChange) {
    struct Case {
        const char* what;
        void (*op)(Video&);
    };
    // The entries repeat the state built in the loop below: colours 14 on 1 give 0x1E, five
    // characters from (5,1) leave the cursor at (5,6), and rows 10 to 14 are blank. Cursor shape
    // 6,7 and the colour adapter are what a new Video starts with. Change the setup and this table
    // together.
    const Case cases[] = {
        {"cursor set where it is", [](Video& v) { v.setCursorPosition(5, 6); }},
        {"cursor shown again", [](Video& v) { v.setCursorVisible(true); }},
        {"same cursor shape", [](Video& v) { v.setCursorShape(6, 7); }},
        {"same text written again", [](Video& v) { v.writeText(5, 1, "C>DIR", 0x1E); }},
        {"same text put again", [](Video& v) { v.putText(5, 1, "C>DIR", 0x1E); }},
        {"same cell put again", [](Video& v) { v.putCell(5, 1, Cell{'C', 0x1E}); }},
        {"blank area filled blank", [](Video& v) { v.fill({10, 1, 5, 80}, ' ', 0x1E); }},
        {"area recoloured alike", [](Video& v) { v.recolour({10, 1, 5, 80}, 0x1E); }},
        {"blank area scrolled", [](Video& v) { v.scrollUp({10, 1, 5, 80}, 0x1E); }},
        {"blank area scrolled down", [](Video& v) { v.scrollDown({10, 1, 5, 80}, 0x1E); }},
        {"same border", [](Video& v) { v.setBorder(1); }},
        {"same adapter", [](Video& v) { v.setAdapter(Adapter::colour); }},
        {"colours chosen", [](Video& v) { v.setColours(2, 3); }},
    };
    for (const Case& c : cases) {
        Video video;
        video.setColours(14, 1);
        video.clear();
        video.setBorder(1);
        video.writeText(5, 1, "C>DIR");
        video.setCursorVisible(true);
        const uint64_t before = video.generation();
        c.op(video);
        EXPECT_EQ(video.generation(), before) << c.what;
    }
    // ... while a real change is still seen, down to one cell or the cursor moving.
    Video video;
    video.writeText(5, 1, "C>DIR", 0x1E);
    uint64_t before = video.generation();
    video.writeText(5, 1, "C>DIS", 0x1E);
    EXPECT_GT(video.generation(), before);
    before = video.generation();
    // The D already stands in column 3 in the same colours, so only the cursor changes, from
    // column 6 to 4.
    video.writeText(5, 3, "D", 0x1E); // same cell, cursor moves back
    EXPECT_GT(video.generation(), before);
    before = video.generation();
    video.setCursorShape(0, 7);
    EXPECT_GT(video.generation(), before);
}

// Each host asks for the scrolls since it last looked: one host's look takes nothing from
// another's, and one that fell further behind than the log holds gets none (it compares the
// cells instead).
TEST(Video, EveryHostSeesTheScrollsSinceItsOwnLastLook) {
    Video video;
    video.putText(2, 1, "x", 0x07);
    // Each variable is one host's place in the log. scrollsSince moves it on to the newest entry,
    // so the caller has to keep it between looks.
    uint64_t first = 0, second = 0;
    video.scrollUp({1, 1, 3, 80}, 0x07);
    const Video::ScrollLog a = video.scrollsSince(first);
    ASSERT_EQ(a.count, 1);
    EXPECT_EQ(a.scrolls[0].top, 1);
    EXPECT_EQ(a.scrolls[0].bottom, 3);
    EXPECT_TRUE(a.scrolls[0].up);
    EXPECT_EQ(video.scrollsSince(first).count, 0) << "seen already";
    video.putText(3, 1, "y", 0x07);
    video.scrollDown({2, 1, 2, 80}, 0x07);
    const Video::ScrollLog b = video.scrollsSince(second);
    ASSERT_EQ(b.count, 2);
    EXPECT_TRUE(b.scrolls[0].up);
    EXPECT_FALSE(b.scrolls[1].up);
    EXPECT_EQ(video.scrollsSince(first).count, 1);
    // Makes one scroll more than the log holds. A letter goes onto row 4 before each scroll so
    // that there is something to move, and it alternates so that neighbouring rows differ.
    for (int i = 0; i < Video::scrollLogSize + 1; ++i) {
        video.putText(4, 1, i % 2 ? "a" : "b", 0x07);
        video.scrollUp({1, 1, 4, 80}, 0x07);
    }
    // A reader this far behind gets an empty result, not a partial one. Its place still moves to
    // the newest scroll, which is why the next one is reported again.
    EXPECT_EQ(video.scrollsSince(first).count, 0) << "more than the log holds";
    video.putText(4, 1, "c", 0x07);
    video.scrollUp({1, 1, 4, 80}, 0x07);
    EXPECT_EQ(video.scrollsSince(first).count, 1) << "and from there on again";
}

TEST(Video, EachRowKnowsWhenItsCellsLastChanged) {
    Video video;
    const uint64_t drawn = video.generation();
    video.putText(5, 10, "A", 0x07);
    video.setCursorPosition(20, 1);
    EXPECT_GT(video.rowGeneration(5), drawn);
    EXPECT_LE(video.rowGeneration(20), drawn) << "the cursor changes no cell";
    EXPECT_LE(video.rowGeneration(4), drawn);
    const uint64_t again = video.generation();
    video.putText(5, 10, "A", 0x07);
    EXPECT_LE(video.rowGeneration(5), again) << "the same cell written again";
    // The A moves from row 5 to row 4, so both rows change, while row 6 lies outside the
    // rectangle.
    video.scrollUp({4, 1, 2, 80}, 0x07); // rows 4 and 5
    EXPECT_GT(video.rowGeneration(4), again);
    EXPECT_GT(video.rowGeneration(5), again);
    EXPECT_LE(video.rowGeneration(6), again);
}

} // namespace
} // namespace pcp::platform
