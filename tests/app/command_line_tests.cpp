// SPDX-License-Identifier: GPL-2.0-or-later
// The program as a user starts it: what it says and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/run_program.h"

namespace pcp::testing {
namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, ATerminalThatCannotPlaceTextIsToldSoInOneLine) {
    for (const char* term : {"TERM=dumb", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(term ? term : "TERM unset");
        std::vector<std::string> env = baseEnvironment();
        if (term) env.push_back(term);
        const ProgramRun run =
            runProgram({"--terminal", "--no-sound", "--data", PCPRIMER_DATA_DIR}, env);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "no escape codes";
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("cannot show the course"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--window"), std::string::npos) << "what to use instead";
    }
}

TEST(CommandLine, HelpNamesTheSuspendKey) {
    const ProgramRun run = runProgram({"--help"}, baseEnvironment());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("z (suspend"), std::string::npos) << run.out;
}

} // namespace
} // namespace pcp::testing
