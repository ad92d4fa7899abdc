// SPDX-License-Identifier: GPL-2.0-or-later
// The one-line editor of the practice prompts, and the function-key strings.
#include "course/course.h"

namespace pcp::course {

// Runs a one-line prompt on the screen: readLine resets the line and repeats readKeyStep until
// Enter or a navigation action ends it. The buffer and the cursor column move together, one
// character per cell, so every edit must change both.
void Course::moveCursor(int row, int column, bool visible) {
    pc.video.setCursorPosition(row, column);
    pc.video.setCursorVisible(visible);
}

// An action ends the line like Enter does, with whatever was typed so far as the result;
// st.pendingAction stays set, which tells the two apart. An action already pending on entry gives
// an empty result at once.
void Course::readLine() {
    ed.inputColumn = ed.inputStartColumn;
    ed.inputDone = false;
    ed.inputBuffer.clear();
    while (!ed.inputDone) {
        ed.inputKey.clear();
        readKeyStep();
    }
    ed.inputResult = ed.inputBuffer;
    // Leaves the column one past the cell after the text: two characters typed from column 10 end
    // at 12, then 13.
    ed.inputColumn = static_cast<int16_t>(ed.inputColumn + 1);
    moveCursor(ed.inputRow, ed.inputColumn, false);
}

void Course::readKeyStep() {
    while (ed.inputKey.empty() && st.pendingAction == action::none) {
        moveCursor(ed.inputRow, ed.inputColumn, true);
        pc.hintWakeOnInput();
        ed.inputKey = pc.readKey();
        pc.hintWakeOnInput();
        pollAction();
    }
    // The action wins over a key read in the same pass, which is dropped.
    if (st.pendingAction != action::none) {
        ed.inputDone = true;
        return;
    }
    const auto first = static_cast<uint8_t>(ed.inputKey[0]);
    const auto erase = [this] {
        // At the start column there is nothing to erase, so the prompt to its left stays intact.
        if (ed.inputColumn <= ed.inputStartColumn) return;
        if (!ed.inputBuffer.empty()) ed.inputBuffer.pop_back();
        blankPreviousCell();
    };
    if (first == 13) {
        ed.inputDone = true;
        return;
    }
    if (first == 8) {
        erase();
        return;
    }
    // Two-byte keys are extended ones: Left arrow (scan code 75) erases like Backspace, the others
    // are ignored.
    if (ed.inputKey.size() == 2) {
        if (static_cast<uint8_t>(ed.inputKey[1]) == 75) erase();
        return;
    }
    // The last column itself can be filled: with columns 10 to 12, three characters fit and the
    // fourth beeps. Enter and erasing are handled above, so they still work on a full line.
    if (ed.inputColumn > ed.inputLastColumn) {
        tone(1900, 1);
        return;
    }
    if (first < 32) return;
    ed.inputBuffer += ed.inputKey;
    moveCursor(ed.inputRow, ed.inputColumn, false);
    pc.video.writeText(ed.inputRow, ed.inputColumn, ed.inputKey);
    ed.inputColumn = static_cast<int16_t>(ed.inputColumn + 1);
    moveCursor(ed.inputRow, ed.inputColumn, true);
}

void Course::blankPreviousCell() {
    ed.inputColumn = static_cast<int16_t>(ed.inputColumn - 1);
    moveCursor(ed.inputRow, ed.inputColumn, false);
    pc.video.writeText(ed.inputRow, ed.inputColumn, " ");
    moveCursor(ed.inputRow, ed.inputColumn, true);
}

void Course::setBasicFunctionKeys() {
    // Strings ending in \r bring their own Enter; the others leave the line open for more typing.
    pc.functionKeys = {"LIST",          "RUN\r",    "LOAD\"",    "SAVE\"", "CONT\r",
                       ",\"LPT1:\"\r", "TRON\r",   "TROFF\r",   "KEY ",   "SCREEN 0,0,0\r"};
}

void Course::clearFunctionKeys() {
    for (auto& key : pc.functionKeys) key.clear();
}

} // namespace pcp::course
