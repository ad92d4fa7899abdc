// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_rig.h"

namespace pcp::course::dos {
namespace {

using testing::DosRig;
namespace scan = platform::scan;

// Runs one page routine for at most `seconds`; returns the course time it returned at, or a
// negative value when it was still running.
double runPageFor(DosRig& rig, double seconds) {
    // The limit is given from now, but the host wants an absolute course time.
    rig.host.stopAt(rig.pc.nowUs() / 1e6 + seconds);
    try {
        rig.dos->runPage();
    } catch (const platform::QuitRequested&) {
        // The limit is lifted on this path too, so that a test can go on using the rig after a
        // page that did not return.
        rig.host.stopAt(1e12);
        return -1;
    }
    rig.host.stopAt(1e12);
    return rig.pc.nowUs() / 1e6;
}

TEST(DosPages, AnimationsStopWithinOneWaitOfAPageKey) {
    struct Case {
        int page;
        double keyAt;
        double longestWait;
        bool showsLeftUnit; // unit 15 is the last unit drawn
    };
    // Page 8 is interrupted at three moments, since its waits differ: up to 0.3 s at 1.0 s, but up
    // to 1.0 s at 8.8 s and 13.0 s.
    const std::vector<Case> cases = {
        {7, 2.5, 1.0, true}, {8, 1.0, 0.3, false}, {8, 8.8, 1.0, false}, {8, 13.0, 1.0, true},
        {9, 1.2, 0.5, true}, {10, 1.2, 0.5, true}, {11, 1.2, 0.5, true}, {13, 1.0, 0.3, false},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.course.st.currentPage = static_cast<int16_t>(c.page);
        rig.s().lastAction = action::nextPage;
        rig.host.keyAt(c.keyAt, scan::pgDn, true);
        const double returned = runPageFor(rig, 30);
        ASSERT_GT(returned, 0) << "page " << c.page << " did not stop";
        // The page may finish the wait it is in, plus 0.15 s of slack: page 7 with its key at 2.5
        // s must return by 3.65 s.
        EXPECT_LE(returned - c.keyAt, c.longestWait + 0.15) << "page " << c.page;
        EXPECT_EQ(rig.course.st.pendingAction, action::nextPage) << "page " << c.page;
        // Compared in both directions: where the flag is false, unit 15 must not be the last one
        // shown in row 12.
        EXPECT_EQ(rig.lessonShown() == "U15", c.showsLeftUnit)
            << "page " << c.page << " key at " << c.keyAt << " last drawn " << rig.lessonShown();
    }
}

TEST(DosPages, TheKeyPageMovesOnOnlyAtCtrlAltDel) {
    // Sends separate press and release events to the keyboard, so that Ctrl and Alt can be held
    // down while Del is struck.
    const auto event = [](DosRig& rig, platform::KeyEvent::Type type, uint8_t code, bool extended) {
        platform::KeyEvent e;
        e.type = type;
        e.scan = code;
        e.extended = extended;
        rig.comp.keyboard.keyEvent(e);
    };
    using Type = platform::KeyEvent::Type;
    struct Case {
        std::string what;
        std::vector<uint8_t> held;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"Del alone", {}, false},
        {"Ctrl+Del", {scan::ctrl}, false},
        {"Alt+Del", {scan::alt}, false},
        {"Ctrl+Alt+Del", {scan::ctrl, scan::alt}, true},
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.course.st.currentPage = 15;
        // The modifiers go down before Del, because the combination only counts while they are
        // held. The lambda refers to rig and c, which both outlive the run below.
        rig.host.at(0.5, [&](platform::Pc&) {
            for (const uint8_t k : c.held)
                event(rig, Type::press, k, false);
            event(rig, Type::press, scan::del, true);
            event(rig, Type::release, scan::del, true);
        });
        rig.host.at(0.6, [&](platform::Pc&) {
            for (const uint8_t k : c.held)
                event(rig, Type::release, k, false);
        });
        const double returned = runPageFor(rig, 2);
        // The first three cases expect -1, which means the page was still waiting when its two
        // seconds were over.
        EXPECT_EQ(returned > 0, c.moves) << c.what;
        if (c.moves) {
            EXPECT_EQ(rig.course.st.pendingAction, action::nextPage) << c.what;
        }
    }
    // The next-page key works there as everywhere.
    DosRig rig;
    rig.course.st.currentPage = 15;
    rig.host.keyAt(0.5, scan::pgDn, true);
    EXPECT_GT(runPageFor(rig, 2), 0);
    EXPECT_EQ(rig.course.st.pendingAction, action::nextPage);
}

TEST(DosPrompt, AfterAnErrorTheFirstPageKeyOnlyBringsTheLessonBack) {
    DosRig rig;
    rig.course.st.currentPage = 19;
    rig.course.st.unitNumber = 55;
    rig.s().lastAction = action::none;
    // The seven characters are in by 0.14 s, so the page key at 1.0 s meets the error answer and
    // not a half-typed line.
    rig.typeSoon("zorble\r");
    rig.host.keyAt(1.0, scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 5), 0);
    EXPECT_EQ(rig.course.st.pendingAction, action::none) << "the page key is cancelled";
    // The error answer shows unit 76 without touching unitNumber, which is how the page can find
    // its own unit 55 again.
    EXPECT_EQ(rig.course.st.unitNumber, 55);
    EXPECT_FALSE(rig.s().errorShown);
    EXPECT_EQ(rig.lessonShown(), "U76");

