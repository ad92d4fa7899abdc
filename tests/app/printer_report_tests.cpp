// SPDX-License-Identifier: GPL-2.0-or-later
// What the user is told about printouts: a lost one where it happens, all of them at the end,
// a folder that is not there before anything starts, and spooler jobs by course time.
#include "hosts/common/printer_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_program.h"

namespace pcp::testing {
namespace {

namespace fs = std::filesystem;
using platform::PrinterStatus;

// Answers each write with the next status of a list (ok when it runs out).
class ScriptedPrinter : public platform::PrinterDestination {
  public:
    explicit ScriptedPrinter(std::vector<PrinterStatus> answers) : answers_(std::move(answers)) {}
    // The bytes are ignored and each call uses up one answer, so a test's list must follow the
    // order of the writes that arrive here.
    PrinterStatus write(std::span<const uint8_t>) override {
        return next_ < answers_.size() ? answers_[next_++] : PrinterStatus::ok;
    }

  private:
    std::vector<PrinterStatus> answers_;
    std::size_t next_ = 0;
};

TEST(PrinterReport, EachPrintoutIsCountedOnceWhereItWent) {
    using Kind = hosts::PrinterReport::Kind;
    // The report's clock reads this variable by reference, so adding to it passes time without any
    // waiting.
    int64_t now = 0;
    // The numbers on the right are printouts, not writes: the first printout is sent in two writes
    // and so needs two answers.
    ScriptedPrinter destination({PrinterStatus::ok, PrinterStatus::ok, // 1
                                 PrinterStatus::outOfPaper,            // 2
                                 PrinterStatus::ok,                    // 3
                                 PrinterStatus::ok});                  // 4
    hosts::PrinterReport report(destination, Kind::file, "/tmp/p.txt", [&] { return now; });
    std::vector<std::string> told;
    report.onNotice([&](const std::string& line) { told.push_back(line); });
    const auto send = [&](std::string_view text) {
        // The span only views the caller's text as bytes; the literals passed below outlive the
        // call.
        return report.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    };
    send("A\r\n");
    now += 100'000;
    send("B\r\n"); // the same printout: lines come close together
    now += 5'000'000;
    // The pause before this line is fifty times the one between A and B, so C opens the second
    // printout, and its write meets the outOfPaper answer.
    EXPECT_EQ(send("C\r\n"), PrinterStatus::outOfPaper);
    EXPECT_EQ(report.printoutStatus(), PrinterStatus::outOfPaper);
    now += 100'000;
    // The course gives up a print at its error: what comes next, however soon, is a print
    // of its own, and starts clean.
    EXPECT_EQ(send("D\r\n\f\r\n"), PrinterStatus::ok);
    // The status is that of the latest printout, so the third one's success replaces the failure
    // of the second.
    EXPECT_EQ(report.printoutStatus(), PrinterStatus::ok);
    now += 100'000;
    send("E\r\n"); // after a form feed and its line end: another printout
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "printout lost: the disk is full: /tmp/p.txt");
    // Printouts 1, 3 and 4 arrived and 2 was lost. A and B count once, although they were two
    // writes.
    EXPECT_EQ(report.summary(), "3 printouts went to /tmp/p.txt; 1 printout was lost");

    // A failure that comes after the writes (a spooler's job) is its own printout's.
    report.settle(3, hosts::PrintoutOutcome::refused);
    // Settling the third again must change nothing, and the second was already lost when its write
    // failed. Only the first of these three calls moves a printout, from 3 and 1 to 2 and 2.
    report.settle(3, hosts::PrintoutOutcome::refused);
    report.settle(2, hosts::PrintoutOutcome::refused);
    EXPECT_EQ(report.printoutStatus(), PrinterStatus::ok) << "the last printout is 4";
    ASSERT_EQ(told.size(), 2u) << "told once, and a lost one not again";
    EXPECT_EQ(report.summary(), "2 printouts went to /tmp/p.txt; 2 printouts were lost");

