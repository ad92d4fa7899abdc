// SPDX-License-Identifier: GPL-2.0-or-later
// What module 7's code draws and reads of its course data.
#include <string>
#include <utility>
#include <vector>

#include "course/requirements.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;

// The cells the moving dots print in (row, first column, height, width).
struct Band {
    // Rows and columns count from 1, as on the screen; height and width count cells.
    int row, column, height, width;
};
// These must match the positions fixed in dots_animation.cpp, since nothing links the two. For
// stream C, {12, 52, 1, 18} is row 12, columns 52 to 69, and {7, 69, 5, 1} is the upright part,
// rows 7 to 11, above its last cell.
constexpr Band bands[] = {
    {10, 8, 1, 15},  {6, 8, 4, 1},                   // A
    {12, 17, 1, 6},  {13, 17, 1, 1}, {14, 17, 1, 6}, // B
    {12, 52, 1, 18}, {7, 69, 5, 1},                  // C
    {10, 52, 1, 5},  {9, 56, 1, 1},  {8, 50, 1, 7},  // D
};

// The far edges are exclusive: a unit at row 17 with height 9 covers rows 17 to 25 and not 26.
bool covers(const ModuleData::Unit& u, int row, int column) {
    return row >= u.row && row < u.row + u.height && column >= u.column &&
           column < u.column + u.width;
}

// The unit of the page drawn last over a cell (units are drawn in list order).
const ModuleData::Unit* topUnitAt(const ModuleData& data, const std::vector<int>& page, int row,
                                  int column) {
    // Later units overwrite earlier ones, so the last match wins. The result stays null when no
    // unit covers the cell; numbers without a unit are passed over here.
    const ModuleData::Unit* top = nullptr;
    for (int number : page) {
        const auto it = data.units.find(number);
        if (it != data.units.end() && covers(it->second, row, column)) top = &it->second;
    }
    return top;
}

// Replays the drawing of one cell: each covering unit replaces the character, so a blank in a
// later unit hides a letter below it. A unit with a textLink above 0 takes its text from that
// record, otherwise from the record with its own number.
char charAt(const ModuleData& data, const std::vector<int>& page, int row, int column) {
    char shown = ' ';
    for (int number : page) {
        const auto it = data.units.find(number);
        if (it == data.units.end() || !covers(it->second, row, column)) continue;
        const int record = it->second.textLink > 0 ? it->second.textLink : number;
        const auto text = data.records.find(record);
        // The text is stored row by row without breaks. In a unit 80 wide starting at row 1,
        // column 1, the cell at row 3, column 66 has index 2 x 80 + 65 = 225. A text too short for
        // the index counts as blank there.
        const auto index = static_cast<std::size_t>((row - it->second.row) * it->second.width +
                                                    (column - it->second.column));
        shown = text != data.records.end() && index < text->second.text.size()
                    ? text->second.text[index]
                    : ' ';
    }
    return shown;
}

// Like the other checks, returns the first fault as text, or an empty string when all is well. The
// later checks skip a missing page 2 or 3 because this one reports it.
std::string bandsCheck(const ModuleData& data) {
    for (int pageNumber : {2, 3}) {
        const auto page = data.pages.find(pageNumber);
        if (page == data.pages.end()) return "page " + std::to_string(pageNumber) + " is missing";
        for (const Band& b : bands)
            for (int r = b.row; r < b.row + b.height; ++r)
                for (int c = b.column; c < b.column + b.width; ++c) {
                    const ModuleData::Unit* u = topUnitAt(data, page->second, r, c);
                    const std::string where = "page " + std::to_string(pageNumber) + " row " +
                                              std::to_string(r) + " column " + std::to_string(c);
                    // The dots are printed with one fixed attribute, 0 on 7, on either kind of
                    // display. The unit beneath therefore needs these colours in both its colour
                    // and its monochrome pair, or the dots would stand out as patches. The null
                    // test must come first.
                    if (u == nullptr || u->foreground != 0 || u->background != 7 ||
                        u->monoForeground != 0 || u->monoBackground != 7)
                        return where + " must be a light band (black on grey) for the moving dots";
                    if (charAt(data, page->second, r, c) != ' ')
                        return where + " must be blank: the moving dots print there";
                }
    }
    // streamE shows units 41 to 47 and streamF units 48 to 53, over and over while the dots run.
    for (int unit = 41; unit <= 53; ++unit) {
        const auto it = data.units.find(unit);
        if (it == data.units.end()) continue; // reported by the table
        // Row plus height minus 1 is the last row: a unit at row 5 with height 12 ends at row 16
        // and just passes. A lower one would lose its end when the move between pages 2 and 3
        // blanks rows 17 to 25.
        if (it->second.row + it->second.height - 1 > 16)
            return "unit " + std::to_string(unit) +
                   " must stay above row 17, which pages 2 and 3 redraw";
        // A changing part drawn over a band would wipe the dots there until their stream's next
        // step.
        for (const Band& b : bands)
            for (int r = b.row; r < b.row + b.height; ++r)
                for (int c = b.column; c < b.column + b.width; ++c)
                    if (covers(it->second, r, c))
                        return "unit " + std::to_string(unit) + " covers the band cell at row " +
                               std::to_string(r) + " column " + std::to_string(c);
    }
    return {};
}

