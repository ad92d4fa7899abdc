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
};

class PrinterPort {
  public:
    void attach(PrinterDestination* destination) { destination_ = destination; }
    PrinterStatus send(std::span<const uint8_t> bytes);
    PrinterStatus send(std::string_view text);

  private:
    PrinterDestination* destination_ = nullptr;
};

} // namespace pcp::platform
