// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the emulated PC's text screen into pixels the way the window shows it: 8 x 16 CP437
// glyphs, 640 x 400, the 16 CGA colours or the monochrome adapter's look. Shared by the
// window host, the headless host's pictures and coursec.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace pcp::render {

struct Font {
    int width = 8;
    int height = 16;
    // 256 glyphs in CP437 order, height rows each; bit 7 of a row byte is the leftmost pixel.
    std::vector<uint8_t> rows;
};

// The font built into the program.
const Font& builtinFont();
// Reads a PSF1 or PSF2 font (optionally gzip-compressed), placing glyphs in CP437 order by
// the font's Unicode table when it has one. False with a reason when the file is not usable.
bool loadPsfFont(const std::vector<uint8_t>& bytes, Font& out, std::string& error);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row after row
};

struct RenderOptions {
    const Font* font = nullptr; // builtinFont() when null
    int borderPixels = 0;       // border colour drawn around the screen
    bool blinkVisible = true;   // phase of blinking characters (false: blinking ones hidden)
    bool cursorVisible = true;  // phase of the blinking cursor
};

// The 16 CGA colours as 0x00RRGGBB.
const std::array<uint32_t, 16>& cgaPalette();

Image renderScreen(const platform::Video& video, const RenderOptions& options = {});

// The cursor as renderScreen draws it in its shown phase: the top left pixel of its cell in
// the picture, the pixel rows of the cell it covers (bit y for row y) and its colour, the
// cell's foreground. rows is 0 when it is hidden or not on the screen.
struct CursorLook {
    int x = 0;
    int y = 0;
    uint16_t rows = 0;
    uint32_t colour = 0;
    friend bool operator==(const CursorLook&, const CursorLook&) = default;
};
CursorLook cursorLook(const platform::Video& video, const RenderOptions& options = {});

// A picture made smaller: each pixel is the average of the area of `from` it covers, so thin
// strokes fade rather than vanish (a window below 1x, the icon).
Image shrinkImage(const Image& from, int width, int height);

// Cells of the screen, row after row.
using CellSet = std::bitset<platform::Video::rows * platform::Video::columns>;
// A rectangle of pixels; empty when width is 0.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Draws only the cells marked into an image that renderScreen made with the same options
// (the border and the other cells stay as they are); answers the rectangle that covers them.
PixelRect renderCells(const platform::Video& video, const RenderOptions& options,
                      const CellSet& cells, Image& image);

// Encodes as PNG; false with a reason on failure.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);
bool writePng(const std::string& path, const Image& image, std::string& error);

} // namespace pcp::render
