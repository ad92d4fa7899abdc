// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/course_rig.h"

namespace pcp::course {
namespace {

using platform::SoundEvent;

// Checks how the course takes actions from the shared keyboard bytes, sounds them and lets them
// cut a wait short. A test sets the action byte, directly or at a scheduled moment, and runs a
// course routine; polling moves the action to pendingAction and clears the byte. The results are
// read from the course state, the speaker's events and the simulated clock.
std::vector<std::pair<double, double>> tonesOf(platform::Pc& pc) {
    std::vector<std::pair<double, double>> out;
    for (const SoundEvent& e : pc.speaker.takeEvents())
        if (e.kind == SoundEvent::Kind::tone) out.emplace_back(e.frequencyHz, e.ticks);
    return out;
}

struct SoundCase {
    uint8_t action;
    std::vector<std::pair<double, double>> tones;
};

// Actions 5 and 255 have no sound but still become pending, so polling does not filter unknown
// values.
TEST(PollAction, PlaysEachActionsSound) {
    const std::vector<SoundCase> cases = {
        {1, {{75, 1}}},
        {2, {{150, 1.8}, {32767, 0.5}, {150, 1.5}}},
        {3, {{150, 1}}},
        {4, {{150, 1.8}, {32767, 0.5}, {170, 1.5}}},
        {5, {}},
        {255, {}},
    };
    for (const SoundCase& c : cases) {
        testing::CourseRig rig;
        rig.comp.keyboard.bytes.action = c.action;
        rig.course.pollAction();
        EXPECT_EQ(rig.course.st.pendingAction, c.action) << "action " << int(c.action);
        EXPECT_EQ(rig.comp.keyboard.bytes.action, 0) << "action " << int(c.action);
        EXPECT_EQ(tonesOf(rig.pc), c.tones) << "action " << int(c.action);
    }
}

TEST(PollAction, IsQuietWhenTheSoundIsSwitchedOff) {
    testing::CourseRig rig;
    rig.comp.keyboard.bytes.soundSwitch = 1;
    rig.comp.keyboard.bytes.action = 2;
    rig.course.pollAction();
    EXPECT_EQ(rig.course.st.pendingAction, 2);
    EXPECT_TRUE(tonesOf(rig.pc).empty());
    // Cleared so that the 1 expected next can only come from autoAdvance, which must respect the
    // sound switch as well.
    rig.course.st.pendingAction = 0;
    rig.course.autoAdvance();
    EXPECT_EQ(rig.course.st.pendingAction, 1);
    EXPECT_TRUE(tonesOf(rig.pc).empty());
}

TEST(WaitSecondsOrAction, EndsAtOnceWhenAnActionIsAlreadyPending) {
    testing::CourseRig rig;
    rig.course.st.pendingAction = 3;
    rig.course.st.waitLength = 10;
    const int64_t before = rig.pc.nowUs();
    rig.course.waitSecondsOrAction();
    // Far below the 10 seconds asked for: the pending action is looked at before any waiting.
    EXPECT_LT(rig.pc.nowUs() - before, 10'000);
    EXPECT_TRUE(tonesOf(rig.pc).empty());
}

TEST(WaitSecondsOrAction, WaitsItsLengthOrUntilAnAction) {
    testing::CourseRig rig;
    rig.course.st.waitLength = 2;
    const int64_t start = rig.pc.nowUs();
    rig.course.waitSecondsOrAction();
    // The timer counts whole ticks, so the wait ends within a tick of its length.
    EXPECT_NEAR((rig.pc.nowUs() - start) / 1e6, 2.0, 0.06);
    EXPECT_EQ(rig.course.st.pendingAction, 0);

    // Scheduled relative to the present, because the first wait has already moved the clock on by
    // about two seconds.
    rig.host.at(rig.pc.nowUs() / 1e6 + 0.5, [&](platform::Pc&) { rig.comp.keyboard.bytes.action = 1; });
    const int64_t second = rig.pc.nowUs();
    rig.course.st.waitLength = 5;
    rig.course.waitSecondsOrAction();
    EXPECT_NEAR((rig.pc.nowUs() - second) / 1e6, 0.5, 0.01);
    EXPECT_EQ(rig.course.st.pendingAction, 1);
}

TEST(WaitSeconds, ZeroLengthReadsTheTimerOnce) {
    testing::CourseRig rig;
    rig.course.st.waitLength = 0;
    const int64_t polls = rig.host.polls();
    rig.course.waitSeconds();
    // A zero wait must fall through instead of running on until the next tick.
    EXPECT_LE(rig.host.polls() - polls, 2);
}

TEST(FlushKeyboard, EmptiesTheTypeAheadBuffer) {
    testing::CourseRig rig;
    rig.pc.bios.keyBuffer.push('a');
    rig.pc.bios.keyBuffer.push('b');
    rig.course.flushKeyboard();
    // An empty string is what readKey gives when no key is waiting.
    EXPECT_EQ(rig.pc.readKey(), "");
}

} // namespace
} // namespace pcp::course
