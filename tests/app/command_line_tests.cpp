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

TEST(CommandLine, OnlyTheProgramsOwnMessagesReachStandardError) {
    // With sound on: without a sound card the sound library's own complaints must not show.
    std::vector<std::string> env = baseEnvironment();
    env.push_back("TERM=xterm");
    const ProgramRun run = runProgram({"--terminal", "--data", PCPRIMER_DATA_DIR}, env);
    EXPECT_EQ(run.status, 1) << "standard input is no terminal";
    std::size_t at = 0;
    while (at < run.err.size()) {
        const std::size_t end = run.err.find('\n', at);
        const std::string line = run.err.substr(at, end - at);
        EXPECT_EQ(line.rfind("pcprimer: ", 0), 0u) << "a line not ours: " << line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // TERM=dumb is told before the sound is even tried: one line.
    env.back() = "TERM=dumb";
    const ProgramRun dumb = runProgram({"--terminal", "--data", PCPRIMER_DATA_DIR}, env);
    EXPECT_EQ(dumb.status, 2);
    EXPECT_EQ(lineCount(dumb.err), 1) << dumb.err;
}

TEST(CommandLine, HelpNamesTheSuspendKey) {
    const ProgramRun run = runProgram({"--help"}, baseEnvironment());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("z (suspend"), std::string::npos) << run.out;
}

} // namespace
} // namespace pcp::testing
