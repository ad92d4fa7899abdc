// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/file_printer.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace pcp::hosts {

using platform::PrinterStatus;

// Turns the course's printer bytes, in code page 437, into UTF-8 and appends them to a file that
// is opened and closed for every write. FilePrinter::write sends the bytes through its
// PrintoutText, whose count of held blanks carries over from one write to the next and is put back
// when a print fails. The plain conversion here keeps no state between calls and leaves the blanks
// at line ends in.
std::string printerTextToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const uint8_t b : bytes) {
        switch (b) {
        case '\r':
            break;
        case '\n':
            out += '\n';
            break;
        case '\f':
            out += '\f';
            break;
        default:
            platform::appendUtf8(out, platform::cp437ToUnicode(b));
            break;
        }
    }
    return out;
}

std::string PrintoutText::convert(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const uint8_t b : bytes) {
        switch (b) {
        case ' ':
            // Only counted for now: "AB", three blanks and LF give "AB" and LF, while a "C" after
            // the blanks brings all three back first.
            ++heldBlanks_;
            break;
        case '\r':
            break;
        case '\n':
        case '\f':
            heldBlanks_ = 0;
            out += static_cast<char>(b);
            break;
        default:
            out.append(heldBlanks_, ' ');
            heldBlanks_ = 0;
            platform::appendUtf8(out, platform::cp437ToUnicode(b));
            break;
        }
    }
    return out;
}

PrinterStatus FilePrinter::write(std::span<const uint8_t> bytes) {
    // Saved before convert changes the count, so the same bytes sent again after a failure give
    // the same text.
    const PrintoutText heldBefore = text_;
    const std::string text = text_.convert(bytes);
    // The default place may not exist yet; an error here shows up as the open failing.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (createFolder_ && !parent.empty()) std::filesystem::create_directories(parent, ec);

    // O_NONBLOCK makes a named pipe without a reader fail at once instead of holding up the
    // program.
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        text_ = heldBefore;
        return PrinterStatus::notAvailable;
    }
    struct stat before {};
    // Only a regular file has a size to go back to; a pipe or a device cannot be shortened.
    const bool sized = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);

    PrinterStatus status = PrinterStatus::ok;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal came before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || n == 0) {
            status = (n < 0 && (errno == ENOSPC || errno == EDQUOT)) ? PrinterStatus::outOfPaper
                                                                     : PrinterStatus::deviceFault;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A print that failed half-way is taken back, so the file holds whole prints only.
    if (status != PrinterStatus::ok && done > 0 && sized) {
        if (::ftruncate(fd, before.st_size) != 0) {
            // Nothing more can be done; what was printed before stays in any case.
        }
    }
    // Some file systems report a failed write only at close; an earlier failure keeps its own
    // status.
    if (::close(fd) != 0 && status == PrinterStatus::ok)
        status = errno == ENOSPC || errno == EDQUOT ? PrinterStatus::outOfPaper
                                                    : PrinterStatus::deviceFault;
    if (status != PrinterStatus::ok) text_ = heldBefore; // the print did not happen
    return status;
}

} // namespace pcp::hosts
