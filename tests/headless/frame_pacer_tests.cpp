// SPDX-License-Identifier: GPL-2.0-or-later
// The real-time hosts' one frame pacer: which screens blink, and what a host wakes for.
#include <gtest/gtest.h>

#include "hosts/common/frame_pacer.h"

namespace pcp::hosts {
namespace {

// Bit 7 of the attribute asks for blinking: 0x87 is 0x07 with that bit set. Codes 0x00, 0x20 and
// 0xFF draw nothing, so their blink needs no redraw. A fresh Video for each case keeps an earlier
// cell from deciding the answer.
TEST(FramePacer, OnlyACharacterThatShowsSomethingBlinks) {
    struct Case {
        platform::Cell cell;
        bool blinkEnabled;
        bool blinks;
    };
    const Case cases[] = {
        {{'A', 0x87}, true, true},   {{'A', 0x87}, false, false}, // bright background instead
        {{'A', 0x07}, true, false},  {{' ', 0x87}, true, false},  // a blank that blinks
        {{0x00, 0x87}, true, false}, {{0xFF, 0x87}, true, false},
    };
    for (const Case& c : cases) {
        platform::Video video;
        video.setBlinkEnabled(c.blinkEnabled);
        video.putCell(5, 10, c.cell);
        EXPECT_EQ(FramePacer::blinkingCells(video), c.blinks)
            << int(c.cell.ch) << " " << int(c.cell.attr) << " " << c.blinkEnabled;
    }
}

TEST(FramePacer, WakesForTheNextPhaseOrFrameItOwesOnly) {
    FramePacer pacer;
    constexpr int64_t course = 10'000'000;
    constexpr int64_t now = 1'000'000;
    EXPECT_EQ(pacer.wakeUs(course, now, {}), course);
    // Phases count from time zero, not from now, so the wake time is a whole multiple of the half
    // period: the first one after 1 s, here the eighth for the cursor and the fourth for cells.
    EXPECT_EQ(pacer.wakeUs(course, now, {.cursor = true}), 8 * FramePacer::cursorHalfPeriodUs);
    EXPECT_EQ(pacer.wakeUs(course, now, {.blinkingCells = true}), 4 * FramePacer::blinkHalfPeriodUs);
    pacer.shown(now - 1'000);
    EXPECT_FALSE(pacer.frameDue(now));
    EXPECT_EQ(pacer.wakeUs(course, now, {.frame = true}), now - 1'000 + FramePacer::frameIntervalUs);
    EXPECT_TRUE(pacer.frameDue(now - 1'000 + FramePacer::frameIntervalUs));
    // The course's own deadline, when sooner, stays.
    EXPECT_EQ(pacer.wakeUs(now + 1, now, {.blinkingCells = true, .cursor = true, .frame = true}),
              now + 1);
    // A deadline of -1 means there is none; a plain minimum would pick it.
    EXPECT_EQ(earliest(course, -1), course);
    EXPECT_EQ(earliest(course, now), now);
}

} // namespace
} // namespace pcp::hosts