    struct Case {
        Kind kind;
        PrinterStatus status;
        std::string line;
        std::string summary;
    };
    // The same status reads differently by kind: notAvailable means no lp command for the spooler
    // but an unwritable path for a file. The spooler cases are given /x/p.txt too, and their lines
    // must not mention it.
    for (const Case& c : {
             Case{Kind::spooler, PrinterStatus::notAvailable,
                  "printout lost: there is no print spooler: the command lp could not be run",
                  "1 printout was lost (the print spooler (lp))"},
             Case{Kind::spooler, PrinterStatus::deviceFault,
                  "printout lost: the print spooler (lp) did not take the job",
                  "1 printout was lost (the print spooler (lp))"},
             Case{Kind::file, PrinterStatus::notAvailable, "printout lost: cannot write to /x/p.txt",
                  "1 printout was lost (/x/p.txt)"},
         }) {
        ScriptedPrinter failing({c.status});
        hosts::PrinterReport r(failing, c.kind, "/x/p.txt", [] { return int64_t{0}; });
        std::vector<std::string> lines;
        r.onNotice([&](const std::string& line) { lines.push_back(line); });
        // Even a write of no bytes opens a printout and meets the scripted failure, which is
        // enough for one notice.
        r.write({});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
        EXPECT_EQ(r.summary(), c.summary);
    }
    ScriptedPrinter quiet({});
    EXPECT_EQ(hosts::PrinterReport(quiet, Kind::file, "p", [] { return int64_t{0}; }).summary(),
              "")
        << "nothing printed, nothing said";
}

// Module 7's LLIST, twice, a few course seconds apart (in far less real time).
std::string twoListingsScript() {
    // The script walks the course by keys alone, so it depends on the order of the menu and on the
    // number of pages before each prompt. A change to either can leave it typing in the wrong
    // place.
    std::string s = "wait 10\nkey Esc\nwait 0.3\n";
    for (int i = 0; i < 5; ++i) s += "key Down\n";
    // The wait of 4 after the first LLIST is what makes the second a printout of its own; the
    // tests below count two because of it.
    s += "key Enter\nwait 0.5\nkey PgDn\nwait 4\nkey PgDn\nwait 4\nkey PgDn\nwait 0.3\n"
         "key PgDn\nwait 0.3\ntype basic\nkey Enter\nwait 0.3\nkey PgDn\nwait 0.3\n"
         "type load \"clock\nkey Enter\nwait 0.3\nkey PgDn\nwait 0.3\nkey PgDn\nwait 0.3\n"
         "key PgDn\nwait 0.3\n"
         "type LLIST\nkey Enter\nwait 4\ntype LLIST\nkey Enter\nwait 4\nprinter\n";
    return s;
}

// Gives each test a folder of its own with the key script in it, and a run() that plays the script
// headless with the printer the test names. What the tests write goes into that folder, so
// TearDown() clears it away.
class PrinterRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests apart, whether they run in one process or
        // in several at once.
        dir_ = fs::temp_directory_path() /
               ("pcprimer-printer-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a run that was cut short may have left a folder of this
        // name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "listings.script") << twoListingsScript();
    }
    void TearDown() override { fs::remove_all(dir_); }
    ProgramRun run(const std::string& printer, std::vector<std::string> env = baseEnvironment()) {
        return runProgram({"--headless", "--script", (dir_ / "listings.script").string(),
                           "--data", PCPRIMER_DATA_DIR, "--printer", printer},
                          env);
    }
    fs::path dir_;
};

TEST_F(PrinterRun, PrintoutsToAFileAreSummedUpAtTheEnd) {
    const std::string file = (dir_ / "out.txt").string();
    const ProgramRun r = run(file);
    EXPECT_EQ(r.status, 0) << r.err;
    // Checked before the notices, so that a script that lost its way in the course shows as that
    // and not as a wrong count.
    ASSERT_NE(r.out.find("PRINT TIME$"), std::string::npos) << "the script printed nothing:\n" << r.out;
    EXPECT_EQ(r.err, "pcprimer: 2 printouts went to " + file + "\n");
}

TEST_F(PrinterRun, AFullDiskIsToldForEachPrintoutAndSummedUp) {
    // On Linux this device refuses every write as if the disk were full, which gives the error
    // without filling a real one.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const ProgramRun r = run("/dev/full");
    // Lost printouts do not make the run fail: the user is told, and the program still ends with
    // 0.
    EXPECT_EQ(r.status, 0);
    // Comparing the whole text fixes the order, one notice for each listing and then the sum, and
    // shows that no part about printouts that arrived is added when there are none.
    EXPECT_EQ(r.err, "pcprimer: printout lost: the disk is full: /dev/full\n"
                     "pcprimer: printout lost: the disk is full: /dev/full\n"
                     "pcprimer: 2 printouts were lost (/dev/full)\n");
}

TEST_F(PrinterRun, NoSpoolerIsToldWhereThePrintoutDidNotGo) {
    // A PATH without lp.
    std::vector<std::string> env{"PATH=" + dir_.string(), "HOME=" + dir_.string()};
    // The search path is only the test's folder, which holds just the script, so lp is not found
    // even on a machine that has one.
    const ProgramRun r = run("lp", env);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("pcprimer: printout lost: there is no print spooler"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("pcprimer: 2 printouts were lost (the print spooler (lp))"),
              std::string::npos)
        << r.err;
}

