// SPDX-License-Identifier: GPL-2.0-or-later
// The four built-in components, built together over one PC and its data directory.
#pragma once

#include <string>

#include "components/keyboard_handler.h"
#include "components/screen_writer.h"
#include "components/table_loader.h"
#include "components/text_reader.h"
#include "platform/pc.h"

namespace pcp::components {

inline constexpr std::size_t textReaderImageLimit = 28000;
inline constexpr std::size_t screenWriterImageLimit = 512;

struct Components {
    explicit Components(platform::Pc& pc)
        : tableLoader(*pc.files), textReader(*pc.files), screenWriter(pc.video, textReader),
          keyboard(pc) {}

    TableLoader tableLoader;
    TextReader textReader;
    ScreenWriter screenWriter;
    KeyboardHandler keyboard;
};

// Reads PTSCNMRI.CIM and SCOREADU.CIM from the PC's file store, checks them and configures the
// screen writer and text reader. On failure returns false with a one-line reason naming the
// file ("SCOREADU.CIM: missing").
bool loadComponentImages(platform::FileStore& files, Components& components, std::string& error);

} // namespace pcp::components
