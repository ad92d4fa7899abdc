// SPDX-License-Identifier: GPL-2.0-or-later
// The rule by which the real-time hosts sleep: what the course sees decides, not what it calls.
#include "hosts/common/idle_rule.h"

#include <gtest/gtest.h>

#include "platform/pc.h"

namespace pcp::hosts {
namespace {

// One look; whether it found something new.
bool changed(IdleRule& rule, const platform::Pc& pc, bool input) {
    rule.quiet(pc, input);
    return rule.lastLookChanged();
}

TEST(IdleRule, OnlyWhatTheCourseCanSeeCountsAsAChange) {
    struct Case {
        const char* what;
        void (*act)(platform::Pc&);
        bool changed;
    };
    const Case cases[] = {
        {"the same cursor set again", [](platform::Pc& pc) { pc.video.setCursorPosition(3, 3); },
         false},
        {"the same text written again",
         [](platform::Pc& pc) { pc.video.writeText(3, 1, "A>", 0x07); }, false},
        {"the timer read again", [](platform::Pc& pc) { pc.clock.tickCount(pc.nowUs()); }, false},
        {"a microsecond within the tick", [](platform::Pc& pc) { pc.setNowUs(pc.nowUs() + 1); },
         false},
        {"a new character", [](platform::Pc& pc) { pc.video.writeText(3, 1, "B>", 0x07); },
         true},
        {"the cursor moved", [](platform::Pc& pc) { pc.video.setCursorPosition(3, 5); }, true},
        {"the timer ticked", [](platform::Pc& pc) { pc.setNowUs(pc.clock.nextTickMicros(pc.nowUs())); },
         true},
        {"a key in the buffer", [](platform::Pc& pc) { pc.bios.keyBuffer.push(0x1E61); }, true},
        {"a lock key", [](platform::Pc& pc) { pc.bios.keyboardFlags ^= 0x40; }, true},
        {"a tone queued",
         [](platform::Pc& pc) { pc.speaker.append(pc.nowUs(), 440, 100'000); }, true},
    };
    for (const Case& c : cases) {
        platform::Pc pc;
        pc.setNowUs(1'000);
        pc.video.writeText(3, 1, "A>", 0x07);
        IdleRule rule;
        EXPECT_TRUE(changed(rule, pc, false)) << "the first look sees everything new";
        EXPECT_FALSE(changed(rule, pc, false)) << c.what << ": nothing happened yet";
        c.act(pc);
        EXPECT_EQ(changed(rule, pc, false), c.changed) << c.what;
        EXPECT_FALSE(changed(rule, pc, false)) << c.what << ": seen once, it is old";
        EXPECT_TRUE(changed(rule, pc, true)) << c.what << ": input always counts";
    }
}

// A key taken from the buffer lets the next one through on the next pass: the host must
// not sleep a tick before handing it over.
TEST(IdleRule, AKeyTakenIsAChangeSoTheNextOneIsNotKeptWaiting) {
    platform::Pc pc;
    IdleRule rule;
    pc.bios.keyBuffer.push(0x1E61);
    pc.bios.keyBuffer.push(0x3062);
    changed(rule, pc, true);
    EXPECT_EQ(pc.readKey(), "a");
    EXPECT_TRUE(changed(rule, pc, false));
    EXPECT_EQ(pc.readKey(), "b");
    EXPECT_TRUE(changed(rule, pc, false));
    EXPECT_EQ(pc.readKey(), "");
    EXPECT_FALSE(changed(rule, pc, false));
}

// The course reads a key, reads the timer again, then draws: a few polls between seeing a
// change and acting on it, which the host must not sleep through.
TEST(IdleRule, QuietOnlyAfterSeveralLooksInARowFoundNothingNew) {
    platform::Pc pc;
    IdleRule rule;
    for (int i = 0; i < IdleRule::quietLooksBeforeSleep; ++i)
        EXPECT_FALSE(rule.quiet(pc, false)) << "look " << i;
    EXPECT_TRUE(rule.quiet(pc, false));
    EXPECT_TRUE(rule.quiet(pc, false));
    pc.video.writeText(1, 1, "x", 0x07);
    EXPECT_FALSE(rule.quiet(pc, false));
    for (int i = 1; i < IdleRule::quietLooksBeforeSleep; ++i)
        EXPECT_FALSE(rule.quiet(pc, false)) << "look " << i << " after the change";
    EXPECT_TRUE(rule.quiet(pc, false));
    EXPECT_FALSE(rule.quiet(pc, true)) << "input";
}

TEST(IdleRule, SleepsUntilTheNextTickTheEndOfTheTonesOrRoomInTheQueue) {
    platform::Pc pc;
    pc.setNowUs(10'000);
    const int64_t tick = pc.clock.nextTickMicros(pc.nowUs());
    EXPECT_EQ(IdleRule::wakeUs(pc), tick);
    EXPECT_LE(tick - pc.nowUs(), IdleRule::maxWaitUs) << "the cap is not shorter than a tick";
    // A tone in the foreground: the course waits for the queue to run dry.
    pc.speaker.append(pc.nowUs(), 37, 5'000);
    EXPECT_EQ(IdleRule::wakeUs(pc), 15'000);
    // Music in the background with room in the queue: its notes end unseen.
    pc.setNowUs(15'000);
    for (int i = 0; i < platform::Speaker::backgroundQueueLimit - 1; ++i)
        pc.speaker.append(pc.nowUs(), 440, 1'000'000);
    EXPECT_EQ(IdleRule::wakeUs(pc), pc.clock.nextTickMicros(15'000));
    // A full queue: a course waiting for room sees the first note end.
    pc.speaker.append(pc.nowUs(), 440, 1'000'000);
    pc.setNowUs(1'000'000);
    EXPECT_EQ(IdleRule::wakeUs(pc), std::min<int64_t>(pc.clock.nextTickMicros(1'000'000), 1'015'000));
}

TEST(IdleRule, WaitsAreWholeMillisecondsThatEndAfterTheChange) {
    EXPECT_EQ(IdleRule::timeoutMs(1'000, 1'000), 0);
    EXPECT_EQ(IdleRule::timeoutMs(1'000, 500), 0);
    EXPECT_EQ(IdleRule::timeoutMs(1'000, 1'001), 1);
    EXPECT_EQ(IdleRule::timeoutMs(1'000, 55'900), 55);
    EXPECT_EQ(IdleRule::timeoutMs(0, 10'000'000), IdleRule::maxWaitUs / 1000);
}

TEST(IdleRule, AHostWokenALittleLateGoesOnAtTheDueInstant) {
    EXPECT_EQ(IdleRule::resumeUs(55'000, 57'300), 55'000) << "a tick woken for, 2.3 ms late";
    EXPECT_EQ(IdleRule::resumeUs(55'000, 40'000), 40'000) << "woken early by input";
    EXPECT_EQ(IdleRule::resumeUs(55'000, 55'000 + IdleRule::lateWakeUs + 1),
              55'000 + IdleRule::lateWakeUs + 1)
        << "a stall is not hidden";
}

// The polls right after a timed wake are spread out by a busy computer: the course acts on
// what fell due at the instant itself, for a few milliseconds at most.
TEST(IdleRule, TheCourseActsOnWhatFellDueAtItsInstant) {
    IdleRule rule;
    EXPECT_EQ(rule.resume(55'000, 56'200), 55'000);
    EXPECT_EQ(rule.courseTimeAt(57'900), 55'000) << "a poll the scheduler held up";
    EXPECT_EQ(rule.courseTimeAt(55'000 + IdleRule::pinUs), 55'000 + IdleRule::pinUs)
        << "work that takes longer sees time pass";
    EXPECT_EQ(rule.courseTimeAt(58'000), 58'000) << "and it does not stand still again";
    EXPECT_EQ(rule.resume(110'000, 90'000), 90'000) << "woken early by input";
    EXPECT_EQ(rule.courseTimeAt(91'000), 91'000);
}

} // namespace
} // namespace pcp::hosts
