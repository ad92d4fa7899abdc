// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "course/requirements.h"
#include "coursec/source_parser.h"

namespace pcp::course {
namespace {

const std::string shippedPath = std::string(PCPRIMER_SOURCE_DIR) + "/course/us/06-dos.course";

std::string shippedSource() {
    std::ifstream in(shippedPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> problems(const std::string& source) {
    coursec::Diagnostics errors;
    const coursec::ParsedModule parsed = coursec::parseModuleSource(shippedPath, source, errors);
    EXPECT_TRUE(errors.empty());
    const ModuleRequirements list = dosRequirements();
    return checkRequirements(parsed.data, std::span<const ModuleRequirements>(&list, 1));
}

TEST(DosRequirements, TheShippedDataFitsTheCode) {
    EXPECT_EQ(problems(shippedSource()), std::vector<std::string>{});
}

// Pages 6 to 11 blank only their side panels: what one page draws must not show on the next.
TEST(DosRequirements, PagesThatTurnWithoutClearingHideWhatThePageBeforeLeft) {
    struct Case {
        std::string from, to, message;
    };
    const std::vector<Case> cases = {
        // The system unit one column narrower: the drifting diskette's edge stays at column 42.
        {"unit 11 at 5,2 size 12x41", "unit 11 at 5,2 size 12x40",
         "page 7 entered from page 8 leaves unit 22's character 218 at row 8, column 42"},
        // A drive name lit in the picture, where page 8 keeps the system unit as it is.
        {"unit 65 at 8,48 size 1x28", "unit 65 at 12,8 size 1x28",
         "page 8 entered from page 9 leaves unit 65's background at row 12, column 8"},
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
