// SPDX-License-Identifier: GPL-2.0-or-later
// What module 3's code draws and reads of its course data.
#include <string>
#include <vector>

#include "course/lessons/keyboard_geometry.h"
#include "course/requirements.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;
using keyboard::KeyRect;

// Lists the pages and units that module 3 draws from its course data, and adds checks of what a
// plain list does not express: lit rectangles must meet key borders, texts must stay in their
// rows, and lit keys must stand out on a monochrome screen. The page numbers behind the
// descriptions follow from the key count, 88 or 89, so list and checks shift together with the
// edition. A check returns an empty string when the data fits, otherwise a message about the first
// mismatch it meets.
constexpr int firstDescriptionPage = 16;

// The foreign edition has key 89 beside the left Shift, and so a description page more
// before the lock texts, indicators and the empty description area.
int keyCountOf(const ModuleData& data) {
    return keyboard::firstEditionKeys + (data.foreignEdition ? 1 : 0);
}
// The descriptions fill pages 16 to keyCount + 15 and the eleven overlays follow directly. With 88
// keys that is 16 to 103 and 104 to 114; with 89 keys the overlays are 105 to 115.
int firstOverlayPage(int keyCount) {
    return keyCount + 16;
}
int lastOverlayPage(int keyCount) {
    return keyCount + 26;
}

// Codes 179 to 218 are the line-drawing characters of code page 437; the shades below and the
// solid blocks above do not count as a border. The parameter is unsigned because a plain char may
// be negative for these codes.
bool isBoxDrawing(unsigned char c) {
    return c >= 179 && c <= 218;
}

std::string describe(const KeyRect& r) {
    return std::to_string(r.row) + "," + std::to_string(r.column) + " size " +
           std::to_string(r.height) + "x" + std::to_string(r.width);
}

// Every rectangle the module lights must sit on a key of the picture: its four corners are
// box-drawing characters of unit 2.
std::string keyRectanglesCheck(const ModuleData& data) {
    if (!unitTextAt(data, keyboard::pictureUnit, 1, 1))
        return "unit 2, the keyboard picture, is missing";
    const auto charAt = [&](int row, int column) {
        return *unitTextAt(data, keyboard::pictureUnit, row, column);
    };
    std::vector<std::pair<std::string, KeyRect>> rects;
    const int keyCount = keyCountOf(data);
    for (int k = 1; k <= keyCount; ++k) {
        // The foreign edition lights its own shapes of Enter, left Shift and backslash.
        if (data.foreignEdition && (k == 28 || k == 42 || k == 43)) continue;
        rects.emplace_back("key " + std::to_string(k), keyboard::keyRects[k - 1]);
    }
    if (data.foreignEdition) {
        rects.emplace_back("the foreign Enter", keyboard::foreignEnterTop);
        rects.emplace_back("the foot of the foreign Enter", keyboard::foreignEnterFoot);
        rects.emplace_back("the foreign left Shift", keyboard::foreignLeftShift);
        rects.emplace_back("the foreign backslash", keyboard::foreignBackslash);
    }
    rects.emplace_back("the keypad Enter", keyboard::keypadEnter);
    rects.emplace_back("the right Ctrl", keyboard::rightCtrl);
    rects.emplace_back("the right Alt", keyboard::rightAlt);
    for (const auto& partner : keyboard::cursorBlock)
        rects.emplace_back("the cursor-block partner of key " + std::to_string(partner.key),
                           partner.rect);
    for (const auto& [name, r] : rects) {
        const int bottom = r.row + r.height - 1, right = r.column + r.width - 1;
        const std::pair<int, int> corners[] = {
            {r.row, r.column}, {r.row, right}, {bottom, r.column}, {bottom, right}};
        for (const auto& [row, column] : corners)
            if (!isBoxDrawing(charAt(row, column)))
                return "the picture has no key corner at " + std::to_string(row) + "," +
                       std::to_string(column) + " for " + name + " (" + describe(r) + ")";
    }
    return {};
}

// Units of the listed pages must stay within rows first..last.
std::string rowsCheck(const ModuleData& data, int firstPage, int lastPage, int firstRow,
                      int lastRow, const char* why) {
    // Pages and units absent from the data are passed over, so an empty result only means that no
    // unit found breaks the limits. A unit at row 14 with height 3 ends on row 16 and fails a
    // limit of 15.
    for (int page = firstPage; page <= lastPage; ++page) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) continue;
        for (int number : it->second) {
            const auto unit = data.units.find(number);
            if (unit == data.units.end()) continue;
            const ModuleData::Unit& u = unit->second;
            if (u.row < firstRow || u.row + u.height - 1 > lastRow)
                return "unit " + std::to_string(number) + " of page " + std::to_string(page) +
                       " must lie within rows " + std::to_string(firstRow) + " to " +
                       std::to_string(lastRow) + ": " + why;
        }
    }
    return {};
}

