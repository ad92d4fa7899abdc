// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "course/requirements.h"
#include "coursec/source_parser.h"

namespace {

using pcp::course::ModuleData;
using pcp::course::ModuleRequirements;
using pcp::course::Requirement;
using Kind = Requirement::Kind;

// The tests compile module source and run it against lists of what the course code expects,
// comparing the messages that come back. A list holds size and place requirements, free-form check
// functions and page entries, and applies to one module number. An empty result means that
// everything was met. The page-entry test works on single screen cells: it finds what one page
// leaves visible after the next has cleared and drawn its areas.
ModuleData compile(const std::string& source) {
    pcp::coursec::Diagnostics errors;
    auto parsed = pcp::coursec::parseModuleSource("t.course", source, errors);
    EXPECT_TRUE(errors.empty()) << pcp::coursec::formatDiagnostic(errors.front());
    return parsed.data;
}

const char* const source = "module 6\n"
                           "unit 1 at 1,1 size 12x80 colour 7 on 0 blank\n"
                           "unit 2 at 20,5 size 3x66 colour 7 on 0 blank\n"
                           "unit 3 at 1,1 size 1x40 colour 7 on 0 link 127\n"
                           "text 127 size 2x40\n"
                           "|Bad command or file name\n"
                           "page 1: 1 2\n";

// A check returns an empty string when it is met and otherwise the message text. Page 1 lists two
// units, so this one reports.
std::string needsUnitThree(const ModuleData& data) {
    return data.pages.at(1).size() > 2 ? "" : "page 1 must show unit 3";
}
// The source has no page 9, so at() throws before anything can be returned.
std::string throwsOnMissingPage(const ModuleData& data) {
    return data.pages.at(9).empty() ? "" : "x";
}
std::string alwaysFine(const ModuleData&) {
    return {};
}

TEST(Requirements, EachKindReportsWhatIsWrongAndWhy) {
    // The numbers after the unit, page or record number are least and greatest height, least and
    // greatest width, least number of entries, row and column. A 0 leaves that property unchecked,
    // so an entry of zeroes asks only that the item exists.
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
    const pcp::course::RequirementCheck checks[] = {alwaysFine, needsUnitThree};
    const ModuleRequirements lists[] = {{6, list, checks}};

    // One requirement can give several messages: "fixed place" reports its row and its column
    // separately. An empty reason leaves out the parentheses, as for record 128. Record sizes come
    // from the text's own size, 2x40, and not from the linked unit's 1x40. Messages from the check
    // functions follow those of the list, with the module number put in front.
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
    // Module 6 has no page 99, so this would be reported if the list for module 5 were applied to
    // it.
    const Requirement list[] = {{Kind::page, 99, 0, 0, 0, 0, 0, 0, 0, "elsewhere"}};
    const ModuleRequirements lists[] = {{5, list, {}}};
    EXPECT_TRUE(pcp::course::checkRequirements(compile(source), lists).empty());
}

TEST(Requirements, UnitWithoutTextOrLinkIsReported) {
    // Data made by hand (not by the compiler) can hold a unit with neither.
    ModuleData data;
    data.module = 3;
    // A default unit has no text, no link and is not marked blank, so its existence alone does not
    // meet the requirement.
    data.units[5] = ModuleData::Unit{};
    const Requirement list[] = {{Kind::unit, 5, 0, 0, 0, 0, 0, 0, 0, "key picture"}};
    const ModuleRequirements lists[] = {{3, list, {}}};
    EXPECT_EQ(
        pcp::course::checkRequirements(data, lists),
        (std::vector<std::string>{"module 3: unit 5 has no text, link or blank (key picture)"}));
}

TEST(Requirements, ACheckThatThrowsBecomesAMessage) {
    const pcp::course::RequirementCheck checks[] = {throwsOnMissingPage};
    const ModuleRequirements lists[] = {{6, {}, checks}};
    const auto messages = pcp::course::checkRequirements(compile(source), lists);
    ASSERT_EQ(messages.size(), 1u);
    // The exception becomes a message instead of leaving checkRequirements(). Its own text depends
    // on the standard library, so only the prefix is compared.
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
    // Unit 3 in the first case covers columns 12 to 15, or 8 to 11 when drawn 4 columns left, all
    // inside unit 4. In the second case unit 2 starts at column 6, two columns outside. In the
    // last case unit 3 starts at column 10: shifts of 1 and 2 stay covered, and a shift of 3 puts
    // its w at column 7, so 3 is the shift reported.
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
    // Rows 1 to 3 over the full width, which takes away unit 1 on rows 2 and 3 in each case.
    const ScreenArea cleared[] = {{1, 1, 3, 80}};
    // Page 1 does not list unit 3, so it is named here as also left on the screen, at its place or
    // up to 4 columns left of it.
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
        EXPECT_EQ(messages.empty() ? std::string() : messages.front(), c.expected) << c.name;
        // Several cells of a unit may show, such as columns 1 to 7 in the case with another
        // background, but a unit is reported once, at the first such cell.
        EXPECT_LE(messages.size(), 1u) << c.name;
    }
}

} // namespace
