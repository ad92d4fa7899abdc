// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>

#include "render/screen_image.h"

namespace pcp::render {

namespace {

// Paints the text screen of a Video into an Image, whole or by single cells, and works out the
// cursor's shape and place. renderScreen, renderCells and cursorLook each derive the same Frame
// from the video and options, so their pixel positions agree. drawCell does the painting for both
// renderers: it turns the attribute into a CellLook, draws the glyph, then lays the cursor on top.
// renderCells depends on an image that renderScreen has already sized and filled.
constexpr int cellWidth = 8;
constexpr int cellHeight = 16;
// The scan lines of the cursor count in the adapter's own character cell.
constexpr int colourCellLines = 8, monoCellLines = 14;
constexpr int maxBorderPixels = 256;
constexpr uint32_t black = 0x000000;
constexpr uint32_t grey = 0xAAAAAA;
constexpr uint32_t white = 0xFFFFFF;
constexpr int monoUnderlineRow = 14;

struct CellLook {
    uint32_t foreground = grey;
    uint32_t background = black;
    bool glyphShown = true;
    bool underline = false;
};

// Bit 7 means blinking or a bright background, depending on the mode. Attribute 0x9E has
// foreground 14 in both; with blinking on the background is colour 1 and the glyph comes and goes,
// with it off the background is colour 9 and the glyph is steady.
CellLook colourLook(uint8_t attr, bool blinkEnabled, bool blinkVisible) {
    const auto& palette = cgaPalette();
    CellLook look;
    look.foreground = palette[attr & 0x0F];
    if (blinkEnabled) {
        look.background = palette[(attr >> 4) & 0x07];
        look.glyphShown = !(attr & 0x80) || blinkVisible;
    } else {
        look.background = palette[attr >> 4];
    }
    return look;
}

// The monochrome adapter knows only a few looks: normal, bright, underlined, reverse and
// invisible; other colour combinations fall back to normal text.
CellLook monoLook(uint8_t attr, bool blinkEnabled, bool blinkVisible) {
    const int fore = attr & 0x07;
    const int back = (attr >> 4) & 0x07;
    const bool bright = (attr & 0x08) != 0;
    const bool bit7 = (attr & 0x80) != 0;
    CellLook look;
    look.glyphShown = !(blinkEnabled && bit7) || blinkVisible;
    // 0x70 gives black on grey, and 0xF0 without blinking black on white. The next branch makes
    // both 0x00 and 0x08 invisible, since the bright bit is not looked at there.
    if (back == 7 && fore == 0) {
        look.foreground = black;
        look.background = (bit7 && !blinkEnabled) ? white : grey;
    } else if (back == 0 && fore == 0) {
        look.foreground = black;
        look.background = black;
    } else {
        look.foreground = bright ? white : grey;
        look.background = black;
        // Foreground 1 is the underlined look: 0x01 is grey and 0x09 white, both with the line.
        look.underline = fore == 1;
    }
    return look;
}

// drawCell indexes font.rows with any character byte and centres by height without further checks,
// so these bounds must hold first. A font that fails them is replaced by the built-in one.
bool usable(const Font* font) {
    return font != nullptr && font->width >= 1 && font->width <= cellWidth && font->height >= 1 &&
           font->height <= cellHeight &&
           font->rows.size() >= static_cast<std::size_t>(256 * font->height);
}

// Which of the 16 pixel rows of a cell the cursor covers, its scan lines counted in a cell of
// cellLines lines. A start line after the end line wraps round as on the PC (a two-part
// cursor); bit 5 of the start line hides it.
std::array<bool, cellHeight> cursorRows(const platform::Cursor& cursor, int cellLines) {
    std::array<bool, cellHeight> rows{};
    if (cursor.startLine & 0x20) return rows;
    const int start = cursor.startLine & 0x1F;
    const int end = cursor.endLine & 0x1F;
    auto mark = [&](int line) {
        if (line < 0 || line >= cellLines) return;
        for (int y = line * cellHeight / cellLines; y < (line + 1) * cellHeight / cellLines; ++y)
            rows[y] = true;
    };
    if (start <= end) {
        for (int line = start; line <= end; ++line)
            mark(line);
    } else {
        for (int line = start; line < cellLines; ++line)
            mark(line);
        for (int line = 0; line <= end; ++line)
            mark(line);
    }
    return rows;
}

} // namespace

const std::array<uint32_t, 16>& cgaPalette() {
    static constexpr std::array<uint32_t, 16> palette = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return palette;
}

namespace {

// Holds the font by reference, so the caller's font must outlive the drawing call.
struct Frame {
    const Font& font;
    int border;
    bool mono;
};

Frame frameFor(const platform::Video& video, const RenderOptions& options) {
    return Frame{usable(options.font) ? *options.font : builtinFont(),
                 std::clamp(options.borderPixels, 0, maxBorderPixels),
                 video.adapter() == platform::Adapter::mono};
}

// One cell (0-based), with the cursor over it when it is there and shown.
void drawCell(const platform::Video& video, const RenderOptions& options, const Frame& f,
              int row, int column, Image& image) {
    const Font& font = f.font;
    const int glyphTop = (cellHeight - font.height) / 2;
    const platform::Cell cell = video.cells()[row * platform::Video::columns + column];
    const CellLook look = f.mono
                              ? monoLook(cell.attr, video.blinkEnabled(), options.blinkVisible)
                              : colourLook(cell.attr, video.blinkEnabled(), options.blinkVisible);
    for (int y = 0; y < cellHeight; ++y) {
        const int glyphRow = y - glyphTop;
        uint8_t bits = 0;
        if (look.glyphShown && glyphRow >= 0 && glyphRow < font.height)
            bits = font.rows[static_cast<std::size_t>(cell.ch) * font.height + glyphRow];
        // Replaces the glyph's own pixels in that row, and vanishes with the glyph in the hidden
        // blink phase.
        if (look.glyphShown && look.underline && y == monoUnderlineRow) bits = 0xFF;
        uint32_t* out = &image.pixels[static_cast<std::size_t>(f.border + row * cellHeight + y) *
                                          image.width +
                                      f.border + column * cellWidth];
        for (int x = 0; x < cellWidth; ++x)
            out[x] = (bits & (0x80 >> x)) ? look.foreground : look.background;
    }

    const platform::Cursor& cursor = video.cursor();
    // The cursor counts rows and columns from 1, the cell from 0. Since the whole cell was
    // repainted above, drawing it again after the cursor has left also erases the old cursor.
    if (!options.cursorVisible || cursor.row != row + 1 || cursor.column != column + 1) return;
    const CursorLook shape = cursorLook(video, options);
    for (int y = 0; y < cellHeight; ++y) {
        if (!(shape.rows & (1u << y))) continue;
        uint32_t* out = &image.pixels[static_cast<std::size_t>(shape.y + y) * image.width + shape.x];
        std::fill(out, out + cellWidth, shape.colour);
    }
}

} // namespace

Image renderScreen(const platform::Video& video, const RenderOptions& options) {
    const Frame f = frameFor(video, options);
    Image image;
    image.width = platform::Video::columns * cellWidth + 2 * f.border;
    image.height = platform::Video::rows * cellHeight + 2 * f.border;
    const uint32_t borderColour = f.mono ? black : cgaPalette()[video.border() & 0x0F];
    // Fills the border and the cells alike; the cells are then painted over, so only the border
    // keeps this colour.
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, borderColour);
    for (int row = 0; row < platform::Video::rows; ++row)
        for (int column = 0; column < platform::Video::columns; ++column)
            drawCell(video, options, f, row, column, image);
    return image;
}

