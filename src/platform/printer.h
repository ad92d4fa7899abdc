// SPDX-License-Identifier: GPL-2.0-or-later
// The first parallel port. A host attaches a destination; without one every print fails as
// "not available".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pcp::platform {

enum class PrinterStatus : uint8_t { ok, timeOut, deviceFault, outOfPaper, notAvailable };

const char* printerStatusName(PrinterStatus status);

class PrinterDestination {
  public:
    virtual ~PrinterDestination() = default;
    // Takes the bytes whole or fails; a failure must leave what was taken before intact.
    virtual PrinterStatus write(std::span<const uint8_t> bytes) = 0;
    // What became of the printout the last write belonged to, as far as is known now: ok
    // while nothing speaks against it. A print spooler takes a job first and may refuse it
    // later, so a printout whose every write went through can still turn out lost.
    virtual PrinterStatus printoutStatus() const { return PrinterStatus::ok; }
};

class PrinterPort {
  public:
    void attach(PrinterDestination* destination) { destination_ = destination; }
    PrinterStatus send(std::span<const uint8_t> bytes);
    PrinterStatus send(std::string_view text);
    // The destination's printoutStatus(); "not available" with none attached.
    PrinterStatus printoutStatus() const;

  private:
    PrinterDestination* destination_ = nullptr;
};

} // namespace pcp::platform
