// SPDX-License-Identifier: GPL-2.0-or-later
// The window host on the real clock (SDL's dummy video driver): a course waiting in a loop
// that sets the cursor and reads the timer lets the host sleep between ticks, and each tick
// is seen at its own course time.
#include "hosts/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace pcp::sdl {
namespace {

using Clock = std::chrono::steady_clock;

class NoKeys : public platform::KeyEventSink {
  public:
    void keyEvent(const platform::KeyEvent&) override {}
};

TEST(SdlHostIdle, AWaitingPromptLetsTheHostSleepAndSeesEveryTickOnTime) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    NoKeys keys;
    SdlHost host(keys, nullptr, nullptr);
    std::string error;
    if (!host.start(error)) GTEST_SKIP() << "no window: " << error;
    platform::Pc pc;
    pc.setHost(&host);
    pc.video.setCursorVisible(true);
    const auto pass = [&] {
        pc.video.writeText(1, 1, "A>", 0x07);
        pc.video.setCursorPosition(1, 3);
        return pc.readTimer().ticks;
    };
    for (const auto end = Clock::now() + std::chrono::milliseconds(200); Clock::now() < end;)
        pass();
    int passes = 0, seen = 0, onTime = 0;
    uint32_t lastTick = pass();
    int64_t due = pc.clock.nextTickMicros(pc.nowUs());
    for (const auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
        const uint32_t tick = pass();
        ++passes;
        if (tick == lastTick) continue;
        ++seen;
        if (tick == lastTick + 1 && pc.nowUs() - due < 1'000) ++onTime;
        lastTick = tick;
        due = pc.clock.nextTickMicros(pc.nowUs());
    }
    host.stop();
    EXPECT_GE(seen, 16) << "the course still sees every tick";
    EXPECT_GE(onTime, seen - 2) << "ticks seen late in course time";
    // A few passes a tick before the host sleeps again (and a frame for the cursor's
    // blink); a busy host makes hundreds of thousands.
    EXPECT_LE(passes, 25 * (hosts::IdleRule::quietLooksBeforeSleep + 8)) << "the host hardly slept";
}

} // namespace
} // namespace pcp::sdl
