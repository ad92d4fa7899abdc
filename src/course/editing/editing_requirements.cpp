// SPDX-License-Identifier: GPL-2.0-or-later
// What module 5's code draws and reads of its course data.
#include <algorithm>
#include <string>
#include <vector>

#include "course/requirements.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;

// States what module 5 needs from its course data: a table of single units and pages, and four
// checks on how the drawn units lie on the screen. Each check returns an empty string when
// satisfied, or a message about the first unit or page that breaks its rule. The checks pass over
// units that are not in the data. Areas include their last row and column, so the default bottom
// and right of -1 describe an area with no cells. editingRequirements hands out the table and the
// checks together.
struct Area {
    int top = 0, left = 0, bottom = -1, right = -1;
};

// The editor's window with the blank column to its left, which the editor clears.
constexpr Area window{4, 7, 15, 73};

// Two areas meet unless one ends before the other begins, in rows or in columns. The last row is
// row + height - 1: a unit at row 1 with height 3 ends at row 3 and clears a window starting at
// row 4, but with height 4 it can overlap.
bool overlaps(const ModuleData::Unit& u, const Area& a) {
    return u.row <= a.bottom && u.row + u.height - 1 >= a.top && u.column <= a.right &&
           u.column + u.width - 1 >= a.left;
}

// Pages drawn while the editor runs must leave its window alone, or the window would no
// longer show the text.
std::string layersClearOfWindowCheck(const ModuleData& data) {
    // The margin check below repeats this page list, so a page drawn beside the running editor
    // belongs in both.
    for (int page : {2, 4, 17, 34, 35, 36, 37, 38}) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) continue;
        for (int u : it->second) {
            const auto unit = data.units.find(u);
            if (unit != data.units.end() && overlaps(unit->second, window))
                return "unit " + std::to_string(u) + " of page " + std::to_string(page) +
                       " overlaps the editor window (rows 4 to 15, columns 7 to 73)";
        }
    }
    // The indicators are looked up by unit number and not through a page, in the pairs 10 and 44,
    // 11 and 45, 12 and 46.
    for (int u : {10, 11, 12, 44, 45, 46}) {
        const auto unit = data.units.find(u);
        if (unit != data.units.end() && overlaps(unit->second, window))
            return "indicator unit " + std::to_string(u) + " overlaps the editor window";
    }
    return {};
}

// The practice screen keeps a blank column on either side of the window (columns 7 and 74),
// so that a line typed to the window's last column stands clear of the frame and the boxes.
std::string windowMarginsBlankCheck(const ModuleData& data) {
    // Unit 2, the frame, is included here although the overlap check leaves it out. A unit listed
    // twice is merely checked twice.
    std::vector<int> drawn{2, 10, 11, 12, 44, 45, 46};
    for (int page : {2, 4, 17, 34, 35, 36, 37, 38}) {
        const auto it = data.pages.find(page);
        if (it != data.pages.end()) drawn.insert(drawn.end(), it->second.begin(), it->second.end());
    }
    for (int u : drawn) {
        const auto unit = data.units.find(u);
        if (unit == data.units.end()) continue;
        const auto& r = unit->second;
        // A positive textLink names the record that supplies the text; otherwise it is the unit's
        // own. Position and size still come from the unit itself.
        const auto record = data.records.find(r.textLink > 0 ? r.textLink : u);
        if (record == data.records.end()) continue;
        const std::string& text = record->second.text;
        // Only rows shared by the unit and the window count: a unit on rows 1 to 25 is examined on
        // rows 4 to 15.
        for (int row = std::max(r.row, window.top); row <= std::min(r.row + r.height - 1, window.bottom);
             ++row)
            for (int column : {window.left, window.right + 1}) {
                if (column < r.column || column > r.column + r.width - 1) continue;
                // The text holds the rows one after another without line breaks. For a unit at row
                // 1, column 1 and 80 wide, row 4, column 7 is index 3 * 80 + 6 = 246. Cells beyond
                // the end of the text count as blank.
                const auto at = static_cast<std::size_t>((row - r.row) * r.width + column - r.column);
                if (at < text.size() && text[at] != ' ')
                    return "unit " + std::to_string(u) + " draws at row " + std::to_string(row) +
                           ", column " + std::to_string(column) +
                           ": columns 7 and 74 beside the editor window stay blank";
            }
    }
    return {};
}

