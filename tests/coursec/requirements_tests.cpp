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

std::string needsUnitThree(const ModuleData& data) {
    return data.pages.at(1).size() > 2 ? "" : "page 1 must show unit 3";
}
std::string throwsOnMissingPage(const ModuleData& data) {
    return data.pages.at(9).empty() ? "" : "x";
}
std::string alwaysFine(const ModuleData&) {
    return {};
}

TEST(Requirements, EachKindReportsWhatIsWrongAndWhy) {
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
    const Requirement list[] = {{Kind::page, 99, 0, 0, 0, 0, 0, 0, 0, "elsewhere"}};
    const ModuleRequirements lists[] = {{5, list, {}}};
    EXPECT_TRUE(pcp::course::checkRequirements(compile(source), lists).empty());
}

TEST(Requirements, UnitWithoutTextOrLinkIsReported) {
    // Data made by hand (not by the compiler) can hold a unit with neither.
    ModuleData data;
    data.module = 3;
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
    EXPECT_EQ(messages[0].rfind("module 6: a check could not run: ", 0), 0u) << messages[0];
}

} // namespace
