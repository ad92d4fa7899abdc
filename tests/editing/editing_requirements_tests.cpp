// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "course/requirements.h"
#include "coursec/source_parser.h"

namespace pcp::course {
namespace {

std::string sourcePath(const std::string& edition) {
    return std::string(PCPRIMER_SOURCE_DIR) + "/course/" + edition + "/05-editing.course";
}

// A file that can't be opened gives an empty string and no failure here, so it shows only in what
// the caller then finds missing.
std::string shippedSource(const std::string& edition) {
    std::ifstream in(sourcePath(edition));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Checks the text it is handed, so a test can pass an altered copy while the file on disk stays as
// it is.
std::vector<std::string> problems(const std::string& edition, const std::string& source) {
    coursec::Diagnostics errors;
    const coursec::ParsedModule parsed =
        coursec::parseModuleSource(sourcePath(edition), source, errors);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
    // return one; after a parse error the check below still runs.
    EXPECT_TRUE(errors.empty());
    const ModuleRequirements list = editingRequirements();
    return checkRequirements(parsed.data, std::span<const ModuleRequirements>(&list, 1));
}

TEST(EditingRequirements, TheShippedDataOfBothEditionsFitsTheCode) {
    for (const char* edition : {"us", "de"})
        EXPECT_EQ(problems(edition, shippedSource(edition)), std::vector<std::string>{}) << edition;
}

// A line typed to the window's last column (73) must not run into the frame or a box.
TEST(EditingRequirements, TheColumnsBesideTheWindowStayBlank) {
    struct Case {
        std::string from, to, message;
    };
    // In the first case one space moves from inside the bar to behind it: the row keeps its width
    // and the edge goes from column 75 to 74.
    const std::vector<Case> cases = {
        // The frame's right edge right beside the window.
        {"|     │                                                                    │     \n",
         "|     │                                                                   │      \n",
         "unit 2 draws at row 4, column 74"},
        // The case box moved one column left, against the window.
        {"unit 10 at 4,76", "unit 10 at 4,74", "unit 10 draws at row 4, column 74"},
    };
    for (const Case& c : cases) {
        std::string source = shippedSource("us");
        const auto at = source.find(c.from);
        // Stops the test if the course text has changed, as replace() throws when given npos.
        ASSERT_NE(at, std::string::npos) << c.from;
        // Only the first match is altered, so one row or unit is enough to be reported.
        source.replace(at, c.from.size(), c.to);
        const auto found = problems("us", source);
        bool named = false;
        // A substring match over the whole list, because the change may cause other problems too,
        // in any order.
        for (const auto& p : found)
            named = named || p.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.to << " gave " << (found.empty() ? "nothing" : found.front());
    }
}

} // namespace
} // namespace pcp::course