// Each frame is drawn over the one before it, so every frame must cover the same area.
std::string framesCoverOneAreaCheck(const ModuleData& data) {
    const auto areaOf = [&](int page) {
        // Starts inside out so that the first unit sets all four edges and later ones only widen
        // them. Units on rows 17 to 18 and 19 to 20 together give 17 to 20. A missing page keeps
        // these starting values and so differs from a page 2 that has units.
        Area a{99, 99, 0, 0};
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) return a;
        for (int u : it->second) {
            const auto unit = data.units.find(u);
            if (unit == data.units.end()) continue;
            const auto& r = unit->second;
            a.top = std::min(a.top, r.row);
            a.left = std::min(a.left, r.column);
            a.bottom = std::max(a.bottom, r.row + r.height - 1);
            a.right = std::max(a.right, r.column + r.width - 1);
        }
        return a;
    };
    const Area first = areaOf(2);
    for (int page : {34, 35, 36, 37, 38}) {
        const Area a = areaOf(page);
        if (a.top != first.top || a.left != first.left || a.bottom != first.bottom ||
            a.right != first.right)
            return "animation frame page " + std::to_string(page) +
                   " must cover the same area as page 2";
    }
    return {};
}

// Going back from page 17 blanks rows 21 to 25 to take the commands layer away again.
std::string commandsLayerRowsCheck(const ModuleData& data) {
    const auto it = data.pages.find(17);
    if (it == data.pages.end()) return {};
    for (int u : it->second) {
        // A unit starting at row 20 would leave its first row on the screen after rows 21 to 25
        // are blanked.
        const auto unit = data.units.find(u);
        if (unit != data.units.end() && unit->second.row < 21)
            return "unit " + std::to_string(u) + " of page 17 must lie in rows 21 to 25";
    }
    return {};
}

