// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/idle_rule.h"

#include <algorithm>

namespace pcp::hosts {

// Decides whether a host may sleep and for how long. quiet compares a snapshot of the PC with the
// one kept from the call before and counts the unchanged looks in a row; wakeUs then gives the
// course time to sleep until, and timeoutMs turns that into a wait.
bool IdleRule::quiet(const platform::Pc& pc, bool inputCame) {
    const int64_t now = pc.nowUs();
    Look look;
    look.video = pc.video.generation();
    look.ticks = pc.clock.tickCount(now);
    look.midnight = pc.clock.midnightFlag(now);
    look.keyHead = pc.bios.keyBuffer.head;
    look.keyTail = pc.bios.keyBuffer.tail;
    look.keyboardFlags = pc.bios.keyboardFlags;
    look.keysRead = pc.keysRead();
    look.tonesPending = pc.speaker.pending(now);
    look.queueEndUs = pc.speaker.queueEndUs() > now ? pc.speaker.queueEndUs() : 0;
    const bool different = inputCame || !seen_ || look != last_;
    last_ = look;
    seen_ = true;
    // The count stops at the limit, so a long idle spell cannot overflow it.
    quietLooks_ = different ? 0 : std::min(quietLooks_ + 1, quietLooksBeforeSleep);
    return quietLooks_ >= quietLooksBeforeSleep;
}

int64_t IdleRule::wakeUs(const platform::Pc& pc) {
    return std::min(pc.nextChangeUs(), pc.nowUs() + maxWaitUs);
}

int IdleRule::timeoutMs(int64_t nowUs, int64_t wakeUs) {
    if (wakeUs <= nowUs) return 0;
    // Adding 999 rounds up: 1 us waits 1 ms, 1001 us waits 2.
    return static_cast<int>(std::min<int64_t>((wakeUs - nowUs + 999) / 1000, maxWaitUs / 1000));
}

} // namespace pcp::hosts
