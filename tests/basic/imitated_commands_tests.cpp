// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "basic/basic_rig.h"

namespace pcp::course {
namespace {

using testing::BasicRig;

// Types command lines into a simulated BASIC practice page and checks the answer in three places:
// the explanation in the lesson area, the rows under the typed line, and the state kept in
// basic.bs. Short commands run from a table through checkAnswer, which builds a new rig for each
// case. The runs of the clock program take seconds of course time, so their screens are sampled by
// callbacks that must be scheduled before runFor hands control to runPracticeLine.
const std::vector<std::string> clockListing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$",
                                               "40 END"};
const std::vector<std::string> clock2Listing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$",
                                                "40 GOTO 20"};
// The rows are taken by value, so adding the prompt leaves the shared listings as they are.
std::vector<std::string> withOk(std::vector<std::string> rows) {
    rows.push_back("Ok");
    return rows;
}

// Minus one cannot be mistaken for a unit number, for the 0 that lessonUnit gives when no unit
// stands there, or for a feedback value of 0 or 1.
constexpr int kept = -1;
// One line typed on one page, with all it should leave behind. In programInMemory 1 is the listing
// that ends and 2 the one that loops; with 0 the page decides, so LIST shows the first on page 8,
// the second on page 12 and nothing on page 6.
struct AnswerCase {
    int page;
    int16_t programInMemory;
    std::string line;
    int lessonUnit;                // kept: the lesson text stays
    std::vector<std::string> rows; // from the row under the typed line
    int feedback;                  // kept, 0 or 1
    int16_t programAfter;
};

// The lesson text stands before each line (unit 13) and feedbackShown is 1, so "kept" shows.
void checkAnswer(const AnswerCase& c) {
    BasicRig rig;
    // newPracticeLine moves down one row from 14, so the command is typed on row 15 and its answer
    // starts on row 16.
    rig.practiceAt(c.page, 14);
    rig.basic.newPracticeLine();
    rig.basic.clearLessonArea();
    // Unit 13 is put on the screen as a marker. If the command draws no explanation, lessonUnit
    // still reads 13 afterwards.
    rig.course.st.unitNumber = 13;
    rig.course.readUnit();
    rig.course.drawUnitCall();
    rig.basic.bs.programInMemory = c.programInMemory;
    rig.basic.bs.feedbackShown = true;
    rig.runLine(c.line);
    const std::string what = "page " + std::to_string(c.page) + " memory " +
                             std::to_string(c.programInMemory) + " line [" + c.line + "]";
    EXPECT_EQ(rig.lessonUnit(), c.lessonUnit == kept ? 13 : c.lessonUnit) << what;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(rig.practiceRow(16 + static_cast<int>(i)), c.rows[i]) << what << " row " << i;
    // The next input row lies directly under the answer: a four-line listing with its Ok fills
    // rows 16 to 20, which leaves the cursor row at 21.
    EXPECT_EQ(rig.course.ed.inputRow, 16 + static_cast<int>(c.rows.size())) << what;
    EXPECT_EQ(rig.practiceRow(rig.course.ed.inputRow), "") << what;
    EXPECT_EQ(rig.basic.bs.feedbackShown, c.feedback == kept ? true : c.feedback == 1) << what;
    EXPECT_EQ(rig.basic.bs.programInMemory, c.programAfter) << what;
    EXPECT_TRUE(rig.pc.video.cursor().visible) << what;
}