// Columns 8 to 73 make 66, as column 7 of the window area is the blank one. demoStep ends a line
// at the right margin, so anything wider would not be typed.
constexpr int w = 66; // a typing text is at most as wide as the window
// Typing texts do not follow the page numbers evenly: pages 2 to 4 use units 7 to 9, pages 5 to 16
// units 13 to 24, and pages 17 to 32 units 27 to 42. Unit 43 must stay the same as
// continuousTextUnit in the demonstration code.
constexpr Requirement editing[] = {
    {Kind::unit, 1, 0, 0, 0, 0, 0, 0, 0, "the introduction screen"},
    {Kind::unit, 2, 0, 0, 0, 0, 0, 0, 0, "the frame of the practice pages"},
    {Kind::page, 2, 0, 0, 0, 0, 1, 0, 0, "the demonstration layer and the animation's rest frame"},
    {Kind::page, 4, 0, 0, 0, 0, 1, 0, 0, "the editing keys layer"},
    {Kind::page, 17, 0, 0, 0, 0, 1, 0, 0, "the commands layer"},
    {Kind::page, 34, 0, 0, 0, 0, 1, 0, 0, "an animation frame"},
    {Kind::page, 35, 0, 0, 0, 0, 1, 0, 0, "an animation frame"},
    {Kind::page, 36, 0, 0, 0, 0, 1, 0, 0, "an animation frame"},
    {Kind::page, 37, 0, 0, 0, 0, 1, 0, 0, "an animation frame"},
    {Kind::page, 38, 0, 0, 0, 0, 1, 0, 0, "an animation frame"},
    {Kind::unit, 10, 0, 0, 0, 0, 0, 0, 0, "case indicator: small letters"},
    {Kind::unit, 44, 0, 0, 0, 0, 0, 0, 0, "case indicator: capitals"},
    {Kind::unit, 11, 0, 0, 0, 0, 0, 0, 0, "keypad indicator: cursor keys"},
    {Kind::unit, 45, 0, 0, 0, 0, 0, 0, 0, "keypad indicator: digits"},
    {Kind::unit, 12, 0, 0, 0, 0, 0, 0, 0, "Scroll Lock indicator: off"},
    {Kind::unit, 46, 0, 0, 0, 0, 0, 0, 0, "Scroll Lock indicator: on"},
    {Kind::unit, 7, 1, 0, 1, w, 0, 0, 0, "typing text of page 2"},
    {Kind::unit, 8, 1, 0, 1, w, 0, 0, 0, "typing text of page 3"},
    {Kind::unit, 9, 1, 0, 1, w, 0, 0, 0, "typing text of page 4"},
    {Kind::unit, 13, 1, 0, 1, w, 0, 0, 0, "typing text of page 5"},
    {Kind::unit, 14, 1, 0, 1, w, 0, 0, 0, "typing text of page 6"},
    {Kind::unit, 15, 1, 0, 1, w, 0, 0, 0, "typing text of page 7"},
    {Kind::unit, 16, 1, 0, 1, w, 0, 0, 0, "typing text of page 8"},
    {Kind::unit, 17, 1, 0, 1, w, 0, 0, 0, "typing text of page 9"},
    {Kind::unit, 18, 1, 0, 1, w, 0, 0, 0, "typing text of page 10"},
    {Kind::unit, 19, 1, 0, 1, w, 0, 0, 0, "typing text of page 11"},
    {Kind::unit, 20, 1, 0, 1, w, 0, 0, 0, "typing text of page 12"},
    {Kind::unit, 21, 1, 0, 1, w, 0, 0, 0, "typing text of page 13"},
    {Kind::unit, 22, 1, 0, 1, w, 0, 0, 0, "typing text of page 14"},
    {Kind::unit, 23, 1, 0, 1, w, 0, 0, 0, "typing text of page 15"},
    {Kind::unit, 24, 1, 0, 1, w, 0, 0, 0, "typing text of page 16"},
    {Kind::unit, 27, 1, 0, 1, w, 0, 0, 0, "typing text of page 17"},
    {Kind::unit, 28, 1, 0, 1, w, 0, 0, 0, "typing text of page 18"},
    {Kind::unit, 29, 1, 0, 1, w, 0, 0, 0, "typing text of page 19"},
    {Kind::unit, 30, 1, 0, 1, w, 0, 0, 0, "typing text of page 20"},
    {Kind::unit, 31, 1, 0, 1, w, 0, 0, 0, "typing text of page 21"},
    {Kind::unit, 32, 1, 0, 1, w, 0, 0, 0, "typing text of page 22"},
    {Kind::unit, 33, 1, 0, 1, w, 0, 0, 0, "typing text of page 23"},
    {Kind::unit, 34, 1, 0, 1, w, 0, 0, 0, "typing text of page 24"},
    {Kind::unit, 35, 1, 0, 1, w, 0, 0, 0, "typing text of page 25"},
    {Kind::unit, 36, 1, 0, 1, w, 0, 0, 0, "typing text of page 26"},
    {Kind::unit, 37, 1, 0, 1, w, 0, 0, 0, "typing text of page 27"},
    {Kind::unit, 38, 1, 0, 1, w, 0, 0, 0, "typing text of page 28"},
    {Kind::unit, 39, 1, 0, 1, w, 0, 0, 0, "typing text of page 29"},
    {Kind::unit, 40, 1, 0, 1, w, 0, 0, 0, "typing text of page 30"},
    {Kind::unit, 41, 1, 0, 1, w, 0, 0, 0, "typing text of page 31"},
    {Kind::unit, 42, 1, 0, 1, w, 0, 0, 0, "typing text of page 32"},
    {Kind::unit, 43, 1, 0, 1, w, 0, 0, 0, "the continuous demonstration's text"},
};
// A new check takes effect only once it is listed here, and it must return an empty string for
// good data.
constexpr RequirementCheck checks[] = {layersClearOfWindowCheck, windowMarginsBlankCheck,
                                       framesCoverOneAreaCheck, commandsLayerRowsCheck};
} // namespace

ModuleRequirements editingRequirements() {
    // Both arrays exist for the whole run of the program, so the result may refer to them at any
    // time.
    return {5, editing, checks};
}

} // namespace pcp::course
