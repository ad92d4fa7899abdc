// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

// Builds small stand-alone modules as source text and runs the course's dispatch loop over them,
// to check timed page turns and flashing rectangles. In the text made here, lesson pages show a
// title and a block of X's, while the menu page has the title alone. The rig loads three such
// modules and starts at module 1, page 1, unless a test sets another place before running. The
// turning tests go through run(), which queues a watcher every 0.05 s that logs page changes and
// tones; the flashing tests call the loop directly and sample cell colours.
std::string pagesModule(int module, int pages, int menuPage) {
    std::string s = "module " + std::to_string(module) + "\n";
    s += "unit 1 at 1,1 size 1x20 colour 7 on 1\n|MODULE " + std::to_string(module) + "\n";
    // A block of X's under the module 2 rectangles shows what the recolouring touches.
    s += "unit 2 at 12,1 size 14x80 colour 7 on 1\n";
    for (int i = 0; i < 14; ++i) s += "|" + std::string(80, 'X') + "\n";
    for (int p = 1; p <= pages; ++p) s += "page " + std::to_string(p) + ": 1 2\n";
    s += "page " + std::to_string(menuPage) + ": 1\n";
    return s;
}

// Module 1 gets pages 1 and 2 with menu page 3, module 2 eight pages with menu page 9, module 3
// fifteen with menu page 115. Having the next module loaded lets a turn past the last page of one
// go on into the other.
struct ModulesRig : testing::CourseRig {
    ModulesRig() {
        addSource(pagesModule(1, 2, 3));
        addSource(pagesModule(2, 8, 9));
        addSource(pagesModule(3, 15, 115));
        loadImages();
        course.st.menuPageTable = menuPages;
        course.st.pageCountTable = pageCounts;
        course.st.currentModule = 1;
        course.st.currentPage = 1;
    }
    // (time, module, page) whenever the page changes, and the times of the next-page tones.
    std::vector<std::tuple<double, int, int>> pages;
    // In seconds, taken from the time stamp of the tone itself, so finer than the 0.05 s steps of
    // the page log.
    std::vector<double> nextPageTones;
    // Queues 20 looks a second: 47 s gives 940 of them, from 0 to 46.95 s. A page change is
    // therefore logged up to one step late, which the tolerances in the tests allow for.
    void watch(double seconds) {
        for (int i = 0; i < seconds * 20; ++i)
            host.at(i * 0.05, [this](platform::Pc& p) {
                const auto m = course.st.currentModule, pg = course.st.currentPage;
                // The first look finds the log empty and records the starting place, so entry 0 is
                // the start and entry 1 the first turn.
                if (pages.empty() || std::get<1>(pages.back()) != m || std::get<2>(pages.back()) != pg)
                    pages.emplace_back(p.nowUs() / 1e6, m, pg);
                for (const auto& e : p.speaker.takeEvents())
                    if (e.kind == platform::SoundEvent::Kind::tone && e.frequencyHz == 75)
                        nextPageTones.push_back(e.atUs / 1e6);
            });
    }
    // The watchers have to be queued before the loop starts, since the loop then holds control
    // until the time is up.
    void run(double seconds) {
        watch(seconds);
        runUntil(seconds, [&] { course.runDispatchLoop(); });
    }
};

// Expected turns come at about 24, 31 and 45 s: 24 s on module 1 page 1, 7 s on its page 2 and 14
// s on module 2 page 1. Running to 47 s takes in the third turn, and three turns mean three tones.
TEST(OpeningModules, TimedPagesTurnByThemselvesWithTheNextPageTone) {
    ModulesRig rig;
    rig.run(47);
    ASSERT_GE(rig.pages.size(), 4u);
    const auto at = [&](std::size_t i) { return std::get<0>(rig.pages[i]); };
    // The expected time is read from the entry itself, so this compares module and page alone; the
    // times are checked separately below, with a tolerance.
    EXPECT_EQ(rig.pages[1], std::make_tuple(at(1), 1, 2));
    EXPECT_EQ(rig.pages[2], std::make_tuple(at(2), 2, 1));
    EXPECT_EQ(rig.pages[3], std::make_tuple(at(3), 2, 2));
    EXPECT_NEAR(at(1), 24, 0.2);
    EXPECT_NEAR(at(2) - at(1), 7, 0.2);
    EXPECT_NEAR(at(3) - at(2), 14, 0.2);
    EXPECT_EQ(rig.nextPageTones.size(), 3u);
}

// The key cuts the 24 s page short at 5 s. Page 2 then counts its own 7 s from that moment and
// turns at 12 s, just before the run ends.
TEST(OpeningModules, AnActionEndsATimedPageAtOnceWithoutAnAutomaticTurn) {
    ModulesRig rig;
    rig.host.keyAt(5, platform::scan::pgDn, true);
    rig.run(13);
    ASSERT_GE(rig.pages.size(), 2u);
    EXPECT_NEAR(std::get<0>(rig.pages[1]), 5, 0.1);
    EXPECT_EQ(rig.pages[1], std::make_tuple(std::get<0>(rig.pages[1]), 1, 2));
    // The key's own tone at 5 s, and the page 2 timer's turn at 12 s.
    ASSERT_EQ(rig.nextPageTones.size(), 2u);
    EXPECT_NEAR(rig.nextPageTones[1] - rig.nextPageTones[0], 7, 0.2);
}

