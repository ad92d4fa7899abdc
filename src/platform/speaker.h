// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker as the course drives it: one timeline of square-wave segments. Hosts play
// the segments they take; nothing here makes a sound or waits.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pcp::platform {

inline constexpr double ticksPerSecond = 18.2065;
inline constexpr double silentFrequencyHz = 32767.0;

int64_t ticksToMicros(double ticks);

// One stretch of the timeline: a square wave of frequencyHz (0 = silence) from startUs.
struct ToneSegment {
    int64_t startUs = 0;
    int64_t durationUs = 0;
    double frequencyHz = 0;
    int64_t endUs() const { return startUs + durationUs; }
};

// What the course asked for, as the headless host reports it.
struct SoundEvent {
    enum class Kind : uint8_t { tone, music, stop };
    Kind kind = Kind::tone;
    double frequencyHz = 0;
    double ticks = 0;
    std::string music;
    int64_t atUs = 0;
};

// What a host's audio back-end receives, in order.
struct SpeakerCommand {
    enum class Kind : uint8_t { play, stopAll };
    Kind kind = Kind::play;
    ToneSegment segment;
};

class Speaker {
  public:
    static constexpr int backgroundQueueLimit = 32;

    // Course time at which everything queued so far has finished.
    int64_t queueEndUs() const { return queueEnd_; }
    // Queue entries queued or sounding at nowUs. A note and the rest after it are one entry.
    int pending(int64_t nowUs) const;
    // The end of the first queue entry still pending at nowUs, when pending() next drops;
    // INT64_MAX when nothing is queued past nowUs.
    int64_t nextEntryEndUs(int64_t nowUs) const;

    enum class Part : uint8_t { entry, restOfNote };
    // Appends a segment after everything queued (or at nowUs when the queue has run dry).
    // Frequencies of 32767 Hz and above, or below 37 Hz, are silence. A restOfNote segment
    // belongs to the queue entry before it.
    void append(int64_t nowUs, double frequencyHz, int64_t durationUs, Part part = Part::entry);
    // Stops the sound and empties the whole queue.
    void stopAll(int64_t nowUs);

    // Background mode (music "MB"): the course waits only when the queue is full.
    bool background = false;

    void recordEvent(SoundEvent event) { events_.push_back(std::move(event)); }
    std::vector<SoundEvent> takeEvents();
    std::vector<SpeakerCommand> takeCommands();

    // A short beep that the BIOS gives on its own (full key buffer); not part of the timeline.
    void bell() { ++bells_; }
    int takeBells();

  private:
    void forget(int64_t nowUs);

    struct Queued {
        ToneSegment segment;
        Part part = Part::entry;
    };
    std::deque<Queued> queued_;
    int64_t queueEnd_ = 0;
    std::vector<SoundEvent> events_;
    std::vector<SpeakerCommand> commands_;
    int bells_ = 0;
};

} // namespace pcp::platform
