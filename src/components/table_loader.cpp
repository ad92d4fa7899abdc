// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/table_loader.h"

#include <algorithm>
#include <vector>

#include "components/formats.h"

namespace pcp::components {

void TableLoader::loadTable(std::string_view name, std::span<int16_t> table, int16_t& status) {
    // Failure is assumed from the start, so each early return below reports it without setting
    // status again.
    status = 1;
    loadedWords_ = 0;
    if (!platform::isPlainFileName(name)) {
        error_ = platform::fileErrorName(platform::FileError::badName);
        return;
    }
    std::vector<uint8_t> bytes;
    const platform::FileError read = files_.read(name, table.size() * sizeof(int16_t), bytes);
    if (read == platform::FileError::tooLarge) {
        error_ = "larger than its table of " + std::to_string(table.size() * sizeof(int16_t)) +
                 " bytes";
        return;
    }
    if (read != platform::FileError::none) {
        error_ = platform::fileErrorName(read);
        return;
    }
    // A half word cannot be a table entry; the whole file is refused rather than cut.
    if (bytes.size() % 2 != 0) {
        error_ = "odd length, not whole 16-bit words";
        return;
    }
    // Keeps the copy loop inside table, whatever size the read returned.
    if (bytes.size() / 2 > table.size()) {
        error_ = "larger than its table of " + std::to_string(table.size() * sizeof(int16_t)) +
                 " bytes";
        return;
    }
    error_.clear();
    // First write to table, after every check has passed. A 6-byte file in a table of five words
    // fills three and leaves two zero; a file without bytes loads as all zeros.
    std::fill(table.begin(), table.end(), int16_t{0});
    for (std::size_t k = 0; k < bytes.size() / 2; ++k)
        table[k] = static_cast<int16_t>(format::readU16(bytes, 2 * k));
    loadedWords_ = bytes.size() / 2;
    status = 0;
}

} // namespace pcp::components
