// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "course/editing/marches.h"
#include "editing_rig.h"

namespace pcp::course {
namespace {

struct Started {
    std::string music;
    double atSeconds;
};

// The phrases started (preludes left out), with their times.
std::vector<Started> phrases(EditingRig& rig) {
    std::vector<Started> out;
    for (const auto& ev : rig.pc.speaker.takeEvents())
        if (ev.kind == platform::SoundEvent::Kind::music && ev.music.rfind("MB", 0) != 0)
            out.push_back({ev.music, ev.atUs / 1e6});
    return out;
}

// Runs the page loop's music step; returns the longest time one pass spent in it.
double runMusic(EditingRig& rig, double seconds) {
    const int64_t end = rig.pc.nowUs() + static_cast<int64_t>(seconds * 1e6);
    int64_t longest = 0;
    while (rig.pc.nowUs() < end) {
        const int64_t before = rig.pc.nowUs();
        if (rig.practice.music.musicOn && rig.course.st.soundSwitch == 0)
            rig.practice.musicStep();
        rig.pc.poll();
        longest = std::max(longest, rig.pc.nowUs() - before);
    }
    return longest / 1e6;
}

TEST(BackgroundMusic, TuneAThenTuneBPhraseByPhraseOnTheirWaits) {
    EditingRig rig;
    rig.practice.music.tuneStep = 7; // arriving at page 17 from page 16
    rig.practice.toggleMusic();
    // No pass waits for room in the queue, though tune B's phrases outlast their waits.
    EXPECT_LT(runMusic(rig, 90), 0.01);
    const std::vector<Started> got = phrases(rig);
    ASSERT_GE(got.size(), 8u + 12u + 1u);
    // Each phrase starts once the wait after the phrase before is over, on the timer's next
    // tick, or later when the queue has no room for it yet; the waits count from when a
    // phrase was due, so the tunes keep their pace.
    double due = got[0].atSeconds;
    double waits = 0;
    const auto startsAfter = [&](std::size_t i, float wait) {
        due += wait;
        waits += wait;
        EXPECT_GE(got[i + 1].atSeconds, due - 0.001) << "phrase " << i + 2;
        if (got[i + 1].atSeconds <= due + 0.056) due = got[i + 1].atSeconds;
    };
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(got[i].music, marches::tuneA[i].music) << "phrase A" << i + 1;
        startsAfter(i, marches::tuneA[i].waitSeconds + (i == 7 ? marches::pauseAfterTune : 0));
    }
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(got[8 + i].music, marches::tuneB[i].music) << "phrase B" << i + 1;
        startsAfter(8 + i, marches::tuneB[i].waitSeconds + (i == 11 ? marches::pauseAfterTune : 0));
    }
    EXPECT_EQ(got[20].music, marches::tuneA[0].music) << "then tune A again";
    EXPECT_LE(got[20].atSeconds - got[0].atSeconds, waits + 20 * 0.056);
    EXPECT_EQ(rig.comp.keyboard.bytes.mode, 8);
}

TEST(BackgroundMusic, F6SwitchesAndEachSwitchingOnStartsTheOtherTune) {
    EditingRig rig;
    rig.practice.music.tuneStep = 7;
    rig.comp.keyboard.bytes.soundSwitch = 1; // sounds off: switching the music on turns them on
    rig.extended(59 + 5);
    EXPECT_EQ(rig.comp.keyboard.bytes.soundSwitch, 0);
    std::vector<Started> got = phrases(rig);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].music, marches::tuneA[0].music);
    rig.extended(59 + 5);
    bool stopped = false;
    for (const auto& ev : rig.pc.speaker.takeEvents())
        stopped = stopped || ev.kind == platform::SoundEvent::Kind::stop;
    EXPECT_TRUE(stopped);
    rig.extended(59 + 5);
    got = phrases(rig);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].music, marches::tuneB[0].music);
}