    // The page loop runs the page again without an action: its lesson unit comes back, and
    // the next page key turns the page.
    rig.s().lastAction = action::none;
    rig.host.keyAt(rig.pc.nowUs() / 1e6 + 0.5, scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 5), 0);
    EXPECT_EQ(rig.course.st.pendingAction, action::nextPage);
    EXPECT_EQ(rig.course.st.unitNumber, 55);
}

TEST(DosPrompt, TheMenuKeyIsNeverCancelled) {
    DosRig rig;
    rig.course.st.currentPage = 20;
    rig.course.st.unitNumber = 56;
    rig.typeSoon("format\r");
    // The command has been entered long before Esc arrives at 1.0 s. Unlike the page key after an
    // error, Esc must leave its action pending.
    rig.host.keyAt(1.0, scan::esc);
    ASSERT_GT(runPageFor(rig, 5), 0);
    EXPECT_EQ(rig.course.st.pendingAction, action::menu);
}

TEST(DosPrompt, EachPromptPageShowsTheNextOrThePreviousLessonUnit) {
    struct Case {
        int16_t lastAction;
        int16_t unitBefore;
        std::string shown;
    };
    // The entry action moves the unit number by one step: 55 goes up to 56, 57 goes down to 56,
    // and without an action 56 is drawn again.
    const std::vector<Case> cases = {{action::nextPage, 55, "U56"},
                                     {action::previousPage, 57, "U56"},
                                     {action::none, 56, "U56"}};
    for (const Case& c : cases) {
        DosRig rig;
        rig.course.st.currentPage = 20;
        rig.course.st.unitNumber = c.unitBefore;
        rig.s().lastAction = c.lastAction;
        rig.host.keyAt(0.3, scan::pgDn, true);
        ASSERT_GT(runPageFor(rig, 3), 0);
        EXPECT_EQ(rig.lessonShown(), c.shown) << "after action " << c.lastAction;
    }
}

