// SPDX-License-Identifier: GPL-2.0-or-later
// Any file handed to the table loader: either refused with the table untouched, or copied
// within the table.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/table_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace pcp;
    // The first byte picks the name, so that bad names are driven too.
    static const char* const names[] = {"C0PGTBL.COL", "../C0PGTBL.COL", "", "C0DUTBL.MON"};
    const std::string name = size > 0 ? names[data[0] % 4] : names[0];
    platform::MemoryFileStore files;
    if (size > 0) files.put("C0PGTBL.COL", std::vector<uint8_t>(data + 1, data + size));
    components::TableLoader loader(files);

    std::array<int16_t, 10> table{};
    table.fill(0x5A5A);
    int16_t status = -1;
    loader.loadTable(name, std::span<int16_t>(table).first(8), status);
    if (table[8] != 0x5A5A || table[9] != 0x5A5A) std::abort();
    if (status != 0) {
        for (int k = 0; k < 8; ++k)
            if (table[k] != 0x5A5A) std::abort();
    }
    return 0;
}
