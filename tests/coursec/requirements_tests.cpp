// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "course/lessons/opening_geometry.h"
#include "course/requirements.h"
#include "coursec/source_parser.h"

namespace {

using pcp::course::ModuleData;
using pcp::course::ModuleRequirements;
using pcp::course::Requirement;
using Kind = Requirement::Kind;

// Turns source text into the ModuleData that checkRequirements() takes. The first diagnostic is
// formatted only when the expectation fails, so front() is not called on an empty list. A failing
// source still returns its data, because the fatal ASSERT macros cannot be used in a function that
// returns a value.
ModuleData compile(const std::string& source) {
    pcp::coursec::Diagnostics errors;
    auto parsed = pcp::coursec::parseModuleSource("t.course", source, errors);
    EXPECT_TRUE(errors.empty()) << pcp::coursec::formatDiagnostic(errors.front());
    return parsed.data;
}

// The sizes and places here are what the requirements below are measured against. Unit 3 has no
// text of its own, only a link to record 127, and is left off page 1 on purpose.
const char* const source = "module 6\n"
                           "unit 1 at 1,1 size 12x80 colour 7 on 0 blank\n"
                           "unit 2 at 20,5 size 3x66 colour 7 on 0 blank\n"
                           "unit 3 at 1,1 size 1x40 colour 7 on 0 link 127\n"
                           "text 127 size 2x40\n"
                           "|Bad command or file name\n"
                           "page 1: 1 2\n";

// A check returns an empty string when satisfied and its complaint otherwise. Page 1 of the source
// shows two units, so this one complains.
std::string needsUnitThree(const ModuleData& data) {
    return data.pages.at(1).size() > 2 ? "" : "page 1 must show unit 3";
}
// The source has no page 9, so at() throws and neither result is ever returned.
std::string throwsOnMissingPage(const ModuleData& data) {
    return data.pages.at(9).empty() ? "" : "x";
}
std::string alwaysFine(const ModuleData&) {
    return {};
}

TEST(Requirements, EachKindReportsWhatIsWrongAndWhy) {
    // After the kind and number come least and greatest height, least and greatest width, number
    // of page entries, row, column and reason. A zero makes no demand. Four rows are met; the
    // others miss one limit each, except "fixed place", which misses both row and column.
    const Requirement list[] = {
        {Kind::unit, 1, 12, 12, 80, 80, 0, 1, 1, "prompt window"}, // met
        {Kind::unit, 2, 4, 0, 0, 0, 0, 0, 0, "too short"},         // height 3 < 4
        {Kind::unit, 2, 0, 0, 0, 60, 0, 0, 0, "too wide"},         // width 66 > 60
        {Kind::unit, 2, 0, 0, 0, 0, 0, 21, 6, "fixed place"},      // row and column
        {Kind::unit, 3, 0, 0, 0, 0, 0, 0, 0, "linked is enough"},  // met
        {Kind::unit, 9, 0, 0, 0, 0, 0, 0, 0, "absent unit"},
        {Kind::page, 1, 0, 0, 0, 0, 2, 0, 0, "two entries"}, // met
        {Kind::page, 1, 0, 0, 0, 0, 3, 0, 0, "three entries"},
        {Kind::page, 4, 0, 0, 0, 0, 0, 0, 0, "absent page"},
        {Kind::record, 127, 1, 2, 40, 40, 0, 0, 0, "message"}, // met
        {Kind::record, 127, 3, 0, 0, 0, 0, 0, 0, "three lines"},
        {Kind::record, 127, 0, 0, 0, 30, 0, 0, 0, "narrow"},
        {Kind::record, 128, 0, 0, 0, 0, 0, 0, 0, ""},
    };
    // The first check is satisfied and must add no message; the second must add one.
    const pcp::course::RequirementCheck checks[] = {alwaysFine, needsUnitThree};
    const ModuleRequirements lists[] = {{6, list, checks}};

    // Messages follow the order of the list, with those of the checks after them. The fixed place
    // gives two, one for the row and one for the column, and the empty reason of record 128 leaves
    // out the brackets.
    const std::vector<std::string> expected = {
        "module 6: unit 2 is 3 rows high, the code needs at least 4 (too short)",
        "module 6: unit 2 is 66 columns wide, the code needs at most 60 (too wide)",
        "module 6: unit 2 is at row 20, the code needs row 21 (fixed place)",
        "module 6: unit 2 is at column 5, the code needs column 6 (fixed place)",
        "module 6: unit 9 is missing (absent unit)",
        "module 6: page 1 has 2 units, the code needs at least 3 (three entries)",
        "module 6: page 4 is missing (absent page)",
        "module 6: record 127 is 2 lines high, the code needs at least 3 (three lines)",
        "module 6: record 127 is 40 characters wide, the code needs at most 30 (narrow)",
        "module 6: record 128 is missing",
        "module 6: page 1 must show unit 3",
    };
    EXPECT_EQ(pcp::course::checkRequirements(compile(source), lists), expected);
}

TEST(Requirements, ListsOfOtherModulesAreSkipped) {
    // The source is module 6 and has no page 99, so this would be reported if the list for module
    // 5 were applied to it.
    const Requirement list[] = {{Kind::page, 99, 0, 0, 0, 0, 0, 0, 0, "elsewhere"}};
    const ModuleRequirements lists[] = {{5, list, {}}};
    EXPECT_TRUE(pcp::course::checkRequirements(compile(source), lists).empty());
}

TEST(Requirements, UnitWithoutTextOrLinkIsReported) {
    // Data made by hand (not by the compiler) can hold a unit with neither.
    ModuleData data;
    data.module = 3;
    // A default unit carries no text, link or blank mark. The requirement sets no size or place,
    // so this lack is the single thing left to report.
    data.units[5] = ModuleData::Unit{};
    const Requirement list[] = {{Kind::unit, 5, 0, 0, 0, 0, 0, 0, 0, "key picture"}};
    const ModuleRequirements lists[] = {{3, list, {}}};
    EXPECT_EQ(
        pcp::course::checkRequirements(data, lists),
        (std::vector<std::string>{"module 3: unit 5 has no text, link or blank (key picture)"}));
}

TEST(Requirements, ACheckThatThrowsBecomesAMessage) {
    // The exception must end up as a message for the module and not escape from
    // checkRequirements().
    const pcp::course::RequirementCheck checks[] = {throwsOnMissingPage};
    const ModuleRequirements lists[] = {{6, {}, checks}};
    const auto messages = pcp::course::checkRequirements(compile(source), lists);
    ASSERT_EQ(messages.size(), 1u);
    // What follows the prefix is the exception's own text, which varies between standard
    // libraries, so it is not compared.
    EXPECT_EQ(messages[0].rfind("module 6: a check could not run: ", 0), 0u) << messages[0];
}

// Page 2 is entered from page 1 after blanking rows 1 to 3 only. Page 1 leaves its units
// 1 and 2 and unit 3, drawn up to 4 columns left of its place; page 2 draws unit 4 over
// rows 9 to 11, columns 8 to 22.
TEST(Requirements, APageEnteredFromAnotherMustHideWhatTheOtherLeaves) {
    using pcp::course::DrawnUnit;
    using pcp::course::PageEntry;
    using pcp::course::ScreenArea;
    struct Case {
        const char* name;
        std::string units; // units 1 to 4
        std::string expected;
    };
    const std::string faultAt = "module 7: page 2 entered from page 1 leaves unit ";
    const std::string tail =
        " showing: no unit of page 2 covers it and the page does not clear it (coming back)";
    // Unit 1 lies in the cleared rows 2 and 3 each time, so units 2 and 3 decide the result. In
    // the first case unit 3, at column 12, reaches column 8 when drawn 4 columns left, which is
    // just the left edge of unit 4. In the second, 'x' and 'y' at columns 6 and 7 both stick out,
    // but one message names the first. In the last, unit 3 starts at column 10: shifts of 1 and 2
    // stay covered, and 3 puts 'w' at column 7.
    const std::vector<Case> cases = {
        {"all covered or cleared",
         "unit 1 at 2,1 size 2x10 colour 7 on 1\n|abc\n"
         "unit 2 at 10,8 size 1x5 colour 7 on 1\n|xyz\n"
         "unit 3 at 11,12 size 1x4 colour 7 on 1\n|wxyz\n",
         ""},
        {"a character outside both",
         "unit 1 at 2,1 size 2x10 colour 7 on 1\n|abc\n"
         "unit 2 at 10,6 size 1x5 colour 7 on 1\n|xyz\n"
         "unit 3 at 11,12 size 1x4 colour 7 on 1\n|wxyz\n",
         faultAt + "2's 'x' at row 10, column 6" + tail},
        {"blank cells in the screen's colours do not show",
         "unit 1 at 2,1 size 2x10 colour 7 on 1\n|abc\n"
         "unit 2 at 10,1 size 1x10 colour 7 on 1\n|       xyz\n"
         "unit 3 at 11,12 size 1x4 colour 7 on 1\n|wxyz\n",
         ""},
        {"a blank cell in another colour shows",
         "unit 1 at 2,1 size 2x10 colour 7 on 1\n|abc\n"
         "unit 2 at 10,1 size 1x10 colour 7 on 4 blank\n"
         "unit 3 at 11,12 size 1x4 colour 7 on 1\n|wxyz\n",
         faultAt + "2's background at row 10, column 1" + tail},
        {"a unit drawn further left shows where it went",
         "unit 1 at 2,1 size 2x10 colour 7 on 1\n|abc\n"
         "unit 2 at 10,8 size 1x5 colour 7 on 1\n|xyz\n"
         "unit 3 at 11,10 size 1x4 colour 7 on 1\n|wxyz\n",
         faultAt + "3's 'w' at row 11, column 7 (drawn 3 columns left)" + tail},
    };
    const ScreenArea cleared[] = {{1, 1, 3, 80}};
    // Unit 3 is not on page 1, so this entry is what makes it count as left on the screen, at its
    // own place or up to 4 columns further left.
    const DrawnUnit alsoLeft[] = {{3, 4}};
    const PageEntry entries[] = {{.fromPage = 1,
                                  .leftUnits = alsoLeft,
                                  .toPage = 2,
                                  .cleared = cleared,
                                  .why = "coming back"}};
    const ModuleRequirements lists[] = {{7, {}, {}, entries}};
    for (const Case& c : cases) {
        const std::string data = "module 7\n" + c.units +
                                 "unit 4 at 9,8 size 3x15 colour 7 on 1 blank\n"
                                 "page 1: 1 2\npage 2: 4\n";
        const auto messages = pcp::course::checkRequirements(compile(data), lists);
        // The expectation looks at the first message, with an empty string for none; the next line
        // makes sure that no second one follows.
        EXPECT_EQ(messages.empty() ? std::string() : messages.front(), c.expected) << c.name;
        EXPECT_LE(messages.size(), 1u) << c.name;
    }
}

// Module 2 flashes fixed rectangles over its keyboard picture: each must sit on a key's box.
// The fixture draws a box at each rectangle, then spoils one corner or one page.
TEST(Requirements, Module2FlashesOnlyOnKeysOfItsPicture) {
    namespace opening = pcp::course::opening;
    // The strings mirror unit 2, which is 14 by 80 at row 12, column 1: string 0 is screen row 12
    // and character 0 is screen column 1.
    std::vector<std::string> rows(14, std::string(80, ' '));
    // Takes screen positions and draws in string indexes. The right Alt key at 23,39 with size 3x5
    // gets top 11, bottom 13, left 38 and right 42, so it ends on the last of the 14 strings. The
    // corners are set after the sides, which would otherwise overwrite them.
    const auto box = [&](const opening::Flash& r) {
        const int top = r.row - 12, bottom = top + r.height - 1;
        const int left = r.column - 1, right = left + r.width - 1;
        for (int c = left; c <= right; ++c)
            rows[top][c] = rows[bottom][c] = '-';
        for (int l = top; l <= bottom; ++l)
            rows[l][left] = rows[l][right] = '|';
        // Neighbouring keys share borders, so every corner is a crossing.
        rows[top][left] = rows[top][right] = rows[bottom][left] = rows[bottom][right] = '+';
    };
    // The boxes come from the same rectangles that the module flashes, so the picture follows if
    // one of them is moved.
    for (const auto* group : {&opening::pairA, &opening::pairB, &opening::pairC})
        for (const auto& r : *group)
            box(r);
    for (const auto& r : opening::singleD)
        box(r);
    // Drawing in ASCII keeps one byte to a column, so the strings can be indexed by column. The
    // line characters take several bytes each in UTF-8, so they are put in last, as the source
    // text is made.
    const auto sourceOf = [](std::vector<std::string> picture, const std::string& pages) {
        // The boxes are drawn in ASCII above and turned into the picture's characters here.
        std::string text;
        for (const std::string& row : picture) {
            // This bar marks a text line in the source and is not part of the picture; bars within
            // the picture are converted below.
            std::string line = "|";
            for (char ch : row) {
                switch (ch) {
                case '-':
                    line += "─";
                    break;
                case '|':
                    line += "│";
                    break;
                case '+':
                    line += "┼";
                    break;
                default:
                    line += ch;
                }
            }
            text += line + "\n";
        }
        return "module 2\nunit 2 at 12,1 size 14x80 colour 7 on 0\n" + text +
               "unit 3 at 2,1 size 1x10 colour 7 on 1\n|title\n" + pages;
    };
    // Pages 2 to 8 all draw unit 2, the keyboard picture; the last case takes it away from page 5
    // alone.
    const std::string allPages = "page 2: 3 2\npage 3: 3 2\npage 4: 3 2\npage 5: 3 2\n"
                                 "page 6: 3 2\npage 7: 3 2\npage 8: 3 2\n";
    // Works on a copy, so the intact rows remain for the case after it. A plain line at the corner
    // must be refused even though the rest of the box is still there.
    const auto altAt = [](std::vector<std::string> picture) {
        picture[11][38] = '-'; // the right Alt key's top left corner, at row 23, column 39
        return picture;
    };
    struct Case {
        const char* name;
        std::string source;
        std::string expected;
    } const cases[] = {
        {"every rectangle on a box", sourceOf(rows, allPages), ""},
        {"a corner that is only a line", sourceOf(altAt(rows), allPages),
         "module 2: the picture has no key corner at 23,39 for the Alt keys (23,39 size 3x5)"},
        {"a flashing page without the picture",
         sourceOf(rows, "page 2: 3 2\npage 3: 3 2\npage 4: 3 2\npage 5: 3\n"
                        "page 6: 3 2\npage 7: 3 2\npage 8: 3 2\n"),
         "module 2: page 5 must draw unit 2, the keyboard picture its keys flash on"},
    };
    // These are the module's real requirements and not a list made for the test, so a change to
    // them or to the flash rectangles is tested here too.
    const ModuleRequirements lists[] = {pcp::course::usingTheCourseRequirements()};
    for (const Case& c : cases) {
        const auto messages = pcp::course::checkRequirements(compile(c.source), lists);
        // Only the first message is compared, so a case does not say whether more of them follow.
        EXPECT_EQ(messages.empty() ? std::string() : messages.front(), c.expected) << c.name;
    }
}

} // namespace
