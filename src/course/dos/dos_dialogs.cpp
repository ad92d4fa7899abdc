// SPDX-License-Identifier: GPL-2.0-or-later
// FORMAT with its sweep across diskette B, and the DATE and TIME dialogs on the course clock.
#include "course/dos/dos_module.h"

#include <algorithm>

namespace pcp::course::dos {

namespace {
// Runs the FORMAT practice on diskette B and the DATE and TIME questions that set the course
// clock. formatDialog repeats its round of explanation, key wait, sweep and question while the
// answer equals message 33, emptying drive B after each sweep. askClock repeats its question until
// the line is empty or can be parsed, and readDialogAnswer reads one such line for it. When a page
// key ends an answer, pendingAction is no longer none, and the closing steps are skipped so that
// this action stands.
constexpr int16_t unitBEmpty = 95, unitFormatExplained = 77, unitFormatARefused = 78,
                  unitFormatted = 99, unitFormatDone = 101;
constexpr int16_t sweepUnits[] = {96, 97, 98};
constexpr int sweepSteps = 23, sweepRows = 9;
constexpr int16_t unitInvalidDate = 71, unitInvalidTime = 72;
constexpr int16_t formatMessageColumn = 12;
} // namespace

void DosModule::runFormat() {
    nextWord();
    // FORMAT without a drive means A:, which is refused with an explanation; only B: starts the
    // dialog.
    const std::string driveWord = s.commandWord.empty() ? "A:" : s.commandWord;
    if (driveWord == "B:") {
        formatDialog();
    } else if (driveWord == "A:") {
        clearDosLessonArea();
        c_.showUnitAside(unitFormatARefused);
        s.errorShown = true;
    } else {
        invalidDriveAnswer();
    }
}

void DosModule::formatDialog() {
    auto& ed = c_.ed;
    const std::string driveWord = "B:";
    // Starting from the yes word lets the first round run unasked. If message 33 were empty, no
    // round would run.
    s.answer = message(33);
    while (!s.answer.empty() && s.answer == message(33)) {
        clearDosLessonArea();
        showLessonUnit(pictureB);
        // Files from earlier copies still show here, before the sweep. In a second round drive B
        // is already empty, so the count is 0 and the extra unit appears.
        if (drawDiskFiles('B', 54) == 0) c_.showUnitAside(unitBEmpty);
        c_.showUnitAside(unitFormatExplained);
        newDosLine();
        printDosText(message(16) + " " + driveWord);
        newDosLine();
        printDosText(message(17));
        newDosLine();
        waitForKeyInWindow(windowTextColumn);
        c_.blankPreviousCell();
        newDosLine();
        printDosText(message(18));
        c_.moveCursor(ed.inputRow, formatMessageColumn, false);
        for (const int16_t unit : sweepUnits)
            sweepUnit(unit);
        s.disks.emptyDrive('B');
        c_.showUnitAside(unitFormatted);
        printAt(ed.inputRow, formatMessageColumn, message(19));
        newDosLine();
        printDosText(message(20));
        newDosLine();
        printDosText(message(21));
        newDosLine();
        printDosText(message(22));
        waitForAnswerInWindow(static_cast<int16_t>(c_.pc.video.cursor().column + 1));
        s.answer = upperCase(ed.inputKey);
        ed.inputKey.clear();
    }
    if (c_.st.pendingAction != action::none) return;
    clearDosLessonArea();
    c_.showUnitAside(unitFormatDone);
}

// Makes 23 steps of 9 draws: block[0] goes up by one per draw and back by 9 after the step, then
// block[1] goes up by one. The changes stay in the shared block, so each sweep has to read its
// unit afresh.
void DosModule::sweepUnit(int16_t unit) {
    c_.readUnitAside(unit);
    auto& block = c_.writerBlock();
    for (int step = 0; step < sweepSteps; ++step) {
        for (int r = 0; r < sweepRows; ++r) {
            c_.drawUnitCall();
            ++block[0];
        }
        tick37Hz();
        c_.waitSeconds(0.1f);
        block[0] = static_cast<int16_t>(block[0] - sweepRows);
        ++block[1];
    }
}

void DosModule::runDateDialog() {
    // After a page key the key's own action is already pending and must not be replaced by
    // nextPage.
    if (!askClock(ClockDialog::date)) return;
    c_.moveCursor(1, 1, false);
    c_.st.pendingAction = action::nextPage;
}

void DosModule::runTimeDialog() {
    if (askClock(ClockDialog::time)) c_.st.pendingAction = action::nextPage;
}

bool DosModule::readDialogAnswer() {
    auto& ed = c_.ed;
    ed.inputStartColumn = static_cast<int16_t>(c_.pc.video.cursor().column + 1);
    // Room for a day-first date with a four-digit year, as far as the window reaches.
    const int16_t promptLast = ed.inputLastColumn;
    // An answer starting at column 45 needs columns up to 54, past the prompt's 52; one starting
    // at 50 would need 59 and is held to 55. The prompt's own limit is put back after reading.
    ed.inputLastColumn = std::min<int16_t>(
        windowLastColumn,
        std::max<int16_t>(promptLast, ed.inputStartColumn + dialogAnswerRoom - 1));
    enterInputMode();
    c_.readLine();
    leaveInputMode();
    ed.inputLastColumn = promptLast;
    if (c_.st.pendingAction == action::none) return true;
    // Left unanswered by a page key: the question goes, so that the next line takes its row.
    c_.pc.video.writeText(ed.inputRow, windowTextColumn,
                          std::string(windowLastColumn - windowTextColumn + 1, ' '));
    if (ed.inputRow > 0) --ed.inputRow;
    return false;
}

bool DosModule::askClock(ClockDialog dialog) {
    auto& st = c_.st;
    auto& ed = c_.ed;
    const bool date = dialog == ClockDialog::date;
    newDosLine();
    // TIME also puts both diskettes back to their first contents, so files copied before it are
    // gone.
    if (!date) resetDiskettes();
    const platform::DateTime now = c_.pc.clock.now(c_.pc.nowUs());
    printDosText(date ? message(32) + " " + shownDate(now, st.foreignEdition)
                      : message(2) + " " + shownTime(now, st.foreignEdition));
    for (;;) {
        newDosLine();
        printDosText(message(date ? 1 : 3));
        if (!readDialogAnswer()) return false;
        // An empty line keeps the clock as it runs.
        if (ed.inputResult.empty()) return true;
        if (date) {
            DosDate answer;
            if (parseDosDate(ed.inputResult, st.foreignEdition, answer)) {
                c_.pc.clock.setDate(c_.pc.nowUs(), answer.year, answer.month, answer.day);
                return true;
            }
        } else {
            DosTime answer;
            if (parseDosTime(ed.inputResult, answer)) {
                c_.pc.clock.setTime(c_.pc.nowUs(), answer.hour, answer.minute, answer.second, 0);
                return true;
            }
        }
        // An answer that cannot be parsed leaves the clock alone; the explanation is shown and the
        // question comes again, without the current date or time.
        clearDosLessonArea();
        newDosLine();
        printDosText(message(date ? 6 : 7));
        showLessonUnit(date ? unitInvalidDate : unitInvalidTime);
    }
}

} // namespace pcp::course::dos
