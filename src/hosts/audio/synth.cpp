// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pcp::audio {
namespace {

constexpr int64_t samplesFor(int64_t us) {
    return us * Synth::sampleRateHz / 1'000'000;
}

// The correction that rounds off a square wave's jump over the sample before and after it,
// so high notes do not alias into a harsh buzz (a two-sample polynomial step).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

bool audible(double frequencyHz) {
    // 32767 Hz is the speaker's way of saying silence; anything past what a 48 kHz stream
    // carries is silence too.
    return frequencyHz > 0 && frequencyHz < Synth::sampleRateHz / 2.0;
}

} // namespace

int64_t Synth::sampleAt(int64_t courseUs) const {
    return anchorSample_ + samplesFor(courseUs - anchorUs_);
}

bool Synth::busy() const {
    if (edge_ > 0 || bellEndSample_ > position_) return true;
    return std::any_of(tones_.begin(), tones_.end(),
                       [&](const Scheduled& t) { return t.endSample > position_; });
}

void Synth::take(const std::vector<platform::SpeakerCommand>& commands, int bells, int64_t nowUs) {
    const int64_t wanted = position_ + samplesFor(latencyUs);
    const bool drifted = anchored_ && std::llabs(sampleAt(nowUs) - wanted) > samplesFor(maxDriftUs);
    if (!anchored_ || drifted) {
        anchored_ = true;
        anchorUs_ = nowUs;
        anchorSample_ = wanted;
    }
    for (const platform::SpeakerCommand& command : commands) {
        if (command.kind == platform::SpeakerCommand::Kind::stopAll)
            stopAt(sampleAt(command.segment.startUs));
        else
            schedule(command.segment);
    }
    if (bells > 0)
        bellEndSample_ = std::max(bellEndSample_, position_ + samplesFor(bellDurationUs));
}

void Synth::schedule(const platform::ToneSegment& segment) {
    if (!audible(segment.frequencyHz)) return; // silence is the absence of a tone
    Scheduled tone;
    tone.startSample = std::max(sampleAt(segment.startUs), position_);
    tone.endSample = sampleAt(segment.endUs());
    tone.frequencyHz = segment.frequencyHz;
    if (tone.endSample <= tone.startSample) return;
    tones_.push_back(tone);
}

void Synth::stopAt(int64_t sample) {
    std::erase_if(tones_, [&](const Scheduled& t) { return t.startSample >= sample; });
    for (Scheduled& t : tones_)
        t.endSample = std::min(t.endSample, sample);
}

double Synth::currentFrequency() {
    while (!tones_.empty() && tones_.front().endSample <= position_)
        tones_.pop_front();
    if (bellEndSample_ > position_) return bellFrequencyHz;
    if (!tones_.empty() && tones_.front().startSample <= position_)
        return tones_.front().frequencyHz;
    return 0.0;
}

void Synth::render(int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++position_) {
        const double frequency = currentFrequency();
        if (frequency > 0) {
            // A new tone right after another keeps the wave's phase: no jump at the join.
            lastFrequency_ = frequency;
            if (edge_ < edgeSamples) ++edge_;
        } else if (edge_ > 0) {
            --edge_; // the tone that ended fades out
        }
        if (edge_ == 0) {
            out[i] = 0;
            continue;
        }
        const double gain =
            edge_ >= edgeSamples
                ? 1.0
                : 0.5 * (1.0 - std::cos(std::numbers::pi * edge_ / static_cast<double>(edgeSamples)));
        const double dt = lastFrequency_ / sampleRateHz;
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
        double wave = phase_ < 0.5 ? 1.0 : -1.0;
        wave += blep(phase_, dt);
        double half = phase_ + 0.5;
        if (half >= 1.0) half -= 1.0;
        wave -= blep(half, dt);
        out[i] = static_cast<int16_t>(std::lround(amplitude * gain * wave));
    }
}

} // namespace pcp::audio
