// SPDX-License-Identifier: GPL-2.0-or-later
// Printouts through the system's print spooler: each print is one job piped to `lp`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <sys/types.h>

#include "platform/printer.h"

namespace pcp::hosts {

class LpPrinter : public platform::PrinterDestination {
  public:
    static constexpr int64_t jobIdleUs = 2'000'000;

    // program is looked up on PATH (tests put a stand-in there); nowUs gives the time for the
    // idle rule (a steady clock by default).
    explicit LpPrinter(std::string program = "lp", std::function<int64_t()> nowUs = {});
    ~LpPrinter() override;
    LpPrinter(const LpPrinter&) = delete;
    LpPrinter& operator=(const LpPrinter&) = delete;

    // Pipes the bytes into the current job, starting one when none is open; a send that ends
    // with a form feed ends the job. No spooler is "not available"; a spooler that stops
    // reading or fails the job is a "device fault". A job ended by idleness that failed is
    // reported by the next send.
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;

    // Ends a job that has had no send for jobIdleUs. Call it now and then (every poll).
    void tick();
    // Ends the open job now (at exit).
    platform::PrinterStatus finishJob();
    // Told when a job that tick() ended failed (the course learns it at its next send).
    void onIdleJobFailed(std::function<void()> tell) { idleJobFailed_ = std::move(tell); }

  private:
    platform::PrinterStatus startJob();
    bool writeAll(const std::string& text);

    std::string program_;
    std::function<int64_t()> nowUs_;
    pid_t child_ = -1;
    int pipe_ = -1;
    int64_t lastSendUs_ = 0;
    platform::PrinterStatus deferred_ = platform::PrinterStatus::ok;
    std::function<void()> idleJobFailed_;
};

} // namespace pcp::hosts
