// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "render/screen_image.h"

namespace pcp::render {
namespace {

using platform::Adapter;
using platform::Video;

// Draws a Video with renderScreen and compares the pixels, as 0xRRGGBB, with blocks worked out
// from the font and the expected colours. A cell is 8 x 16 pixels: cellPixels cuts one out of the
// image, while glyphPixels and solid build what it should look like, in the same row-by-row order.
// Most tests bring the small font of testFont, whose shapes are easy to predict; others rely on
// the built-in one. The last test covers renderCells, which updates an existing picture instead of
// drawing a new one.
constexpr uint32_t black = 0x000000, blue = 0x0000AA, grey = 0xAAAAAA, white = 0xFFFFFF,
                   yellow = 0xFFFF55, brightBlue = 0x5555FF;

// A font whose glyph 'A' is a distinctive pattern and glyph 0xDB the left half of the cell;
// every other glyph is blank.
Font testFont() {
    Font font;
    font.rows.assign(256 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        // Two neighbouring pixels wander to the right, from 0xC1 in row 0 to 0x03 in row 6, and
        // start again; the right edge is lit throughout. A mirrored, shifted or upside-down glyph
        // would not match.
        font.rows['A' * 16 + y] = static_cast<uint8_t>((0xC0 >> (y % 7)) | 0x01);
        font.rows[0xDB * 16 + y] = 0xF0;
    }
    return font;
}

uint32_t pixel(const Image& image, int x, int y) {
    // Widened before multiplying, so the index is computed in size_t.
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// The 8 x 16 pixels of a 1-based cell (without border).
std::vector<uint32_t> cellPixels(const Image& image, int row, int column, int border = 0) {
    std::vector<uint32_t> out;
    // Cell (3, 5) without a border, for instance, starts at x = 32, y = 32.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            out.push_back(pixel(image, border + (column - 1) * 8 + x, border + (row - 1) * 16 + y));
    return out;
}

std::vector<uint32_t> glyphPixels(const Font& font, uint8_t ch, uint32_t fg, uint32_t bg) {
    std::vector<uint32_t> out;
    // Bit 7 is the leftmost pixel, so the mask moves right with x.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            out.push_back((font.rows[ch * 16 + y] & (0x80 >> x)) ? fg : bg);
    return out;
}

std::vector<uint32_t> solid(uint32_t colour) {
    // 8 x 16 = 128 pixels, one cell.
    return std::vector<uint32_t>(128, colour);
}

TEST(RenderScreen, DrawsAGlyphInItsColoursAtItsCell) {
    const Font font = testFont();
    Video video;
    video.putText(3, 5, "A", platform::makeAttribute(14, 1));
    RenderOptions options;
    options.font = &font;
    const Image image = renderScreen(video, options);
    // 80 columns of 8 pixels by 25 rows of 16, with no border unless the options ask for one.
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(cellPixels(image, 3, 5), glyphPixels(font, 'A', yellow, blue));
    // The neighbours keep the default grey-on-black blank.
    EXPECT_EQ(cellPixels(image, 3, 4), solid(black));
    EXPECT_EQ(cellPixels(image, 3, 6), solid(black));
}

TEST(RenderScreen, BorderSurroundsTheScreenInTheBorderColour) {
    const Font font = testFont();
    Video video;
    video.setBorder(4);
    video.putText(1, 1, "A", platform::makeAttribute(14, 1));
    RenderOptions options;
    options.font = &font;
    options.borderPixels = 10;
    const Image image = renderScreen(video, options);
    ASSERT_EQ(image.width, 660);
    ASSERT_EQ(image.height, 420);
    // Besides the outer corners and edges, (9, 9) is the last border pixel before the first cell
    // and (650, 410) the first one after the last cell.
    for (auto [x, y] : {std::pair{0, 0}, {9, 9}, {659, 419}, {330, 0}, {0, 200}, {650, 410}})
        EXPECT_EQ(pixel(image, x, y), 0xAA0000u) << "at " << x << "," << y;
    EXPECT_EQ(cellPixels(image, 1, 1, 10), glyphPixels(font, 'A', yellow, blue));

    // The border number 4 is still set; the adapter alone turns it black.
    video.setAdapter(Adapter::mono);
    EXPECT_EQ(pixel(renderScreen(video, options), 0, 0), black) << "no border colour in mono";
}

TEST(RenderScreen, BlinkingCellFollowsThePhaseOrShowsABrightBackground) {
    const Font font = testFont();
    Video video;
    video.putText(10, 10, "A", 0x9E); // blinking yellow on blue
    RenderOptions options;
    options.font = &font;

    options.blinkVisible = true;
    EXPECT_EQ(cellPixels(renderScreen(video, options), 10, 10),
              glyphPixels(font, 'A', yellow, blue));
    // The glyph disappears but its background stays, and that is plain blue: while blinking is on,
    // bit 7 does not brighten it.
    options.blinkVisible = false;
    EXPECT_EQ(cellPixels(renderScreen(video, options), 10, 10), solid(blue));

    // Now the same bit 7 makes the background 9 instead of 1, and the glyph must show in both
    // phases.
    video.setBlinkEnabled(false);
    for (bool phase : {true, false}) {
        options.blinkVisible = phase;
        EXPECT_EQ(cellPixels(renderScreen(video, options), 10, 10),
                  glyphPixels(font, 'A', yellow, brightBlue))
            << "blink off, phase " << phase;
    }
}

TEST(RenderScreen, MonochromeAdapterShowsItsFewLooks) {
    const Font font = testFont();
    struct Case {
        uint8_t attr;
        uint32_t fg;
        uint32_t bg;
        bool underline;
    };
    // Foreground 1 is underlined, bit 3 brightens, and 0x70 is reversed. In 0x1F the background
    // number is not shown as a colour, and the foreground is 7 plus the bright bit, so there is no
    // underline. The last four stay entirely black, whatever their bright and blink bits say.
    const Case cases[] = {
        {0x07, grey, black, false},  {0x0F, white, black, false}, {0x70, black, grey, false},
        {0x01, grey, black, true},   {0x09, white, black, true},  {0x1F, white, black, false},
        {0x00, black, black, false}, {0x08, black, black, false}, {0x80, black, black, false},
        {0x88, black, black, false},
    };
    for (const Case& c : cases) {
        Video video;
        video.setAdapter(Adapter::mono);
        // The left half block shows foreground and background side by side in one cell.
        video.putText(2, 2, "\xDB", c.attr);
        RenderOptions options;
        options.font = &font;
        std::vector<uint32_t> expected = glyphPixels(font, 0xDB, c.fg, c.bg);
        // Pixel row 14 is drawn across all eight columns, including the half that the glyph leaves
        // to the background.
        if (c.underline) std::fill(expected.begin() + 14 * 8, expected.begin() + 15 * 8, c.fg);
        EXPECT_EQ(cellPixels(renderScreen(video, options), 2, 2), expected)
            << "attribute 0x" << std::hex << int(c.attr);
    }
}

TEST(RenderScreen, CursorCoversItsScanLinesScaledToTheCell) {
    // Scan lines count in the adapter's own cell: 8 lines on colour, 14 on monochrome.
    struct Case {
        Adapter adapter;
        uint8_t start;
        uint8_t end;
        int firstRow; // pixel rows covered: firstRow..lastRow, or two parts when wrapped
        int lastRow;
        int wrapToRow; // -1 when not wrapped: rows 0..wrapToRow are covered too
    };
    // The expected rows are start * 16 / lines to (end + 1) * 16 / lines - 1, rounded down. On
    // colour 6..7 gives 12..15; on monochrome 6..7 gives 96 / 14 = 6 to 128 / 14 - 1 = 8. A start
    // beyond the end wraps: colour 5..2 covers 10..15 and 0..5.
    const Case cases[] = {
        {Adapter::colour, 6, 7, 12, 15, -1}, {Adapter::colour, 0, 7, 0, 15, -1},
        {Adapter::colour, 3, 3, 6, 7, -1},   {Adapter::colour, 5, 2, 10, 15, 5},
        {Adapter::colour, 0x20, 7, -1, -1, -1}, // bit 5 hides the cursor
        {Adapter::mono, 12, 13, 13, 15, -1}, // the monochrome underline cursor
        {Adapter::mono, 10, 13, 11, 15, -1}, // and its insert shape
        {Adapter::mono, 0, 13, 0, 15, -1},   {Adapter::mono, 6, 7, 6, 8, -1},
        {Adapter::mono, 12, 1, 13, 15, 1},
    };
    for (const Case& c : cases) {
        Video video;
        video.setAdapter(c.adapter);
        // A blank on black in the last cell, so a pixel that is not black must belong to the
        // cursor.
        video.putText(25, 80, " ", 0x07);
        video.setCursorPosition(25, 80);
        video.setCursorShape(c.start, c.end);
        video.setCursorVisible(true);
        const Image image = renderScreen(video);
        for (int y = 0; y < 16; ++y) {
            // The -1 entries make their part of the condition false for every y.
            const bool covered = (y >= c.firstRow && y <= c.lastRow) || y <= c.wrapToRow;
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(pixel(image, 79 * 8 + x, 24 * 16 + y) != black, covered)
                    << (c.adapter == Adapter::mono ? "mono" : "colour") << " shape "
                    << int(c.start) << ".." << int(c.end) << " row " << y;
        }
    }
}

TEST(RenderScreen, CursorHiddenByItsFlagOrTheBlinkPhase) {
    Video video;
    video.setCursorPosition(1, 1);
    // Covers the whole cell on the colour adapter, so a visible cursor gives solid grey.
    video.setCursorShape(0, 7);
    RenderOptions options;
    video.setCursorVisible(false);
    EXPECT_EQ(cellPixels(renderScreen(video, options), 1, 1), solid(black));
    video.setCursorVisible(true);
    options.cursorVisible = false;
    EXPECT_EQ(cellPixels(renderScreen(video, options), 1, 1), solid(black));
    // The flag in the Video and the phase in the options must both be true for the cursor to
    // appear.
    options.cursorVisible = true;
    EXPECT_EQ(cellPixels(renderScreen(video, options), 1, 1), solid(grey));
}

TEST(RenderScreen, UnusableFontFallsBackToTheBuiltInOne) {
    Font broken;
    broken.rows.assign(10, 0xFF); // far too short for 256 glyphs
    Video video;
    video.putText(1, 1, "\xDB", 0x07);
    RenderOptions options;
    options.font = &broken;
    // Glyph 0xDB would start at byte 219 * 16 = 3504, far beyond the ten bytes given; the built-in
    // full block fills the cell instead.
    EXPECT_EQ(cellPixels(renderScreen(video, options), 1, 1), solid(grey));
}

TEST(BuiltinFont, HoldsCp437GlyphsInTheirPlaces) {
    const Font& font = builtinFont();
    ASSERT_EQ(font.width, 8);
    ASSERT_EQ(font.height, 16);
    ASSERT_EQ(font.rows.size(), 256u * 16);
    auto glyph = [&](uint8_t ch) {
        return std::vector<uint8_t>(font.rows.begin() + ch * 16, font.rows.begin() + ch * 16 + 16);
    };
    EXPECT_EQ(glyph(0xDB), std::vector<uint8_t>(16, 0xFF)) << "full block";
    EXPECT_EQ(glyph(0xDD), std::vector<uint8_t>(16, 0xF0)) << "left half block";
    EXPECT_EQ(glyph(0xB3), std::vector<uint8_t>(16, 0x18)) << "box vertical";
    EXPECT_EQ(glyph(0x20), std::vector<uint8_t>(16, 0x00)) << "space";
    EXPECT_EQ(glyph(0xDC).front(), 0x00) << "lower half block, top";
    EXPECT_EQ(glyph(0xDC).back(), 0xFF) << "lower half block, bottom";
    // The letters are not pinned to a shape, they just have to differ and not be blank.
    EXPECT_NE(glyph('A'), glyph('B'));
    EXPECT_NE(glyph('A'), std::vector<uint8_t>(16, 0x00));
}

// The window keeps one picture and redraws only the cells that changed: the result must be
// the picture drawn whole, and the rectangle must cover exactly the cells redrawn.
TEST(RenderScreen, RedrawingChangedCellsGivesTheWholePictureAndTheirRectangle) {
    platform::Video video;
    video.writeText(3, 5, "HELLO", 0x1E);
    video.putText(10, 40, "*", 0x8C); // blinking
    video.setCursorPosition(12, 7);
    video.setCursorVisible(true);
    RenderOptions options;
    // A border that is not zero shows that the returned rectangle is in picture coordinates.
    options.borderPixels = 16;
    // Drawn before the changes below; from here on it is patched, not redrawn.
    Image picture = renderScreen(video, options);

    CellSet cells;
    const auto mark = [&](int row, int column) {
        // Cells are numbered row by row from 0: (3, 6) is 2 * 80 + 5 = 165.
        cells.set(static_cast<std::size_t>((row - 1) * 80 + column - 1));
    };
    // Replaces the E of HELLO and also pulls the cursor from (12, 7) to (3, 7), so three cells
    // need marking, not one.
    video.writeText(3, 6, "A", 0x1E); // one character
    mark(3, 6);
    mark(12, 7); // the cursor leaves its cell
    mark(3, 7);  // ... for the one after the character
    options.blinkVisible = false;
    mark(10, 40); // the blink phase changes only blinking cells
    // An unmarked cell keeps its old pixels, so the comparison below fails if a changed cell was
    // left out of the set.
    const PixelRect box = renderCells(video, options, cells, picture);
    EXPECT_EQ(picture.pixels, renderScreen(video, options).pixels);
    // The rectangle encloses the marked cells, from column 6 to 40 and row 3 to 12: it starts at
    // (56, 48) and measures 280 x 160 pixels.
    EXPECT_EQ(box.x, 16 + 5 * 8);
    EXPECT_EQ(box.y, 16 + 2 * 16);
    EXPECT_EQ(box.width, (40 - 6 + 1) * 8);
    EXPECT_EQ(box.height, (12 - 3 + 1) * 16);

    // With nothing marked there is nothing to enclose, and a width of 0 says so.
    const PixelRect none = renderCells(video, options, CellSet{}, picture);
    EXPECT_EQ(none.width, 0);
}

} // namespace
} // namespace pcp::render
