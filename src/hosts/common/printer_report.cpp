// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/printer_report.h"

namespace pcp::hosts {

using platform::PrinterStatus;

// Passes each send on to the destination, returns its status unchanged, and groups the sends into
// printouts to count them. A printout is counted in either printed_ or failed_, with open_ and
// openFailed_ remembering where the current one stands. lastPrintoutFailed corrects the count when
// the failure is learned later, and summary words the totals.
PrinterReport::PrinterReport(platform::PrinterDestination& destination, Kind kind,
                             std::string where, std::function<int64_t()> courseNowUs)
    : destination_(destination), kind_(kind), where_(std::move(where)),
      now_(std::move(courseNowUs)) {}

std::string PrinterReport::destinationName() const {
    switch (kind_) {
    case Kind::file:
        return where_;
    case Kind::spooler:
        return std::string(texts_->spoolerName);
    case Kind::none:
        return std::string(texts_->noPrinterName);
    }
    return where_;
}

std::string PrinterReport::failureLine(PrinterStatus status) const {
    std::string_view why;
    switch (kind_) {
    case Kind::file:
        switch (status) {
        case PrinterStatus::outOfPaper:
            why = texts_->diskFull;
            break;
        case PrinterStatus::notAvailable:
            why = texts_->cannotWrite;
            break;
        default:
            why = texts_->writeFailed;
            break;
        }
        break;
    case Kind::spooler:
        why = status == PrinterStatus::notAvailable ? texts_->noSpooler : texts_->spoolerRefused;
        break;
    case Kind::none:
        why = texts_->noPrinter;
        break;
    }
    return std::string(texts_->printoutLost) + fillIn(why, "file", where_);
}

PrinterStatus PrinterReport::write(std::span<const uint8_t> bytes) {
    const int64_t now = now_();
    // The gap runs from the last send, not from the printout's start: sends 1.5 s apart stay
    // together however many there are, while 2 s starts a new printout.
    if (open_ && now - lastSendUs_ >= printoutGapUs) open_ = false;
    if (!open_) {
        open_ = true;
        openFailed_ = false;
        // Counted as printed in advance; a failure moves it across, so printed_ 1 and failed_ 0
        // become 0 and 1.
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
    // openFailed_ outlasts the form feed that clears open_, so a printout already told as lost is
    // not counted again.
    if (printed_ == 0 || openFailed_) return;
    openFailed_ = true;
    --printed_;
    ++failed_;
    if (tell_) tell_(failureLine(status));
}

std::string PrinterReport::summary() const {
    if (printed_ == 0 && failed_ == 0) return {};
    const auto count = [this](const std::string_view (&forms)[2], int n) {
        // {n} is filled before {file}, so a path that happens to contain "{n}" stays as it is.
        return fillIn(fillIn(forms[n == 1 ? 0 : 1], "n", std::to_string(n)), "file", where_);
    };
    std::string line;
    if (printed_ > 0)
        line = count(kind_ == Kind::spooler ? texts_->wentToSpooler : texts_->wentToFile, printed_);
    if (failed_ > 0) {
        if (!line.empty()) line += "; ";
        line += count(texts_->lost, failed_);
        // With nothing printed, no first half has named the destination, so it is added here: "2
        // printouts were lost (out.txt)".
        if (printed_ == 0) line += " (" + destinationName() + ")";
    }
    return line;
}

} // namespace pcp::hosts
