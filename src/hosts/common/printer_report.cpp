// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/printer_report.h"

#include <algorithm>

namespace pcp::hosts {

using platform::PrinterStatus;

namespace {

// A send whose last byte other than line ends is a form feed: the page is out.
bool endsWithFormFeed(std::span<const uint8_t> bytes) {
    // "text\f\r\n" gives true. Line ends alone, or no bytes, bring n to 0 and give false.
    std::size_t n = bytes.size();
    while (n > 0 && (bytes[n - 1] == '\r' || bytes[n - 1] == '\n'))
        --n;
    return n > 0 && bytes[n - 1] == '\f';
}

} // namespace

// sink_ is null when the destination does not keep printouts apart, and the begin and end calls
// are then skipped. The destination is held by reference and must outlive the report.
PrinterReport::PrinterReport(platform::PrinterDestination& destination, Kind kind,
                             std::string where, std::function<int64_t()> courseNowUs)
    : destination_(destination), sink_(dynamic_cast<PrintoutSink*>(&destination)), kind_(kind),
      where_(std::move(where)), now_(std::move(courseNowUs)) {}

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
        // For a file, outOfPaper is worded as a full disk.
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
        // A spooler's statuses other than notAvailable share one wording, so a time-out reads like
        // a refusal.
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
    // The gap is tested here as well as in poll(), and before open_ is looked at, so a late send
    // starts a printout of its own. Sends at 0 and 1,999,999 us belong together; at 0 and
    // 2,000,000 us they are two.
    if (open_ && now - lastSendUs_ >= printoutGapUs) endPrintout();
    if (!open_) {
        open_ = true;
        // The entry is added first, so the new size is the printout's number, counting from 1.
        printouts_.push_back(PrinterStatus::ok);
        if (sink_ != nullptr) sink_->beginPrintout(static_cast<int>(printouts_.size()));
    }
    lastSendUs_ = now;
    const int number = static_cast<int>(printouts_.size());
    const PrinterStatus status = destination_.write(bytes);
    if (status != PrinterStatus::ok) {
        // The course gives up a print at its first error: what it sends next is a new print.
        fail(number, status);
        endPrintout();
    } else if (endsWithFormFeed(bytes)) {
        endPrintout();
    }
    return status;
}

// Reads the stored fate rather than the last write's result, so a refusal that settle() records
// later shows up here.
PrinterStatus PrinterReport::printoutStatus() const {
    return printouts_.empty() ? PrinterStatus::ok : printouts_.back();
}

void PrinterReport::poll() {
    // Without this, a printout that ends with no form feed would stay open until the next send or
    // the end of the program.
    if (open_ && now_() - lastSendUs_ >= printoutGapUs) endPrintout();
}

void PrinterReport::endPrintout() {
    // The guard pairs each end with one begin, so the sink hears nothing when this is called
    // again.
    if (!open_) return;
    open_ = false;
    if (sink_ != nullptr) sink_->endPrintout();
}

// The first failure stands: a later one for the same printout neither changes its fate nor gives a
// second notice. Numbers with no entry are ignored.
void PrinterReport::fail(int number, PrinterStatus status) {
    if (number < 1 || number > static_cast<int>(printouts_.size())) return;
    PrinterStatus& fate = printouts_[static_cast<std::size_t>(number - 1)];
    if (fate != PrinterStatus::ok) return; // told already
    fate = status;
    tell(failureLine(status));
}

// Only a refusal changes the printout's fate. An unfinished job or one left at the end stays ok,
// and so counts as printed in the summary.
void PrinterReport::settle(int number, PrintoutOutcome outcome) {
    switch (outcome) {
    case PrintoutOutcome::printed:
        break;
    case PrintoutOutcome::refused:
        fail(number, PrinterStatus::deviceFault);
        break;
    case PrintoutOutcome::unfinished:
        tell(fillIn(texts_->spoolerSlow, "n", std::to_string(spoolerPatienceUs / 1'000'000)));
        break;
    case PrintoutOutcome::leftAtEnd:
        ++leftAtEnd_; // told in one line with the others (leftAtEndLine)
        break;
    }
}

std::string PrinterReport::leftAtEndLine() const {
    if (leftAtEnd_ == 0) return {};
    return fillIn(texts_->spoolerBusyAtEnd[leftAtEnd_ == 1 ? 0 : 1], "n",
                  std::to_string(leftAtEnd_));
}

// Counts what is not known to be lost, which includes a printout still under way or still with the
// spooler.
int PrinterReport::printed() const {
    return static_cast<int>(std::count(printouts_.begin(), printouts_.end(), PrinterStatus::ok));
}

int PrinterReport::failed() const {
    return static_cast<int>(printouts_.size()) - printed();
}

std::string PrinterReport::summary() const {
    const int printed = this->printed();
    const int failed = this->failed();
    if (printed == 0 && failed == 0) return {};
    // The number goes in first and the path last, so nothing in the path is taken for the number's
    // place.
    const auto count = [this](const std::string_view (&forms)[2], int n) {
        return fillIn(fillIn(forms[n == 1 ? 0 : 1], "n", std::to_string(n)), "file", where_);
    };
    // With two printed and one lost, the plural form filled with 2 comes first, then "; " and the
    // singular lost form filled with 1. The destination's name is added only when nothing was
    // printed.
    std::string line;
    if (printed > 0)
        line = count(kind_ == Kind::spooler ? texts_->wentToSpooler : texts_->wentToFile, printed);
    if (failed > 0) {
        if (!line.empty()) line += "; ";
        line += count(texts_->lost, failed);
        if (printed == 0) line += " (" + destinationName() + ")";
    }
    return line;
}

} // namespace pcp::hosts
