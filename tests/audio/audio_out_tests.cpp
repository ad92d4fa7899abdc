// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device on the real clock (SDL's dummy driver, which calls back in real time): it
// runs while a tone sounds, closes once silence has lasted, and opens again at once for the
// next tone.
#include "hosts/audio/audio_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace pcp::audio {
namespace {

using Clock = std::chrono::steady_clock;

TEST(AudioOut, RunsOnlyWhileSomethingSounds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOut audio;
    std::string error;
    ASSERT_TRUE(audio.open(error)) << error;
    platform::Pc pc;
    pc.setNowUs(0);
    pc.speaker.append(pc.nowUs(), 440, 50'000);
    audio.feed(pc);
    EXPECT_TRUE(audio.running());

    // The tone plays out (latency, tone, fade) in real time; then a second of silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pc.setNowUs(200'000);
    audio.feed(pc);
    EXPECT_TRUE(audio.running()) << "closed before the silence had lasted";
    pc.setNowUs(200'000 + AudioOut::closeAfterSilenceUs);
    audio.feed(pc);
    EXPECT_FALSE(audio.running()) << "the device ran on through the silence";
    EXPECT_TRUE(audio.isOpen()) << "there is still sound to be had";

    // The next tone opens it again within the synthesiser's latency.
    pc.setNowUs(pc.nowUs() + 500'000);
    pc.speaker.append(pc.nowUs(), 880, 50'000);
    const auto before = Clock::now();
    audio.feed(pc);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before).count();
    EXPECT_TRUE(audio.running());
    EXPECT_LT(took, 5'000) << "opening the device held the course up";

    // A course that keeps sounding keeps the device.
    for (int i = 0; i < 30; ++i) {
        pc.setNowUs(pc.nowUs() + 55'000);
        pc.speaker.append(pc.nowUs(), 37, 27'500);
        audio.feed(pc);
        EXPECT_TRUE(audio.running()) << "click " << i;
    }
    audio.close();
    EXPECT_FALSE(audio.isOpen());
}

} // namespace
} // namespace pcp::audio
