// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the data's checksum list: refused with one line naming it, or a list that
// holds every file it names to its size and CRC.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/checked_files.h"
#include "components/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace pcp;
    platform::MemoryFileStore files;
    files.put(components::format::checksumListName, std::vector<uint8_t>(data, data + size));
    files.put("C0TEXT.DAT", std::string("records"));
    components::CheckedFileStore checked(files);
    std::string error;
    if (!checked.loadChecksumList(error)) {
        if (error.rfind(std::string(components::format::checksumListName) + ": ", 0) != 0 ||
            error.find('\n') != std::string::npos)
            std::abort();
        std::vector<uint8_t> bytes;
        if (checked.read("C0TEXT.DAT", 100, bytes) == platform::FileError::none) std::abort();
        return 0;
    }
    std::vector<uint8_t> bytes;
    const platform::FileError read = checked.read("C0TEXT.DAT", 100, bytes);
    if (read == platform::FileError::none &&
        (bytes.size() != 7 || components::format::crc32(bytes) !=
                                  components::format::crc32(std::vector<uint8_t>(
                                      {'r', 'e', 'c', 'o', 'r', 'd', 's'}))))
        std::abort();
    checked.verifyListedFiles(error);
    return 0;
}
