// SPDX-License-Identifier: GPL-2.0-or-later
// The course data directory on disk, read by plain file name only.
#pragma once

#include <string>

#include "platform/file_store.h"

namespace pcp::hosts {

class DirectoryFileStore : public platform::FileStore {
  public:
    explicit DirectoryFileStore(std::string directory);
    ~DirectoryFileStore() override;
    DirectoryFileStore(const DirectoryFileStore&) = delete;
    DirectoryFileStore& operator=(const DirectoryFileStore&) = delete;

    const std::string& directory() const { return directory_; }

    // Names that are not plain file names fail before anything is opened; a symbolic link,
    // a directory or a device is unreadable, and a file over maxBytes is refused unread.
    platform::FileError read(std::string_view name, std::size_t maxBytes,
                             std::vector<uint8_t>& out) override;

  private:
    std::string directory_;
    int directoryFd_ = -1;
};

} // namespace pcp::hosts
