// SPDX-License-Identifier: GPL-2.0-or-later
// Read-only access to the course data directory by plain file name. The platform only names
// the interface; hosts provide it (a directory on disk, or memory in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pcp::platform {

// damaged and unlisted come from the data's checksum list (components/checked_files.h): the
// file's bytes differ from the list's, or the list does not name the file.
enum class FileError : uint8_t { none, badName, missing, tooLarge, unreadable, damaged, unlisted };

const char* fileErrorName(FileError error);

// A plain file name: 1 to 64 characters, no path separator, no "..", no control characters.
bool isPlainFileName(std::string_view name);

class FileStore {
  public:
    virtual ~FileStore() = default;
    // Reads the whole file when it is at most maxBytes long. Names that are not plain file
    // names fail with badName before anything is looked up.
    virtual FileError read(std::string_view name, std::size_t maxBytes,
                           std::vector<uint8_t>& out) = 0;
};

// Files held in memory, for tests and fuzzing.
class MemoryFileStore : public FileStore {
  public:
    void put(std::string name, std::vector<uint8_t> bytes) { files_[std::move(name)] = std::move(bytes); }
    void put(std::string name, std::string_view bytes) {
        files_[std::move(name)] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    void remove(const std::string& name) { files_.erase(name); }
    FileError read(std::string_view name, std::size_t maxBytes, std::vector<uint8_t>& out) override;

  private:
    std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
};

} // namespace pcp::platform