TEST(ImitatedCommands, AnswerEachLineAsBasicDoes) {
    // An expected {""} means one blank row before the next input row, while {} means input goes on
    // directly under the typed line. The near misses matter most: a missing closing quotation mark
    // is accepted, a blank after CLOCK makes the file unknown, and a missing opening mark is a
    // type mismatch, not a missing file. Words after 40 GOTO 20 are not looked at.
    const std::vector<AnswerCase> cases = {
        {6, 0, "LIST", kept, {"Ok"}, kept, 0},
        {8, 0, "list", kept, withOk(clockListing), kept, 0},
        {12, 0, "LIST", kept, withOk(clock2Listing), kept, 0},
        {6, 2, "LIST", kept, withOk(clock2Listing), kept, 2},
        {13, 1, "LIST ", kept, withOk(clockListing), kept, 1},
        {6, 0, "RUN", kept, {"Ok"}, kept, 0},
        {7, 0, "run  ", kept, {"Ok"}, kept, 0},
        {6, 0, "CONT", kept, {"Can't continue", "Ok"}, kept, 0},
        {7, 0, "RUN CLOCK", 34, {"Type mismatch", "Ok"}, 1, 0},
        {7, 0, "RUN\"CLOCK.BAS\"", 33, {"File not found", "Ok"}, 1, 0},
        {7, 0, "RUN \"FOO", 33, {"File not found", "Ok"}, 1, 0},
        {7, 0, "RUN\"", 33, {"File not found", "Ok"}, 1, 0},
        {7, 0, "LOAD\"CLOCK\"", 25, {"Ok"}, 0, 1},
        {7, 0, "load \"clock", 25, {"Ok"}, 0, 1},
        {7, 0, "LOAD\"CLOCK.BAS\"", 25, {"Ok"}, 0, 1},
        {7, 2, "LOAD \"Clock.Bas", 25, {"Ok"}, 0, 1},
        {7, 0, "LOAD\"CLOCK ", 26, {"File not found", "Ok"}, 1, 0},
        {7, 0, "LOAD\"CLOCK2\"", 26, {"File not found", "Ok"}, 1, 0},
        {7, 0, "LOAD\"", 26, {"File not found", "Ok"}, 1, 0},
        {7, 0, "LOAD CLOCK", 27, {"Type mismatch", "Ok"}, 1, 0},
        {7, 0, "LOAD", 27, {"Type mismatch", "Ok"}, 1, 0},
        {6, 0, "SAVE\"CLOCK2\"", 28, {"Ok"}, 0, 0},
        {13, 1, "save \"clock2.bas", 28, {"Ok"}, 0, 1},
        {13, 0, "SAVE\"CLOCK\"", 29, {""}, 1, 0},
        {13, 0, "SAVE CLOCK2", 36, {"Type mismatch", "Ok"}, 1, 0},
        {6, 0, "40 GOTO 20", 31, {""}, 1, 0},
        {8, 0, "40 GOTO 30", 32, {}, 1, 0},
        {8, 0, "40 PRINT", 32, {}, 1, 0},
        {8, 0, "40", 32, {}, 1, 0},
        {8, 0, "40 goto 20", kept, {"Ok"}, kept, 2},
        {7, 1, "40 GOTO 20 PLEASE", kept, {"Ok"}, kept, 2},
        {8, 0, "LLIST", kept, {"Ok"}, 0, 0},
        {8, 0, "GOTO 20", 30, {}, 1, 0},
        {8, 0, "CLS", 30, {}, 1, 0},
    };
    for (const AnswerCase& c : cases)
        checkAnswer(c);
}

TEST(ImitatedCommands, LlistPrintsTheListingInEffect) {
    BasicRig rig;
    rig.practiceAt(12, 15);
    rig.runLine("LLIST");
    EXPECT_EQ(rig.printer.received, "10 CLS\r\n20 LOCATE 6,14\r\n30 PRINT TIME$\r\n40 GOTO 20\r\n");
    // Page 6 has no listing in effect, so the printer gets no data. Its notAvailable status
    // therefore has no effect and the usual Ok appears.
    BasicRig none;
    none.practiceAt(6, 15);
    none.printer.status = platform::PrinterStatus::notAvailable;
    none.runLine("LLIST");
    EXPECT_EQ(none.printer.received, "");
    EXPECT_EQ(none.practiceRow(16), "Ok") << "nothing to send, so no printer fault either";
}

TEST(ImitatedCommands, APrinterFailureEndsLlistQuietlyWithANewRow) {
    for (auto status :
         {platform::PrinterStatus::timeOut, platform::PrinterStatus::deviceFault,
          platform::PrinterStatus::outOfPaper, platform::PrinterStatus::notAvailable}) {
        BasicRig rig;
        rig.practiceAt(9, 15);
        rig.printer.status = status;
        // Set beforehand so that the check below proves the failure path clears it.
        rig.basic.bs.feedbackShown = true;
        rig.runLine("LLIST");
        const char* name = platform::printerStatusName(status);
        // Row 16 is blank where a successful LLIST would have put Ok, and input goes on in that
        // row.
        EXPECT_EQ(rig.practiceRow(16), "") << name;
        EXPECT_EQ(rig.course.ed.inputRow, 16) << name;
        EXPECT_FALSE(rig.basic.bs.feedbackShown) << name;
        EXPECT_FALSE(rig.basic.bs.printerErrorArmed) << name;
        EXPECT_TRUE(rig.pc.video.cursor().visible) << name;
    }
}

