// SPDX-License-Identifier: GPL-2.0-or-later
// What the course code requires of its data, listed next to the code that has the need and
// checked by coursec when the course data is built.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pcp::course {

// The compiled form of one module's data as coursec sees it.
struct ModuleData {
    struct Unit {
        int row = 0, column = 0, height = 0, width = 0;
        int foreground = 7, background = 0, monoForeground = 7, monoBackground = 0;
        int textLink = 0;
    };
    struct Record {
        int height = 0, width = 0;
        std::string text; // height x width CP437 bytes
    };
    int module = 0;
    // The edition the data belongs to, as its start screens' marker says: the foreign
    // edition has a key more, moved pages and key shapes of its own.
    bool foreignEdition = false;
    std::map<int, Unit> units;             // by unit number
    std::map<int, std::vector<int>> pages; // by page number: unit numbers in drawing order
    std::map<int, Record> records;         // by record number
};

struct Requirement {
    enum class Kind : uint8_t {
        unit,   // unit `number` exists (and has a text or link)
        page,   // page `number` exists with at least `minEntries` units
        record, // record `number` exists
    };
    Kind kind = Kind::unit;
    int number = 0;
    // Sizes the code relies on; 0 means "any". For a unit: its rectangle, or for a record its
    // height and width.
    int minHeight = 0, maxHeight = 0, minWidth = 0, maxWidth = 0;
    int minEntries = 0;
    // A fixed place on screen (0 = any).
    int row = 0, column = 0;
    const char* why = "";
};

// A rectangle of the screen: row, column, height, width.
struct ScreenArea {
    int row = 0, column = 0, height = 0, width = 0;
};

// A unit a page's routine draws, at its place or up to `maxShiftLeft` columns left of it (an
// animation that moves the unit draws it at every place in between).
struct DrawnUnit {
    int unit = 0;
    int maxShiftLeft = 0;
};

// One way the code enters a page from another page of the module without clearing the whole
// screen. Whatever the other page may have drawn must not show through: every cell where one
// of `leftUnits` shows a character, or a background other than the cleared screen's, must lie
// in an area the entered page's routine blanks (`cleared`) or under a unit it then draws
// (`drawnUnits`, and the entered page's own table when `drawsTable` is set). What the other
// page leaves is its table's units when `leavesTable` is set, and `leftUnits`.
struct PageEntry {
    int fromPage = 0;
    bool leavesTable = true;
    std::span<const DrawnUnit> leftUnits;
    int toPage = 0;
    std::span<const ScreenArea> cleared;
    bool drawsTable = true;
    std::span<const int> drawnUnits;
    const char* why = "";
    // The background of the blanked screen, in the colour and in the monochrome tables.
    int background = 1, monoBackground = 0;
};

// A check that needs more than the table above: returns an empty string when the data is fit,
// else what is wrong.
using RequirementCheck = std::string (*)(const ModuleData& data);

// The character unit `unit`'s own text shows at a screen cell (1-based row and column), or a
// blank where the unit does not reach or its text is short; nullopt when the unit or its
// text is missing.
std::optional<unsigned char> unitTextAt(const ModuleData& data, int unit, int row, int column);

struct ModuleRequirements {
    int module = 0;
    std::span<const Requirement> requirements;
    std::span<const RequirementCheck> checks;
    std::span<const PageEntry> entries = {};
};

// The lists, one function per part of the course code that has needs.
ModuleRequirements shellRequirements(int module, bool foreignEdition = false); // start screens,
                                                                             // menus, modules 1, 2, 8
ModuleRequirements usingTheCourseRequirements();   // module 2's picture, lessons/
ModuleRequirements keyboardExplorerRequirements(bool foreignEdition = false); // module 3, lessons/
ModuleRequirements printerLessonRequirements();    // module 4, lessons/
ModuleRequirements editingRequirements();          // module 5, editing/
ModuleRequirements dosRequirements();              // module 6, dos/
ModuleRequirements basicRequirements();            // module 7, basic/

// Every module's requirements for one edition; modules without a list yet are absent.
std::vector<ModuleRequirements> allRequirements(bool foreignEdition = false);

// The edition the start screens' data (module 9) is marked for: true for a foreign one;
// nothing when the data has no readable marker.
std::optional<bool> foreignEditionOf(const ModuleData& startScreens);

// What the drawing code relies on in every module, whatever its lists: each unit on the
// 80 x 25 screen with colours in range (0..31 on 0..15, in both colour sets); a link names a
// record as wide as the unit and at least as high; a unit without a link has a record of its
// own of its size; every entry of a page (up to the first that is 0 or negative) names a unit
// that exists. The messages begin "module M: unit N", "module M: page P" or
// "module M: record R".
std::vector<std::string> checkModuleShape(const ModuleData& data);

// Checks one module's data against the lists of its edition; the messages say what is
// missing and why.
std::vector<std::string> checkRequirements(const ModuleData& data);
// The same against the given lists (those of other modules are skipped).
std::vector<std::string> checkRequirements(const ModuleData& data,
                                           std::span<const ModuleRequirements> lists);

} // namespace pcp::course
