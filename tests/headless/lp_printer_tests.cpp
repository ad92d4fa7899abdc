// SPDX-License-Identifier: GPL-2.0-or-later
// The print spooler behind the printout report, as main puts them together: one job for each
// printout, nothing that waits on the spooler, and each printout's fate its own.
#include "hosts/common/lp_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "hosts/common/file_printer.h"
#include "hosts/common/printer_report.h"

namespace pcp::hosts {
namespace {

using platform::PrinterStatus;
namespace fs = std::filesystem;

int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stand-in spooler on PATH: `lp` as a shell script in a temporary folder, and the chain
// main builds on it: the port, the printout report on the course clock (courseNow_), the
// spooler on the real clock (or realNow_ once a test sets it). PATH is put back afterwards.
class FakeSpooler : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pcprimer-lp-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "jobs");
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // body runs with the job on standard input and $JOBS the folder of jobs.
    void spooler(const std::string& body) {
        const fs::path lp = dir_ / "lp";
        std::ofstream(lp) << "#!/bin/sh\nJOBS='" << (dir_ / "jobs").string() << "'\n"
                          << body << "\n";
        fs::permissions(lp, fs::perms::owner_all);
    }
    // The jobs the spooler kept, in no particular order (it may run several at once), sorted.
    std::vector<std::string> jobs() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_ / "jobs")) {
            if (entry.path().filename().string()[0] == '.') continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Keeps each job in a file of its own in jobs/; it shows only once the spooler has all
    // of it.
    static constexpr const char* keepJob =
        "cat > \"$JOBS/.part$$\"; mv \"$JOBS/.part$$\" \"$JOBS/job$$\"";

    // The chain as main builds it.
    struct Chain {
        LpPrinter lp;
        PrinterReport report;
        platform::PrinterPort port;
        std::vector<std::string> told;
        Chain(FakeSpooler& t, std::function<int64_t()> realNow)
            : lp("lp", std::move(realNow)),
              report(lp, PrinterReport::Kind::spooler, "", [&t] { return t.courseNow_; }) {
            lp.onOutcome([this](int n, PrintoutOutcome o) { report.settle(n, o); });
            report.onNotice([this](const std::string& line) { told.push_back(line); });
            port.attach(&report);
        }
        PrinterStatus send(std::string_view text) { return port.send(text); }
        // What the hosts do on every poll; each call must come back at once.
        void poll() {
            const int64_t start = steadyMicros();
            report.poll();
            lp.poll();
            EXPECT_LT(steadyMicros() - start, 100'000) << "a poll waited on the spooler";
        }
        // Polls (as the hosts do) until the spooler has finished every job handed over.
        void pollUntilDone(int64_t realUs = 10'000'000) {
            const int64_t until = steadyMicros() + realUs;
            for (;;) {
                poll();
                if (lp.jobsRunning() == 0 || steadyMicros() > until) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    };

    fs::path dir_;
    std::string oldPath_;
    int64_t courseNow_ = 0;
};

TEST_F(FakeSpooler, AFormFeedEndsAPrintoutAndSoDoesAPause) {
    spooler(keepJob);
    Chain c(*this, {});
    // The editor's print: lines filled with blanks to its width, then a form feed and a line
    // end. Three of them a course second apart are three jobs.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(c.send("PRINT " + std::to_string(i) + "      \r\n"), PrinterStatus::ok);
        ASSERT_EQ(c.send(std::string("\xC9\xCD\xBB   \r\n \r\n")), PrinterStatus::ok);
        ASSERT_EQ(c.send("\f\r\n"), PrinterStatus::ok);
        courseNow_ += 1'000'000;
        c.poll();
    }
    // A listing without a form feed ends when nothing more comes for two seconds.
    ASSERT_EQ(c.send("10 CLS\r\n"), PrinterStatus::ok);
    courseNow_ += PrinterReport::printoutGapUs - 1;
    c.poll();
    ASSERT_EQ(c.send("20 END\r\n"), PrinterStatus::ok);
    courseNow_ += PrinterReport::printoutGapUs;
    c.poll();
    ASSERT_EQ(c.send("LAST   \r\n"), PrinterStatus::ok); // handed over at the end
    c.lp.finish(5'000'000);
    // Sorted: "10 CLS", "LAST", then the three prints. CP437 as UTF-8, no blanks at the line
    // ends, the form feed kept.
    const std::vector<std::string> want = {
        "10 CLS\n20 END\n", "LAST\n", "PRINT 1\n\u2554\u2550\u2557\n\n\f\n",
        "PRINT 2\n\u2554\u2550\u2557\n\n\f\n", "PRINT 3\n\u2554\u2550\u2557\n\n\f\n"};
    EXPECT_EQ(jobs(), want);
    EXPECT_TRUE(c.told.empty());
    EXPECT_EQ(c.report.summary(), "5 printouts went to the print spooler (lp)");
}

TEST_F(FakeSpooler, AFailedJobIsItsOwnAndTheNextPrintoutReachesTheSpoolerWhole) {
    // The first job is refused after the spooler has read it; later ones are kept.
    spooler("if mkdir \"$JOBS/../refused\" 2>/dev/null; then cat >/dev/null; exit 2; fi; " +
            std::string(keepJob));
    Chain c(*this, {});
    ASSERT_EQ(c.send("LOST\r\n"), PrinterStatus::ok) << "the spooler takes the job first";
    ASSERT_EQ(c.send("\f\r\n"), PrinterStatus::ok);
    c.pollUntilDone();
    ASSERT_EQ(c.told.size(), 1u);
    EXPECT_EQ(c.told[0], "printout lost: the print spooler (lp) did not take the job");
    EXPECT_EQ(c.port.printoutStatus(), PrinterStatus::deviceFault)
        << "the course can learn that its print is lost";

    courseNow_ += 1'000'000;
    for (const char* line : {"AGAIN 1\r\n", "AGAIN 2\r\n", "\f\r\n"})
        EXPECT_EQ(c.send(line), PrinterStatus::ok) << "the old failure is not the new print's";
    EXPECT_EQ(c.port.printoutStatus(), PrinterStatus::ok);
    c.pollUntilDone();
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0], "AGAIN 1\nAGAIN 2\n\f\n");
    EXPECT_EQ(c.told.size(), 1u);
    EXPECT_EQ(c.report.summary(), "1 printout went to the print spooler (lp); 1 printout was lost");
}

