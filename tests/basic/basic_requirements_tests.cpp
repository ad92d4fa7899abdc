// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "course/requirements.h"
#include "coursec/source_parser.h"

namespace pcp::course {
namespace {

// Where the shipped module lies: the files it includes are found beside it.
const std::string shippedPath = std::string(PCPRIMER_SOURCE_DIR) + "/course/us/07-basic.course";

// A file that cannot be opened gives an empty string here, not an error; in the altered-picture
// test the search for the text to replace then fails and its ASSERT_NE stops the test.
std::string shippedSource() {
    std::ifstream in(shippedPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source may be an altered copy, but it is parsed under the shipped path so that its includes
// still resolve. A parse error marks the test failed without ending it, and the requirements are
// then checked on whatever was parsed.
std::vector<std::string> problems(const std::string& source) {
    coursec::Diagnostics errors;
    const coursec::ParsedModule parsed =
        coursec::parseModuleSource(shippedPath, source, errors);
    EXPECT_TRUE(errors.empty());
    const ModuleRequirements list = basicRequirements();
    return checkRequirements(parsed.data, std::span<const ModuleRequirements>(&list, 1));
}

TEST(BasicRequirements, TheShippedDataFitsTheCode) {
    EXPECT_EQ(problems(shippedSource()), std::vector<std::string>{});
}

TEST(BasicRequirements, PicturesMustCarryTheBandsWhereTheDotsRun) {
    struct Case {
        std::string from, to, message;
    };
    const std::vector<Case> cases = {
        {"unit 75 at 7,69 size 5x1 colour 0 on 7 mono 0 on 7 blank",
         "unit 75 at 7,69 size 5x1 colour 7 on 1 blank", "row 7 column 69 must be a light band"},
        {"unit 54 at 19,7 size 1x24", "unit 54 at 19,7 size 2x24", "unit 54"},
        {"page 5: 60 61 62 63 10", "page 5: 60 61 62 10", "prompt A> at row 18"},
        {"unit 60 at 14,1 size 11x80", "unit 60 at 15,1 size 11x80", "row 25"},
        // The frame no wider than it looks: page 14's text shows beside it on page 13.
        {"unit 60 at 14,1 size 11x80", "unit 60 at 14,4 size 11x77",
         "page 13 entered from page 14 leaves unit 18's 'O' at row 15, column 3"},
        {"unit 23 at 2,3 size 10x76", "unit 23 at 4,3 size 10x76", "lesson area"},
        // A word beside a band: the dots would read as part of it.
        {"unit 73 at 12,17 size 3x6 colour 0 on 7 mono 0 on 7 blank",
         "unit 73 at 12,17 size 3x6 colour 0 on 7 mono 0 on 7\n|\n| GOTO",
         "page 2 row 13 column 18 must be blank"},
        // The monitor's frames leave the animation room for the time of day.
        {"unit 44 at 2,61 size 3x17 colour 7 on 0 blank",
         "unit 44 at 2,61 size 3x17 colour 7 on 0\n|\n|     09:00:01", "unit 44 must be blank"},
        {"unit 45 at 2,61 size 3x17", "unit 45 at 5,61 size 3x17", "unit 45 must cover row 3"},
        {"page 2: 70 71 72 73 74 75 76 41 48 5", "page 2: 70 71 72 73 74 75 76 48 5",
         "page 2 must show one of units 41 to 47"},
    };
    for (const Case& c : cases) {
        std::string source = shippedSource();
        const auto at = source.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        source.replace(at, c.from.size(), c.to);
        const auto found = problems(source);
        bool named = false;
        for (const auto& p : found)
            named = named || p.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.to << " gave " << (found.empty() ? "nothing" : found.front());
    }
}

} // namespace
} // namespace pcp::course
