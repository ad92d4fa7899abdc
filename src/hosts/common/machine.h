// SPDX-License-Identifier: GPL-2.0-or-later
// Putting the emulated PC together from the options, the same for the native program and
// the browser: its files, its display adapter (and the BIOS's word for it), and where its
// clock starts.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/course_clock.h"
#include "platform/file_store.h"
#include "platform/pc.h"

namespace pcp::hosts {

struct MachineOptions {
    bool mono = false;      // a monochrome adapter instead of colour
    bool display40 = false; // the BIOS reports a 40-column display (the course refuses it)
    // The clock's start: the date and time given, else the host's local time now.
    std::optional<platform::DateTime> clock;
    int64_t localMicros = 0;
};

void setUpPc(platform::Pc& pc, platform::FileStore& files, const MachineOptions& options);

} // namespace pcp::hosts
