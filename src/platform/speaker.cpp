// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pcp::platform {

// Keeps one timeline of tone segments in course time, which callers pass in. append() puts a
// segment behind the last one and issues a matching play command; pending() and nextEntryEndUs()
// let callers find out how long to wait. Events, commands and bells gather until their take method
// empties them.
int64_t ticksToMicros(double ticks) {
    if (!(ticks > 0)) return 0;
    return static_cast<int64_t>(std::llround(ticks * 1'000'000.0 / ticksPerSecond));
}

void Speaker::forget(int64_t nowUs) {
    // Segments follow each other without overlap, so the first one still unfinished ends the
    // search.
    while (!queued_.empty() && queued_.front().segment.endUs() <= nowUs)
        queued_.pop_front();
}

int Speaker::pending(int64_t nowUs) const {
    // An entry counts until its last segment has finished.
    int count = 0;
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        // A tone with a rest behind it is skipped, so the pair counts once, by the end of the
        // rest.
        const bool last = i + 1 == queued_.size() || queued_[i + 1].part != Part::restOfNote;
        if (last && queued_[i].segment.endUs() > nowUs) ++count;
    }
    return count;
}

int64_t Speaker::nextEntryEndUs(int64_t nowUs) const {
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        const bool last = i + 1 == queued_.size() || queued_[i + 1].part != Part::restOfNote;
        if (last && queued_[i].segment.endUs() > nowUs) return queued_[i].segment.endUs();
    }
    return INT64_MAX;
}

void Speaker::append(int64_t nowUs, double frequencyHz, int64_t durationUs, Part part) {
    forget(nowUs);
    ToneSegment s;
    s.startUs = std::max(nowUs, queueEnd_);
    s.durationUs = std::max<int64_t>(durationUs, 0);
    s.frequencyHz = (frequencyHz >= silentFrequencyHz || frequencyHz < 37.0) ? 0.0 : frequencyHz;
    queueEnd_ = s.endUs();
    queued_.push_back(Queued{s, part});
    commands_.push_back(SpeakerCommand{SpeakerCommand::Kind::play, s});
}

void Speaker::stopAll(int64_t nowUs) {
    // Play commands already issued stay in commands_; the stop goes in after them, so a host must
    // keep the order.
    queued_.clear();
    queueEnd_ = nowUs;
    ToneSegment at;
    at.startUs = nowUs;
    commands_.push_back(SpeakerCommand{SpeakerCommand::Kind::stopAll, at});
}

std::vector<SoundEvent> Speaker::takeEvents() {
    std::vector<SoundEvent> out;
    out.swap(events_);
    return out;
}

std::vector<SpeakerCommand> Speaker::takeCommands() {
    std::vector<SpeakerCommand> out;
    out.swap(commands_);
    return out;
}

int Speaker::takeBells() {
    const int n = bells_;
    bells_ = 0;
    return n;
}

} // namespace pcp::platform
