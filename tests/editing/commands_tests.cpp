// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing_rig.h"

namespace pcp::course {
namespace {

// Presses F1 to F5 in an EditingRig and compares the text, the cursor and lastUsedLine with what
// splitting, joining, cutting, pasting and printing should leave. Single keys run from a table of
// cases; the limits of 55 lines, the cut stack and the printer have tests of their own. The keys
// have consecutive scan codes from 59, so the tests add an offset to this constant, as in 59 + 2
// for the cut. Text goes in first, then the cursor is placed, which also draws the window, then
// the key is pressed. Nearly all tests end with windowFault, which compares the screen with the
// text.
constexpr uint8_t f1 = 59;

struct CommandCase {
    const char* name;
    std::vector<std::string> lines; // lines 1.. of the text
    int line, row, column;
    int key; // 1 to 5 for F1 to F5
    std::vector<std::string> want;
    int wantLine, wantRow, wantColumn, wantLastUsed;
};

TEST(EditorCommands, SplitJoinCutPaste) {
    const CommandCase cases[] = {
        {"F1 breaks the line at the cursor",
         {"first second", "next"},
         1,
         4,
         14,
         1,
         {"first", "      second", "next"},
         1,
         4,
         14,
         3},
        {"F1 in column 8 moves the line down",
         {"abc", "def"},
         1,
         4,
         8,
         1,
         {"", "abc", "def"},
         1,
         4,
         8,
         3},
        {"F1 in column 73 is refused", {"abc", "def"}, 1, 4, 73, 1, {"abc", "def"}, 1, 4, 73, 2},
        {"F1 after the text of a line before a blank line is refused",
         {"abc", "", "x"},
         1,
         4,
         11,
         1,
         {"abc", "", "x"},
         1,
         4,
         11,
         3},
        {"F1 on the bottom row scrolls the window",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l m"},
         12,
         15,
         10,
         1,
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "  m"},
         12,
         14,
         10,
         13},
        {"F2 pulls the next line up",
         {"one", "two", "three"},
         1,
         4,
         12,
         2,
         {"one two", "three"},
         1,
         4,
         15,
         3},
        {"F2 with text behind the cursor does nothing",
         {"one", "two"},
         1,
         4,
         9,
         2,
         {"one", "two"},
         1,
         4,
         9,
         2},
        {"F2 over an empty line removes it",
         {"one", "", "three"},
         1,
         4,
         11,
         2,
         {"one", "three"},
         1,
         4,
         11,
         3},
        {"F2 with too little room fills the line and goes on",
         {std::string(60, 'a'), "bcdefghijk"},
         1,
         4,
         69,
         2,
         {std::string(60, 'a') + " bcdef", "ghijk"},
         2,
         5,
         13,
         2},
        {"F3 cuts the line and the rest moves up",
         {"a", "b", "c"},
         2,
         5,
         20,
         3,
         {"a", "c"},
         2,
         5,
         20,
         2},
        {"F3 below the text keeps lastUsedLine", {"a", "b"}, 6, 9, 20, 3, {"a", "b"}, 6, 9, 20, 2},
        {"F4 with an empty stack does nothing", {"a", "b"}, 1, 4, 8, 4, {"a", "b"}, 1, 4, 8, 2},
    };
    for (const auto& c : cases) {
        EditingRig rig;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            rig.setLine(static_cast<int>(i + 1), c.lines[i]);
        // Has to follow the setLine calls, because they change just the stored text and place
        // draws it on the screen.
        rig.place(c.line, c.row, c.column);
        rig.extended(static_cast<uint8_t>(f1 + c.key - 1));
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(rig.line(static_cast<int>(i + 1)), c.want[i]) << c.name << ", line " << i + 1;
        // The line behind the expected ones must be blank, which catches a last line left behind
        // as a copy when the text moves up.
        EXPECT_EQ(rig.line(static_cast<int>(c.want.size() + 1)), "") << c.name;
        EXPECT_EQ(rig.e.cursorLine, c.wantLine) << c.name;
        EXPECT_EQ(rig.e.cursorRow, c.wantRow) << c.name;
        EXPECT_EQ(rig.e.cursorColumn, c.wantColumn) << c.name;
        EXPECT_EQ(rig.e.lastUsedLine, c.wantLastUsed) << c.name;
        EXPECT_EQ(rig.windowFault(), "") << c.name;
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 8) << c.name;
    }
}