// Lets labelsCheck tell a neighbour outside the bands from one that belongs to a band itself.
bool inBand(int row, int column) {
    for (const Band& b : bands)
        if (row >= b.row && row < b.row + b.height && column >= b.column &&
            column < b.column + b.width)
            return true;
    return false;
}

// A dot right beside a word reads as part of it: the picture's words keep a blank between
// themselves and the bands, left and right.
std::string labelsCheck(const ModuleData& data) {
    // Plain char may be signed, which would make codes from 128 up negative and fail the range
    // tests, hence the conversion.
    const auto isWordCharacter = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
               (u >= 128 && u <= 165) || u == 225; // the PC's accented letters and ß
    };
    // For the band at row 10, columns 8 to 22, only columns 7 and 23 are tested, as the cells
    // between lie in the band. Cells above and below are not looked at, and signs other than
    // letters and digits, such as frame lines, may touch a band.
    for (int pageNumber : {2, 3}) {
        const auto page = data.pages.find(pageNumber);
        if (page == data.pages.end()) continue; // reported by the bands
        for (const Band& b : bands)
            for (int r = b.row; r < b.row + b.height; ++r)
                for (int c = b.column; c < b.column + b.width; ++c)
                    for (int beside : {c - 1, c + 1})
                        if (beside >= 1 && beside <= 80 && !inBand(r, beside) &&
                            isWordCharacter(charAt(data, page->second, r, beside)))
                            return "page " + std::to_string(pageNumber) + " row " +
                                   std::to_string(r) + " column " + std::to_string(beside) +
                                   " must be blank: a word there touches the moving dots";
    }
    return {};
}

// The animation prints the time of day at row 3, columns 66 to 73, into the monitor's
// frames: every frame leaves those cells blank, and on pages 2 and 3 a frame lies on top.
std::string monitorCheck(const ModuleData& data) {
    // Eight cells, the length of a time such as 12:34:56. Row and first column must stay equal to
    // monitorTimeRow and monitorTimeColumn in dots_animation.cpp.
    constexpr int row = 3, first = 66, last = 73;
    for (int unit = 41; unit <= 47; ++unit) {
        if (data.units.find(unit) == data.units.end()) continue; // reported by the table
        for (int c = first; c <= last; ++c) {
            // Each frame is tested as if it were the only unit drawn, because each comes to lie on
            // top in its turn. A fault in one would otherwise stay hidden behind the frame the
            // page's own list shows.
            const std::vector<int> alone = {unit};
            if (topUnitAt(data, alone, row, c) == nullptr)
                return "unit " + std::to_string(unit) + " must cover row 3, columns 66 to 73," +
                       " where the animation prints the time";
            if (charAt(data, alone, row, c) != ' ')
                return "unit " + std::to_string(unit) +
                       " must be blank at row 3, columns 66 to 73: the animation prints the time" +
                       " there";
        }
    }
    for (int pageNumber : {2, 3}) {
        const auto page = data.pages.find(pageNumber);
        if (page == data.pages.end()) continue; // reported by the bands
        for (int c = first; c <= last; ++c) {
            // The page must start with a frame here, since animationStep prints the time from the
            // first step on, before streamE has shown any frame, and takes its colours from the
            // cell on the screen.
            const ModuleData::Unit* top = topUnitAt(data, page->second, row, c);
            bool frame = false;
            // Comparing addresses is enough, as topUnitAt returns a pointer into the same
            // data.units. A null top matches no frame, so an uncovered cell is a fault too.
            for (int unit = 41; unit <= 47; ++unit)
                if (const auto it = data.units.find(unit); it != data.units.end())
                    frame = frame || top == &it->second;
            if (!frame)
                return "page " + std::to_string(pageNumber) +
                       " must show one of units 41 to 47 at row 3, columns 66 to 73";
        }
    }
    return {};
}