std::string lockPagesCheck(const ModuleData& data) {
    // Drawn before the lock page clears rows 16 to 25, and kept over the lit key.
    const int first = firstOverlayPage(keyCountOf(data));
    // These ten pages are the four lock texts and the six lock lights, 104 to 113 with 88 keys;
    // the empty description area after them is not part of the range.
    if (auto m = rowsCheck(data, first, first + 9, 1, 15,
                           "the lock texts and lights are drawn before the lower area is cleared");
        !m.empty())
        return m;
    for (int page : {5, 8})
        if (auto m = rowsCheck(data, page, page, 16, 25,
                               "the lock pages draw over the picture's lit key otherwise");
            !m.empty())
            return m;
    return {};
}

std::string descriptionPagesCheck(const ModuleData& data) {
    // A description must not cover the lit key; the empty description area blanks it.
    return rowsCheck(data, firstDescriptionPage, firstDescriptionPage + keyCountOf(data) - 1, 16, 25,
                     "a key's description is drawn under the picture");
}

std::vector<Requirement> makeRequirements(int keyCount) {
    std::vector<Requirement> list;
    list.push_back({Kind::unit, keyboard::pictureUnit, keyboard::pictureRows, keyboard::pictureRows,
                    80, 80, 0, keyboard::pictureRow, 1,
                    "the keyboard picture, redrawn to put out the lit keys"});
    list.push_back({Kind::page, 2, 0, 0, 0, 0, 1, 0, 0, "draws the keyboard picture"});
    for (int page = 1; page <= 15; ++page) {
        if (page == 11) continue; // never shown
        list.push_back({Kind::page, page, 0, 0, 0, 0, 1, 0, 0, "a lesson page"});
    }
    for (int page = firstDescriptionPage; page < firstDescriptionPage + keyCount; ++page)
        list.push_back({Kind::page, page, 0, 0, 0, 0, 1, 0, 0, "the description of a key"});
    // The order must follow the overlay page numbers, since a text is picked by page -
    // firstOverlayPage, and monochromeCheck expects the lights from index 4 on in on/off pairs. A
    // page range longer than these eleven texts would read past the array.
    static const char* const overlays[] = {
        "Caps Lock on text",     "Caps Lock off text",        "Num Lock on text",
        "Num Lock off text",     "Caps Lock light on",        "Caps Lock light off",
        "Num Lock light on",     "Num Lock light off",        "Scroll Lock light on",
        "Scroll Lock light off", "the empty description area"};
    for (int page = firstOverlayPage(keyCount); page <= lastOverlayPage(keyCount); ++page)
        list.push_back(
            {Kind::page, page, 0, 0, 0, 0, 1, 0, 0, overlays[page - firstOverlayPage(keyCount)]});
    return list;
}

// Both lists are built on the first call and kept until the program ends, so the returned
// reference stays valid.
const std::vector<Requirement>& requirements(bool foreignEdition) {
    static const std::vector<Requirement> first = makeRequirements(keyboard::firstEditionKeys);
    static const std::vector<Requirement> foreign =
        makeRequirements(keyboard::firstEditionKeys + 1);
    return foreignEdition ? foreign : first;
}

// On the monochrome screen the module lights a key bright (15 on 0); that stands out only from
// a plain picture, and a lit lock light must look brighter than an unlit one in the same way.
std::string monochromeCheck(const ModuleData& data) {
    const auto picture = data.units.find(keyboard::pictureUnit);
    if (picture == data.units.end()) return {}; // reported by the list
    if (picture->second.monoForeground != 7 || picture->second.monoBackground != 0)
        return "unit " + std::to_string(keyboard::pictureUnit) +
               " must be plain 7 on 0 on the monochrome screen: a lit key is bright there";
    // Passes when each unit found on the page is bright on black, or when none is, as wanted. Bit
    // 3 of the foreground is the intensity: 15 & 8 is 8, 7 & 8 is 0.
    const auto bright = [&](int page, bool wanted) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) return true; // reported by the list
        for (const int number : it->second) {
            const auto u = data.units.find(number);
            if (u == data.units.end()) continue;
            if (((u->second.monoForeground & 8) != 0 && u->second.monoBackground == 0) != wanted)
                return false;
        }
        return true;
    };
    // Steps over the four lock texts: with 88 keys the lights start at page 108, and the loop
    // takes the pairs 108/109, 110/111 and 112/113.
    const int lightsOn = firstOverlayPage(keyCountOf(data)) + 4;
    for (int page = lightsOn; page < lightsOn + 6; page += 2)
        if (!bright(page, true) || !bright(page + 1, false))
            return "the lock lights of pages " + std::to_string(page) + " and " +
                   std::to_string(page + 1) +
                   " must be bright on black when lit and not bright when unlit on the"
                   " monochrome screen";
    return {};
}

constexpr RequirementCheck checks[] = {keyRectanglesCheck, lockPagesCheck, descriptionPagesCheck,
                                       monochromeCheck};
} // namespace

ModuleRequirements keyboardExplorerRequirements(bool foreignEdition) {
    return {3, requirements(foreignEdition), checks};
}

} // namespace pcp::course
