// SPDX-License-Identifier: GPL-2.0-or-later
// What module 2's flashing pages need of their keyboard picture.
#include <algorithm>
#include <string>

#include "course/lessons/opening_geometry.h"
#include "course/requirements.h"

namespace pcp::course {

namespace {

// The strokes of the picture's single-line box characters (CP437).
enum Stroke : unsigned { up = 1, down = 2, toLeft = 4, toRight = 8 };
unsigned strokesOf(unsigned char c) {
    switch (c) {
    case 179:
        return up | down; // │
    case 180:
        return up | down | toLeft; // ┤
    case 191:
        return toLeft | down; // ┐
    case 192:
        return up | toRight; // └
    case 193:
        return up | toLeft | toRight; // ┴
    case 194:
        return down | toLeft | toRight; // ┬
    case 195:
        return up | down | toRight; // ├
    case 196:
        return toLeft | toRight; // ─
    case 197:
        return up | down | toLeft | toRight; // ┼
    case 217:
        return up | toLeft; // ┘
    case 218:
        return down | toRight; // ┌
    default:
        return 0;
    }
}

// Each page that flashes draws the keyboard picture, and every rectangle the module flashes
// lies on a key of it: each of its four corners is a corner of the picture's boxes, with
// strokes running along both of the rectangle's sides that meet there.
std::string flashRectanglesCheck(const ModuleData& data) {
    for (int page = opening::firstFlashingPage; page <= opening::lastFlashingPage; ++page) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) continue; // reported by the shell's list
        if (std::find(it->second.begin(), it->second.end(), opening::pictureUnit) ==
            it->second.end())
            return "page " + std::to_string(page) +
                   " must draw unit 2, the keyboard picture its keys flash on";
    }
    if (!unitTextAt(data, opening::pictureUnit, 1, 1))
        return "unit 2, the keyboard picture, is missing";
    const auto charAt = [&](int row, int column) {
        return *unitTextAt(data, opening::pictureUnit, row, column);
    };
    const std::pair<const char*, std::span<const opening::Flash>> groups[] = {
        {"the PgDn keys", opening::pairA},
        {"the PgUp keys", opening::pairB},
        {"the Alt keys", opening::pairC},
        {"Esc", opening::singleD}};
    for (const auto& [name, group] : groups)
        for (const opening::Flash& r : group) {
            const int bottom = r.row + r.height - 1, last = r.column + r.width - 1;
            const struct {
                int row, column;
                unsigned strokes;
            } corners[] = {{r.row, r.column, down | toRight},
                           {r.row, last, down | toLeft},
                           {bottom, r.column, up | toRight},
                           {bottom, last, up | toLeft}};
            for (const auto& [row, column, strokes] : corners)
                if ((strokesOf(charAt(row, column)) & strokes) != strokes)
                    return "the picture has no key corner at " + std::to_string(row) + "," +
                           std::to_string(column) + " for " + name + " (" + std::to_string(r.row) +
                           "," + std::to_string(r.column) + " size " + std::to_string(r.height) +
                           "x" + std::to_string(r.width) + ")";
        }
    return {};
}

constexpr RequirementCheck checks[] = {flashRectanglesCheck};

} // namespace

ModuleRequirements usingTheCourseRequirements() {
    return {2, {}, checks};
}

} // namespace pcp::course
