// SPDX-License-Identifier: GPL-2.0-or-later
// A printer that appends what the course prints to a text file.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/printer.h"

namespace pcp::hosts {

// Printer bytes as text: CP437 turned into UTF-8, CR LF and LF become LF (a lone CR is
// dropped), form feeds are kept as form feeds.
std::string printerTextToUtf8(std::span<const uint8_t> bytes);

// The text of a printout as it goes on paper (a file, a spooler's job, the browser page's
// printouts): as printerTextToUtf8, with the blanks at the end of each line left out, since
// the course fills its lines to the printer's width with them. Blanks at the end of one
// write wait for what follows, as a line may come in pieces; a form feed stays.
class PrintoutText {
  public:
    std::string convert(std::span<const uint8_t> bytes);
    // A new printout: blanks still waiting ended the last line of the one before.
    void restart() { heldBlanks_ = 0; }

  private:
    std::size_t heldBlanks_ = 0;
};

class FilePrinter : public platform::PrinterDestination {
  public:
    // createFolder: make the file's folder when it is missing (only for the default place; a
    // folder the user named that does not exist is the user's mistake, not ours to make).
    explicit FilePrinter(std::string path, bool createFolder = false)
        : path_(std::move(path)), createFolder_(createFolder) {}

    const std::string& path() const { return path_; }

    // Appends the bytes whole, or fails and leaves the file as it was: a full disk is "out
    // of paper", a file that cannot be opened "not available", any other write error a
    // "device fault".
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;

  private:
    std::string path_;
    bool createFolder_ = false;
    PrintoutText text_;
};

// No printer attached (--printer none): every print fails as "not available".
class AbsentPrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t>) override {
        return platform::PrinterStatus::notAvailable;
    }
};

} // namespace pcp::hosts
