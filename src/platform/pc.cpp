// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc.h"

#include <algorithm>
#include <cstdint>

namespace pcp::platform {

void Pc::poll() {
    if (polling_) return;
    if (host_ == nullptr) {
        // A PC without a host (tests) runs on virtual time: a millisecond a poll.
        nowUs_ += 1000;
        hint_ = Hint::none;
        return;
    }
    polling_ = true;
    try {
        host_->poll(*this);
    } catch (...) {
        polling_ = false;
        hint_ = Hint::none;
        throw;
    }
    polling_ = false;
    hint_ = Hint::none; // a hint holds for one poll
}

int64_t Pc::hintedTickUs() const {
    // Ticks counted on from midnight of the day the midnight count starts from.
    const auto count = [](uint8_t midnight, uint32_t ticks) {
        return static_cast<int64_t>(midnight) * CourseClock::ticksPerDay + ticks;
    };
    const int64_t ahead = count(hintReading_.midnight, hintReading_.ticks) -
                          count(clock.midnightFlag(nowUs_), clock.tickCount(nowUs_));
    // A reading the timer shows already (or a clock set since): the hint says nothing.
    if (ahead <= 0) return -1;
    return clock.tickMicros(nowUs_, ahead);
}

int64_t Pc::nextChangeUs() const {
    // A course waits for tones in two ways only: for the queue to run dry (a tone in the
    // foreground) or for room in a full queue (music in the background).
    int64_t next = clock.nextTickMicros(nowUs_);
    if (hint_ == Hint::input) {
        next = INT64_MAX;
    } else if (hint_ == Hint::reading) {
        const int64_t hinted = hintedTickUs();
        if (hinted >= 0) next = hinted;
    }
    if (speaker.queueEndUs() > nowUs_) next = std::min(next, speaker.queueEndUs());
    if (speaker.pending(nowUs_) >= Speaker::backgroundQueueLimit)
        next = std::min(next, speaker.nextEntryEndUs(nowUs_));
    return next;
}

TimerSnapshot Pc::readTimer() {
    poll();
    return TimerSnapshot{clock.tickCount(nowUs_), clock.midnightFlag(nowUs_)};
}

uint8_t Pc::readKeyboardFlags() {
    poll();
    return bios.keyboardFlags;
}

std::string Pc::readKey() {
    poll();
    if (expansionPos_ < expansion_.size()) {
        ++keysRead_;
        return std::string(1, expansion_[expansionPos_++]);
    }
    uint16_t word = 0;
    if (!bios.keyBuffer.pop(word)) return {};
    ++keysRead_;
    const auto ch = static_cast<char>(word & 0xFF);
    const auto code = static_cast<uint8_t>(word >> 8);
    if (ch != 0) return std::string(1, ch);
    if (code >= 59 && code <= 68 && !functionKeys[code - 59].empty()) {
        expansion_ = functionKeys[code - 59];
        expansionPos_ = 1;
        return std::string(1, expansion_[0]);
    }
    return std::string{'\0', static_cast<char>(code)};
}

void Pc::sound(double frequencyHz, double durationTicks) {
    SoundEvent event;
    event.atUs = nowUs_;
    if (!(durationTicks > 0)) {
        speaker.stopAll(nowUs_);
        event.kind = SoundEvent::Kind::stop;
        speaker.recordEvent(event);
        return;
    }
    if (speaker.background) {
        while (speaker.pending(nowUs_) >= Speaker::backgroundQueueLimit) poll();
    } else {
        while (speaker.queueEndUs() > nowUs_) poll();
    }
    event.kind = SoundEvent::Kind::tone;
    event.frequencyHz = frequencyHz;
    event.ticks = durationTicks;
    event.atUs = nowUs_;
    speaker.recordEvent(event);
    speaker.append(nowUs_, frequencyHz, ticksToMicros(durationTicks));
}

} // namespace pcp::platform
