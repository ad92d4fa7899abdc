// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a module's text archive: refused, or every record readable within its bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "components/formats.h"
#include "components/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace pcp;
    platform::MemoryFileStore files;
    files.put("C3TEXT.DAT", std::vector<uint8_t>(data, data + size));
    components::TextReader reader(files);

    reader.block = {components::TextReader::openCode, 3};
    reader.call();
    if (reader.block[1] != 0) return 0;
    for (int record = -1; record <= components::format::maxTextRecords; ++record) {
        reader.block = {components::TextReader::fetchCode, static_cast<int16_t>(record)};
        reader.call();
        const components::TextView view = reader.fetched();
        // Touch every byte, and some past the end, which must read as blanks.
        unsigned sum = 0;
        for (std::size_t k = 0; k < view.size() + 4; ++k)
            sum += view.at(k);
        if (view.at(view.size()) != ' ') std::abort();
        if (view.take(view.size() / 2, 8).size() != 8) std::abort();
        (void)sum;
    }
    return 0;
}