TEST(ImitatedCommands, TheTimeIsRoundedToTheNearestSecond) {
    BasicRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 23, 59, 58, 0});
    // The start plus 1.49 s is 23:59:59.49, which rounds down; at 1.5 s it is exactly half way and
    // rounds up, carrying over into midnight.
    rig.pc.setNowUs(1'490'000);
    EXPECT_EQ(rig.basic.currentTime(), "23:59:59");
    rig.pc.setNowUs(1'500'000);
    EXPECT_EQ(rig.basic.currentTime(), "00:00:00");
    rig.pc.setNowUs(500'000);
    EXPECT_EQ(rig.basic.currentTime(), "23:59:59");
}

// A look at the screen during a run. LOCATE 6,14 counts inside the practice area, whose first cell
// is row 15, column 7, so the program prints at screen row 20, column 20.
struct Sample {
    double at;
    int lesson;
    std::string timeCell; // row 20 from column 20, 8 characters
    bool cursorAt2020;
};

TEST(ClockRun, ExplainsEachLineThenShowsItsEffect) {
    BasicRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 9, 0, 0, 0});
    rig.practiceAt(9, 18);
    std::vector<Sample> samples;
    for (double t : {1.0, 3.0, 8.0, 10.5, 15.0, 17.0, 23.0, 25.0})
        rig.host.at(t, [&, t](platform::Pc& pc) {
            const auto& cur = pc.video.cursor();
            samples.push_back({t, rig.lessonUnit(), rig.row(20).substr(19, 8),
                               cur.visible && cur.row == 20 && cur.column == 20});
        });
    rig.type("RUN");
    rig.runFor(26, [&] { rig.basic.runPracticeLine(); });
    ASSERT_EQ(samples.size(), 8u);
    const std::string blank(8, ' ');
    EXPECT_EQ(samples[0].lesson, 21);
    EXPECT_EQ(samples[1].lesson, 21);
    EXPECT_EQ(samples[2].lesson, 22);
    // The explanation comes first and its effect later: at 8 s LOCATE is explained but the cursor
    // has not moved, and at 10.5 s it stands in place. PRINT does the same between 15 s and 17 s.
    EXPECT_FALSE(samples[2].cursorAt2020);
    EXPECT_TRUE(samples[3].cursorAt2020);
    EXPECT_EQ(samples[4].lesson, 23);
    EXPECT_EQ(samples[4].timeCell, blank);
    EXPECT_EQ(samples[5].timeCell, "09:00:16");
    EXPECT_EQ(samples[6].lesson, 24);
    // Still the time of second 16 at second 25, which separates this program from the looping one.
    EXPECT_EQ(samples[7].timeCell, "09:00:16") << "printed once";
    // The prompt goes under the row on which the program printed, not under the typed RUN, which
    // CLS has removed.
    EXPECT_EQ(rig.practiceRow(21), "Ok");
    EXPECT_EQ(rig.practiceRow(18), "") << "CLS cleared the practice area";
    EXPECT_EQ(rig.course.ed.inputRow, 21);
}

// Actions are stored by callbacks while the run is waiting. A pending value of 0 at the end means
// that the key was used up to shorten a wait and the run went on; another value means that the key
// was left for the caller and the line has ended.
TEST(ClockRun, APageKeyHurriesTheRunAndOnlyTheLastKeyDecidesTheFeedback) {
    struct Case {
        std::vector<std::pair<double, uint8_t>> actions;
        double stop;
        int lastLesson;
        bool feedback;
        int16_t pending;
    };
    // In an undisturbed run unit 23 is up by second 15. Seeing unit 22 still there at second 20
    // therefore shows that action 3 ended the run, and in this table only action 3 leaves the
    // feedback flag set.
    const std::vector<Case> cases = {
        // Next page during the CLS wait skips to LOCATE at once; the run then goes on.
        {{{1.0, 1}}, 3.0, 22, false, 0},
        // Previous page during LOCATE ends the run at its check: PRINT is never explained.
        {{{9.0, 3}}, 20.0, 22, true, 3},
        {{{25.0, 1}}, 26.0, 24, false, 1},
        {{{25.0, 3}}, 26.0, 24, true, 3},
        {{{25.0, 2}}, 26.0, 24, false, 2},
        {{{2.5, 4}}, 10.0, 21, false, 4},
    };
    for (const Case& c : cases) {
        BasicRig rig;
        rig.practiceAt(10, 18);
        for (const auto& [t, a] : c.actions)
            rig.actionAt(t, a);
        rig.type("RUN");
        rig.runFor(c.stop, [&] { rig.basic.runPracticeLine(); });
        const std::string what = "action " + std::to_string(c.actions.front().second) + " at " +
                                 std::to_string(c.actions.front().first);
        EXPECT_EQ(rig.lessonUnit(), c.lastLesson) << what;
        EXPECT_EQ(rig.course.st.pendingAction, c.pending) << what;
        // With nothing pending the run is still under way when time stops, so the flag has no
        // final value to compare.
        if (c.pending != 0) {
            EXPECT_EQ(rig.basic.bs.feedbackShown, c.feedback) << what;
        }
    }
}

