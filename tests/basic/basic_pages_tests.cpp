// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "basic/basic_rig.h"

namespace pcp::course {
namespace {

using testing::BasicRig;

// Adds to the rig a record of the pages passed through and one call that runs the module for a set
// time. Start state, keys and host.at callbacks are set up before that call.
struct PageRig : BasicRig {
    // (page, lesson unit) whenever either changes.
    std::vector<std::pair<int, int>> seen;
    // Looks at the state every hundredth of a second: for 3 seconds that is 299 samples, from 0.01
    // to 2.99. A state that comes and goes between two samples is not recorded.
    void watch(double seconds) {
        for (int i = 1; i < seconds * 100; ++i)
            host.at(i * 0.01, [this](platform::Pc&) {
                const std::pair<int, int> now{course.st.currentPage, lessonUnit()};
                if (seen.empty() || seen.back() != now) seen.push_back(now);
            });
    }
    // The samples have to be scheduled before runUntil, as the run they observe takes place inside
    // it.
    void runModule(double seconds) {
        course.st.keepTables = true;
        watch(seconds);
        runUntil(seconds, [&] { basic.runBasicModule(); });
    }
};

// HELLO brings up unit 30 in place of unit 14. The press at 1.0 only restores unit 14, and the
// same key at 2.0 turns the page: key 1 goes on to page 10, key 3 back to page 8.
TEST(BasicPages, TheFirstPageKeyAfterAnExplanationBringsThePageBack) {
    struct Case {
        uint8_t key;
        int expectedPage; // after the second press of the same key
    };
    for (const Case c : {Case{1, 10}, Case{3, 8}}) {
        PageRig rig;
        rig.course.st.currentPage = 9;
        rig.course.st.previousPage = 8;
        rig.course.ed.inputRow = 16;
        rig.type("HELLO");
        rig.actionAt(1.0, c.key);
        rig.actionAt(2.0, c.key);
        rig.runModule(3);
        const std::vector<std::pair<int, int>> expected = {
            {9, 14}, {9, 30}, {9, 14}, {c.expectedPage, c.expectedPage == 10 ? 15 : 13}};
        std::vector<std::pair<int, int>> settled;
        // Samples with unit 0 are dropped, and equal neighbours are joined again afterwards:
        // {9,14}, {9,0}, {9,14} counts as a single stay on unit 14.
        for (const auto& s : rig.seen)
            if (s.second != 0 && (settled.empty() || settled.back() != s)) settled.push_back(s);
        EXPECT_EQ(settled, expected) << "key " << int{c.key};
        EXPECT_FALSE(rig.basic.bs.feedbackShown);
    }
}

// Both halves start with a non-zero programInMemory, so the 0 at the end shows that entering the
// page cleared it.
TEST(BasicPages, Page11FromPage10ForgetsTheProgramAndPage6StartsAfresh) {
    PageRig rig;
    rig.course.st.currentPage = 10;
    rig.course.st.previousPage = 9;
    rig.course.ed.inputRow = 16;
    rig.basic.bs.programInMemory = 1;
    rig.actionAt(0.5, 1);
    rig.runModule(1);
    EXPECT_EQ(rig.course.st.currentPage, 11);
    EXPECT_EQ(rig.basic.bs.programInMemory, 0);
    EXPECT_EQ(rig.course.ed.inputRow, 18) << "the practice rows go on";

    // A second rig, so that nothing from the run through pages 10 and 11 can account for the
    // result on page 6.
    PageRig six;
    six.course.st.currentPage = 6;
    six.course.st.previousPage = 5;
    six.basic.bs.programInMemory = 2;
    six.runModule(0.5);
    EXPECT_EQ(six.basic.bs.programInMemory, 0);
    EXPECT_EQ(six.course.ed.inputRow, 19);
    EXPECT_EQ(six.row(25).substr(0, 5), "1LIST") << "reached from page 5: the key line is on";
    EXPECT_EQ(six.comp.keyboard.bytes.mode, 4);
}

TEST(BasicPages, TheDosPromptStartsBasicOnlyOnItsName) {
    struct Case {
        std::string line;
        bool starts;
    };
    // Case does not matter, and zorble is accepted as well. A space must have something after it:
    // "BASIC CLOCK" starts, "BASIC " does not, and "BASICS" fails because the name has to end
    // where the word does.
    for (const Case& c : {Case{"BASIC", true}, Case{"basic", true}, Case{"Basic", true},
                          Case{"zorble", true}, Case{"BASIC CLOCK", true}, Case{"BASIC ", false},
                          Case{"BASICS", false}, Case{"DIR", false}}) {
        PageRig rig;
        rig.course.st.currentPage = 5;
        rig.course.st.previousPage = 4;
        rig.type(c.line);
        rig.runModule(1.5);
        EXPECT_EQ(rig.course.st.currentPage, c.starts ? 6 : 5) << c.line;
        EXPECT_EQ(rig.course.functionKeyLineShown, c.starts) << c.line;
        // A refused line stays on page 5, gets its answer on row 19 and a new prompt on row 20,
        // with the cursor ready behind it.
        if (!c.starts) {
            EXPECT_EQ(rig.lessonUnit(), 35) << c.line;
            EXPECT_EQ(rig.practiceRow(19), "Bad command or file name") << c.line;
            EXPECT_EQ(rig.practiceRow(20), "A>") << c.line;
            EXPECT_EQ(rig.course.ed.inputColumn, 9) << c.line;
        }
    }
}

TEST(BasicPages, PromptAnswersScrollTheDosScreen) {
    PageRig rig;
    rig.course.st.currentPage = 5;
    rig.course.st.previousPage = 6; // the whole page is drawn, with its first A>
    for (const char* line : {"ONE", "TWO", "THREE", ""}) {
        rig.type(line);
        // Without the pause the keys of the next line would follow directly, before the prompt
        // they belong to was there.
        rig.nextKeyAt += 0.5; // each line after the answer to the one before
    }
    rig.runModule(4);
    // THREE's answer landed on row 23 and scrolled once for its prompt; the empty line
    // scrolled once more for a prompt of its own.
    const std::vector<std::string> expected = {
        "A>ONE",   "Bad command or file name", "A>TWO", "Bad command or file name",
        "A>THREE", "Bad command or file name", "A>",    "A>"};
    // ONE was typed on row 18 and moved up to row 16 by the two scrolls, so the eight expected
    // lines fill rows 16 to 23 and index 0 is row 16.
    for (int r = 16; r <= 23; ++r)
        EXPECT_EQ(rig.practiceRow(r), expected[static_cast<std::size_t>(r - 16)]) << "row " << r;
    EXPECT_EQ(rig.course.ed.inputRow, 23);
    EXPECT_EQ(rig.course.ed.inputColumn, 9);
}

TEST(BasicPages, BackFromTheNextModuleTheTickerRunsAndPage13PracticesFromRow15) {
    PageRig rig;
    rig.course.st.currentPage = 14;
    rig.course.st.previousPage = 3; // whatever module 8 left
    std::string ticker;
    // Row 2 is read during the run, because the unit heading of page 13 has taken the ticker's
    // place there by the end.
    rig.host.at(1.25, [&](platform::Pc&) { ticker = rig.row(2); });
    rig.actionAt(2.0, 3);
    rig.runModule(2.5);
    EXPECT_EQ(ticker.substr(70, 10).find_first_not_of(' ') != std::string::npos, true);
    EXPECT_EQ(ticker.substr(0, 60), std::string(60, ' '))
        << "the first row slides in from the right";
    EXPECT_EQ(rig.course.st.currentPage, 13);
    EXPECT_EQ(rig.row(2).substr(0, 10), "  UNIT 19 ");
    EXPECT_EQ(rig.course.ed.inputRow, 15);
    EXPECT_TRUE(rig.course.functionKeyLineShown);
    EXPECT_EQ(rig.row(25).substr(8, 4), "2RUN");
}

// Two looks at the row give the speed, and a third after the key at 12.0 shows that the row was
// cleared.
TEST(BasicPages, TheTickerMovesAColumnEveryStepAndABlankRowEndsIt) {
    PageRig rig;
    rig.course.st.currentPage = 14;
    std::vector<std::string> rows;
    for (double t : {1.0, 3.0})
        rig.host.at(t, [&](platform::Pc&) { rows.push_back(rig.row(2)); });
    rig.actionAt(12.0, 2); // the menu, stopped by the end of the run
    rig.runModule(12.4);
    ASSERT_EQ(rows.size(), 2u);
    const auto firstLetter = [](const std::string& r) {
        return static_cast<int>(r.find_first_not_of(' '));
    };
    // The text moves left, so the earlier position is the larger one. With the first letter at
    // column 70 and then at 56, two seconds apart, the result is 7 columns a second.
    const int columnsPerSecond = (firstLetter(rows[0]) - firstLetter(rows[1])) / 2;
    EXPECT_GE(columnsPerSecond, 5);
    EXPECT_LE(columnsPerSecond, 9);
    EXPECT_EQ(rig.row(2), std::string(80, ' '));
}

TEST(BasicPages, PagesTwoAndThreeShareTheRunningAnimation) {
    PageRig rig;
    rig.course.st.currentPage = 2;
    rig.course.st.previousPage = 1;
    rig.actionAt(2.0, 1);
    int stepAtTurn = 0;
    // The step count is taken at the moment of the page key, to be compared with the count one
    // second later on page 3.
    rig.host.at(2.0, [&](platform::Pc&) { stepAtTurn = rig.basic.bs.stepA; });
    rig.runModule(3.0);
    EXPECT_EQ(rig.course.st.currentPage, 3);
    // The count at the turn took two seconds to build up, so one second from a fresh start would
    // reach only about half of it. A larger value means that the page turn did not reset it.
    EXPECT_GT(rig.basic.bs.stepA, stepAtTurn) << "the dots go on";
    EXPECT_GT(stepAtTurn, 20) << "a readable pace, yet moving";
    EXPECT_LT(stepAtTurn, 60);
    EXPECT_EQ(rig.row(17).substr(2, 6), "UNIT 6");
}

} // namespace
} // namespace pcp::course
