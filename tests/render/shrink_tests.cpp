// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "render/screen_image.h"

namespace pcp::render {
namespace {

TEST(ShrinkImage, EachPixelIsTheAverageOfTheAreaItCovers) {
    // A 4 x 2 picture: white and black columns in turn, then a red right half.
    Image from;
    from.width = 4;
    from.height = 2;
    from.pixels = {0xFFFFFF, 0x000000, 0xFF0000, 0xFF0000,
                   0xFFFFFF, 0x000000, 0xFF0000, 0xFF0000};
    const Image half = shrinkImage(from, 2, 1);
    ASSERT_EQ(half.pixels.size(), 2u);
    EXPECT_EQ(half.pixels[0], 0x808080u) << "a thin stroke fades, it does not vanish";
    EXPECT_EQ(half.pixels[1], 0xFF0000u);
    // A share of a pixel counts by its share: 4 columns into 3.
    const Image third = shrinkImage(from, 3, 2);
    EXPECT_EQ(third.width, 3);
    EXPECT_EQ(third.pixels[0], 0xBFBFBFu); // 1 white + 1/3 black over 4/3
    EXPECT_EQ(third.pixels[2], 0xFF0000u);
}

} // namespace
} // namespace pcp::render