TEST(DosPrompt, ComingBackFromTheNextModuleDrawsPage23Whole) {
    DosRig rig;
    rig.course.st.currentPage = 23;
    // Unit number 3 and the input row 5 set below are leftovers from another module. Page 23 must
    // set its own values, unit 59 and row 1, since a step up or down from 3 would show the wrong
    // unit.
    rig.course.st.unitNumber = 3;
    rig.s().lastAction = enteredModule;
    rig.course.ed.inputRow = 5;
    rig.host.keyAt(0.3, scan::pgUp, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    EXPECT_EQ(rig.line(1), "PAGE        A>");
    EXPECT_EQ(rig.lessonShown(), "U59");
    EXPECT_EQ(rig.course.st.unitNumber, 59);
}

TEST(DosPrompt, ALineHoldsThirtyEightCharactersAndTheNextOneBeeps) {
    DosRig rig;
    rig.course.st.currentPage = 19;
    rig.course.st.unitNumber = 55;
    rig.s().lastAction = action::none;
    // Draws the prompt beforehand, because the page is entered without an action and types on the
    // prompt that is already there.
    rig.dos->showDosPrompt();
    // Forty keys at 20 ms take 0.8 s, so the page key at 1.5 s comes after the Enter.
    rig.typeSoon(std::string(39, 'x') + "\r");
    rig.host.keyAt(1.5, scan::pgDn, true);
    // Throws away the sounds made so far, so that only those of the run below are counted.
    rig.pc.speaker.takeEvents();
    ASSERT_GT(runPageFor(rig, 5), 0);
    // The prompt takes columns 13 and 14 and the text columns 15 to 52; the 39th x is dropped.
    EXPECT_EQ(rig.line(1), "            A>" + std::string(38, 'x'));
    // The Enter still works after the beep, and the 38 characters are run as a command.
    EXPECT_EQ(rig.windowLine(2), "BAD COMMAND");
    int beeps = 0;
    for (const auto& e : rig.pc.speaker.takeEvents())
        beeps += e.kind == platform::SoundEvent::Kind::tone && e.frequencyHz == 1900;
    EXPECT_EQ(beeps, 1);
}

TEST(DosPrompt, PageKeysLeaveOnePromptWaitingNotOneAPage) {
    // Pages 19 to 23 forward and back, without typing, then with half a line typed: the
    // window keeps one prompt, on the row it was on, and what was typed goes with the page.
    DosRig rig;
    rig.course.st.currentPage = 19;
    rig.course.st.unitNumber = 55;
    rig.s().lastAction = action::none;
    rig.dos->showDosPrompt();
    const auto soon = [&rig](double seconds) { return rig.pc.nowUs() / 1e6 + seconds; };
    // currentPage stays 19 throughout; what makes each run a page turn is the action handed to it.
    for (const int key : {scan::pgDn, scan::pgDn, scan::pgUp, scan::pgDn}) {
        rig.host.keyAt(soon(0.3), key, true);
        ASSERT_GT(runPageFor(rig, 3), 0);
        // The action that ended this run becomes the entry action of the next one, and the pending
        // one is cleared as for a new page.
        rig.s().lastAction = rig.course.st.pendingAction;
        rig.course.st.pendingAction = action::none;
    }
    // No Enter follows, so the page key half a second later finds an unfinished line, which must
    // be wiped back to the bare prompt.
    rig.typeSoon("dir b");
    rig.host.keyAt(soon(0.5), scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    EXPECT_EQ(rig.line(1), "            A>");
    for (int r = 2; r <= 8; ++r)
        EXPECT_EQ(rig.windowLine(r), "") << "row " << r;
    EXPECT_EQ(rig.course.ed.inputRow, 1);
    // The next page types on that same prompt.
    rig.s().lastAction = action::nextPage;
    rig.course.st.pendingAction = action::none;
    rig.typeSoon("dir\r");
    rig.host.keyAt(soon(1.0), scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    EXPECT_EQ(rig.line(1), "            A>dir");
    // The answer starts right below the prompt in row 1, which shows that no second prompt was
    // printed in between.
    EXPECT_EQ(rig.windowLine(2), "VOL A");
}

TEST(DosPrompt, BackOnTheFirstPromptPageTheWindowIsNotOpenedAgain) {
    DosRig rig;
    const auto soon = [&rig](double seconds) { return rig.pc.nowUs() / 1e6 + seconds; };
    rig.course.st.currentPage = 18;
    rig.s().lastAction = action::nextPage; // from the TIME page
    rig.host.keyAt(soon(0.3), scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    // Entering page 18 forwards prints the intro from row 1 and puts the prompt in row 4.
    EXPECT_EQ(rig.windowLine(1), "HELLO4");
    EXPECT_EQ(rig.windowLine(4), "A>");
    // Page 19 and back to 18: the intro is not printed a second time.
    rig.s().lastAction = action::nextPage;
    rig.course.st.pendingAction = action::none;
    rig.course.st.currentPage = 19;
    rig.host.keyAt(soon(0.3), scan::pgUp, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    // Entered backwards this time: the lesson unit is drawn again, but the window must keep its
    // text.
    rig.s().lastAction = action::previousPage;
    rig.course.st.pendingAction = action::none;
    rig.course.st.currentPage = 18;
    rig.host.keyAt(soon(0.3), scan::pgDn, true);
    ASSERT_GT(runPageFor(rig, 3), 0);
    EXPECT_EQ(rig.lessonShown(), "U54");
    // A repeated intro would move the prompt or fill rows below it, so the prompt must still be in
    // row 4 with rows 5 to 8 blank.
    EXPECT_EQ(rig.windowLine(4), "A>");
    for (int r = 5; r <= 8; ++r)
        EXPECT_EQ(rig.windowLine(r), "") << "row " << r;
}

TEST(DosModule, MessagesAreReadAtTheirUnitsWidth) {
    // The fixture makes each unit exactly as wide as its text, so the leading blank of message 19
    // must survive. Numbers 37 and 38 are the two file names, and 0 and 39, just outside the
    // range, give an empty text.
    DosRig rig;
    EXPECT_EQ(rig.dos->message(1), "DATE?");
    EXPECT_EQ(rig.dos->message(19), " FMT...DONE");
    EXPECT_EQ(rig.dos->message(33), "Y");
    EXPECT_EQ(rig.dos->message(37), "LETTER");
    EXPECT_EQ(rig.dos->message(38), "BUDGET");
    EXPECT_EQ(rig.dos->message(0), "");
    EXPECT_EQ(rig.dos->message(39), "");
}

} // namespace
} // namespace pcp::course::dos