TEST(EndlessRun, PrintsTheTimeUntilTheBreakKey) {
    BasicRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 9, 0, 0, 0});
    rig.practiceAt(12, 18);
    std::vector<Sample> samples;
    for (double t : {2.0, 6.0, 8.0})
        rig.host.at(t, [&, t](platform::Pc&) {
            samples.push_back({t, rig.lessonUnit(), rig.row(20).substr(19, 8), false});
        });
    // The flag is raised from a callback because runPracticeLine holds control until the break or
    // the time limit ends it.
    rig.host.at(9.0, [&](platform::Pc&) { rig.comp.keyboard.bytes.breakFlag = 1; });
    rig.type("RUN");
    rig.runFor(12, [&] { rig.basic.runPracticeLine(); });
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].timeCell, "09:00:02");
    // The time is already being printed in these seconds; only the explanation waits, and unit 37
    // is up by second 6.
    EXPECT_EQ(samples[0].lesson, 0) << "the lesson stays during the first four seconds";
    EXPECT_EQ(samples[1].lesson, 37);
    EXPECT_EQ(samples[1].timeCell, "09:00:06");
    EXPECT_EQ(samples[2].timeCell, "09:00:08");
    EXPECT_EQ(rig.lessonUnit(), 38);
    // The break is reported under the time on row 20: ^C on row 21, the message on 22, and the new
    // input line on 23.
    EXPECT_EQ(rig.practiceRow(21), "^C");
    EXPECT_EQ(rig.practiceRow(22), "Break in 30");
    EXPECT_EQ(rig.practiceRow(23), "");
    EXPECT_EQ(rig.course.ed.inputRow, 23);
    EXPECT_EQ(rig.course.ed.inputColumn, 7);
    // Both the keyboard flag and the program's own note of the break must be back at 0, or the
    // next run would take them for a new break.
    EXPECT_EQ(rig.comp.keyboard.bytes.breakFlag, 0);
    EXPECT_EQ(rig.basic.bs.breakSeen, 0);
    EXPECT_FALSE(rig.basic.bs.clockOnScreen);
    EXPECT_FALSE(rig.basic.bs.feedbackShown);
}

TEST(EndlessRun, AnEarlierBreakIsClearedAndAPageKeyEndsTheRun) {
    BasicRig rig;
    rig.practiceAt(11, 18);
    rig.comp.keyboard.bytes.breakFlag = 1; // pressed before the program ran
    rig.actionAt(7.0, 1);
    rig.type("CONT");
    rig.runFor(8, [&] { rig.basic.runPracticeLine(); });
    // Unit 37, not the break explanation 38, shows that the early break was dropped when the
    // program started and that the page key ended the run.
    EXPECT_EQ(rig.lessonUnit(), 37);
    EXPECT_EQ(rig.course.st.pendingAction, 1);
    EXPECT_EQ(rig.course.ed.inputRow, 20);
    EXPECT_FALSE(rig.basic.bs.clockOnScreen);
    EXPECT_EQ(rig.practiceRow(21), "");
}

TEST(EndlessRun, ABreakLeftByAnEndedRunIsAnsweredByTheNextRunAtOnce) {
    // A break found in the same pass as a page key ends that run through the page key and
    // stays in breakSeen.
    BasicRig rig;
    rig.practiceAt(12, 18);
    // Set by hand to stand for a break that an earlier run had noted but not answered. Unlike the
    // keyboard flag, it is not cleared when a run starts.
    rig.basic.bs.breakSeen = 1;
    rig.type("RUN");
    // The 4.6 seconds cover the four in which the lesson stays, plus typing and a small margin, so
    // a break answered much later would fail the test.
    rig.runFor(4.6, [&] { rig.basic.runPracticeLine(); });
    EXPECT_EQ(rig.lessonUnit(), 38) << "answered as soon as the four seconds are over";
    EXPECT_EQ(rig.practiceRow(21), "^C");
    EXPECT_EQ(rig.practiceRow(22), "Break in 30");
    EXPECT_EQ(rig.basic.bs.breakSeen, 0);
}

} // namespace
} // namespace pcp::course
