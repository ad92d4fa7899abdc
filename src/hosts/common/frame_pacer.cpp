// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/frame_pacer.h"

namespace pcp::hosts {

// Stops at the first blinking cell, and with blinking off answers without going through the screen
// at all.
bool FramePacer::blinkingCells(const platform::Video& video) {
    if (!video.blinkEnabled()) return false;
    return std::any_of(video.cells().begin(), video.cells().end(),
                       [&video](const platform::Cell& c) { return cellBlinks(video, c); });
}

} // namespace pcp::hosts
