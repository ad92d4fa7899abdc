// SPDX-License-Identifier: GPL-2.0-or-later
// Tells the user what became of the printouts. The course handles a failed print quietly
// (the printer lesson tries again), so the user would never learn that a printout was lost
// or where the good ones went: this sits between the printer port and the destination, keeps
// the printouts apart, says so once for each printout that fails, and sums up at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/host_texts.h"
#include "platform/printer.h"

namespace pcp::hosts {

// What a destination that makes one job of each printout (the print spooler) learns of a
// printout after its last write.
enum class PrintoutOutcome {
    printed,    // the job went through
    refused,    // the job failed: the printout is lost
    unfinished, // still not done after a long while: left to the spooler, the user told
    leftAtEnd,  // still not done when the program ends: left to the spooler, the user told
};

// A destination that keeps printouts apart is told where each begins and ends; it answers
// for a printout later by its number (PrinterReport::settle).
class PrintoutSink : public platform::PrinterDestination {
  public:
    virtual void beginPrintout(int number) = 0;
    virtual void endPrintout() = 0;
};

class PrinterReport : public platform::PrinterDestination {
  public:
    // Sends this far apart in course time belong to different printouts, as the course
    // prints line by line; a form feed that ends a send (line ends may follow it) ends one
    // too, and so does a send that fails: the course gives up a print at its first error.
    static constexpr int64_t printoutGapUs = 2'000'000;

    // How long a spooler may take over a job after its last write before the user is told
    // that it is left to the spooler.
    static constexpr int64_t spoolerPatienceUs = 20'000'000;

    enum class Kind { file, spooler, none };

    // where: the file's path for a file; courseNowUs: the course clock. A destination that
    // is a PrintoutSink is told where printouts begin and end.
    PrinterReport(platform::PrinterDestination& destination, Kind kind, std::string where,
                  std::function<int64_t()> courseNowUs);

    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;
    // The last printout's fate so far: its failure, also one that came after its writes.
    platform::PrinterStatus printoutStatus() const override;

    // Ends a printout that has had no send for printoutGapUs (call it every poll).
    void poll();
    // Ends the printout under way (at the end of the program).
    void endPrintout();

    // The edition's wording (by default the US edition's).
    void setTexts(const HostTexts& texts) { texts_ = &texts; }

    // Called with one line (no newline) when a printout fails or a spooler keeps one long.
    void onNotice(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

    // What became of printout number (1 for the first) after its writes.
    void settle(int number, PrintoutOutcome outcome);

    // One line on what became of the printouts, or empty when nothing was printed.
    std::string summary() const;
    // One line on the printouts the spooler had not finished at the end, or empty.
    std::string leftAtEndLine() const;
    int printed() const;
    int failed() const;

    // The failure line for a status (for tests and the hosts' wording alike).
    std::string failureLine(platform::PrinterStatus status) const;

  private:
    std::string destinationName() const;
    void fail(int number, platform::PrinterStatus status);
    void tell(const std::string& line) const {
        if (tell_) tell_(line);
    }

    platform::PrinterDestination& destination_;
    PrintoutSink* sink_ = nullptr;
    Kind kind_;
    std::string where_;
    std::function<int64_t()> now_;
    std::function<void(const std::string&)> tell_;
    const HostTexts* texts_ = &hostTexts("us");
    // The fate of each printout so far, the first at index 0: ok, or why it was lost.
    std::vector<platform::PrinterStatus> printouts_;
    bool open_ = false; // the last printout is still under way
    int leftAtEnd_ = 0;
    int64_t lastSendUs_ = 0;
};

} // namespace pcp::hosts
