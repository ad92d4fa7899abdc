// SPDX-License-Identifier: GPL-2.0-or-later
// The rectangles module 2 flashes over its keyboard picture. The module draws them; the course
// data's requirements check that each one lies on a key of the picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pcp::course::opening {

struct Flash {
    int16_t row, column, height, width;
};

// The PgDn keys (separate block and keypad 3), the PgUp keys (separate block and keypad 9),
// the two Alt keys beside the space bar, and Esc.
inline constexpr std::array<Flash, 2> pairA = {{{17, 60, 3, 4}, {21, 72, 3, 4}}};
inline constexpr std::array<Flash, 2> pairB = {{{15, 60, 3, 4}, {17, 72, 3, 4}}};
inline constexpr std::array<Flash, 2> pairC = {{{23, 11, 3, 5}, {23, 39, 3, 5}}};
inline constexpr std::array<Flash, 1> singleD = {{{12, 3, 3, 4}}};

inline constexpr int firstFlashingPage = 2;
inline constexpr int lastFlashingPage = 8;
// The keyboard picture the rectangles flash over.
inline constexpr int pictureUnit = 2;

} // namespace pcp::course::opening
