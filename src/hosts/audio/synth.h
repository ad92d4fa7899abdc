// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker's sound: the speaker's timeline of square-wave segments rendered as 16-bit
// samples. Pure: no device, no clock; the audio device wrapper calls it from its callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/speaker.h"

namespace pcp::audio {

class Synth {
  public:
    static constexpr int sampleRateHz = 48'000;
    // Segments are placed this far after the moment they were taken, so the device's
    // buffer never starts a tone late.
    static constexpr int64_t latencyUs = 30'000;
    // Tones fade in and out over this long (a raised cosine), so they start and stop
    // without clicks.
    static constexpr int edgeSamples = sampleRateHz / 1000;
    static constexpr int16_t amplitude = 8'000;
    static constexpr double bellFrequencyHz = 880.0;
    static constexpr int64_t bellDurationUs = 150'000;
    // Beyond this the course clock and the audio clock are taken to have parted (a stall, a
    // suspended process): the timeline is placed afresh.
    static constexpr int64_t maxDriftUs = 250'000;

    // The speaker's commands taken at course time nowUs, and the bells rung since the last
    // call. Course time maps onto samples through one anchor, set by the first take after
    // the device (re)started, so each tone and each rest keeps its course time; only a drift
    // beyond maxDriftUs places the timeline afresh.
    void take(const std::vector<platform::SpeakerCommand>& commands, int bells, int64_t nowUs);

    // The device starts (again): the next take anchors the timeline afresh.
    void restart() { anchored_ = false; }

    // Renders the next samples (mono) and moves the position on.
    void render(int16_t* out, std::size_t count);

    int64_t positionSamples() const { return position_; }
    // True while a tone, a bell or a fade is still to be played.
    bool busy() const;

  private:
    struct Scheduled {
        int64_t startSample = 0;
        int64_t endSample = 0;
        double frequencyHz = 0; // 0: silence
    };

    int64_t sampleAt(int64_t courseUs) const;
    void schedule(const platform::ToneSegment& segment);
    void stopAt(int64_t sample);
    double currentFrequency();

    std::deque<Scheduled> tones_;
    int64_t position_ = 0;
    bool anchored_ = false;
    int64_t anchorUs_ = 0;
    int64_t anchorSample_ = 0;
    int64_t bellEndSample_ = 0;
    double phase_ = 0;         // 0..1 through one period
    double lastFrequency_ = 0; // the tone a fade-out keeps playing
    int edge_ = 0;             // 0 (silent) .. edgeSamples (full)
};

} // namespace pcp::audio
