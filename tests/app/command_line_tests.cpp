// SPDX-License-Identifier: GPL-2.0-or-later
// The program as a user starts it: what it says and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "app/run_program.h"

namespace pcp::testing {
namespace {

// Each test runs the program with chosen arguments and environment, then checks its exit status
// and what it wrote. A refusal at the start must end with status 2 and a single line on standard
// error; lines are counted by their newlines, so one left unterminated would count as none. The
// runs build their environments from baseEnvironment(), and the test of faulty files makes its own
// temporary folder and removes it at the end.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, ATerminalThatCannotPlaceTextIsToldSoInOneLine) {
    // The null entry adds no TERM at all. Its cast gives the list one element type, and the checks
    // below keep the null pointer out of the trace and the environment.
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
        // When the last line has no newline, end is npos and substr() takes all that is left. The
        // break below is then needed: npos + 1 wraps to 0 and the loop would start again from the
        // first line.
        const std::size_t end = run.err.find('\n', at);
        const std::string line = run.err.substr(at, end - at);
        // Searching backwards from position 0 can match only at the start of the line, so an empty
        // line fails as well.
        EXPECT_EQ(line.rfind("pcprimer: ", 0), 0u) << "a line not ours: " << line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // TERM=dumb is told before the sound is even tried: one line.
    env.back() = "TERM=dumb";
    // The TERM pushed earlier is still the last entry, so it was replaced rather than given twice.
    const ProgramRun dumb = runProgram({"--terminal", "--data", PCPRIMER_DATA_DIR}, env);
    EXPECT_EQ(dumb.status, 2);
    EXPECT_EQ(lineCount(dumb.err), 1) << dumb.err;
}

TEST(CommandLine, HelpNamesTheSuspendKey) {
    const ProgramRun run = runProgram({"--help"}, baseEnvironment());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("z (suspend"), std::string::npos) << run.out;
}

// Faults of the command line's files and values are told in one line that names what is
// wrong, with exit status 2, before anything starts; nothing waits on a file that never ends.
TEST(CommandLine, FaultyFilesAndValuesAreOneLineAndExitTwo) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pcprimer-cmdline-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "no-writer").string();
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here.
    // Without it the cases below would test nothing, hence the ASSERT.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = (dir / "short.script").string();
    // The unnamed stream closes at the end of the statement, so the text is on file before a
    // program reads it.
    std::ofstream(script) << "wait 1\n";
    const std::string notAFont = (dir / "letter.txt").string();
    std::ofstream(notAFont) << "Dear reader, this is a letter and not a font.\n";
    const std::string missing = (dir / "no-such-folder").string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words; // the line holds each
    };
    const std::string data = PCPRIMER_DATA_DIR;
    // Each case has one fault among otherwise good arguments, so the line can only be about that
    // one. The clock cases include the seconds just outside the range: the last of 1979 and the
    // first of 2100.
    const Case cases[] = {
        {{"--headless", "--script", fifo, "--data", data}, {"script", fifo, "no writer"}},
        {{"--headless", "--script", script, "--font", fifo, "--data", data},
         {"font", fifo, "no writer"}},
        {{"--headless", "--script", script, "--font", notAFont, "--data", data},
         {"font", notAFont}},
        {{"--headless", "--script", script, "--data", missing}, {"--data", missing, "no such folder"}},
        {{"--headless", "--script", script, "--data", script}, {"--data", script, "not a folder"}},
        {{"--headless", "--script", script, "--data", data, "--clock", "1979-12-31 23:59:59"},
         {"--clock", "1980", "2099", "1979"}},
        {{"--headless", "--script", script, "--data", data, "--clock", "2100-01-01 00:00:00"},
         {"--clock", "1980", "2099", "2100"}},
        {{"--headless", "--script", script, "--data", data, "--clock", "0001-01-01 00:00:00"},
         {"--clock", "1980", "2099"}},
    };
    for (const Case& c : cases) {
        // The first three cases all end in --data and the same folder, so their traces are alike;
        // the error text in the messages tells them apart.
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
        const ProgramRun run = runProgram(c.args, baseEnvironment(), 10'000);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        for (const std::string& w : c.words)
            EXPECT_NE(run.err.find(w), std::string::npos) << w << " in " << run.err;
    }
    // The clock's own first and last years are taken.
    for (const char* when : {"1980-01-01 00:00:00", "2099-12-31 23:59:59"}) {
        // Together with the two refused seconds next to them, these pin both ends of the range
        // exactly.
        const ProgramRun run = runProgram(
            {"--headless", "--script", script, "--data", data, "--clock", when}, baseEnvironment());
        EXPECT_EQ(run.status, 0) << when << ": " << run.err;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pcp::testing
