// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace pcp::audio {
namespace {

using platform::SpeakerCommand;
using platform::ToneSegment;

constexpr int rate = Synth::sampleRateHz;
constexpr int64_t latencySamples = Synth::latencyUs * rate / 1'000'000;

SpeakerCommand play(int64_t startUs, int64_t durationUs, double frequencyHz) {
    return SpeakerCommand{SpeakerCommand::Kind::play,
                          ToneSegment{startUs, durationUs, frequencyHz}};
}

std::vector<int16_t> render(Synth& synth, std::size_t count) {
    std::vector<int16_t> out(count);
    synth.render(out.data(), out.size());
    return out;
}

// Sign changes from one non-zero sample to the next.
int signChanges(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
    int changes = 0;
    int last = 0;
    for (std::size_t i = from; i < to; ++i) {
        const int sign = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last) ++changes;
        if (sign != 0) last = sign;
    }
    return changes;
}

// First and one past the last sample louder than half the amplitude.
std::pair<std::size_t, std::size_t> loudSpan(const std::vector<int16_t>& s) {
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > Synth::amplitude / 2) {
            first = std::min(first, i);
            last = i + 1;
        }
    return {first, last};
}

TEST(Synth, FrequencyAndDurationAsTheSegmentSays) {
    struct Case {
        double frequencyHz;
        double ticks;
    };
    const std::vector<Case> cases = {
        {37.0, 18.2065}, {440.0, 9.1}, {1046.5, 2.0}, {3520.0, 1.0}, {7902.13, 4.0}};
    for (const Case& c : cases) {
        Synth synth;
        const int64_t durationUs = platform::ticksToMicros(c.ticks);
        synth.take({play(0, durationUs, c.frequencyHz)}, 0, 0);
        const auto s =
            render(synth, static_cast<std::size_t>(latencySamples + durationUs * rate / 1'000'000 +
                                                   rate / 10));
        const auto [first, last] = loudSpan(s);
        ASSERT_LT(first, last) << c.frequencyHz << " Hz: nothing sounded";
        // The tone's first half-wave is at most one period late of the edge's middle.
        const double measuredUs = (last - first) * 1e6 / rate;
        const double periodUs = 1e6 / c.frequencyHz;
        EXPECT_NEAR(measuredUs, static_cast<double>(durationUs), 1000.0 + periodUs / 2)
            << c.frequencyHz << " Hz for " << c.ticks << " ticks";
        EXPECT_NEAR(static_cast<double>(first),
                    static_cast<double>(latencySamples + Synth::edgeSamples / 2),
                    rate / c.frequencyHz / 2 + 2)
            << c.frequencyHz << " Hz starts after the latency";
        // Frequency from the zero crossings of the steady middle part.
        const std::size_t from = first + Synth::edgeSamples, to = last - Synth::edgeSamples;
        const double seconds = static_cast<double>(to - from) / rate;
        const double measuredHz = signChanges(s, from, to) / 2.0 / seconds;
        EXPECT_NEAR(measuredHz, c.frequencyHz, c.frequencyHz * 0.01 + 1.0 / seconds)
            << c.frequencyHz << " Hz";
    }
}