// Lesson texts and explanations are shown after the lesson area (rows 1 to 12) is cleared.
std::string lessonAreaCheck(const ModuleData& data) {
    // Units 10 and 19 are shown by number from the page code, not through the table of a page that
    // is checked below, so they are listed by hand.
    std::vector<int> lessonUnits = {10, 19};
    for (int u = 21; u <= 38; ++u)
        lessonUnits.push_back(u);
    // Pages 7 to 12 draw their whole list after clearing only the lesson area, so each of their
    // units has to fit in it. Pages 6 and 13 are left out: their lists may also fill the practice
    // area.
    for (int page = 7; page <= 12; ++page)
        if (const auto it = data.pages.find(page); it != data.pages.end())
            lessonUnits.insert(lessonUnits.end(), it->second.begin(), it->second.end());
    for (int number : lessonUnits) {
        const auto it = data.units.find(number);
        if (it == data.units.end()) continue;
        // A unit at row 1 with height 12 ends at row 12 and passes; one row more would overwrite
        // the practice area, which keeps its contents from page to page.
        if (it->second.row + it->second.height - 1 > 12)
            return "unit " + std::to_string(number) +
                   " must stay in the lesson area (rows 1 to 12): the practice area goes on below";
    }
    return {};
}

// Row 25 belongs to BASIC's function-key line on pages 5 to 13, and is blanked by pages 2
// and 3; the lower parts of pages 2 and 3 are redrawn from row 17.
std::string rowsCheck(const ModuleData& data) {
    // Page 4 is included because page 5 is built on its picture: keyLineOff redraws row 25 on the
    // way in, and anything page 4 had shown there would be gone.
    for (int page = 4; page <= 13; ++page) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) continue;
        for (int number : it->second)
            if (const auto u = data.units.find(number);
                u != data.units.end() && u->second.row + u->second.height - 1 >= 25)
                return "page " + std::to_string(page) + " unit " + std::to_string(number) +
                       " must leave row 25 to the function-key line";
    }
    // animatedPage blanks from row 17 before it shows either unit. A unit starting higher would be
    // drawn over the part of the picture that is meant to run on.
    for (int number : {5, 6})
        if (const auto u = data.units.find(number); u != data.units.end() && u->second.row < 17)
            return "unit " + std::to_string(number) + " must start at row 17 or below";
    // The step of 7 visits exactly pages 6 and 13, whose lists may hold ready-made lines of the
    // practice area.
    for (int page = 6; page <= 13; page += 7) {
        const auto it = data.pages.find(page);
        if (it == data.pages.end()) continue;
        for (int number : it->second)
            if (const auto u = data.units.find(number); u != data.units.end()) {
                const auto& unit = u->second;
                // Only a unit lying wholly within rows 15 to 23 and columns 7 to 76 is held to
                // these colours. One that reaches outside, such as a unit 80 columns wide, is not
                // tested.
                const bool inPractice = unit.row >= 15 && unit.row + unit.height - 1 <= 23 &&
                                        unit.column >= 7 && unit.column + unit.width - 1 <= 76;
                if (inPractice && (unit.background != 0 || unit.foreground != 7))
                    return "unit " + std::to_string(number) +
                           " in the practice area must be grey on black like BASIC's text";
            }
    }
    return {};
}