TEST_F(FakeSpooler, ASpoolerThatDoesNotExitIsNotWaitedFor) {
    // It reads the job and then keeps going; its process group is killed afterwards.
    spooler("echo $$ >> \"$JOBS/../pids\"; cat >/dev/null; exec sleep 30");
    int64_t realNow = 0;
    Chain c(*this, [&realNow] { return realNow; });
    ASSERT_EQ(c.send("PAGE\r\n\f\r\n"), PrinterStatus::ok);
    for (int i = 0; i < 20; ++i) {
        c.poll();
        realNow += 500'000;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(c.told.empty()) << "ten seconds is not yet long";
    realNow += PrinterReport::spoolerPatienceUs;
    c.poll();
    c.poll();
    ASSERT_EQ(c.told.size(), 1u) << "told once";
    EXPECT_EQ(c.told[0],
              "the print spooler (lp) is still busy with a printout after 20 s; left to it")
        << "on a terminal's 80 columns";

    // A second job still running at the end is left to the spooler after the grace.
    ASSERT_EQ(c.send("MORE\r\n"), PrinterStatus::ok);
    const int64_t start = steadyMicros();
    c.report.endPrintout();
    c.lp.finish(200'000);
    EXPECT_LT(steadyMicros() - start, 1'000'000);
    EXPECT_EQ(c.report.leftAtEndLine(),
              "the print spooler (lp) was still busy with 1 printout at the end; it is left to it");
    EXPECT_EQ(c.report.summary(), "2 printouts went to the print spooler (lp)");

    std::ifstream pids(dir_ / "pids");
    for (pid_t pid = 0; pids >> pid;)
        if (pid > 0) ::kill(-pid, SIGKILL); // each job has a session of its own
}

TEST_F(FakeSpooler, WritesThatFailReachTheCourseAsPrinterErrors) {
    struct Case {
        const char* name;
        const char* body; // empty: no spooler at all
        PrinterStatus status;
    };
    const std::vector<Case> cases = {
        {"no spooler", "", PrinterStatus::notAvailable},
        {"gone without reading", "exit 0", PrinterStatus::deviceFault},
        {"alive but not reading", "exec sleep 3", PrinterStatus::timeOut},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ / "lp");
        if (*c.body) spooler(c.body);
        LpPrinter printer(*c.body ? "lp" : "pcprimer-no-such-spooler");
        printer.beginPrintout(1);
        platform::PrinterPort port;
        port.attach(&printer);
        // Far more than a pipe holds, so the writes meet a closed or full pipe.
        const std::string big(1 << 20, 'x');
        PrinterStatus status = PrinterStatus::ok;
        const int64_t start = steadyMicros();
        for (int i = 0; i < 4 && status == PrinterStatus::ok; ++i)
            status = port.send(big);
        EXPECT_EQ(status, c.status) << c.name << ": " << platform::printerStatusName(status);
        EXPECT_LT(steadyMicros() - start, 3 * LpPrinter::writeWaitUs) << c.name;
        EXPECT_EQ(port.send("REST\r\n"), c.status)
            << c.name << ": the rest of a failed printout is no job of its own";
        printer.endPrintout();
        printer.finish(0);
    }
}

TEST(PrintoutText, BlanksAtLineEndsGoAndEverythingElseStays) {
    struct Case {
        std::vector<std::string> writes;
        std::string text;
    };
    const Case cases[] = {
        {{"AB   \r\n"}, "AB\n"},
        {{"   \r\n", " \r\n"}, "\n\n"},
        {{"A B  C \r\n"}, "A B  C\n"},
        {{"AB  ", "  CD\r\n"}, "AB    CD\n"}, // a line in pieces keeps its inner blanks
        {{"AB  ", "\r\n"}, "AB\n"},
        {{"END   \f\r\n"}, "END\f\n"},
        {{"\xB0  \r\n"}, "\u2591\n"},
    };
    for (const Case& c : cases) {
        PrintoutText text;
        std::string got;
        for (const std::string& w : c.writes)
            got += text.convert({reinterpret_cast<const uint8_t*>(w.data()), w.size()});
        EXPECT_EQ(got, c.text) << c.writes[0];
    }
}

TEST(AbsentPrinterTest, EverySendIsNotAvailable) {
    AbsentPrinter none;
    platform::PrinterPort port;
    port.attach(&none);
    EXPECT_EQ(port.send("X"), PrinterStatus::notAvailable);
    // Even an empty send reports the missing printer.
    EXPECT_EQ(port.send(""), PrinterStatus::notAvailable);
}

} // namespace
} // namespace pcp::hosts
