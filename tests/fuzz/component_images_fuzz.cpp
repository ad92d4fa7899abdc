// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as either component image: a one-line refusal naming the file, or working
// components.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/components.h"
#include "components/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace pcp;
    if (size == 0) return 0;
    // The first byte chooses which image the rest replaces; the other stays good.
    const bool readerImage = (data[0] & 1) != 0;
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);

    platform::MemoryFileStore files;
    files.put(components::textReaderImageName, components::makeTextReaderImage("C#TEXT.DAT", 4096));
    files.put(components::screenWriterImageName, components::makeScreenWriterImage(table));
    const std::vector<uint8_t> image(data + 1, data + size);
    files.put(readerImage ? components::textReaderImageName : components::screenWriterImageName,
              image);
    files.put("C0TEXT.DAT", components::format::makeTextArchive({{1, "HELLO"}}));

    platform::Pc pc;
    pc.files = &files;
    components::Components parts(pc);
    std::string error;
    if (!components::loadComponentImages(parts, error)) {
        const char* name =
            readerImage ? components::textReaderImageName : components::screenWriterImageName;
        if (error.rfind(std::string(name) + ": ", 0) != 0) std::abort();
        if (error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // A configuration that passed must drive the components safely.
    parts.textReader.block = {components::TextReader::openCode, 0};
    parts.textReader.call();
    parts.screenWriter.block = {1, 1, 2, 10, 1, 7, 0, 0};
    parts.screenWriter.drawUnit();
    return 0;
}