// The first prompt of page 5 is part of the picture: the module types after it.
std::string promptCheck(const ModuleData& data) {
    // Page 5 comes about in two ways, and both must show the prompt: drawn from its own list after
    // page 6, or as page 4 with unit 10 on top. Unit 10 is added last because it is drawn last.
    const auto page4 = data.pages.find(4);
    const auto page5 = data.pages.find(5);
    if (page4 == data.pages.end() || page5 == data.pages.end()) return {};
    std::vector<int> fromPage4 = page4->second;
    fromPage4.push_back(10);
    // The pairs hold references, so no list is copied; both lists outlive the loop. Column 9 has
    // to be blank as well, since dosPromptPage starts the input there.
    for (const auto& [how, units] :
         {std::pair<const char*, const std::vector<int>&>{"page 5", page5->second},
          std::pair<const char*, const std::vector<int>&>{"page 4 with unit 10", fromPage4}})
        if (charAt(data, units, 18, 7) != 'A' || charAt(data, units, 18, 8) != '>' ||
            charAt(data, units, 18, 9) != ' ')
            return std::string(how) + " must show the prompt A> at row 18, columns 7 and 8";
    return {};
}

// The limits repeat the areas the code clears: 12 by 80 for the lesson area, 9 by 80 for rows 17
// to 25. Unit 54 gets 70 because columns 7 to 76 hold 76 - 7 + 1 = 70 characters. Units 41 to 53
// have no size here; bandsCheck and monitorCheck watch where they lie.
constexpr Requirement requirements[] = {
    {Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "title page"},
    {Kind::page, 2, 0, 0, 0, 0, 1, 0, 0, "animated picture with its first lower part"},
    {Kind::page, 3, 0, 0, 0, 0, 1, 0, 0, "animated picture with its second lower part"},
    {Kind::page, 4, 0, 0, 0, 0, 1, 0, 0, "lesson before the DOS prompt"},
    {Kind::page, 5, 0, 0, 0, 0, 1, 0, 0,
     "the DOS prompt, drawn whole when coming back from page 6"},
    {Kind::page, 6, 0, 0, 0, 0, 1, 0, 0, "first practice page"},
    {Kind::page, 7, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 8, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 9, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 10, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 11, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 12, 0, 0, 0, 0, 1, 0, 0, "practice page"},
    {Kind::page, 13, 0, 0, 0, 0, 1, 0, 0,
     "last practice page, drawn whole when coming back from page 14"},
    {Kind::page, 14, 0, 0, 0, 0, 1, 0, 0, "keyword ticker page"},
    {Kind::unit, 5, 0, 9, 0, 80, 0, 0, 0, "lower part of page 2 after page 3"},
    {Kind::unit, 6, 0, 9, 0, 80, 0, 0, 0, "lower part of page 3 after page 2"},
    {Kind::unit, 10, 0, 12, 0, 80, 0, 0, 0, "lesson of the DOS prompt"},
    {Kind::unit, 19, 0, 12, 0, 80, 0, 0, 0, "lesson of page 13 after page 12"},
    {Kind::unit, 21, 0, 12, 0, 80, 0, 0, 0, "CLOCK run: line 10"},
    {Kind::unit, 22, 0, 12, 0, 80, 0, 0, 0, "CLOCK run: line 20"},
    {Kind::unit, 23, 0, 12, 0, 80, 0, 0, 0, "CLOCK run: line 30"},
    {Kind::unit, 24, 0, 12, 0, 80, 0, 0, 0, "CLOCK run: line 40"},
    {Kind::unit, 25, 0, 12, 0, 80, 0, 0, 0, "LOAD of CLOCK"},
    {Kind::unit, 26, 0, 12, 0, 80, 0, 0, 0, "LOAD of another name"},
    {Kind::unit, 27, 0, 12, 0, 80, 0, 0, 0, "LOAD without a quotation mark"},
    {Kind::unit, 28, 0, 12, 0, 80, 0, 0, 0, "SAVE of CLOCK2"},
    {Kind::unit, 29, 0, 12, 0, 80, 0, 0, 0, "SAVE of another name"},
    {Kind::unit, 30, 0, 12, 0, 80, 0, 0, 0, "a blank or unrecognised line"},
    {Kind::unit, 31, 0, 12, 0, 80, 0, 0, 0, "line 40 with no program"},
    {Kind::unit, 32, 0, 12, 0, 80, 0, 0, 0, "line 40 not GOTO 20"},
    {Kind::unit, 33, 0, 12, 0, 80, 0, 0, 0, "RUN of another name"},
    {Kind::unit, 34, 0, 12, 0, 80, 0, 0, 0, "RUN without a quotation mark"},
    {Kind::unit, 35, 0, 12, 0, 80, 0, 0, 0, "a wrong command at the DOS prompt"},
    {Kind::unit, 36, 0, 12, 0, 80, 0, 0, 0, "SAVE without a quotation mark"},
    {Kind::unit, 37, 0, 12, 0, 80, 0, 0, 0, "the endless run"},
    {Kind::unit, 38, 0, 12, 0, 80, 0, 0, 0, "the break of the endless run"},
    {Kind::unit, 41, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 1"},
    {Kind::unit, 42, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 2"},
    {Kind::unit, 43, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 3"},
    {Kind::unit, 44, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 4"},
    {Kind::unit, 45, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 5"},
    {Kind::unit, 46, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 6"},
    {Kind::unit, 47, 0, 0, 0, 0, 0, 0, 0, "changing picture part, frame 7"},
    {Kind::unit, 48, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 1"},
    {Kind::unit, 49, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 2"},
    {Kind::unit, 50, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 3"},
    {Kind::unit, 51, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 4"},
    {Kind::unit, 52, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 5"},
    {Kind::unit, 53, 0, 0, 0, 0, 0, 0, 0, "second changing part, frame 6"},
    // Printed on one practice row from column 7: at most 70 characters.
    {Kind::unit, 54, 1, 1, 1, 70, 0, 0, 0, "DOS's answer to a wrong command"},
    {Kind::record, 54, 1, 1, 1, 70, 0, 0, 0, "DOS's answer to a wrong command"},
};
// bandsCheck has to stay in this list: labelsCheck and monitorCheck pass silently over a missing
// page 2 or 3 and leave the report to it.
constexpr RequirementCheck checks[] = {bandsCheck,      labelsCheck, monitorCheck,
                                       lessonAreaCheck, rowsCheck,   promptCheck};

// Pages that follow one another blank only the lesson area (rows 1 to 12) or the lower part
// of the picture (rows 17 to 25) and draw the rest over what the page before left.
constexpr ScreenArea lessonArea[] = {{1, 1, 12, 80}};
// The same nine rows animatedPage blanks, 17 to 17 + 9 - 1 = 25; the two must change together.
constexpr ScreenArea lowerPart[] = {{17, 1, 9, 80}};
// Unit 5 is the lower part standing on page 2 when it was reached from page 3, and unit 6 the one
// on page 3 when it was reached from page 2.
constexpr DrawnUnit lowerOf2[] = {{5}};
constexpr DrawnUnit lowerOf3[] = {{6}};
constexpr int drawsUnit5[] = {5};
constexpr int drawsUnit6[] = {6};
constexpr int drawsUnit19[] = {19};
// Each entry mirrors a branch of lastPracticePage or animatedPage, so a change to what those clear
// or draw needs the same change here. Page 13 appears twice because it draws its whole list after
// page 14 but unit 19 alone after page 12.
constexpr PageEntry entries[] = {
    {.fromPage = 14, .toPage = 13, .cleared = lessonArea,
     .why = "coming back from page 14, page 13 blanks only the lesson area"},
    {.fromPage = 12, .toPage = 13, .cleared = lessonArea, .drawsTable = false,
     .drawnUnits = drawsUnit19, .why = "page 13 after page 12 shows unit 19 alone"},
    {.fromPage = 2, .leavesTable = false, .leftUnits = lowerOf2, .toPage = 3,
     .cleared = lowerPart, .drawsTable = false, .drawnUnits = drawsUnit6,
     .why = "the picture runs on from page 2 to page 3"},
    {.fromPage = 3, .leavesTable = false, .leftUnits = lowerOf3, .toPage = 2,
     .cleared = lowerPart, .drawsTable = false, .drawnUnits = drawsUnit5,
     .why = "the picture runs on from page 3 to page 2"},
};
} // namespace

// The 7 is the module's number. The tables are constants at namespace scope and last as long as
// the program, so the result may refer to them at any time.
ModuleRequirements basicRequirements() {
    return {7, requirements, checks, entries};
}

} // namespace pcp::course
