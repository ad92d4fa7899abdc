// SPDX-License-Identifier: GPL-2.0-or-later
// Where the keys lie in module 3's keyboard picture. The module lights these rectangles and the
// course data's requirements check that the picture's key borders meet them.
#pragma once

#include <array>
#include <cstdint>

namespace pcp::course::keyboard {

struct KeyRect {
    int16_t row = 0;
    int16_t column = 0;
    int16_t height = 0;
    int16_t width = 0;
    friend bool operator==(const KeyRect&, const KeyRect&) = default;
};

// Key numbers 1 to 83 are the keyboard's scan codes; 84 to 89 are keys of the picture without
// one (84, 85 right of F10; 86, 87 above the cursor block; 88 the keypad's slash; 89 right of
// the left Shift, in the foreign edition only).
inline constexpr int allKeys = 89;
inline constexpr int firstEditionKeys = 88;

// keyRects[n - 1] is the rectangle of key n.
inline constexpr std::array<KeyRect, allKeys> keyRects = {{
    {2, 3, 3, 4},   {5, 6, 3, 4},    {5, 9, 3, 4},   {5, 12, 3, 4},   {5, 15, 3, 4},
    {5, 18, 3, 4},  {5, 21, 3, 4},   {5, 24, 3, 4},  {5, 27, 3, 4},   {5, 30, 3, 4},
    {5, 33, 3, 4},  {5, 36, 3, 4},   {5, 39, 3, 4},  {5, 42, 3, 10},  {7, 3, 3, 7},
    {7, 9, 3, 4},   {7, 12, 3, 4},   {7, 15, 3, 4},  {7, 18, 3, 4},   {7, 21, 3, 4},
    {7, 24, 3, 4},  {7, 27, 3, 4},   {7, 30, 3, 4},  {7, 33, 3, 4},   {7, 36, 3, 4},
    {7, 39, 3, 4},  {7, 42, 3, 4},   {9, 43, 3, 9},  {13, 3, 3, 6},   {9, 10, 3, 4},
    {9, 13, 3, 4},  {9, 16, 3, 4},   {9, 19, 3, 4},  {9, 22, 3, 4},   {9, 25, 3, 4},
    {9, 28, 3, 4},  {9, 31, 3, 4},   {9, 34, 3, 4},  {9, 37, 3, 4},   {9, 40, 3, 4},
    {5, 3, 3, 4},   {11, 3, 3, 10},  {7, 45, 3, 7},  {11, 12, 3, 4},  {11, 15, 3, 4},
    {11, 18, 3, 4}, {11, 21, 3, 4},  {11, 24, 3, 4}, {11, 27, 3, 4},  {11, 30, 3, 4},
    {11, 33, 3, 4}, {11, 36, 3, 4},  {11, 39, 3, 4}, {11, 42, 3, 10}, {5, 72, 3, 4},
    {13, 11, 3, 5}, {13, 16, 3, 23}, {9, 3, 3, 8},   {2, 8, 3, 4},    {2, 11, 3, 4},
    {2, 14, 3, 4},  {2, 17, 3, 4},   {2, 22, 3, 4},  {2, 25, 3, 4},   {2, 28, 3, 4},
    {2, 31, 3, 4},  {2, 36, 3, 4},   {2, 39, 3, 5},  {5, 66, 3, 4},   {2, 57, 3, 4},
    {7, 66, 3, 4},  {7, 69, 3, 4},   {7, 72, 3, 4},  {5, 75, 3, 4},   {9, 66, 3, 4},
    {9, 69, 3, 4},  {9, 72, 3, 4},   {7, 75, 5, 4},  {11, 66, 3, 4},  {11, 69, 3, 4},
    {11, 72, 3, 4}, {13, 66, 3, 7},  {13, 72, 3, 4}, {2, 43, 3, 5},   {2, 47, 3, 5},
    {2, 60, 3, 4},  {2, 54, 3, 4},   {5, 69, 3, 4},  {11, 9, 3, 4},
}};

// Shapes drawn instead of a key's own rectangle in the foreign edition.
inline constexpr KeyRect foreignEnterTop{7, 45, 3, 7};
inline constexpr KeyRect foreignEnterFoot{10, 46, 2, 6};
inline constexpr KeyRect foreignLeftShift{11, 3, 3, 7};
inline constexpr KeyRect foreignBackslash{9, 43, 3, 4};

// Second keys lit with a key of the same meaning.
inline constexpr KeyRect keypadEnter{11, 75, 5, 4};
inline constexpr KeyRect rightCtrl{13, 46, 3, 6};
inline constexpr KeyRect rightAlt{13, 39, 3, 5};

struct CursorPartner {
    int16_t key = 0;
    KeyRect rect{};
};
// The separate cursor block beside the keypad key of the same meaning. PgUp and PgDn (keypad 9
// and 3) have their place in the block too, so they light there as well.
inline constexpr std::array<CursorPartner, 10> cursorBlock = {{
    {71, {5, 57, 3, 4}},
    {79, {7, 57, 3, 4}},
    {82, {5, 54, 3, 4}},
    {83, {7, 54, 3, 4}},
    {72, {11, 57, 3, 4}},
    {75, {13, 54, 3, 4}},
    {77, {13, 60, 3, 4}},
    {80, {13, 57, 3, 4}},
    {73, {5, 60, 3, 4}},
    {81, {7, 60, 3, 4}},
}};

// Groups the lesson pages light.
inline constexpr std::array<KeyRect, 2> typewriterKeys = {{{5, 3, 9, 49}, {14, 16, 2, 23}}};
inline constexpr KeyRect cursorBlockArea{5, 54, 11, 10};
inline constexpr std::array<KeyRect, 4> keypadCursorKeys = {
    {{7, 66, 3, 10}, {9, 66, 3, 4}, {9, 72, 3, 4}, {11, 66, 5, 10}}};
inline constexpr KeyRect functionKeyRow{2, 8, 3, 44};

// Where the keyboard picture (unit 2) lies.
inline constexpr int pictureUnit = 2;
inline constexpr int pictureRow = 2;
inline constexpr int pictureRows = 14;

} // namespace pcp::course::keyboard
