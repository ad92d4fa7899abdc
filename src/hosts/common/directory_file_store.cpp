// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/directory_file_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcp::hosts {

using platform::FileError;

// The directory is opened once and its descriptor kept, so later reads reach the same directory
// even if it is renamed. A failure is not reported here: the descriptor stays negative and each
// read of a plain name answers missing.
DirectoryFileStore::DirectoryFileStore(std::string directory) : directory_(std::move(directory)) {
    directoryFd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

DirectoryFileStore::~DirectoryFileStore() {
    if (directoryFd_ >= 0) ::close(directoryFd_);
}

FileError DirectoryFileStore::read(std::string_view name, std::size_t maxBytes,
                                   std::vector<uint8_t>& out) {
    if (!platform::isPlainFileName(name)) return FileError::badName;
    if (directoryFd_ < 0) return FileError::missing;
    const std::string file(name);
    // O_NOFOLLOW: a link planted in the directory cannot lead the course elsewhere.
    // O_NONBLOCK: opening a FIFO must not hang the program.
    const int fd =
        ::openat(directoryFd_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A symbolic link fails the open with ELOOP and so counts as unreadable, not missing.
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileError::missing : FileError::unreadable;
    struct stat info {};
    FileError result = FileError::none;
    // The type and size are taken from the open descriptor, not the name, so they belong to the
    // very file that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = FileError::unreadable;
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        result = FileError::tooLarge;
    } else {
        // Read one byte past the limit so a file that grew since fstat is still caught.
        const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
        // The spare byte lets an unchanged file reach its end without growing the buffer: 100
        // bytes get a buffer of 101, and the next read returns 0.
        std::vector<uint8_t> bytes(std::min(static_cast<std::size_t>(info.st_size) + 1, limit));
        std::size_t done = 0;
        for (;;) {
            if (done == bytes.size()) {
                // A buffer full at the limit already holds maxBytes + 1 bytes, enough to prove the
                // file too large.
                if (bytes.size() >= limit) break;
                bytes.resize(std::min(bytes.size() * 2, limit));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = FileError::unreadable;
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (result == FileError::none && done > maxBytes) result = FileError::tooLarge;
        if (result == FileError::none) {
            // The buffer is cut to what was really read, as the file may have shrunk. The caller's
            // vector is replaced only here, so a failed read leaves it as it was.
            bytes.resize(done);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

} // namespace pcp::hosts