// Ignores options.cursorVisible, which drawCell tests itself, so a caller can ask for the shape
// during the hidden phase too. The position is checked before the cell is read, as it serves as an
// index.
CursorLook cursorLook(const platform::Video& video, const RenderOptions& options) {
    const Frame f = frameFor(video, options);
    const platform::Cursor& cursor = video.cursor();
    CursorLook look;
    if (!cursor.visible || cursor.row < 1 || cursor.row > platform::Video::rows ||
        cursor.column < 1 || cursor.column > platform::Video::columns)
        return look;
    const int row = cursor.row - 1, column = cursor.column - 1;
    const platform::Cell cell = video.cells()[row * platform::Video::columns + column];
    const CellLook under = f.mono ? monoLook(cell.attr, video.blinkEnabled(), true)
                                  : colourLook(cell.attr, video.blinkEnabled(), true);
    const auto rows = cursorRows(cursor, f.mono ? monoCellLines : colourCellLines);
    for (int y = 0; y < cellHeight; ++y)
        if (rows[y]) look.rows = static_cast<uint16_t>(look.rows | (1u << y));
    look.x = f.border + column * cellWidth;
    look.y = f.border + row * cellHeight;
    look.colour = under.foreground;
    return look;
}

// Answers an empty rectangle and draws nothing when the image's size does not match the border in
// the options. After a cursor move, both the cell it left and the one it entered must be marked.
PixelRect renderCells(const platform::Video& video, const RenderOptions& options,
                      const CellSet& cells, Image& image) {
    const Frame f = frameFor(video, options);
    PixelRect box;
    if (image.width != platform::Video::columns * cellWidth + 2 * f.border ||
        image.height != platform::Video::rows * cellHeight + 2 * f.border)
        return box;
    // Start values beyond the opposite edges let the first marked cell set all four; bottom still
    // at -1 means none was marked.
    int top = platform::Video::rows, left = platform::Video::columns, bottom = -1, right = -1;
    for (int row = 0; row < platform::Video::rows; ++row) {
        for (int column = 0; column < platform::Video::columns; ++column) {
            if (!cells[static_cast<std::size_t>(row * platform::Video::columns + column)])
                continue;
            drawCell(video, options, f, row, column, image);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    if (bottom < 0) return box;
    // Cells at row 2, column 3 and row 4, column 10 without a border give x 24, y 32, width 8 * 8
    // = 64 and height 3 * 16 = 48, including unmarked cells between them.
    box.x = f.border + left * cellWidth;
    box.y = f.border + top * cellHeight;
    box.width = (right - left + 1) * cellWidth;
    box.height = (bottom - top + 1) * cellHeight;
    return box;
}

} // namespace pcp::render
