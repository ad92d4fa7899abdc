// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/lp_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "hosts/common/file_printer.h"

namespace pcp::hosts {
namespace {

using platform::PrinterStatus;
namespace fs = std::filesystem;

// Runs LpPrinter against a shell script named lp that a fixture puts first on PATH. Text goes
// through a PrinterPort to the printer, which pipes it as UTF-8 to the command, and the script
// files each finished job under the next number for the test to read back. A job ends at a form
// feed, after an idle time noticed by tick(), or at finishJob(). Time comes from a counter the
// tests move by hand, so nothing waits for real seconds.
PrinterStatus send(LpPrinter& printer, std::string_view text) {
    platform::PrinterPort port;
    port.attach(&printer);
    return port.send(text);
}

// A stand-in spooler on PATH: `lp` as a shell script in a temporary folder; each job lands in
// jobs/N. PATH is put back afterwards.
class FakeSpooler : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("pcprimer-lp-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "jobs");
        const char* path = std::getenv("PATH");
        // Copied before setenv below replaces the value this pointer refers to.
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
        // The temporary stream closes the script here. Linux refuses to execute a file that is
        // still open for writing.
        std::ofstream(lp) << "#!/bin/sh\nJOBS='" << (dir_ / "jobs").string() << "'\n"
                          << body << "\n";
        fs::permissions(lp, fs::perms::owner_all);
    }
    std::vector<std::string> jobs() const {
        std::vector<std::string> out;
        // Jobs are numbered from 1 without gaps, so the first number that cannot be opened ends
        // the list.
        for (int n = 1;; ++n) {
            std::ifstream in(dir_ / "jobs" / std::to_string(n));
            if (!in) return out;
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
    }

    // A job shows in jobs/ only once the spooler has all of it, so a test never reads one
    // that is still coming in.
    static constexpr const char* keepJob =
        "n=$(ls \"$JOBS\" | wc -l); cat > \"$JOBS/.part$$\"; mv \"$JOBS/.part$$\" \"$JOBS/$((n + 1))\"";

    fs::path dir_;
    std::string oldPath_;
    int64_t now_ = 0;
    std::function<int64_t()> clock() {
        // The lambda reads now_ through this on each call, so a printer made earlier sees later
        // changes; the fixture must outlive it.
        return [this] { return now_; };
    }
};

TEST_F(FakeSpooler, EachPrintIsOneJobEndedByAFormFeed) {
    spooler(keepJob);
    LpPrinter printer("lp", clock());
    EXPECT_EQ(send(printer, "HELLO\r\n"), PrinterStatus::ok) << "a print in several sends";
    // The form feed ends the job that the first send opened, so both sends land in one file.
    EXPECT_EQ(send(printer, std::string("\xC9\xCD\xBB\r\n\f")), PrinterStatus::ok);
    EXPECT_EQ(send(printer, "SECOND\f"), PrinterStatus::ok);
    const auto got = jobs();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "HELLO\n\u2554\u2550\u2557\n\f") << "CP437 as UTF-8, the form feed kept";
    EXPECT_EQ(got[1], "SECOND\f");
}

TEST_F(FakeSpooler, TwoSecondsWithoutASendEndTheJob) {
    spooler(keepJob);
    LpPrinter printer("lp", clock());
    ASSERT_EQ(send(printer, "ONE\r\n"), PrinterStatus::ok);
    // One microsecond short of the limit, so tick() must leave the job open and TWO still joins
    // it.
    now_ += LpPrinter::jobIdleUs - 1;
    printer.tick();
    EXPECT_TRUE(jobs().empty()) << "still the same print";
    ASSERT_EQ(send(printer, "TWO\r\n"), PrinterStatus::ok);
    now_ += LpPrinter::jobIdleUs;
    printer.tick();
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0], "ONE\nTWO\n");
    ASSERT_EQ(send(printer, "THREE\r\n"), PrinterStatus::ok);
    // No form feed and no time has passed: finishJob alone hands over what is pending.
    printer.finishJob();
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(jobs()[1], "THREE\n");
}

TEST_F(FakeSpooler, FailuresReachTheCourseAsPrinterErrors) {
    struct Case {
        const char* name;
        const char* body; // empty: no spooler at all
        const char* text;
        PrinterStatus status;
    };
    const std::vector<Case> cases = {
        {"no spooler", "", "PAGE\f", PrinterStatus::notAvailable},
        {"job refused", "cat >/dev/null; exit 1", "PAGE\f", PrinterStatus::deviceFault},
        {"stops reading", "exit 0", nullptr, PrinterStatus::deviceFault},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ / "lp");
        // The printer is built before the script is written, so it has to look for the command
        // when text is sent, not in its constructor.
        LpPrinter printer(*c.body ? "lp" : "pcprimer-no-such-spooler", clock());
        if (*c.body) spooler(c.body);
        PrinterStatus status = PrinterStatus::ok;
        if (c.text != nullptr) {
            status = send(printer, c.text);
        } else {
            // Far more than a pipe holds, so the writes meet the closed end.
            const std::string big(1 << 20, 'x');
            // The script exits with 0 without reading, so the fault must come from the broken pipe
            // and not from the exit status. The loop stops at the first failure, after 4 MiB at
            // most.
            for (int i = 0; i < 4 && status == PrinterStatus::ok; ++i)
                status = send(printer, big);
        }
        EXPECT_EQ(status, c.status) << c.name << ": " << platform::printerStatusName(status);
    }
}

TEST_F(FakeSpooler, AFailedIdleJobIsReportedByTheNextSendAndLaterJobsPrint) {
    // While the file "refuse" exists, the script swallows the job and exits with 2; once it is
    // removed, the same script keeps jobs.
    spooler("if [ -e \"$JOBS/../refuse\" ]; then cat >/dev/null; exit 2; fi; " +
            std::string(keepJob));
    std::ofstream(dir_ / "refuse") << "";
    LpPrinter printer("lp", clock());
    ASSERT_EQ(send(printer, "LOST\r\n"), PrinterStatus::ok);
    now_ += LpPrinter::jobIdleUs;
    // The job fails here, but tick() gives the test no status, so the printer has to remember the
    // failure for the next send.
    printer.tick();
    fs::remove(dir_ / "refuse");
    // This send only delivers the old failure and its text is not printed: of the two AGAIN pages
    // sent, one job arrives.
    EXPECT_EQ(send(printer, "AGAIN\f"), PrinterStatus::deviceFault);
    EXPECT_EQ(send(printer, "AGAIN\f"), PrinterStatus::ok);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0], "AGAIN\f");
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