// Starts on page 1 of module 2, so PgUp at 1 s must cross back to the last page of module 1. Its 7
// s timer has to start anew there, bringing module 2 back at about 8 s.
TEST(OpeningModules, BackFromModuleTwoShowsTheTimedSecondPageAgain) {
    ModulesRig rig;
    rig.course.st.currentModule = 2;
    rig.host.keyAt(1, platform::scan::pgUp, true);
    rig.run(10);
    ASSERT_GE(rig.pages.size(), 3u);
    EXPECT_EQ(std::get<1>(rig.pages[1]), 1);
    EXPECT_EQ(std::get<2>(rig.pages[1]), 2);
    EXPECT_EQ(std::get<1>(rig.pages[2]), 2);
    EXPECT_NEAR(std::get<0>(rig.pages[2]) - std::get<0>(rig.pages[1]), 7, 0.2);
}

TEST(UsingTheCourse, RectanglesOfAPageFlashTogetherEveryHalfSecond) {
    ModulesRig rig;
    rig.course.st.currentModule = 2;
    rig.course.st.currentPage = 4;
    rig.course.st.keepTables = false;
    // Pairs A and B: (17,60) (21,72) (15,60) (17,72).
    const int cells[][2] = {{17, 60}, {21, 72}, {15, 60}, {17, 72}, {19, 63}, {23, 75}};
    std::vector<std::vector<uint8_t>> samples;
    // Each sample falls in the middle of a half-second phase, away from the moments when the
    // colours change.
    for (double t : {0.25, 0.75, 1.25, 1.75}) {
        rig.host.at(t, [&](platform::Pc& pc) {
            std::vector<uint8_t> a;
            for (const auto& c : cells) a.push_back(pc.video.cellAt(c[0], c[1]).attr);
            samples.push_back(a);
        });
    }
    rig.runUntil(2, [&] { rig.course.runDispatchLoop(); });
    ASSERT_EQ(samples.size(), 4u);
    const std::vector<uint8_t> plain = {0x07, 0x07, 0x07, 0x07, 0x07, 0x07};
    const std::vector<uint8_t> reverse = {0x70, 0x70, 0x70, 0x70, 0x70, 0x70};
    EXPECT_EQ(samples[0], plain);
    EXPECT_EQ(samples[1], reverse);
    EXPECT_EQ(samples[2], plain);
    EXPECT_EQ(samples[3], reverse);
    // Outside the rectangles the page keeps its colours and all its characters.
    EXPECT_EQ(rig.pc.video.cellAt(14, 60).attr, 0x17);
    // One column right of the rectangle that starts at 17,60 and whose cells reach to column 63.
    EXPECT_EQ(rig.pc.video.cellAt(17, 64).attr, 0x17);
    EXPECT_EQ(rig.pc.video.charAt(17, 60), 'X');
}

// Tests all seven cells on each page, so a rectangle that flashes on the wrong page is caught as
// well as one that fails to flash.
TEST(UsingTheCourse, EachPageFlashesItsOwnRectangles) {
    struct Case {
        int page;
        std::vector<std::pair<int, int>> lit;
    };
    // One cell inside each rectangle and outside every other: A (19,61) (23,74), B (15,61)
    // (17,73), C (24,12) (24,40), D (13,4).
    const std::vector<std::pair<int, int>> all = {{19, 61}, {23, 74}, {15, 61}, {17, 73},
                                                  {24, 12}, {24, 40}, {13, 4}};
    // Page 4 joins the rectangles of pages 2 and 3, page 6 those of 3 and 5, page 7 those of 2 and
    // 5.
    const std::vector<Case> cases = {
        {2, {{19, 61}, {23, 74}}},
        {3, {{15, 61}, {17, 73}}},
        {4, {{19, 61}, {23, 74}, {15, 61}, {17, 73}}},
        {5, {{24, 12}, {24, 40}}},
        {6, {{15, 61}, {17, 73}, {24, 12}, {24, 40}}},
        {7, {{19, 61}, {23, 74}, {24, 12}, {24, 40}}},
        {8, {{13, 4}}},
    };
    for (const Case& c : cases) {
        ModulesRig rig;
        rig.course.st.currentModule = 2;
        rig.course.st.currentPage = static_cast<int16_t>(c.page);
        // Stops at 0.75 s, in the reversed phase: a flashing cell then shows 0x70 and an untouched
        // one its page colour 0x17.
        rig.runUntil(0.75, [&] { rig.course.runDispatchLoop(); });
        for (const auto& cell : all) {
            const bool lit =
                std::find(c.lit.begin(), c.lit.end(), cell) != c.lit.end();
            EXPECT_EQ(rig.pc.video.cellAt(cell.first, cell.second).attr, lit ? 0x70 : 0x17)
                << "page " << c.page << " cell " << cell.first << "," << cell.second;
        }
    }
}

} // namespace
} // namespace pcp::course
