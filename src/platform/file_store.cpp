// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_store.h"

namespace pcp::platform {

// Puts file errors into words, decides which names count as plain, and serves whole files from
// memory. A read checks the name, then that the file exists, then its size, and the first check to
// fail decides the error.
const char* fileErrorName(FileError error) {
    switch (error) {
    case FileError::none: return "no error";
    case FileError::badName: return "not a plain file name";
    case FileError::missing: return "missing";
    case FileError::tooLarge: return "too large";
    case FileError::unreadable: return "unreadable";
    case FileError::damaged: return "damaged: does not match its checksum in CHECKSUM.LST";
    case FileError::unlisted: return "not listed in CHECKSUM.LST";
    }
    return "unknown";
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
    return name.find("..") == std::string_view::npos;
}

FileError MemoryFileStore::read(std::string_view name, std::size_t maxBytes,
                                std::vector<uint8_t>& out) {
    if (!isPlainFileName(name)) return FileError::badName;
    const auto it = files_.find(name);
    if (it == files_.end()) return FileError::missing;
    // A file of exactly maxBytes still passes. Since the copy comes last, a failed read leaves out
    // as it was.
    if (it->second.size() > maxBytes) return FileError::tooLarge;
    out = it->second;
    return FileError::none;
}

} // namespace pcp::platform
