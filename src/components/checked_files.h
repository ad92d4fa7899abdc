// SPDX-License-Identifier: GPL-2.0-or-later
// The data directory as the components read it: when the directory holds a checksum list
// (CHECKSUM.LST, written by coursec beside the data files), every file read is checked
// against it, so a damaged byte is named instead of shown. Data without a list is read as it
// is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "components/formats.h"
#include "platform/file_store.h"

namespace pcp::components {

class CheckedFileStore final : public platform::FileStore {
  public:
    explicit CheckedFileStore(platform::FileStore& files) : files_(files) {}

    // Reads the checksum list, when there is one. False with a line naming it
    // ("CHECKSUM.LST: bad checksum") when it is there but damaged; reads then fail.
    bool loadChecksumList(std::string& error);
    // Reads every file the list names and checks it; false with a line naming the first
    // that is missing or does not match ("C4TEXT.DAT: damaged: ..."). True without a list.
    bool verifyListedFiles(std::string& error);
    bool hasChecksumList() const { return listed_; }

    // The underlying read; with a list, a file it does not name fails as unlisted and one
    // whose size or CRC differ fails as damaged.
    platform::FileError read(std::string_view name, std::size_t maxBytes,
                             std::vector<uint8_t>& out) override;

  private:
    platform::FileStore& files_;
    format::ChecksumList list_;
    bool listed_ = false;
    bool broken_ = false;
};

} // namespace pcp::components
