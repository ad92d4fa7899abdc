// SPDX-License-Identifier: GPL-2.0-or-later
// The table loader: copies a little-endian int16 table file of the data directory into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace pcp::components {

class TableLoader {
  public:
    explicit TableLoader(platform::FileStore& files) : files_(files) {}
    // status = 0 when the file was read into table; a missing file, a name that is not a plain
    // file name, or a file larger than the table (or of odd length) leave status non-zero and
    // the table untouched. A shorter file leaves the rest of the table zero.
    void loadTable(std::string_view name, std::span<int16_t> table, int16_t& status);
    // Why the last load failed ("missing", "larger than its table"), empty after a good one.
    const std::string& loadError() const { return error_; }
    // How many words the last good load read from its file (the rest of the table is zero).
    std::size_t loadedWords() const { return loadedWords_; }

  private:
    platform::FileStore& files_;
    std::string error_;
    std::size_t loadedWords_ = 0;
};

} // namespace pcp::components
