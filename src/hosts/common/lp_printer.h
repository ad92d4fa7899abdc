// SPDX-License-Identifier: GPL-2.0-or-later
// Printouts through the system's print spooler: each printout is one job piped to `lp`.
// Nothing here waits on the spooler: the course's loop must go on answering keys whatever
// the spooler does, so jobs are looked after by polling, and one that takes too long is left
// to the spooler.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

#include "hosts/common/file_printer.h"
#include "hosts/common/printer_report.h"

namespace pcp::hosts {

class LpPrinter : public PrintoutSink {
  public:
    // How long one write may wait for a spooler that has stopped reading.
    static constexpr int64_t writeWaitUs = 500'000;

    // program is looked up on PATH (tests put a stand-in there); nowUs is the real time (a
    // steady clock by default), by which a job that has not finished patienceUs after its
    // last write is given up on.
    explicit LpPrinter(std::string program = "lp", std::function<int64_t()> nowUs = {},
                       int64_t patienceUs = PrinterReport::spoolerPatienceUs);
    ~LpPrinter() override;
    LpPrinter(const LpPrinter&) = delete;
    LpPrinter& operator=(const LpPrinter&) = delete;

    // Pipes the bytes into the printout's job, starting one when none is open. No spooler
    // is "not available"; a spooler that has gone is a "device fault", one that does not read
    // a "time-out". A failed write ends the job, and the rest of that printout is refused.
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;

    void beginPrintout(int number) override;
    // Closes the job's input: the spooler has it all and prints it. The next write starts a
    // new job.
    void endPrintout() override;

    // Looks after the jobs handed over, without waiting: each one's outcome is told once.
    void poll();
    // At the end: the open job is handed over, and the jobs still running get at most
    // graceUs (real time) to finish; those that do not are told as left to the spooler.
    void finish(int64_t graceUs);
    // Jobs handed over whose outcome is not known yet.
    int jobsRunning() const;

    // Told what became of a printout's job (by the printout's number).
    void onOutcome(std::function<void(int, PrintoutOutcome)> tell) { tell_ = std::move(tell); }

  private:
    struct Job {
        pid_t pid = -1;
        int number = 0;
        int64_t handedOverUs = 0;
        bool givenUp = false; // the user was told it is left to the spooler
    };

    platform::PrinterStatus startJob();
    platform::PrinterStatus writeAll(const std::string& text);
    void closeJob();
    void tell(int number, PrintoutOutcome outcome) const {
        if (tell_) tell_(number, outcome);
    }

    std::string program_;
    std::function<int64_t()> nowUs_;
    int64_t patienceUs_;
    std::function<void(int, PrintoutOutcome)> tell_;
    int number_ = 0;
    pid_t child_ = -1; // the open job
    int pipe_ = -1;
    platform::PrinterStatus refused_ = platform::PrinterStatus::ok; // of this printout
    PrintoutText text_;
    std::vector<Job> handedOver_;
};

} // namespace pcp::hosts
