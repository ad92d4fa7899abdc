// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/printer.h"

namespace pcp::platform {

// Names printer states in words and passes print data and status queries on to the attached
// destination. The port keeps no data or status of its own, so each answer is the destination's,
// or notAvailable without one.
const char* printerStatusName(PrinterStatus status) {
    switch (status) {
    case PrinterStatus::ok: return "ok";
    case PrinterStatus::timeOut: return "time-out";
    case PrinterStatus::deviceFault: return "device fault";
    case PrinterStatus::outOfPaper: return "out of paper";
    case PrinterStatus::notAvailable: return "not available";
    }
    return "unknown";
}

PrinterStatus PrinterPort::send(std::span<const uint8_t> bytes) {
    if (destination_ == nullptr) return PrinterStatus::notAvailable;
    return destination_->write(bytes);
}

PrinterStatus PrinterPort::printoutStatus() const {
    if (destination_ == nullptr) return PrinterStatus::notAvailable;
    return destination_->printoutStatus();
}

PrinterStatus PrinterPort::send(std::string_view text) {
    // Views the text as bytes without copying; the span type selects the other overload, which
    // does the null check.
    return send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size()));
}

} // namespace pcp::platform
