// SPDX-License-Identifier: GPL-2.0-or-later
// Colours, blinking and the video call stub.
#include <algorithm>

#include "course/course.h"

namespace pcp::course {

void Course::setColours() {
    if (st.monoDisplay) return;
    pc.video.setColours(colourFore, colourBack);
    pc.video.setBorder(colourBorder);
}

// On the PC these are writes to the colour adapter's mode register and attribute controller;
// here they switch the video memory's blink mode, which the hosts show.
void Course::blinkOff() {
    if (st.monoDisplay) return;
    pc.video.setBlinkEnabled(false);
}

void Course::blinkOn() {
    if (st.monoDisplay) return;
    pc.video.setBlinkEnabled(true);
}

void Course::setTextMode() {
    // Text mode 0 is the only mode the course uses and the PC is already in it; choosing it
    // again keeps the screen and puts the cursor back to its normal two scan lines, the
    // bottom two of the adapter's cell (8 lines on colour, 14 on monochrome).
    if (st.monoDisplay)
        pc.video.setCursorShape(12, 13);
    else
        pc.video.setCursorShape(6, 7);
}

void Course::biosVideoCall(int16_t cx, int16_t dx, int16_t ax) {
    const auto function = static_cast<uint8_t>((static_cast<uint16_t>(ax) >> 8) & 0xFF);
    const int lines = ax & 0xFF;
    const int top = ((static_cast<uint16_t>(cx) >> 8) & 0xFF) + 1;
    const int left = (cx & 0xFF) + 1;
    const int bottom = ((static_cast<uint16_t>(dx) >> 8) & 0xFF) + 1;
    const int right = (dx & 0xFF) + 1;
    if (function != 6 && function != 7) return;
    const platform::Rect area{top, left, bottom - top + 1, right - left + 1};
    if (area.height <= 0 || area.width <= 0) return;
    // BH = 0: new lines are black.
    const int count = lines == 0 ? area.height : std::min(lines, area.height);
    for (int i = 0; i < count; ++i) {
        if (function == 6)
            pc.video.scrollUp(area, 0);
        else
            pc.video.scrollDown(area, 0);
    }
}

} // namespace pcp::course