TEST_F(PrinterRun, SpoolerJobsAreSeparatedByCourseTime) {
    // A stand-in lp that keeps each job in a file of its own.
    const fs::path lp = dir_ / "lp";
    // The shell puts its own process id for $$, so each start of lp writes a different file, and
    // the number of files is the number of jobs.
    std::ofstream(lp) << "#!/bin/sh\ncat > \"" << dir_.string() << "/job.$$\"\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started as lp.
    fs::permissions(lp, fs::perms::owner_all);
    std::vector<std::string> env{"PATH=" + dir_.string() + ":/usr/bin:/bin",
                                 "HOME=" + dir_.string()};
    // The test's folder comes first in PATH, so this lp is found before a real one; the system
    // folders after it are there for cat.
    const ProgramRun r = run("lp", env);
    EXPECT_EQ(r.status, 0) << r.err;
    int jobs = 0;
    // The folder also holds lp and the key script, so only names that begin with job. are counted.
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().rfind("job.", 0) == 0) ++jobs;
    EXPECT_EQ(jobs, 2) << "two listings four course seconds apart are two jobs";
    EXPECT_EQ(r.err, "pcprimer: 2 printouts went to the print spooler (lp)\n");
}

// The notices and the summary speak the edition's language: the one asked for, else the
// locale's, also when --data names the course data.
TEST_F(PrinterRun, TheNoticesSpeakTheEditionsLanguage) {
    const std::string file = (dir_ / "out.txt").string();
    const std::string script = (dir_ / "listings.script").string();
    struct Case {
        std::vector<std::string> args;
        std::string lang;
        std::string err;
    };
    // The cases set the sources of the language against each other: the locale alone, German asked
    // for under LANG=C, English asked for under a German locale, and an Austrian locale through
    // LC_ALL, which gives the German texts too.
    const Case cases[] = {
        {{"--printer", file}, "LANG=de_DE.UTF-8",
         "pcprimer: 2 Ausdrucke gingen in die Datei " + file + "\n"},
        {{"--printer", "/dev/full", "--edition", "de"}, "LANG=C",
         "pcprimer: Ausdruck verloren: der Datentr\u00e4ger ist voll: /dev/full\n"
         "pcprimer: Ausdruck verloren: der Datentr\u00e4ger ist voll: /dev/full\n"
         "pcprimer: 2 Ausdrucke gingen verloren (/dev/full)\n"},
        {{"--printer", file, "--edition", "us"}, "LANG=de_DE.UTF-8",
         "pcprimer: 2 printouts went to " + file + "\n"},
        {{"--printer", file, "--data", PCPRIMER_DATA_DIR}, "LC_ALL=de_AT.UTF-8",
         "pcprimer: 2 Ausdrucke gingen in die Datei " + file + "\n"},
    };
    for (const Case& c : cases) {
        // The arguments and the environment are built afresh for each case, so no language setting
        // carries over to the next.
        std::vector<std::string> args{"--headless", "--script", script};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = baseEnvironment();
        env.push_back(c.lang);
        const ProgramRun r = runProgram(args, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err) << c.lang << " " << c.args.back();
        // Each case starts without an output file. After the /dev/full case there is none to
        // remove, and remove() then just returns false.
        fs::remove(file);
    }
}

TEST_F(PrinterRun, AFolderTheUserNamedMustExist) {
    // The folder is what is missing here, not merely the file; a missing file in an existing
    // folder is the normal case tested above.
    const fs::path missing = dir_ / "no-such-folder" / "out.txt";
    const ProgramRun r = run(missing.string());
    // Status 2 sets this refusal at the start apart from a printout lost on the way, which leaves
    // the status at 0.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("there is no folder"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing ran";
    EXPECT_FALSE(fs::exists(missing.parent_path())) << "the folder was made";
}

TEST_F(PrinterRun, TheDefaultFolderIsMadeWhenMissing) {
    std::vector<std::string> env = baseEnvironment();
    env.push_back("XDG_DATA_HOME=" + (dir_ / "data").string());
    // With --help the program prints its text, which includes the default place for printouts.
    // XDG_DATA_HOME points into the test's folder, so the path expected is known and the user's
    // own data folder is not involved.
    const ProgramRun r = runProgram({"--window", "--data", PCPRIMER_DATA_DIR, "--help"}, env);
    EXPECT_NE(r.out.find((dir_ / "data" / "pcprimer" / "printout.txt").string()),
              std::string::npos)
        << "--help names the default place";
}

} // namespace
} // namespace pcp::testing
