// SPDX-License-Identifier: GPL-2.0-or-later
// What the start-up, the menu and modules 1, 2 and 8 draw and read.
#include <optional>
#include <string>

#include "course/requirements.h"
#include "course/shell/course_tables.h"
#include "course/shell/edition.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;

// Returns an empty string when the data passes, otherwise a message for the first fault found. The
// rules are those introScroll in startup.cpp relies on: it draws units 1 to 17 in number order,
// all shifted by the same number of rows, so each unit covers the row the one before it has just
// left.
std::string titleBlockCheck(const ModuleData& data) {
    // The title scrolls as one block of one-row units on consecutive rows, starting with the
    // unit page 1 names first; unit 17 wipes the trail the block leaves behind.
    const auto first = data.pages.find(1);
    if (first == data.pages.end() || first->second.empty() || first->second.front() != 1)
        return "page 1 must begin with unit 1, the top of the scrolling title";
    const int r1 = data.units.at(1).row;
    for (int u = 1; u <= 17; ++u) {
        const auto it = data.units.find(u);
        if (it == data.units.end()) return "unit " + std::to_string(u) + " of the title is missing";
        // Row numbers must rise with unit numbers: if unit 1 is on row 5, unit 2 must be on row 6
        // and unit 17 on row 21.
        if (it->second.height != 1 || it->second.row != r1 + u - 1)
            return "title unit " + std::to_string(u) + " must be one row high at row " +
                   std::to_string(r1 + u - 1);
        // A link would make introScroll carry on counting from the linked unit and skip title rows
        // in between. Zero and negative values mean no link.
        if (it->second.textLink > 0)
            return "title unit " + std::to_string(u) + " must not link to another record";
    }
    // A missing record 17 passes, as does an empty one; only a character other than a space is
    // refused.
    const auto& wipe = data.records.find(17);
    if (wipe != data.records.end() && wipe->second.text.find_first_not_of(' ') != std::string::npos)
        return "title unit 17 must be blank: it wipes the trail of the scrolling title";
    return {};
}

// The record the edition marker (page 6, entry 3) shows, as wide as its unit; nothing when
// the data lacks it.
std::optional<std::string> editionMarker(const ModuleData& data) {
    const auto page = data.pages.find(6);
    if (page == data.pages.end() || page->second.size() < 3) return std::nullopt;
    const auto marker = data.units.find(page->second[2]);
    if (marker == data.units.end()) return std::nullopt;
    // A positive link names the record to read; without one, the record has the unit's own number.
    const int record = marker->second.textLink > 0 ? marker->second.textLink : page->second[2];
    const auto text = data.records.find(record);
    if (text == data.records.end()) return std::nullopt;
    // The marker is compared as a whole, so the width matters: "USA" followed by other text passes
    // as the first edition at width 3, but at width 4 even "USA" and a space would count as
    // foreign.
    return text->second.text.substr(0, static_cast<std::size_t>(marker->second.width));
}

// The first two entries of page 6 are read as message text, the third as the marker. startCourse
// branches on that marker, so it has to agree with the edition the rest of the data was taken for.
std::string editionMarkerCheck(const ModuleData& data) {
    const auto page = data.pages.find(6);
    if (page == data.pages.end() || page->second.size() < 3) return "page 6 needs three entries";
    for (int i = 0; i < 2; ++i) {
        const auto unit = data.units.find(page->second[i]);
        if (unit == data.units.end()) return "page 6 names a missing unit";
        // Ten lines is also the size of messageLines in CourseState.
        if (unit->second.height > 10 || unit->second.width > 80)
            return "the messages of page 6 must fit 10 lines of 80 characters";
    }
    const std::optional<std::string> marker = editionMarker(data);
    if (!marker) return "page 6 names a missing edition marker";
    if (isForeignEditionMarker(*marker) != data.foreignEdition)
        return "the edition marker (page 6, entry 3) reads \"" + *marker + "\", not the " +
               (data.foreignEdition ? "foreign" : "first") + " edition's";
    return {};
}

std::string menuItemsCheck(const ModuleData& data) {
    // The bar is recoloured over rows 6 to 12 from column 5, 50 wide: each item row needs
    // text under the bar.
    if (data.module < 1 || data.module > 8) return {};
    // The foreign edition's module 3 has its menu on page 116 instead of 115, the same step
    // startCourse makes in the menu page table once it has read the marker.
    const int menuPage = data.module == 3 && data.foreignEdition ? foreignKeyboardMenuPage
                                                                 : menuPages.at(data.module - 1);
    const auto page = data.pages.find(menuPage);
    if (page == data.pages.end()) return "the course menu page is missing";
    for (int row = 6; row <= 12; ++row) {
        bool covered = false;
        for (int u : page->second) {
            const auto it = data.units.find(u);
            if (it == data.units.end()) continue;
            const auto& unit = it->second;
            // One unit must span the whole bar; two side by side do not count, though different
            // rows may have different units. Column 5 with width 50 just passes (5 + 50 = 55),
            // while column 1 with width 53 ends at column 53 and fails.
            if (row >= unit.row && row < unit.row + unit.height && unit.column <= 5 &&
                unit.column + unit.width >= 5 + 50)
                covered = true;
        }
        if (!covered)
            return "the menu item on row " + std::to_string(row) +
                   " needs a unit under the whole bar (columns 5 to 54)";
    }
    return {};
}