TEST(BackgroundMusic, TheSoundSwitchStopsTheMusicAndMovesTheTuneOn) {
    EditingRig rig;
    rig.practice.music.tuneStep = 7;
    rig.practice.toggleMusic();
    runMusic(rig, 8); // A1, A2 and into A3's wait
    phrases(rig);
    // Sounds off through the handler, then on again.
    rig.comp.keyboard.bytes.soundSwitch = 1;
    rig.extended(1);
    bool stopped = false;
    for (const auto& ev : rig.pc.speaker.takeEvents())
        stopped = stopped || ev.kind == platform::SoundEvent::Kind::stop;
    EXPECT_TRUE(stopped);
    runMusic(rig, 5);
    EXPECT_TRUE(phrases(rig).empty()) << "no music while the sounds are off";
    rig.comp.keyboard.bytes.soundSwitch = 0;
    rig.extended(1);
    runMusic(rig, 4);
    const std::vector<Started> got = phrases(rig);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].music, marches::tuneB[0].music) << "tune B from where it stood";
}

TEST(Animation, PhasesRunTheFramesInOrderOnTheTicks) {
    EditingRig rig;
    auto& a = rig.practice.animation;
    a.animationOn = true;
    a.animationPhase = 1;
    a.frameIndex = 0;
    a.cycleCount = 0;
    std::vector<int> pages;
    std::vector<int64_t> times;
    float lastStamp = -1;
    const int64_t end = rig.pc.nowUs() + 40'000'000;
    while (rig.pc.nowUs() < end && pages.size() < 132 + 12 + 161 + 9 + 6) {
        rig.practice.animationStep();
        if (a.frameStamp != lastStamp) {
            lastStamp = a.frameStamp;
            pages.push_back(std::stoi(rig.row(20).substr(0, 2)));
            times.push_back(rig.pc.nowUs());
        }
    }
    const std::vector<int> phase1 = {35, 34, 2, 2, 34, 35};
    const std::vector<int> phase2 = {36, 36, 36, 2, 2, 2, 37, 37, 37, 34, 34, 34};
    const std::vector<int> phase3 = {38, 37, 36, 36, 37, 38, 36};
    const std::vector<int> phase4 = {36, 36, 36, 2, 2, 2, 37, 37, 37};
    std::vector<int> want;
    for (int i = 0; i < 22; ++i)
        want.insert(want.end(), phase1.begin(), phase1.end());
    want.insert(want.end(), phase2.begin(), phase2.end());
    for (int i = 0; i < 23; ++i)
        want.insert(want.end(), phase3.begin(), phase3.end());
    want.insert(want.end(), phase4.begin(), phase4.end());
    want.insert(want.end(), phase1.begin(), phase1.end());
    ASSERT_EQ(pages.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(pages[i], want[i]) << "frame " << i;
    // One tick a frame in phase 1, four in phase 2, two in phase 3.
    const auto ticksBetween = [&](std::size_t i) {
        return static_cast<double>(times[i + 1] - times[i]) * 18.2065 / 1e6;
    };
    EXPECT_NEAR(ticksBetween(10), 1, 0.2);
    EXPECT_NEAR(ticksBetween(133), 4, 0.2);
    EXPECT_NEAR(ticksBetween(150), 2, 0.2);
}

TEST(Animation, SwitchedOffAndOnItGoesOnWithTheNextFrame) {
    EditingRig rig;
    auto& a = rig.practice.animation;
    a.animationPhase = 2;
    a.frameIndex = 9;
    rig.extended(59 + 6); // F7 on
    EXPECT_EQ(rig.row(20).substr(0, 2), "36");
    EXPECT_EQ(a.frameIndex, 10);
    rig.extended(59 + 6); // F7 off
    for (int i = 0; i < 500; ++i)
        rig.practice.animationStep();
    EXPECT_EQ(a.frameIndex, 10);
    for (int i = 0; i < 300; ++i)
        rig.pc.poll();
    rig.extended(59 + 6);
    EXPECT_EQ(rig.row(20).substr(0, 2), "02");
    EXPECT_EQ(a.frameIndex, 11);
}

} // namespace
} // namespace pcp::course

namespace pcp::course {
namespace {

TEST(BackgroundMusic, EveryPhraseIsSoundMusic) {
    platform::Pc pc;
    ASSERT_TRUE(pc.playMusic(marches::preludeA));
    for (const auto& phrase : marches::tuneA)
        EXPECT_TRUE(pc.playMusic(phrase.music)) << phrase.music;
    ASSERT_TRUE(pc.playMusic(marches::preludeB));
    for (const auto& phrase : marches::tuneB)
        EXPECT_TRUE(pc.playMusic(phrase.music)) << phrase.music;
}

} // namespace
} // namespace pcp::course
