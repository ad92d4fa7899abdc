// SPDX-License-Identifier: GPL-2.0-or-later
// Tells the user what became of the printouts. The course handles a failed print quietly
// (the printer lesson tries again), so the user would never learn that a printout was lost
// or where the good ones went: this sits between the printer port and the destination, says
// so once for each printout that fails, and sums up at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "hosts/common/host_texts.h"
#include "platform/printer.h"

namespace pcp::hosts {

class PrinterReport : public platform::PrinterDestination {
  public:
    // Sends this far apart in course time belong to different printouts (a form feed ends
    // one too), as the course prints line by line.
    static constexpr int64_t printoutGapUs = 2'000'000;

    enum class Kind { file, spooler, none };

    // where: the file's path for a file; courseNowUs: the course clock.
    PrinterReport(platform::PrinterDestination& destination, Kind kind, std::string where,
                  std::function<int64_t()> courseNowUs);

    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;

    // The edition's wording (by default the US edition's).
    void setTexts(const HostTexts& texts) { texts_ = &texts; }

    // Called with one line (no newline) when a printout fails.
    void onFailure(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

    // The destination failed the last printout after taking it (a spooler's job).
    void lastPrintoutFailed(platform::PrinterStatus status);

    // One line on what became of the printouts, or empty when nothing was printed.
    std::string summary() const;
    int printed() const { return printed_; }
    int failed() const { return failed_; }

    // The failure line for a status (for tests and the hosts' wording alike).
    std::string failureLine(platform::PrinterStatus status) const;

  private:
    std::string destinationName() const;

    platform::PrinterDestination& destination_;
    Kind kind_;
    std::string where_;
    std::function<int64_t()> now_;
    std::function<void(const std::string&)> tell_;
    const HostTexts* texts_ = &hostTexts("us");
    bool open_ = false;        // a printout is under way
    bool openFailed_ = false;  // and has failed
    int64_t lastSendUs_ = 0;
    int printed_ = 0;
    int failed_ = 0;
};

} // namespace pcp::hosts