TEST(Synth, TonesFadeInAndOutWithoutAStep) {
    Synth synth;
    synth.take({play(0, 100'000, 440.0)}, 0, 0);
    const auto s = render(synth, static_cast<std::size_t>(latencySamples + rate / 5));
    const std::size_t start = static_cast<std::size_t>(latencySamples);
    const std::size_t end = start + rate / 10;
    for (std::size_t i = 0; i < start; ++i)
        ASSERT_EQ(s[i], 0) << "silence before, sample " << i;
    // Over the edge the sound grows no faster than the raised cosine lets it.
    for (int n = 0; n < Synth::edgeSamples; ++n) {
        const double envelope =
            0.5 * (1 - std::cos(std::numbers::pi * (n + 1) / Synth::edgeSamples));
        EXPECT_LE(std::abs(s[start + n]), Synth::amplitude * envelope * 1.05 + 1)
            << "fade-in sample " << n;
        EXPECT_LE(std::abs(s[end + n]), Synth::amplitude * (1 - envelope) * 1.05 + 1)
            << "fade-out sample " << n;
    }
    for (std::size_t i = end + Synth::edgeSamples; i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << "silence after, sample " << i;
}

TEST(Synth, JoinedTonesKeepThePhase) {
    // Legato notes: 1000 Hz then 1500 Hz with no gap, taken on separate polls.
    Synth synth;
    synth.take({play(0, 50'000, 1000.0)}, 0, 0);
    auto s = render(synth, static_cast<std::size_t>(latencySamples + rate / 40));
    synth.take({play(50'000, 50'000, 1500.0)}, 0, 25'000);
    const auto more = render(synth, static_cast<std::size_t>(rate / 10));
    s.insert(s.end(), more.begin(), more.end());
    const std::size_t from = latencySamples + Synth::edgeSamples;
    const std::size_t to = latencySamples + rate / 10;
    // No half-wave shorter than the higher tone's (a sliver would be a click), none missing.
    std::size_t runStart = from;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((s[i] > 0) != (s[i - 1] > 0)) {
            EXPECT_GE(i - runStart, static_cast<std::size_t>(rate / 1500 / 2 - 1))
                << "half-wave ending at " << i;
            runStart = i;
        }
    }
    // And no dip in loudness at the join: every period of the lower tone is at full swing.
    for (std::size_t i = from; i + rate / 1000 <= to; i += rate / 1000) {
        int loudest = 0;
        for (std::size_t j = i; j < i + rate / 1000; ++j)
            loudest = std::max(loudest, std::abs(int(s[j])));
        EXPECT_GT(loudest, Synth::amplitude * 9 / 10)
            << "a dip in the millisecond from sample " << i;
    }
}

TEST(Synth, SilentSegmentsStopsAndBells) {
    {
        Synth synth;
        synth.take({play(0, 200'000, platform::silentFrequencyHz), play(200'000, 100'000, 0.0)}, 0,
                   0);
        for (const int16_t v : render(synth, rate / 2))
            ASSERT_EQ(v, 0) << "32767 Hz and 0 Hz are silent";
    }
    {
        Synth synth;
        SpeakerCommand stop{SpeakerCommand::Kind::stopAll, ToneSegment{100'000, 0, 0}};
        synth.take({play(0, 1'000'000, 440.0), play(1'000'000, 1'000'000, 880.0), stop}, 0, 0);
        const auto s = render(synth, rate);
        const auto [first, last] = loudSpan(s);
        EXPECT_NEAR((last - first) * 1e6 / rate, 100'000.0, 1000.0 + 1e6 / 440 / 2)
            << "the stop cuts the tone at its course time and drops what was queued";
        EXPECT_FALSE(synth.busy());
    }
    {
        Synth synth;
        synth.take({}, 1, 0);
        const auto s = render(synth, rate / 2);
        const auto [first, last] = loudSpan(s);
        EXPECT_NEAR((last - first) * 1e6 / rate, static_cast<double>(Synth::bellDurationUs),
                    1500.0);
        EXPECT_LT(first, static_cast<std::size_t>(Synth::edgeSamples)) << "the bell rings at once";
    }
}

TEST(Synth, ALateSegmentStartsNowRatherThanNever) {
    // The course ran on while nothing was scheduled: the timeline is placed afresh.
    Synth synth;
    render(synth, rate);
    synth.take({play(5'000'000, 100'000, 440.0)}, 0, 5'000'000);
    const auto s = render(synth, rate / 2);
    const auto [first, last] = loudSpan(s);
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(latencySamples),
                Synth::edgeSamples + rate / 440);
    EXPECT_NEAR((last - first) * 1e6 / rate, 100'000.0, 1000.0 + 1e6 / 880);
}

// A short rest between two tones, with nothing queued behind the first: the second keeps its
// course time, wherever the device's buffer has got to when it is taken.
TEST(Synth, ARestBetweenTonesKeepsItsCourseTime) {
    Synth synth;
    synth.take({play(0, 100'000, 440.0)}, 0, 0);
    // The device renders ahead of real time by up to a buffer or two.
    const std::size_t lead = 700;
    auto s = render(synth, static_cast<std::size_t>(127'500) * rate / 1'000'000 + lead);
    synth.take({play(100'000, 27'500, 0.0), play(127'500, 100'000, 440.0)}, 0, 127'500);
    const auto rest = render(synth, rate / 2);
    s.insert(s.end(), rest.begin(), rest.end());
    // The rest is the longest stretch without a loud sample.
    std::size_t firstEnd = 0, secondStart = 0, lastLoud = 0;
    bool seenLoud = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) <= Synth::amplitude / 2) continue;
        if (seenLoud && i - lastLoud > secondStart - firstEnd) {
            firstEnd = lastLoud;
            secondStart = i;
        }
        seenLoud = true;
        lastLoud = i;
    }
    ASSERT_GT(secondStart, firstEnd);
    EXPECT_NEAR((secondStart - firstEnd) * 1e6 / rate, 27'500.0, 1e6 / 440 / 2 + 1000)
        << "the rest lasts its 0.5 tick";
}

// A device started again (after it was closed for silence) places the next tone afresh,
// the latency after it is taken, however far the samples had got.
TEST(Synth, ARestartedDevicePlacesTheNextToneAfresh) {
    Synth synth;
    synth.take({play(0, 50'000, 440.0)}, 0, 0);
    render(synth, rate / 10);
    synth.restart();
    synth.take({play(2'000'000, 50'000, 440.0)}, 0, 2'000'000);
    const auto s = render(synth, rate / 2);
    const auto [first, last] = loudSpan(s);
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(latencySamples),
                Synth::edgeSamples + rate / 440);
}

} // namespace
} // namespace pcp::audio
