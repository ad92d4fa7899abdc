// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/printer_report.h"

namespace pcp::hosts {

using platform::PrinterStatus;

PrinterReport::PrinterReport(platform::PrinterDestination& destination, Kind kind,
                             std::string where, std::function<int64_t()> courseNowUs)
    : destination_(destination), kind_(kind), where_(std::move(where)),
      now_(std::move(courseNowUs)) {}

std::string PrinterReport::destinationName() const {
    switch (kind_) {
    case Kind::file:
        return where_;
    case Kind::spooler:
        return "the print spooler (lp)";
    case Kind::none:
        return "no printer (--printer none)";
    }
    return where_;
}

std::string PrinterReport::failureLine(PrinterStatus status) const {
    std::string why;
    switch (kind_) {
    case Kind::file:
        switch (status) {
        case PrinterStatus::outOfPaper:
            why = "the disk is full: " + where_;
            break;
        case PrinterStatus::notAvailable:
            why = "cannot write to " + where_;
            break;
        default:
            why = "writing to " + where_ + " failed";
            break;
        }
        break;
    case Kind::spooler:
        why = status == PrinterStatus::notAvailable
                  ? "there is no print spooler: the command lp could not be run"
                  : "the print spooler (lp) did not take the job";
        break;
    case Kind::none:
        why = "no printer is attached (--printer none)";
        break;
    }
    return "printout lost: " + why;
}

PrinterStatus PrinterReport::write(std::span<const uint8_t> bytes) {
    const int64_t now = now_();
    if (open_ && now - lastSendUs_ >= printoutGapUs) open_ = false;
    if (!open_) {
        open_ = true;
        openFailed_ = false;
        ++printed_;
    }
    lastSendUs_ = now;
    const PrinterStatus status = destination_.write(bytes);
    if (status != PrinterStatus::ok && !openFailed_) {
        openFailed_ = true;
        --printed_;
        ++failed_;
        if (tell_) tell_(failureLine(status));
    }
    // Sends soon after a failure (the rest of the printout, a quick retry) are the same
    // printout: it is told and counted once.
    if (!bytes.empty() && bytes.back() == '\f') open_ = false;
    return status;
}

void PrinterReport::lastPrintoutFailed(PrinterStatus status) {
    if (printed_ == 0 || openFailed_) return;
    openFailed_ = true;
    --printed_;
    ++failed_;
    if (tell_) tell_(failureLine(status));
}

std::string PrinterReport::summary() const {
    if (printed_ == 0 && failed_ == 0) return {};
    const auto count = [](int n) {
        return std::to_string(n) + (n == 1 ? " printout" : " printouts");
    };
    std::string line;
    if (printed_ > 0) line = count(printed_) + " went to " + destinationName();
    if (failed_ > 0) {
        if (!line.empty()) line += "; ";
        line += count(failed_) + (failed_ == 1 ? " was" : " were") + " lost";
        if (printed_ == 0) line += " (" + destinationName() + ")";
    }
    return line;
}

} // namespace pcp::hosts
