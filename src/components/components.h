// SPDX-License-Identifier: GPL-2.0-or-later
// The four built-in components, built together over one PC and its data directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "components/checked_files.h"
#include "components/keyboard_handler.h"
#include "components/screen_writer.h"
#include "components/table_loader.h"
#include "components/text_reader.h"
#include "platform/pc.h"

namespace pcp::components {

inline constexpr std::size_t textReaderImageLimit = 28000;
inline constexpr std::size_t screenWriterImageLimit = 512;
inline constexpr char textReaderImageName[] = "SCOREADU.CIM";
inline constexpr char screenWriterImageName[] = "PTSCNMRI.CIM";

struct Components {
    explicit Components(platform::Pc& pc)
        : files(*pc.files), tableLoader(files), textReader(files),
          screenWriter(pc.video, textReader), keyboard(pc) {}

    // The data directory, checked against its checksum list when it has one.
    CheckedFileStore files;
    TableLoader tableLoader;
    TextReader textReader;
    ScreenWriter screenWriter;
    KeyboardHandler keyboard;
};

// Reads the data directory's checksum list when it has one and checks every file it names,
// then reads PTSCNMRI.CIM and SCOREADU.CIM, checks them and configures the screen writer and
// text reader (all through components.files). On failure returns false with a one-line reason
// naming the file ("SCOREADU.CIM: missing", "C4TEXT.DAT: damaged: ...").
// Reasons: "missing", "too large", "bad signature", "wrong kind", "unsupported version",
// "size does not match its header", "bad checksum", or what the component says of its payload.
bool loadComponentImages(Components& components, std::string& error);

// The two images as coursec writes them. Throw std::invalid_argument for a pattern longer
// than 255 characters (the image itself is checked only when loaded).
std::vector<uint8_t> makeTextReaderImage(std::string pattern, uint32_t maxArchiveBytes);
std::vector<uint8_t> makeScreenWriterImage(const std::array<uint8_t, 256>& translation);

} // namespace pcp::components
