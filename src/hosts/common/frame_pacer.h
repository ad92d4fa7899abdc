// SPDX-License-Identifier: GPL-2.0-or-later
// When a real-time host shows a frame, and what it shows by itself between the course's
// changes: at most one frame per frameIntervalUs (60 a second), the blinking text's phases
// (the adapter's 16 frames at 60 Hz each) and the cursor's (8 frames), all on the course
// time. The window, the terminal and the browser pace their frames with this one pacer, and
// ask it what to wake for besides the course's own deadline (hosts::IdleRule).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/video.h"

namespace pcp::hosts {

class FramePacer {
  public:
    static constexpr int64_t frameIntervalUs = 1'000'000 / 60;
    static constexpr int64_t blinkHalfPeriodUs = 266'667;  // 16 frames at 60 Hz
    static constexpr int64_t cursorHalfPeriodUs = 133'333; // 8 frames

    // Whether blinking text shows (true) or not at course time nowUs; the same for the cursor.
    static bool blinkPhase(int64_t nowUs) { return (nowUs / blinkHalfPeriodUs) % 2 == 0; }
    static bool cursorPhase(int64_t nowUs) { return (nowUs / cursorHalfPeriodUs) % 2 == 0; }

    // Whether a cell shows anything blinking: its blink bit with blinking on (not the bright
    // background it means with blinking off), on a character that shows something; a blank
    // that blinks shows nothing blinking, so it is worth no frames.
    static bool cellBlinks(const platform::Video& video, const platform::Cell& cell) {
        return video.blinkEnabled() && (cell.attr & 0x80) != 0 && cell.ch != ' ' &&
               cell.ch != 0 && cell.ch != 0xFF;
    }
    // Whether any cell of the screen does.
    static bool blinkingCells(const platform::Video& video);

    // Whether a frame may be shown at nowUs (the last one was at least an interval ago), and
    // that one was.
    bool frameDue(int64_t nowUs) const { return nowUs - lastFrameUs_ >= frameIntervalUs; }
    void shown(int64_t nowUs) { lastFrameUs_ = nowUs; }

    // What the host shows by itself and still owes: blinking cells on the screen, a cursor
    // it draws itself, a change not yet shown (a frame held back by the interval).
    struct Owed {
        bool blinkingCells = false;
        bool cursor = false;
        bool frame = false;
    };
    // The earliest of wakeUs and the moments the host must wake for what it owes, from
    // nowUs: the next blink or cursor phase, the next frame allowed.
    int64_t wakeUs(int64_t wakeUs, int64_t nowUs, Owed owed) const {
        if (owed.cursor)
            wakeUs = std::min(wakeUs, (nowUs / cursorHalfPeriodUs + 1) * cursorHalfPeriodUs);
        if (owed.blinkingCells)
            wakeUs = std::min(wakeUs, (nowUs / blinkHalfPeriodUs + 1) * blinkHalfPeriodUs);
        if (owed.frame) wakeUs = std::min(wakeUs, lastFrameUs_ + frameIntervalUs);
        return wakeUs;
    }

  private:
    int64_t lastFrameUs_ = -frameIntervalUs;
};

// The earlier of wakeUs and a deadline of the host's own (a key held back, a notice's end),
// where there is one (deadlineUs >= 0).
inline int64_t earliest(int64_t wakeUs, int64_t deadlineUs) {
    return deadlineUs >= 0 ? std::min(wakeUs, deadlineUs) : wakeUs;
}

} // namespace pcp::hosts