// startCourse draws pages 1 to 5 as screens but only looks up the entries of page 6, one at a
// time.
constexpr Requirement startScreens[] = {
    {Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "the first start screen"},
    {Kind::page, 2, 0, 0, 0, 0, 0, 0, 0, "drawn over page 1"},
    {Kind::page, 3, 0, 0, 0, 0, 1, 0, 0, "the second start screen"},
    {Kind::page, 4, 0, 0, 0, 0, 0, 0, 0, "drawn over page 3"},
    {Kind::page, 5, 0, 0, 0, 0, 0, 0, 0, "drawn over page 4"},
    {Kind::page, 6, 0, 0, 0, 0, 3, 0, 0, "display message, stop message, edition marker"},
};
constexpr RequirementCheck startChecks[] = {titleBlockCheck, editionMarkerCheck};

// The menu page comes from menuPages, the list startProgram copies into the course state, so the
// page checked is the page shown. Here it is page 3, just past the module's two lesson pages,
// where the page keys do not reach.
constexpr Requirement opening[] = {
    {Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "first timed page"},
    {Kind::page, 2, 0, 0, 0, 0, 1, 0, 0, "second timed page"},
    {Kind::page, menuPages[0], 0, 0, 0, 0, 1, 0, 0, "the course menu"},
};
constexpr Requirement usingTheCourse[] = {
    {Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "timed page"},
    {Kind::page, 2, 0, 0, 0, 0, 1, 0, 0, "next page keys"},
    {Kind::page, 3, 0, 0, 0, 0, 1, 0, 0, "previous page keys"},
    {Kind::page, 4, 0, 0, 0, 0, 1, 0, 0, "paging both ways"},
    {Kind::page, 5, 0, 0, 0, 0, 1, 0, 0, "Ctrl keys"},
    {Kind::page, 6, 0, 0, 0, 0, 1, 0, 0, "Ctrl with PgUp"},
    {Kind::page, 7, 0, 0, 0, 0, 1, 0, 0, "Ctrl and PgDn"},
    {Kind::page, 8, 0, 0, 0, 0, 1, 0, 0, "Esc"},
    {Kind::page, menuPages[1], 0, 0, 0, 0, 1, 0, 0, "the course menu"},
};
constexpr Requirement closing[] = {
    {Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "the closing page"},
    {Kind::page, menuPages[7], 0, 0, 0, 0, 1, 0, 0, "the course menu"},
};
// Modules 3 to 7: their first page and the course menu.
template <int MenuPage>
constexpr Requirement menuOf[] = {{Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "first page"},
                                  {Kind::page, MenuPage, 0, 0, 0, 0, 1, 0, 0, "the course menu"}};
// Shared by modules 1 to 8, since each module's own table carries a copy of the menu; the start
// screens, module 9, have none.
constexpr RequirementCheck menuChecks[] = {menuItemsCheck};
} // namespace

// An empty result means the marker could not be found, which a caller must tell apart from false,
// the first edition.
std::optional<bool> foreignEditionOf(const ModuleData& startScreens) {
    const std::optional<std::string> marker = editionMarker(startScreens);
    if (!marker) return std::nullopt;
    return isForeignEditionMarker(*marker);
}

// Only module 3 depends on the edition, because only its menu page moves. Module 9 stands for the
// start screens.
ModuleRequirements shellRequirements(int module, bool foreignEdition) {
    switch (module) {
    case 9: return {9, startScreens, startChecks};
    case 1: return {1, opening, menuChecks};
    case 2: return {2, usingTheCourse, menuChecks};
    case 3:
        return foreignEdition ? ModuleRequirements{3, menuOf<foreignKeyboardMenuPage>, menuChecks}
                              : ModuleRequirements{3, menuOf<menuPages[2]>, menuChecks};
    case 4:
        return {4, menuOf<menuPages[3]>, menuChecks};
    case 5:
        return {5, menuOf<menuPages[4]>, menuChecks};
    case 6:
        return {6, menuOf<menuPages[5]>, menuChecks};
    case 7:
        return {7, menuOf<menuPages[6]>, menuChecks};
    case 8: return {8, closing, menuChecks};
    // An unknown number is handed back with empty lists, so it asks for nothing here.
    default: return {module, {}, {}};
    }
}

} // namespace pcp::course
