// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace pcp::sdl {

// Divisions truncate, so only whole scales come out: a usable 1920x1080 with a border of 16 gives
// min(1728 / 672, 972 / 432) = 2.
int openingScale(int usableWidth, int usableHeight, int borderPixels) {
    const int pictureWidth = screenPixelsWide + 2 * borderPixels;
    const int pictureHeight = screenPixelsHigh + 2 * borderPixels;
    const int scale = std::min(usableWidth * 9 / 10 / pictureWidth,
                               usableHeight * 9 / 10 / pictureHeight);
    // A desktop too small for one whole picture yields 0 above; the window then opens at 1 even if
    // it exceeds the 90 %.
    return std::max(1, scale);
}

Placement placePicture(int outputWidth, int outputHeight, int borderPixels) {
    Placement p;
    // The border is left out of the fit, so it may run off the output: 1280x800 with a border of
    // 16 gives scale 2, a 1344x864 picture and x = y = -32.
    const int whole =
        std::min(outputWidth / screenPixelsWide, outputHeight / screenPixelsHigh);
    if (whole >= 1) {
        p.width = (screenPixelsWide + 2 * borderPixels) * whole;
        p.height = (screenPixelsHigh + 2 * borderPixels) * whole;
    } else {
        const double f = std::max(
            0.0, std::min(static_cast<double>(outputWidth) / screenPixelsWide,
                          static_cast<double>(outputHeight) / screenPixelsHigh));
        p.width = static_cast<int>(std::lround((screenPixelsWide + 2 * borderPixels) * f));
        p.height = static_cast<int>(std::lround((screenPixelsHigh + 2 * borderPixels) * f));
        p.smooth = true;
    }
    p.x = (outputWidth - p.width) / 2;
    p.y = (outputHeight - p.height) / 2;
    return p;
}

} // namespace pcp::sdl