TEST(EditorCommands, SplitIsRefusedWithFiftyFiveLinesInUse) {
    EditingRig rig;
    rig.setLine(1, "first second");
    rig.e.lastUsedLine = 55;
    rig.place(1, 4, 14);
    rig.extended(f1);
    EXPECT_EQ(rig.line(1), "first second");
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(EditorCommands, CutAndPasteMoveLinesAndReverseSeveralCuts) {
    EditingRig rig;
    for (int n = 1; n <= 4; ++n)
        rig.setLine(n, std::string(1, static_cast<char>('0' + n)));
    rig.place(1, 4, 8);
    for (int i = 0; i < 4; ++i)
        rig.extended(f1 + 2);
    EXPECT_EQ(rig.e.cutCount, 4);
    EXPECT_EQ(rig.line(1), "");
    for (int i = 0; i < 4; ++i)
        rig.extended(f1 + 3);
    EXPECT_EQ(rig.line(1), "1");
    EXPECT_EQ(rig.line(2), "2");
    EXPECT_EQ(rig.line(4), "4");
    // Four pastes at one place put back the last cut first, each pushing the others down.
    EXPECT_EQ(rig.e.cutCount, 0);
    EXPECT_EQ(rig.windowFault(), "");
}

// The first press cuts "x" and the later ones cut blank lines, which count as well. The 56th press
// finds 55 lines on the stack and must leave the count there.
TEST(EditorCommands, TheCutStackHoldsFiftyFiveLines) {
    EditingRig rig;
    rig.setLine(1, "x");
    rig.place(1, 4, 8);
    for (int i = 0; i < 56; ++i)
        rig.extended(f1 + 2);
    EXPECT_EQ(rig.e.cutCount, 55);
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(EditorCommands, PasteIsRefusedAtLineFiftyFive) {
    for (const bool cursorAtEnd : {true, false}) {
        EditingRig rig;
        rig.setLine(1, "x");
        rig.place(1, 4, 8);
        rig.extended(f1 + 2);
        if (cursorAtEnd) {
            rig.place(55, 15, 8);
        } else {
            rig.e.lastUsedLine = 55;
        }
        rig.extended(f1 + 3);
        EXPECT_EQ(rig.e.cutCount, 1) << cursorAtEnd;
        EXPECT_EQ(rig.e.lastUsedLine, 55) << cursorAtEnd;
        EXPECT_EQ(rig.windowFault(), "") << cursorAtEnd;
    }
}

// A printer that takes a number of writes, then fails.
class CountingPrinter final : public platform::PrinterDestination {
  public:
    explicit CountingPrinter(int writesBeforeFailing) : left_(writesBeforeFailing) {}
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override {
        // The count drops on failing calls too, so once it is used up each later write fails as
        // well. A count of 0 fails the first write, and a refused write adds nothing to received.
        if (left_-- <= 0) return platform::PrinterStatus::outOfPaper;
        received.append(bytes.begin(), bytes.end());
        return platform::PrinterStatus::ok;
    }
    std::string received;

  private:
    int left_;
};

TEST(EditorCommands, PrintSendsEveryLineToTheLastUsedThenAFormFeed) {
    EditingRig rig;
    CountingPrinter printer(100);
    rig.pc.printer.attach(&printer);
    rig.setLine(1, "Dear Sam,");
    rig.setLine(3, "Kim");
    rig.e.lastUsedLine = 4;
    rig.place(2, 5, 20);
    rig.extended(f1 + 4);
    std::string want;
    for (const char* l : {"Dear Sam,", "", "Kim", ""}) {
        std::string line = l;
        line.resize(66, ' ');
        want += line + "\r\n";
    }
    want += "\f\r\n";
    EXPECT_EQ(printer.received, want);
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(EditorCommands, APrinterFailureEndsThePrintQuietly) {
    for (int accepted : {0, 2}) {
        EditingRig rig;
        CountingPrinter printer(accepted);
        rig.pc.printer.attach(&printer);
        for (int n = 1; n <= 5; ++n)
            rig.setLine(n, "line");
        rig.place(1, 4, 8);
        rig.extended(f1 + 4);
        // A write carries one whole line, 66 characters with carriage return and line feed, so two
        // accepted writes leave 136 bytes.
        EXPECT_EQ(printer.received.size(), static_cast<std::size_t>(accepted) * 68) << accepted;
        EXPECT_EQ(rig.line(5), "line");
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 8);
    }
    // No printer at all.
    EditingRig rig;
    rig.setLine(1, "a");
    rig.extended(f1 + 4);
    EXPECT_EQ(rig.line(1), "a");
}

} // namespace
} // namespace pcp::course
