// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS window, the prompt, the typed line and the command dispatch.
#include "course/dos/dos_module.h"

namespace pcp::course::dos {

namespace {
using components::ScreenWriter;

// A drive name typed alone, such as B: (which changes the current drive in DOS).
bool isDriveName(const std::string& word) {
    return word.size() == 2 && word[0] >= 'A' && word[0] <= 'Z' && word[1] == ':';
}

// The window's scrolling rectangle: rows 1 to 8, columns 12 to 55 as the writer counts it.
constexpr int16_t scrollRow = 1, scrollColumn = 12, scrollHeight = 7, scrollWidth = 43;

constexpr int16_t unitInvalidDrive = 75, unitNotInTable = 76, unitNotSimulated = 103,
                  unitDriveChange = 166;
} // namespace

const std::string& DosModule::message(int k) const {
    static const std::string none;
    if (k < 1 || k > messageCount) return none;
    return s.dosMessages[static_cast<std::size_t>(k - 1)];
}

void DosModule::printAt(int row, int column, const std::string& text) {
    c_.moveCursor(row, column, false);
    c_.pc.video.writeText(row, column, text);
}

void DosModule::newDosLine() {
    auto& ed = c_.ed;
    if (ed.inputRow < windowLastRow) {
        ++ed.inputRow;
        c_.moveCursor(ed.inputRow, windowTextColumn, false);
        return;
    }
    // The new bottom line takes the window's black, whatever the last unit drawn was.
    c_.setWriterBlock(scrollRow, scrollColumn, scrollHeight, scrollWidth, ScreenWriter::codeScroll,
                      1, 0);
    c_.callScreenWriter();
    c_.readUnit();
    c_.moveCursor(windowLastRow, windowTextColumn, false);
}

void DosModule::printDosText(const std::string& text) {
    const auto& cursor = c_.pc.video.cursor();
    const std::size_t split = messageSplitPoint(text);
    if (split == 0) {
        c_.pc.video.writeText(cursor.row, cursor.column, text);
        return;
    }
    c_.pc.video.writeText(cursor.row, cursor.column, text.substr(0, split));
    newDosLine();
    c_.pc.video.writeText(cursor.row, cursor.column, text.substr(split));
}

void DosModule::showDosPrompt() {
    newDosLine();
    const auto& cursor = c_.pc.video.cursor();
    c_.pc.video.writeText(cursor.row, cursor.column, s.dosPrompt);
    c_.moveCursor(c_.ed.inputRow, windowTextColumn + 1, true);
}

void DosModule::clearDosLessonArea() {
    c_.drawBlock(lessonRow, 1, lessonHeight, 80, ScreenWriter::codeBlank, 7, 1);
}

void DosModule::showLessonUnit(int16_t unit) {
    c_.showUnitAside(unit);
    if (unit == pictureA) c_.showUnitAside(pictureAFiles);
    if (unit == pictureB) c_.showUnitAside(pictureBFiles);
}

void DosModule::enterInputMode() {
    c_.setColours(7, 0);
    c_.comp.keyboard.writeMode(components::mode::menu);
}

void DosModule::leaveInputMode() {
    c_.comp.keyboard.writeMode(components::mode::normal);
}

void DosModule::waitForKeyInWindow(int16_t column) {
    auto& ed = c_.ed;
    ed.inputColumn = column;
    // Erasing keys must not reach back into the question before the answer.
    ed.inputStartColumn = column;
    // The Enter that ran the command is still the last key: it is not the key waited for.
    c_.flushKeyboard();
    c_.readKey();
    leaveInputMode();
}

void DosModule::waitForAnswerInWindow(int16_t column) {
    auto& ed = c_.ed;
    ed.inputColumn = column;
    ed.inputStartColumn = column;
    c_.flushKeyboard();
    // Shift held for a capital letter, or a lock key, reaches the buffer as a key of its own;
    // it is no answer.
    const auto notAnAnswer = [&ed] {
        if (ed.inputKey.size() != 2 || ed.inputKey[0] != '\0') return false;
        const auto code = static_cast<uint8_t>(ed.inputKey[1]);
        return code == 42 || code == 54 || code == 58 || code == 69 || code == 70;
    };
    do {
        c_.readKey();
    } while (c_.st.pendingAction == action::none && notAnAnswer());
    leaveInputMode();
}

void DosModule::nextWord() {
    s.commandWord = takeWord(c_.ed.inputResult, s.parseIndex);
}

void DosModule::lookUpCommand() {
    s.dosCommandIndex =
        dos::lookUpCommand(s.dosCommandTable, s.dosCommandTableLength, s.commandWord);
}

void DosModule::invalidDriveAnswer() {
    newDosLine();
    clearDosLessonArea();
    printDosText(message(8));
    showLessonUnit(unitInvalidDrive);
    s.errorShown = true;
}

void DosModule::driveChangeAnswer() {
    // A and B are this computer's drives: DOS would make the drive named current. The
    // practice keeps to drive A and says so; any other letter is a drive DOS cannot find.
    if (s.commandWord != "A:" && s.commandWord != "B:") {
        invalidDriveAnswer();
        return;
    }
    clearDosLessonArea();
    showLessonUnit(unitDriveChange);
    s.errorShown = true;
}

void DosModule::runDosCommand() {
    s.parseIndex = 0;
    nextWord();
    lookUpCommand();
    c_.pollAction();
    if (c_.st.pendingAction != action::none) return;
    switch (s.dosCommandIndex) {
    case command::none:
        return;
    case command::dir:
        runDir();
        return;
    case command::format:
        runFormat();
        return;
    case command::copy:
        runCopy();
        return;
    case command::diskcopy:
        runDiskcopy();
        return;
    // Typed at a prompt page, DATE and TIME leave the lesson on its page.
    case command::date:
        askClock(ClockDialog::date);
        return;
    case command::time:
        askClock(ClockDialog::time);
        return;
    case command::notInTable:
        if (isDriveName(s.commandWord)) {
            driveChangeAnswer();
            return;
        }
        newDosLine();
        clearDosLessonArea();
        printDosText(message(15));
        showLessonUnit(unitNotInTable);
        s.errorShown = true;
        return;
    default:
        // Known to DOS but not part of this practice.
        clearDosLessonArea();
        showLessonUnit(unitNotSimulated);
        s.errorShown = true;
        return;
    }
}

void DosModule::runPromptPage() {
    auto& st = c_.st;
    auto& ed = c_.ed;
    c_.setColours(7, 0);
    if (s.lastAction == enteredModule && st.currentPage == lastPromptPage) {
        // Back from the module after this one: the whole page, with a fresh window.
        c_.showPage();
        ed.inputRow = 0;
        showDosPrompt();
    } else {
        clearDosLessonArea();
        if (s.lastAction == action::nextPage) ++st.unitNumber;
        if (s.lastAction == action::previousPage) --st.unitNumber;
        // The page's lesson unit is counted in unitNumber; what the commands show leaves
        // it alone.
        c_.showUnitAside(st.unitNumber);
    }
    while (st.pendingAction == action::none) {
        c_.flushKeyboard();
        ed.inputStartColumn = promptInputColumn;
        c_.readLine();
        if (st.pendingAction != action::none) {
            // A page key while typing: the prompt stays where it is, for the next page, and
            // what was typed after it goes.
            c_.pc.video.writeText(ed.inputRow, promptInputColumn,
                                  std::string(promptLastColumn - promptInputColumn + 1, ' '));
            break;
        }
        if (!ed.inputResult.empty()) runDosCommand();
        showDosPrompt();
    }
    // After an error the first page key only brings the page's lesson text back.
    if (s.errorShown &&
        (st.pendingAction == action::nextPage || st.pendingAction == action::previousPage))
        st.pendingAction = action::none;
    s.errorShown = false;
    leaveInputMode();
    c_.pc.video.setCursorVisible(false);
}

} // namespace pcp::course::dos
