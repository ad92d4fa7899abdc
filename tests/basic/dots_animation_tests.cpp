// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "basic/basic_rig.h"

namespace pcp::course {
namespace {

using testing::BasicRig;
// Drives the dot streams of the BASIC lesson picture one animationStep at a time on an in-memory
// screen, and checks where each stream is after a known number of steps. Most tests read the
// result back from the screen through cells and band; counters in the module's bs state serve
// where a stream's first output is blank. Only the monitor test goes through infoPageWait, because
// it needs the course clock to run. The step count is the only input to the other tests, so a
// changed start step or counter period shows up as a shifted number.
constexpr char dot = static_cast<char>(248);

// Reads single cells in the order given, so a vertical run of dots can be compared as one string.
std::string cells(const BasicRig& rig, std::initializer_list<std::pair<int, int>> at) {
    std::string s;
    for (const auto& [r, c] : at)
        s += static_cast<char>(rig.pc.video.charAt(r, c));
    return s;
}
// Row and column count from 1 while the string index counts from 0: column 8 with width 15 takes
// characters 7 to 21, which are columns 8 to 22.
std::string band(const BasicRig& rig, int row, int column, int width) {
    return rig.row(row).substr(static_cast<std::size_t>(column - 1),
                               static_cast<std::size_t>(width));
}

// The lengths and first-dot positions fix the blanks around the pattern. A lost or added blank
// would shift a stream against its band without changing any dot.
TEST(DotsAnimation, TrailsAreThePatternWithTheirBlanks) {
    BasicRig rig;
    const auto& bs = rig.basic.bs;
    EXPECT_EQ(bs.dotPattern.size(), 69u);
    EXPECT_EQ(std::count(bs.dotPattern.begin(), bs.dotPattern.end(), dot), 47);
    const std::vector<std::pair<const std::string*, std::size_t>> lengths = {
        {&bs.trailA, 104},  {&bs.trailB1, 87}, {&bs.trailB2, 90}, {&bs.trailC1, 109},
        {&bs.trailC2, 116}, {&bs.trailD1, 83}, {&bs.trailD2, 87}, {&bs.trailD3, 99}};
    for (const auto& [trail, length] : lengths)
        EXPECT_EQ(trail->size(), length);
    EXPECT_EQ(bs.trailA.find(dot), 15u);
    EXPECT_EQ(bs.trailC2.find(dot), 41u);
}

TEST(DotsAnimation, StreamAComesDownTheColumnAndTurnsIntoTheRow) {
    BasicRig rig;
    rig.basic.animationStep();
    EXPECT_EQ(band(rig, 10, 8, 15), std::string(15, ' '));
    EXPECT_EQ(cells(rig, {{6, 8}, {7, 8}, {8, 8}, {9, 8}}), std::string(1, dot) + "   ");
    EXPECT_EQ(rig.pc.video.cellAt(10, 8).attr, 0x70);
    EXPECT_EQ(rig.pc.video.cellAt(6, 8).attr, 0x70);
    for (int step = 2; step <= 4; ++step)
        rig.basic.animationStep();
    // The dot moves down one row a step from row 6, so step 4 puts it on row 9 with the corner at
    // row 10 still blank.
    EXPECT_EQ(rig.pc.video.charAt(9, 8), 248);
    EXPECT_EQ(rig.pc.video.charAt(10, 8), ' ');
    rig.basic.animationStep();
    EXPECT_EQ(rig.pc.video.charAt(10, 8), 248) << "the fifth step reaches the corner";
}

TEST(DotsAnimation, EachStreamFirstMovesOnItsOwnStep) {
    BasicRig rig;
    // The first step on which something of each stream appears on the screen.
    struct Watch {
        const char* name;
        int expected;
        std::function<bool()> moved;
        int seen = 0;
    };
    const auto nonBlank = [&](int row, int column, int width) {
        // The returned check outlives this call, so it copies the three numbers and refers only to
        // the rig.
        return [&rig, row, column, width] {
            return band(rig, row, column, width).find_first_not_of(' ') != std::string::npos;
        };
    };
    std::vector<Watch> watches;
    // Stream C's first step prints its bands; D's and B's first print only blanks, so their
    // counters show when they start.
    watches.push_back({"C", 18, [&] { return rig.basic.bs.stepC > 1; }});
    watches.push_back({"E", 24, nonBlank(1, 40, 2)});
    watches.push_back({"D", 27, [&] { return rig.basic.bs.stepD > 1; }});
    watches.push_back({"F", 42, [&] { return rig.basic.bs.offsetF > 0; }});
    watches.push_back({"B", 82, [&] { return rig.basic.bs.stepB > 1; }});
    // Ninety steps pass the latest start, 82, and E's third unit at step 80, but stop before a
    // fourth would be due at 108.
    for (int step = 1; step <= 90; ++step) {
        rig.basic.animationStep();
        for (Watch& w : watches)
            if (w.seen == 0 && w.moved()) w.seen = step;
    }
    for (const Watch& w : watches)
        EXPECT_EQ(w.seen, w.expected) << "stream " << w.name;
    // The rig's units 41 to 47 print their own number at column 40, so the text tells which one
    // stands there.
    EXPECT_EQ(rig.row(1).substr(39, 2), "43") << "E shows units 41, 42, 43 on steps 24, 52, 80";
}

TEST(DotsAnimation, BandsGetDotsAndStayOnTheirCells) {
    BasicRig rig;
    // Clearing to colour 7 on 1 gives the untouched cells attribute 0x17, which the checks after
    // the loop look for.
    rig.course.setColours(7, 1, 1);
    rig.course.clearScreen();
    std::array<bool, 4> dotted{}; // B, C, D, A
    for (int step = 1; step <= 2000; ++step) {
        rig.basic.animationStep();
        const auto hasDot = [&](int r, int c, int w) {
            return band(rig, r, c, w).find(dot) != std::string::npos;
        };
        // Both rows must hold a dot after the same step; once that has happened the flag stays
        // set.
        dotted[0] = dotted[0] || (hasDot(12, 17, 6) && hasDot(14, 17, 6));
        dotted[1] = dotted[1] || (hasDot(12, 52, 18));
        dotted[2] = dotted[2] || (hasDot(10, 52, 5) && hasDot(8, 50, 7));
        dotted[3] = dotted[3] || hasDot(10, 8, 15);
    }
    for (std::size_t i = 0; i < dotted.size(); ++i)
        EXPECT_TRUE(dotted[i]) << "stream " << i;
    // Nothing but the bands (and E's and F's units at row 1) changed colour.
    EXPECT_EQ(rig.pc.video.cellAt(10, 23).attr, 0x17);
    EXPECT_EQ(rig.pc.video.cellAt(12, 70).attr, 0x17);
    EXPECT_EQ(rig.pc.video.cellAt(12, 51).attr, 0x17);
    EXPECT_EQ(rig.pc.video.cellAt(6, 69).attr, 0x17);
    EXPECT_EQ(rig.pc.video.cellAt(5, 8).attr, 0x17);
    EXPECT_EQ(rig.pc.video.cellAt(13, 18).attr, 0x17);
}

TEST(DotsAnimation, ThePicturedMonitorShowsThePcTimeAndNeverGoesBack) {
    // Over two full rounds of the monitor's frames (one every 28 steps of 0.05 s), the time
    // on the pictured screen is the clock's, to the second, and only ever moves on.
    BasicRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 9, 59, 50, 0});
    rig.course.st.currentPage = 2;
    std::vector<std::pair<std::string, std::string>> samples; // shown, clock
    // Between two steps, and away from the half second at which the shown time rounds up.
    for (double t = 0.25; t < 20.0; t += 0.5)
        rig.host.at(t, [&](platform::Pc&) {
            samples.emplace_back(rig.row(3).substr(65, 8), rig.basic.currentTime());
        });
    // The last sample falls at 19.75 s, so the action at 20 s comes after all 40 of them.
    rig.actionAt(20.0, 1);
    rig.runFor(21, [&] { rig.basic.infoPageWait(); });
    ASSERT_EQ(samples.size(), 40u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].first, samples[i].second) << "sample " << i;
        if (i > 0) {
            // The shown text has a fixed width, so comparing it as text follows time across the
            // turn from 9:59 to 10:00.
            EXPECT_LE(samples[i - 1].first, samples[i].first) << "sample " << i;
        }
    }
    EXPECT_EQ(samples.back().first, "10:00:10");
}

TEST(DotsAnimation, TurnCountersWrapAfter101) {
    BasicRig rig;
    // E's counter moves once in seven steps: 707 steps bring it to 101, and seven more take it to
    // 1, not 0.
    for (int step = 1; step <= 7 * 101; ++step)
        rig.basic.animationStep();
    EXPECT_EQ(rig.basic.bs.tickE, 101);
    for (int step = 1; step <= 7; ++step)
        rig.basic.animationStep();
    EXPECT_EQ(rig.basic.bs.tickE, 1);
}

} // namespace
} // namespace pcp::course
