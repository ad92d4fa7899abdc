// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/screen_painter.h"

#include <gtest/gtest.h>

#include "terminal/fake_terminal.h"

namespace pcp::terminal {
namespace {

using platform::Video;
using testing::FakeTerminal;

// Joins one video memory, one fake terminal and one painter. A test writes into `video`, calls
// `frame`, and reads the outcome from `terminal`. The painter remembers between frames what it has
// sent, so a second `frame` on the same object shows only the differences, while a new Painted
// starts with a full paint. That is why the table tests build a new one for each case.
struct Painted {
    explicit Painted(int columns = 80, int rows = 25, ColourDepth depth = ColourDepth::ansi16)
        : terminal(columns, rows), painter(depth) {
        // The fake terminal and the painter each hold the size on their own. They have to agree,
        // so a test that swaps in a terminal of another size must call `resize` as well.
        painter.resize(TerminalSize{columns, rows});
    }
    // The blink phase is handed in by the test, so no clock takes part and both phases can be
    // drawn at will.
    void frame(bool blinkVisible = true) { painter.present(video, blinkVisible, terminal); }

    Video video;
    FakeTerminal terminal;
    ScreenPainter painter;
};

// Strips spaces from both ends and keeps those between words. A row of nothing but blanks is
// emptied by the first loop and comes back as an empty string. The argument is a copy, so the
// caller's row is untouched.
std::u32string trimmed(std::u32string s) {
    while (!s.empty() && s.back() == U' ')
        s.pop_back();
    while (!s.empty() && s.front() == U' ')
        s.erase(s.begin());
    return s;
}

TEST(ScreenPainter, ScreenIsCentredWithBorderAndHintInALargerTerminal) {
    Painted p(100, 30);
    p.video.setBorder(1);
    p.video.writeText(1, 1, "Top left", 0x1E);
    // Seven characters from column 74 end exactly at column 80, so the "!" is the screen's bottom
    // right cell: row 25 + 1 and column 80 + 10 give 26, 90 on the terminal.
    p.video.writeText(25, 74, "Bottom!", 0x07);
    p.frame();
    // 30 rows hold the 25 screen rows and the short hint's two lines: one row above; 100
    // columns: ten left.
    EXPECT_EQ(p.terminal.at(2, 11).ch, U'T');
    EXPECT_EQ(p.terminal.at(26, 90).ch, U'!');
    EXPECT_EQ(p.terminal.at(1, 1).background, "44") << "CGA 1 blue border is ANSI 4";
    // The screen covers terminal columns 11 to 90, so 10 and 91 are the border cells touching it
    // on either side.
    EXPECT_EQ(p.terminal.at(2, 10).background, "44");
    EXPECT_EQ(p.terminal.at(2, 91).background, "44");
    EXPECT_EQ(p.terminal.at(29, 1).background, "44");
    // Too narrow for the long hint: the short one's lines name the prefix keys and what
    // they stand for (Ctrl+Q quits).
    const std::u32string hint = trimmed(p.terminal.rowText(27)) + U" " + trimmed(p.terminal.rowText(28));
    for (const std::u32string key :
         {U"Ctrl+] then", U"c Caps Lock", U"n Num Lock", U"s Scroll Lock", U"l/r Shift",
          U"t Ctrl", U"a Alt", U"d Ctrl+Alt+Del", U"b Ctrl+Break", U"p Shift+PrtSc",
          U"z suspend"})
        EXPECT_NE(hint.find(key), std::u32string::npos) << "hint without a prefix key";
}

TEST(ScreenPainter, NoHintWhenTheTerminalIsExactlyTheScreen) {
    Painted p(80, 25);
    p.video.writeText(1, 1, "A", 0x07);
    p.video.writeText(25, 80, "Z", 0x07);
    p.frame();
    EXPECT_EQ(p.terminal.at(1, 1).ch, U'A');
    EXPECT_EQ(p.terminal.at(25, 80).ch, U'Z');
    EXPECT_EQ(p.terminal.lastWrite.find("PgDn"), std::string::npos);
}

TEST(ScreenPainter, LaterFramesSendOnlyTheChangedCells) {
    Painted p(80, 25);
    p.video.writeText(5, 10, "Hello", 0x07);
    p.frame();
    // Counted after the first full paint, so that only later frames can raise it.
    const int writes = p.terminal.writes;

    p.frame();
    EXPECT_EQ(p.terminal.writes, writes) << "an unchanged screen sends nothing";

    p.video.writeText(5, 11, "a", 0x07); // same character over itself, then one real change
    p.video.writeText(5, 12, "L", 0x07);
    p.video.writeText(20, 1, "x", 0x07);
    p.frame();
    EXPECT_EQ(p.terminal.writes, writes + 1) << "one write per frame";
    // The three cells are columns 11 and 12 of row 5, where "el" became "aL", and column 1 of row
    // 20. The unchanged "H", "l" and "o" are not sent again.
    EXPECT_EQ(p.terminal.printedInLastWrite, 3);
    EXPECT_EQ(p.terminal.rowText(5).substr(9, 5), U"HaLlo");
    EXPECT_EQ(p.terminal.at(20, 1).ch, U'x');
}

// The low four bits of an attribute are the foreground, the high bits the background. CGA counts
// blue as 1 and red as 4, ANSI the other way round, so those two bits trade places: 0x01 blue
// becomes 34 and 0x04 red 31, while 0x02 green stays 32. The intensity bit moves a foreground from
// the 30s to the 90s: 0x0C is 91.
TEST(ScreenPainter, CgaColoursBecomeTheSixteenAnsiColours) {
    struct Case {
        uint8_t attr;
        const char* foreground;
        const char* background;
    };
    for (const Case& c : {Case{0x07, "37", "40"}, Case{0x01, "34", "40"}, Case{0x04, "31", "40"},
                          Case{0x06, "33", "40"}, Case{0x03, "36", "40"}, Case{0x05, "35", "40"},
                          Case{0x02, "32", "40"}, Case{0x08, "90", "40"}, Case{0x09, "94", "40"},
                          Case{0x0C, "91", "40"}, Case{0x0E, "93", "40"}, Case{0x0F, "97", "40"},
                          Case{0x10, "30", "44"}, Case{0x40, "30", "41"}, Case{0x71, "34", "47"},
                          Case{0x2A, "92", "42"}}) {
        Painted p;
        p.video.writeText(1, 1, "X", c.attr);
        p.frame();
        // The attribute is converted to int because a uint8_t would be streamed as a character.
        EXPECT_EQ(p.terminal.at(1, 1).foreground, c.foreground) << "attribute " << int(c.attr);
        EXPECT_EQ(p.terminal.at(1, 1).background, c.background) << "attribute " << int(c.attr);
    }
}

// Each colour part is 170 when its bit is set, plus 85 with intensity: foreground 14 in 0x1E is
// 255, 255, 85. Colour 6 is the exception, a brown with its green halved to 85 instead of a dark
// yellow. Foreground 8 in 0x78 is intensity alone, a dark grey of 85 throughout.
TEST(ScreenPainter, TrueColourUsesTheCgaPalette) {
    struct Case {
        uint8_t attr;
        const char* foreground;
        const char* background;
    };
    for (const Case& c :
         {Case{0x1E, "38;2;255;255;85", "48;2;0;0;170"}, Case{0x06, "38;2;170;85;0", "48;2;0;0;0"},
          Case{0x78, "38;2;85;85;85", "48;2;170;170;170"}}) {
        Painted p(80, 25, ColourDepth::trueColour);
        p.video.writeText(1, 1, "X", c.attr);
        p.frame();
        EXPECT_EQ(p.terminal.at(1, 1).foreground, c.foreground) << "attribute " << int(c.attr);
        EXPECT_EQ(p.terminal.at(1, 1).background, c.background) << "attribute " << int(c.attr);
    }
}

// The comparison ignores case. A missing variable, an empty one and an unknown value all fall back
// to the sixteen colours; "256" does not count as true colour.
TEST(ScreenPainter, ColourDepthFromColorterm) {
    EXPECT_EQ(colourDepthFrom("truecolor"), ColourDepth::trueColour);
    EXPECT_EQ(colourDepthFrom("24bit"), ColourDepth::trueColour);
    EXPECT_EQ(colourDepthFrom("TrueColor"), ColourDepth::trueColour);
    EXPECT_EQ(colourDepthFrom(nullptr), ColourDepth::ansi16);
    EXPECT_EQ(colourDepthFrom(""), ColourDepth::ansi16);
    EXPECT_EQ(colourDepthFrom("256"), ColourDepth::ansi16);
}

// 0x9E is 0x1E with bit 7 set, so the two cells differ only in blinking. In the hidden phase the
// character gives way to a space, but its blue background stays.
TEST(ScreenPainter, BlinkingIsARedrawOfOnlyTheBlinkingCells) {
    Painted p;
    p.video.writeText(1, 1, "B", 0x9E); // blinking yellow on blue
    p.video.writeText(1, 2, "s", 0x1E);
    p.frame(true);
    EXPECT_TRUE(p.painter.hasBlinkingCells());
    EXPECT_EQ(p.terminal.at(1, 1).ch, U'B');
    EXPECT_EQ(p.terminal.at(1, 1).background, "44");

    p.frame(false);
    EXPECT_EQ(p.terminal.printedInLastWrite, 1);
    EXPECT_EQ(p.terminal.at(1, 1).ch, U' ');
    EXPECT_EQ(p.terminal.at(1, 1).background, "44");
    EXPECT_EQ(p.terminal.at(1, 2).ch, U's');

    p.frame(true);
    EXPECT_EQ(p.terminal.at(1, 1).ch, U'B');
}

TEST(ScreenPainter, BrightBackgroundsWhenBlinkingIsOff) {
    Painted p;
    p.video.setBlinkEnabled(false);
    p.video.writeText(1, 1, "B", 0x9E);
    // Drawn in the hidden phase on purpose: a cell still treated as blinking would come out blank
    // here. With blinking off, bit 7 brightens the background instead, so 0x9E has background 9,
    // which is 100 + 4.
    p.frame(false);
    EXPECT_FALSE(p.painter.hasBlinkingCells());
    EXPECT_EQ(p.terminal.at(1, 1).ch, U'B') << "nothing blinks with blinking off";
    EXPECT_EQ(p.terminal.at(1, 1).background, "104") << "bright blue background";
}

// On this adapter the attribute's colours do not count as colours. 0x01 and 0x09 are underlined,
// the latter bright as well, 0x70 is reversed, and 0x1E is merely bright on black despite its blue
// background bits.
TEST(ScreenPainter, MonochromeAdapterLook) {
    struct Case {
        uint8_t attr;
        const char* foreground;
        const char* background;
        bool underline;
    };
    for (const Case& c : {Case{0x07, "37", "40", false}, Case{0x0F, "97", "40", false},
                          Case{0x70, "30", "47", false}, Case{0x01, "37", "40", true},
                          Case{0x09, "97", "40", true}, Case{0x1E, "97", "40", false}}) {
        Painted p;
        p.video.setAdapter(platform::Adapter::mono);
        p.video.setBorder(4); // a monochrome adapter has no border colour
        p.video.writeText(1, 1, "M", c.attr);
        p.frame();
        const auto& cell = p.terminal.at(1, 1);
        EXPECT_EQ(cell.foreground, c.foreground) << "attribute " << int(c.attr);
        EXPECT_EQ(cell.background, c.background) << "attribute " << int(c.attr);
        EXPECT_EQ(cell.underline, c.underline) << "attribute " << int(c.attr);
    }
    // The border needs a terminal larger than the screen: at 80 x 25 no cell is left over for it.
    Painted p(100, 30);
    p.video.setAdapter(platform::Adapter::mono);
    p.video.setBorder(4);
    p.frame();
    EXPECT_EQ(p.terminal.at(1, 1).background, "40");
}

TEST(ScreenPainter, Cp437IsShownAsUtf8) {
    Painted p;
    // The length is given because the last byte is a NUL, at which a plain literal would end.
    // Codes 0x01 and 0x03 must arrive as their glyphs, since a terminal would take the raw bytes
    // as control codes; 0x00 shows as a blank.
    p.video.writeText(1, 1, std::string("\xC9\xCD\xBB\x01\x03\xB0\xDB\x00", 8), 0x07);
    p.frame();
    EXPECT_EQ(p.terminal.rowText(1).substr(0, 8), U"╔═╗☺♥░█ ");
}

// The shape is a start and an end scan line. A thin one at the bottom (6-7, 7-7) becomes an
// underline, a tall one (0-7, 4-7) a block, and so does one whose start lies past its end (7-0).
// Bit 5 of the start line (0x20) hides the cursor even though it is set visible.
TEST(ScreenPainter, CursorPositionShapeAndVisibility) {
    struct Case {
        uint8_t start;
        uint8_t end;
        bool visible;
        int style; // DECSCUSR: 1 blinking block, 3 blinking underline
    };
    for (const Case& c : {Case{6, 7, true, 3}, Case{0, 7, true, 1}, Case{4, 7, true, 1},
                          Case{7, 7, true, 3}, Case{7, 0, true, 1}, Case{0x20, 7, false, 0}}) {
        Painted p(100, 30);
        p.video.setCursorShape(c.start, c.end);
        p.video.setCursorPosition(10, 20);
        p.video.setCursorVisible(true);
        p.frame();
        EXPECT_EQ(p.terminal.cursorVisible, c.visible)
            << "shape " << int(c.start) << "-" << int(c.end);
        if (!c.visible) continue;
        EXPECT_EQ(p.terminal.cursorStyle, c.style) << "shape " << int(c.start) << "-" << int(c.end);
        EXPECT_EQ(p.terminal.cursorRow, 11); // one row above the screen, two hint rows under it
        // Column 20 plus the ten border columns on the left.
        EXPECT_EQ(p.terminal.cursorColumn, 30);
    }
}

TEST(ScreenPainter, CursorFollowsTheCourseAfterDrawing) {
    Painted p;
    p.video.setCursorVisible(true);
    p.video.setCursorPosition(3, 4);
    p.frame();
    ASSERT_TRUE(p.terminal.cursorVisible);
    p.video.writeText(20, 1, "text", 0x07); // leaves the cursor after the text
    // Drawing "text" takes the terminal's cursor to row 20, so the painter has to bring it back to
    // the course's position after the last changed cell.
    p.video.setCursorPosition(3, 5);
    p.frame();
    EXPECT_TRUE(p.terminal.cursorVisible);
    EXPECT_EQ(p.terminal.cursorRow, 3);
    EXPECT_EQ(p.terminal.cursorColumn, 5);
    p.video.setCursorVisible(false);
    p.frame();
    EXPECT_FALSE(p.terminal.cursorVisible);
}

TEST(ScreenPainter, SmallTerminalShowsARequestInsteadOfTheScreen) {
    Painted p(70, 20);
    p.video.writeText(1, 1, "Course text", 0x07);
    p.frame();
    EXPECT_TRUE(p.painter.tooSmall());
    std::u32string all;
    for (int r = 1; r <= 20; ++r)
        all += p.terminal.rowText(r);
    EXPECT_NE(all.find(U"at least 80 x 25"), std::u32string::npos);
    EXPECT_NE(all.find(U"70 x 20"), std::u32string::npos);
    EXPECT_EQ(all.find(U"Course"), std::u32string::npos);
    EXPECT_FALSE(p.terminal.cursorVisible);

    const int writes = p.terminal.writes;
    // The text still lands in `video` while the request is up, which is how "more" can appear once
    // the terminal is large enough.
    p.video.writeText(2, 1, "more", 0x07);
    p.frame();
    EXPECT_EQ(p.terminal.writes, writes) << "nothing more while the request shows";

    // Enlarged: the screen comes back whole.
    p.terminal = FakeTerminal(80, 25);
    p.painter.resize(TerminalSize{80, 25});
    // The answer changes with `resize` itself, before another frame is drawn.
    EXPECT_FALSE(p.painter.tooSmall());
    p.frame();
    EXPECT_EQ(trimmed(p.terminal.rowText(1)), U"Course text");
    EXPECT_EQ(trimmed(p.terminal.rowText(2)), U"more");
}

// The third size has rows to spare but is one column short, so being large in one direction is not
// enough.
TEST(ScreenPainter, NarrowSmallTerminalStillGetsItsRequestWithinItsWidth) {
    for (const TerminalSize size :
         {TerminalSize{10, 3}, TerminalSize{1, 1}, TerminalSize{79, 40}}) {
        Painted p(size.columns, size.rows);
        p.frame();
        EXPECT_EQ(p.terminal.writes, 1) << size.columns << " x " << size.rows;
        EXPECT_NE(p.terminal.rowText(1) + p.terminal.rowText(size.rows), U"")
            << size.columns << " x " << size.rows;
    }
}

TEST(ScreenPainter, InvalidateRedrawsEverything) {
    Painted p;
    p.video.writeText(1, 1, "abc", 0x07);
    p.frame();
    p.terminal = FakeTerminal(80, 25); // the terminal lost its contents (suspend and resume)
    // The video has not changed, so without this call the painter would take the cells as already
    // shown and send nothing.
    p.painter.invalidate();
    p.frame();
    EXPECT_EQ(trimmed(p.terminal.rowText(1)), U"abc");
}

TEST(ScreenPainter, BorderChangeRepaintsTheSurround) {
    Painted p(90, 27);
    p.frame();
    EXPECT_EQ(p.terminal.at(1, 1).background, "40");
    p.video.setBorder(4);
    p.frame();
    EXPECT_EQ(p.terminal.at(1, 1).background, "41") << "CGA 4 red is ANSI 1";
    // With ten columns to spare the screen starts at column 6, so this is the border cell directly
    // left of it.
    EXPECT_EQ(p.terminal.at(2, 5).background, "41");
}

// A blank shows only its background: painting it must not switch the foreground colour to
// and fro between the characters around it.
TEST(ScreenPainter, BlanksKeepThePenForeground) {
    Painted p(80, 25);
    // Gets the full paint out of the way, so that the next write holds nothing but the five cells
    // of the run.
    p.frame();
    p.video.putText(3, 1, "A", 0x1E);
    p.video.putText(3, 2, "   ", 0x17); // blanks on the same blue, another foreground
    p.video.putText(3, 5, "B", 0x1E);
    p.frame();
    int sgr = 0;
    const std::string& w = p.terminal.lastWrite;
    // Walks from one escape sequence to the next and looks for its final letter. Only those ending
    // in "m" set colours; cursor movements and the like are passed over.
    for (std::size_t i = w.find("\x1b["); i != std::string::npos; i = w.find("\x1b[", i + 1)) {
        const std::size_t end = w.find_first_of("ABCDHJKSTXfhlmnqrsu", i + 2);
        if (end != std::string::npos && w[end] == 'm') ++sgr;
    }
    EXPECT_EQ(sgr, 1) << "one colour change for the whole run";
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(p.terminal.at(3, c).background, "44") << c;
    EXPECT_EQ(p.terminal.rowText(3).substr(0, 5), U"A   B");
}

// A practice window that moves up a line is sent as a scroll of its rows, and the terminal
// then shows what the screen shows, beside the window too.
TEST(ScreenPainter, AWindowMovingUpALineIsSentAsAScroll) {
    struct Case {
        const char* what;
        platform::Rect window;
        bool scrolled;
    };
    // The rectangles read row, column, height, width: the first window is 12 rows of 70 columns
    // starting at row 2, column 5.
    const Case cases[] = {
        {"a wide window", {2, 5, 12, 70}, true},
        {"the whole width", {3, 1, 10, 80}, true},
        {"a narrow column", {2, 30, 12, 6}, false},
    };
    for (const Case& c : cases) {
        Painted p(90, 30);
        p.video.setBorder(1);
        // Neighbouring rows get different letters, "b" for row 1 up to "z" for row 25, so a row
        // that ends up one line off is noticed beside the window too. Being ASCII, they can be
        // compared with the terminal's characters without conversion.
        for (int r = 1; r <= 25; ++r) p.video.putText(r, 1, std::string(80, 'a' + r % 26), 0x07);
        for (int r = 0; r < c.window.height; ++r)
            p.video.putText(c.window.row + r, c.window.column,
                            std::string(static_cast<std::size_t>(c.window.width), 'A' + r), 0x1E);
        p.frame();
        p.video.scrollUp(c.window, 0x1E);
        p.video.putText(c.window.row + c.window.height - 1, c.window.column, "new line", 0x1E);
        p.frame();
        // The line feed is what gives a scroll away: the case painted cell by cell sends none.
        const bool scrolled = p.terminal.lastWrite.find('\n') != std::string::npos;
        EXPECT_EQ(scrolled, c.scrolled) << c.what;
        if (c.scrolled) {
            // Each window row differs from the one below it, so repainting would send nearly all
            // 840 cells of the wide window. Staying under half, 420, is possible only if the
            // scroll really moved the rows.
            EXPECT_LT(p.terminal.printedInLastWrite, c.window.width * c.window.height / 2)
                << c.what;
        }
        // 90 x 30: the screen sits at column 6, row 2 (two hint lines below it).
        for (int r = 1; r <= 25; ++r)
            for (int col = 1; col <= 80; ++col)
                ASSERT_EQ(p.terminal.at(r + 1, col + 5).ch,
                          static_cast<char32_t>(p.video.charAt(r, col)))
                    << c.what << " at " << r << "," << col;
        // The scroll must leave no cell of the outermost columns in another colour, in the rows it
        // moved or elsewhere.
        for (int r = 1; r <= 30; ++r) {
            EXPECT_EQ(p.terminal.at(r, 1).background, "44") << c.what << " border row " << r;
            EXPECT_EQ(p.terminal.at(r, 90).background, "44") << c.what << " border row " << r;
        }
    }
}

} // namespace
} // namespace pcp::terminal
