// SPDX-License-Identifier: GPL-2.0-or-later
// When a real-time host may sleep. The course runs as polling loops, and between two looks at
// the PC it can act only on what it saw. So when nothing it can see has changed since its last
// look (the screen, the timer's tick, the keys waiting or taken, the speaker's queue) and no
// input came, its next pass does what the last one did: the host may sleep until the course's
// next deadline — the tick at which the waiting loop said it acts (its wake hint: the end of a
// wait, or none at all while it waits for a key), the timer's next tick where no loop said —
// the end of the queued tones (or room in a full music queue), or input. Every real-time host
// (window, terminal, browser) and the headless host's count of wake-ups use this one rule.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace pcp::hosts {

class IdleRule {
  public:
    // A host never waits longer than this in one go, even for a course that waits for a key
    // only: whatever it did not hear of (a signal another thread took) is seen by then.
    static constexpr int64_t maxWaitUs = 2'000'000;

    // A course may take a few polls to act on what it saw (read a key, read the timer again,
    // then draw): a host sleeps only once this many looks in a row have found nothing new.
    static constexpr int quietLooksBeforeSleep = 16;

    // Takes a look at the PC, once per poll, after the poll's input has been delivered (and
    // the PC's course time set). True when the host may sleep now: no input came and nothing
    // the course can see has changed over the last quietLooksBeforeSleep looks.
    bool quiet(const platform::Pc& pc, bool inputCame);
    // Whether the last look found input or something new.
    bool lastLookChanged() const { return quietLooks_ == 0; }

    // The course time until which a host that saw no change may sleep: the course's own next
    // change (the tick its waiting loop named, or the timer's next tick; the end of the queued
    // tones, room in a full music queue), at most maxWaitUs on. A host wakes earlier for what
    // it shows by itself (a frame due, a blink phase, the cursor's phase) and for keys it
    // holds back.
    static int64_t wakeUs(const platform::Pc& pc);

    // Whole milliseconds from nowUs to wakeUs for poll(2) and its kind, rounded up so that
    // the wait ends after the change rather than just before it; 0 when it is due.
    static int timeoutMs(int64_t nowUs, int64_t wakeUs);

    // The course time to go on at after a sleep meant to end at wakeUs (course time), now
    // that it is nowUs: the due instant itself when the host woke for it a little late, so
    // what falls due (a tick, the end of a tone) happens at its own course time and the tones
    // started then keep their spacing; otherwise now. The next poll catches up with now.
    static constexpr int64_t lateWakeUs = 20'000;
    static int64_t resumeUs(int64_t wakeUs, int64_t nowUs) {
        return nowUs >= wakeUs && nowUs - wakeUs <= lateWakeUs ? wakeUs : nowUs;
    }

    // After a sleep toward the course's own deadline wakeUs (what wakeUs() gave, not a phase
    // or frame of the host's own, which must not hold the course's clock short of a tick),
    // now that it is nowUs (course times): the course time to go on at (resumeUs), which the
    // next polls keep while the course acts on what fell due, for at most pinUs, rather than
    // the moments at which a busy computer happens to run them.
    static constexpr int64_t pinUs = 5'000;
    int64_t resume(int64_t wakeUs, int64_t nowUs) {
        const int64_t at = resumeUs(wakeUs, nowUs);
        pinnedUs_ = at == wakeUs ? at : -1;
        return at;
    }
    // The course time for a poll at course time nowUs.
    int64_t courseTimeAt(int64_t nowUs) {
        if (pinnedUs_ >= 0 && nowUs >= pinnedUs_ && nowUs - pinnedUs_ < pinUs) return pinnedUs_;
        pinnedUs_ = -1;
        return nowUs;
    }

    // Forget the last look: the next one counts as a change (after a resume, say).
    void reset() {
        seen_ = false;
        quietLooks_ = 0;
    }

  private:
    struct Look {
        uint64_t video = 0;
        uint32_t ticks = 0;
        uint8_t midnight = 0;
        uint8_t keyHead = 0;
        uint8_t keyTail = 0;
        uint8_t keyboardFlags = 0;
        uint64_t keysRead = 0;
        int tonesPending = 0;
        int64_t queueEndUs = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };

    Look last_{};
    bool seen_ = false;
    int quietLooks_ = 0; // looks in a row that found nothing new
    int64_t pinnedUs_ = -1;
};

} // namespace pcp::hosts
