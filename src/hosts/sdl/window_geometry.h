// SPDX-License-Identifier: GPL-2.0-or-later
// Where the window opens and where the PC's picture goes in it. Plain arithmetic, so it is
// tested without a display.
#pragma once

namespace pcp::sdl {

inline constexpr int screenPixelsWide = 640;
inline constexpr int screenPixelsHigh = 400;

// The whole-number scale the window opens at: the largest whose picture (the screen with
// its border) fits in about 90 % of the usable desktop, and at least 1.
int openingScale(int usableWidth, int usableHeight, int borderPixels);

struct Placement {
    int x = 0, y = 0, width = 0, height = 0; // the picture with its border, in output pixels
    bool smooth = false;                    // scaled below 1x: filtered, not sampled
};

// The picture in an output of the given size: the screen itself at the largest whole scale
// that fits (the border colour fills the rest), centred; below 1x scaled down to fit.
Placement placePicture(int outputWidth, int outputHeight, int borderPixels);

} // namespace pcp::sdl
