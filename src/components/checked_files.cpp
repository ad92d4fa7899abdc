// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/checked_files.h"

namespace pcp::components {

using platform::FileError;

// Guards reads from another file store with a checksum list, which has to be loaded before it has
// any effect. Loading settles one of three states: no list, where reads pass straight through; a
// good list, where a file must be named in it and match; or a bad list, where reads fail.
// verifyListedFiles runs the same checked read over the whole list.
bool CheckedFileStore::loadChecksumList(std::string& error) {
    listed_ = false;
    broken_ = false;
    list_.clear();
    std::vector<uint8_t> bytes;
    const FileError result = files_.read(format::checksumListName, format::checksumListLimit, bytes);
    if (result == FileError::missing) return true; // hand-made or older data
    std::string why;
    if (result != FileError::none) {
        why = platform::fileErrorName(result);
    } else if (format::parseChecksumList(bytes, list_, why)) {
        listed_ = true;
        return true;
    }
    broken_ = true;
    error = std::string(format::checksumListName) + ": " + why;
    return false;
}

bool CheckedFileStore::verifyListedFiles(std::string& error) {
    if (broken_) {
        error = std::string(format::checksumListName) + ": damaged";
        return false;
    }
    std::vector<uint8_t> bytes;
    for (const auto& [name, entry] : list_) {
        // The listed size is the read limit, so a file that has grown comes back as too large and
        // is reported below as damaged.
        const FileError result = read(name, entry.size, bytes);
        if (result != FileError::none) {
            error = name + ": " + platform::fileErrorName(result == FileError::tooLarge
                                                               ? FileError::damaged
                                                               : result);
            return false;
        }
    }
    return true;
}

FileError CheckedFileStore::read(std::string_view name, std::size_t maxBytes,
                                 std::vector<uint8_t>& out) {
    if (broken_) return FileError::damaged;
    if (!listed_) return files_.read(name, maxBytes, out);
    // Tested before the lookup, so a malformed name is reported as such and not as unlisted.
    if (!platform::isPlainFileName(name)) return FileError::badName;
    const auto it = list_.find(name);
    if (it == list_.end()) return FileError::unlisted;
    std::vector<uint8_t> bytes;
    const FileError result = files_.read(name, maxBytes, bytes);
    if (result != FileError::none) return result;
    // The size comparison comes first and spares the CRC when it already differs.
    if (bytes.size() != it->second.size || format::crc32(bytes) != it->second.crc)
        return FileError::damaged;
    // The caller's buffer is replaced only once the bytes have matched.
    out = std::move(bytes);
    return FileError::none;
}

} // namespace pcp::components
