// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/window_geometry.h"

#include <gtest/gtest.h>

namespace pcp::sdl {
namespace {

// Checks, with tables of desktop and window sizes, how the 672 x 432 picture, a 640 x 400 screen
// with a border of 16 on each side, gets its opening scale and its place in a window.
TEST(WindowGeometry, OpensAtTheLargestWholeScaleThatFitsTheDesktop) {
    struct Case {
        int width, height, scale;
    };
    // The scale never drops below 1, even for 320 x 200. On 3840 x 2160 it is 4, not 5: 5 x 432 is
    // exactly 2160, and a picture as tall as that desktop does not count as fitting.
    for (const Case& c : {Case{1920, 1080, 2}, Case{1280, 1024, 1}, Case{3840, 2160, 4},
                          Case{2560, 1440, 3}, Case{1366, 768, 1}, Case{672, 432, 1},
                          Case{320, 200, 1}}) {
        EXPECT_EQ(openingScale(c.width, c.height, 16), c.scale) << c.width << " x " << c.height;
    }
}

TEST(WindowGeometry, ThePictureIsScaledByTheScreenItselfAndCentred) {
    struct Case {
        int width, height;
        Placement want;
    };
    // For 1000 x 700, 1000 / 640 and 700 / 400 both round down to 1, so x is (1000 - 672) / 2 =
    // 164 and y is (700 - 432) / 2 = 134. The negative offsets push only border out of view.
    for (const Case& c : {
             // Full screen on 1280 x 1024: 2x, the screen's 1280 columns fill the width.
             Case{1280, 1024, {-32, 80, 1344, 864, false}},
             Case{1920, 1080, {288, 108, 1344, 864, false}},
             Case{672, 432, {0, 0, 672, 432, false}},
             Case{640, 400, {-16, -16, 672, 432, false}},
             Case{1000, 700, {164, 134, 672, 432, false}},
             // Smaller than 1x: scaled down smoothly to fit, not cropped.
             Case{320, 200, {-8, -8, 336, 216, true}},
             Case{480, 400, {-12, 38, 504, 324, true}},
         }) {
        const Placement p = placePicture(c.width, c.height, 16);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
        EXPECT_EQ(p.smooth, c.want.smooth);
        // The PC screen itself is never cut off.
        const double scale = p.width / 672.0;
        // The screen spans 16 to 656 of the picture's 672 columns; half a pixel of slack allows
        // for rounding.
        EXPECT_GE(p.x + 16 * scale, -0.5);
        EXPECT_LE(p.x + 656 * scale, c.width + 0.5);
    }
}

} // namespace
} // namespace pcp::sdl
