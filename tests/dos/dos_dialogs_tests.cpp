// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_rig.h"

namespace pcp::course::dos {
namespace {

using testing::DosRig;

// Runs the DATE and TIME dialogs on a simulated PC and then checks the clock, the window text, the
// pending action and the diskettes. Keys are scheduled on the host, the dialog runs until it
// returns, and the clock is read at the PC's current course time. A fresh rig starts at 1985-06-03
// 09:00:00, so the expected values are measured from there. A host time limit turns a dialog that
// keeps waiting into QuitRequested, and it must be lifted before the same rig is used again.
platform::DateTime clockOf(DosRig& rig) {
    return rig.pc.clock.now(rig.pc.nowUs());
}

// Runs a dialog with the given keys typed into the buffer before it starts.
template <typename Dialog> void runWithKeys(DosRig& rig, const std::string& keys, Dialog dialog) {
    // The characters arrive 20 ms apart while the dialog runs, so the longest script, 24
    // characters for three dates, is not bound by the 15 that the key buffer holds at once.
    rig.typeSoon(keys);
    // stopAt takes absolute course seconds, hence the current time plus 30.
    rig.host.stopAt(rig.pc.nowUs() / 1e6 + 30);
    try {
        dialog();
    } catch (const platform::QuitRequested&) {
        ADD_FAILURE() << "the dialog did not end with keys '" << keys << "'";
    }
    // Lifts the limit, or a later run on the same rig could be stopped by this one's deadline.
    rig.host.stopAt(1e12);
}

TEST(DosDate, TheDialogSetsTheCourseClockOrAsksAgain) {
    struct Case {
        std::string keys;
        bool foreign;
        int year, month, day;
        int invalidAnswers;
    };
    // In the third case 2-30-85 and 12-25-79 are refused and 1-2-99 is taken as 1999, which makes
    // two invalid answers.
    const std::vector<Case> cases = {
        {"12-25-85\r", false, 1985, 12, 25, 0},
        {"12/25/1985\r", false, 1985, 12, 25, 0},
        {"2-30-85\r12-25-79\r1-2-99\r", false, 1999, 1, 2, 2},
        {"\r", false, 1985, 6, 3, 0},    // an empty line keeps the date
        {"x\r\r", false, 1985, 6, 3, 1}, // and ends the questions
        {"25-12-85\r", true, 1985, 12, 25, 0},
        {"24.12.86\r", true, 1986, 12, 24, 0},
        {"1.1.80\r", true, 1980, 1, 1, 0},
        {"24.12.1986\r", true, 1986, 12, 24, 0}, // ten characters fit after the question
        {"12.25.85\r3.6.1985\r", true, 1985, 6, 3, 1},
        {"24.12.86\r\r", false, 1985, 6, 3, 1}, // the dot is German only
    };
    for (const Case& c : cases) {
        DosRig rig;
        rig.course.st.foreignEdition = c.foreign;
        runWithKeys(rig, c.keys, [&] { rig.dos->runDateDialog(); });
        const platform::DateTime now = clockOf(rig);
        EXPECT_EQ(now.year, c.year) << c.keys;
        EXPECT_EQ(now.month, c.month) << c.keys;
        EXPECT_EQ(now.day, c.day) << c.keys;
        EXPECT_EQ(now.hour, 9) << "the time of day stays: " << c.keys;
        EXPECT_EQ(rig.course.st.pendingAction, action::nextPage) << c.keys;
        // This line is printed before the question, so it shows the start date whatever is typed
        // afterwards.
        EXPECT_EQ(rig.windowLine(1), c.foreign ? "DATE IS Mo  3.06.1985" : "DATE IS 06-03-1985");
        int invalid = 0;
        for (int r = 1; r <= 8; ++r)
            invalid += rig.windowLine(r) == "BAD DATE";
        EXPECT_EQ(invalid, c.invalidAnswers) << c.keys;
        // Row 12 is blank on a fresh rig, so an empty text means that no lesson unit was drawn
        // there.
        EXPECT_EQ(rig.lessonShown(), c.invalidAnswers ? "U71" : "") << c.keys;
        // The answer stands after the question as typed.
        const std::string first = c.keys.substr(0, c.keys.find('\r'));
        EXPECT_EQ(rig.windowLine(2), first.empty() ? "DATE?" : "DATE? " + first) << c.keys;
        EXPECT_FALSE(rig.s().errorShown) << "a wrong date is not an error answer: " << c.keys;
    }
}

TEST(DosTime, TheDialogSetsTheTimeAndPutsBothDiskettesBack) {
    struct Case {
        std::string keys;
        int hour, minute, second;
        int invalidAnswers;
    };
    const std::vector<Case> cases = {
        {"9\r", 9, 0, 0, 0},           {"14:30\r", 14, 30, 0, 0},
        {"12.30.15\r", 12, 30, 15, 0}, {"24:00\r12:60\r23:59:58\r", 23, 59, 58, 2},
        {"\r", -1, 0, 0, 0}, // the clock runs on as it was
    };
    for (const Case& c : cases) {
        DosRig rig;
        // The two copies change both diskettes, so that the checks at the end can tell whether the
        // dialog restored them.
        rig.command("COPY LETTER B:");
        rig.command("COPY LETTER A:Z");
        // Read after the copies, because they may use up course time; the case with an empty
        // answer compares against this value.
        const platform::DateTime before = clockOf(rig);
        runWithKeys(rig, c.keys, [&] { rig.dos->runTimeDialog(); });
        const platform::DateTime now = clockOf(rig);
        // Both times are compared as seconds of the day: 12.30.15 gives 43200 + 1800 + 15 = 45015.
        // Hour -1 marks the case that keeps the clock.
        const int want = c.hour < 0 ? before.hour * 3600 + before.minute * 60 + before.second
                                    : c.hour * 3600 + c.minute * 60 + c.second;
        const int got = now.hour * 3600 + now.minute * 60 + now.second;
        // The clock runs on after it is set, so one second more is accepted. Even 23:59:58 then
        // stays before midnight, and the day check below holds.
        EXPECT_GE(got, want) << c.keys;
        EXPECT_LE(got, want + 1) << c.keys;
        EXPECT_EQ(now.day, 3) << "the date stays: " << c.keys;
        int invalid = 0;
        for (int r = 1; r <= 8; ++r)
            invalid += rig.windowLine(r) == "BAD TIME";
        EXPECT_EQ(invalid, c.invalidAnswers) << c.keys;
        EXPECT_EQ(rig.course.st.pendingAction, action::nextPage) << c.keys;
        auto& disks = rig.s().disks;
        EXPECT_EQ(disks.directory('B'), std::string(160, ' ')) << c.keys;
        EXPECT_EQ(disks.freeBytes('B'), 10240) << c.keys;
        EXPECT_EQ(disks.freeBytes('A'), 4412) << c.keys;
        EXPECT_EQ(disks.slotAt('A', 97), std::string(32, ' ')) << c.keys;
    }
}

TEST(DosTime, ThePromptShowsTheCurrentTime) {
    for (const bool foreign : {false, true}) {
        DosRig rig;
        rig.course.st.foreignEdition = foreign;
        runWithKeys(rig, "\r", [&] { rig.dos->runTimeDialog(); });
        // The foreign edition pads the hour with a blank and separates with dots.
        EXPECT_EQ(rig.windowLine(1), foreign ? "TIME IS  9.00.00" : "TIME IS 09:00:00");
        EXPECT_EQ(rig.windowLine(2), "TIME?");
    }
}

TEST(DosDate, AQuestionLeftByAPageKeyGoesAndTheNextLineTakesItsRow) {
    // Page 16 left unanswered: the time question of page 17 comes right under the date.
    DosRig rig;
    // Only half an answer and no Enter, so the page key is what ends the dialog.
    rig.typeNow("12-2");
    rig.host.keyAt(rig.pc.nowUs() / 1e6 + 0.5, platform::scan::pgDn, true);
    rig.host.stopAt(10);
    rig.dos->runDateDialog();
    rig.host.stopAt(1e12);
    EXPECT_EQ(rig.course.st.pendingAction, action::nextPage);
    EXPECT_EQ(rig.windowLine(1), "DATE IS 06-03-1985");
    EXPECT_EQ(rig.windowLine(2), "");
    // Clears the action left by the date dialog before the next dialog starts.
    rig.course.st.pendingAction = action::none;
    runWithKeys(rig, "\r", [&] { rig.dos->runTimeDialog(); });
    // The page key came after half a second, so the clock still shows second 0.
    EXPECT_EQ(rig.windowLine(2), "TIME IS 09:00:00");
    EXPECT_EQ(rig.windowLine(3), "TIME?");
}

TEST(DosDate, APageKeyWhileTypingEndsTheDialogWithThatAction) {
    DosRig rig;
    rig.typeNow("12-25-8");
    rig.host.keyAt(0.5, platform::scan::pgUp, true);
    rig.host.stopAt(10);
    try {
        rig.dos->runDateDialog();
    } catch (const platform::QuitRequested&) {
        ADD_FAILURE() << "the dialog went on after the page key";
    }
    EXPECT_EQ(rig.course.st.pendingAction, action::previousPage);
    // The month is still June, so the unfinished 12-25-8 was not taken as a date.
    EXPECT_EQ(clockOf(rig).month, 6);
}

TEST(DosDate, DateAndTimeAsCommandsLeaveTheLessonOnItsPage) {
    for (const char* line : {"date", "TIME"}) {
        DosRig rig;
        // This Enter waits in the buffer before the command starts and answers its question with
        // an empty line.
        rig.typeNow("\r");
        rig.command(line, 10);
        // Run as a page, the same dialogs leave nextPage pending; run as commands they must not
        // turn the page.
        EXPECT_EQ(rig.course.st.pendingAction, action::none) << line;
        EXPECT_EQ(rig.course.ed.inputLastColumn, dos::promptLastColumn)
            << "the prompt's line keeps its length";
    }
}

} // namespace
} // namespace pcp::course::dos
