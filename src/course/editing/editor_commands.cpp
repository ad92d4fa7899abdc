// SPDX-License-Identifier: GPL-2.0-or-later
// The commands on F1 to F8: split, join, cut, paste, print, and the three switches.
#include <algorithm>
#include <string>

#include "course/editing/editing_practice.h"

namespace pcp::course {

using namespace editing;

namespace {
// An empty string counts as all spaces too.
bool allSpaces(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}
} // namespace

// Keyboard mode is normal while a command runs and goes back to editing afterwards, also for a
// number without a command, such as 9 or 10.
void EditingPractice::runCommand(int16_t n) {
    c_.setKeyboardMode(components::mode::normal);
    switch (n) {
    case 1:
        splitLine();
        break;
    case 2:
        joinLine();
        break;
    case 3:
        cutLine();
        break;
    case 4:
        pasteLine();
        break;
    case 5:
        printText();
        break;
    case 6:
        toggleMusic();
        break;
    case 7:
        toggleAnimation();
        break;
    case 8:
        toggleDemonstration();
        break;
    default:
        break;
    }
    c_.setKeyboardMode(components::mode::editing);
    showCursor();
}

void EditingPractice::splitLine() {
    EditorState& e = editor;
    const int16_t c = e.cursorLine;
    const int p = e.cursorColumn - 7;
    if (e.cursorColumn >= rightMargin || e.lastUsedLine >= textLineCount || p < 1) return;
    const std::string line = textLine(c);
    const std::string tail = line.substr(static_cast<std::size_t>(p - 1));
    if (allSpaces(tail) && allSpaces(textLine(c + 1))) return;
    // A line past the last used one is blank, so a split there has been refused above; the
    // max keeps the move inside the text all the same.
    const int last = std::max<int>(e.lastUsedLine, c) + 1;
    if (last > textLineCount) return;
    e.lastUsedLine = static_cast<int16_t>(last);
    for (int n = last; n > c; --n)
        textLine(n) = textLine(n - 1);
    std::string& head = textLine(c);
    head.replace(static_cast<std::size_t>(p - 1), tail.size(), tail.size(), ' ');
    textLine(c + 1).replace(0, static_cast<std::size_t>(p - 1), static_cast<std::size_t>(p - 1),
                            ' ');

    // The bottom row has no row below it for the new line, so the window moves up by one and the
    // cursor row follows its line to row 14.
    if (e.cursorRow == windowBottomRow) {
        scrollWindow(windowTopRow, true);
        --e.cursorRow;
        writeRow(e.cursorRow);
        writeRow(windowBottomRow);
    } else {
        // From row 14 the new line falls in row 15, which is simply rewritten; higher up, the rows
        // below the cursor are moved down first.
        if (e.cursorRow < windowBottomRow - 1)
            scrollWindow(static_cast<int16_t>(e.cursorRow + 1), false);
        writeRow(e.cursorRow);
        writeRow(static_cast<int16_t>(e.cursorRow + 1));
    }
}

// Works only if the line is blank from the cursor to its end. The next line, trimmed at both ends,
// is put at the cursor as far as it fits.
void EditingPractice::joinLine() {
    EditorState& e = editor;
    const int16_t c = e.cursorLine;
    const int p = e.cursorColumn - 7;
    if (c >= textLineCount || p < 1 || p > lineWidth) return;
    if (!allSpaces(textLine(c).substr(static_cast<std::size_t>(p - 1)))) return;
    const int room = lineWidth - p + 1;
    const std::string next = textLine(c + 1);

    // Removes line C + 1: the lines below move up, and so do the window rows below the cursor.
    const auto removeNextLine = [&] {
        textLine(c + 1) = e.blankLine;
        if (c + 1 < e.lastUsedLine) {
            for (int n = c + 1; n < e.lastUsedLine; ++n)
                textLine(n) = textLine(n + 1);
            textLine(e.lastUsedLine) = e.blankLine;
        }
        // With the cursor in row 14, row 15 is the one row to refresh; in row 15 the removed line
        // is not on the screen and nothing needs drawing.
        if (e.cursorRow < windowBottomRow - 1) {
            scrollWindow(static_cast<int16_t>(e.cursorRow + 1), true);
            writeRow(windowBottomRow);
        } else if (e.cursorRow == windowBottomRow - 1) {
            writeRow(windowBottomRow);
        }
    };

    if (allSpaces(next)) {
        removeNextLine();
        return;
    }
    // Neither search can fail, because a blank next line was dealt with above.
    const auto first = next.find_first_not_of(' ');
    const auto last = next.find_last_not_of(' ');
    const std::string t = next.substr(first, last - first + 1);
    const int n = static_cast<int>(t.size());
    if (n <= room) {
        textLine(c).replace(static_cast<std::size_t>(p - 1), t.size(), t);
        writeLineFrom(e.cursorRow, p);
        removeNextLine();
        e.cursorColumn = static_cast<int16_t>(e.cursorColumn + n);
        // Text that fills the line exactly takes the cursor past the margin: from position 57
        // (column 64), ten characters lead to column 74, so it moves to the start of the next
        // line.
        if (e.cursorColumn > rightMargin) {
            e.cursorColumn = leftMargin;
            lineDown();
            writeRow(e.cursorRow);
        }
        return;
    }
    // The cut is made by count, even inside a word. With room for 10 of 25 characters, 15 go to
    // the start of the next line and the cursor ends in column 23; the lines below do not move.
    textLine(c).replace(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(room),
                        t.substr(0, static_cast<std::size_t>(room)));
    const std::string rest = t.substr(static_cast<std::size_t>(room));
    std::string& following = textLine(c + 1);
    following = e.blankLine;
    following.replace(0, rest.size(), rest);
    writeLineFrom(e.cursorRow, p);
    lineDown();
    writeRow(e.cursorRow);
    e.cursorColumn = static_cast<int16_t>(leftMargin + rest.size());
}

// Cut lines form a stack of up to 55, the newest at cutCount. The lines below close the gap; a
// line past the last used one is merely blanked, as no text follows it.
void EditingPractice::cutLine() {
    EditorState& e = editor;
    if (e.cutCount >= textLineCount) return;
    const int16_t c = e.cursorLine;
    ++e.cutCount;
    e.cutLines[static_cast<std::size_t>(e.cutCount)] = textLine(c);
    if (c <= e.lastUsedLine) {
        for (int n = c; n < e.lastUsedLine; ++n)
            textLine(n) = textLine(n + 1);
        textLine(e.lastUsedLine) = e.blankLine;
        // The last used line never drops below 1, even when the only line is cut.
        e.lastUsedLine = static_cast<int16_t>(std::max(1, e.lastUsedLine - 1));
    } else {
        textLine(c) = e.blankLine;
    }
    if (e.cursorRow == windowBottomRow) {
        writeRow(windowBottomRow);
    } else {
        scrollWindow(e.cursorRow, true);
        writeRow(windowBottomRow);
    }
}

void EditingPractice::pasteLine() {
    EditorState& e = editor;
    if (e.cutCount <= 0) return;
    const int16_t c = e.cursorLine;
    const int last = std::max<int>(e.lastUsedLine, c) + 1;
    if (last > textLineCount) {
        e.lastUsedLine = textLineCount;
        return;
    }
    e.lastUsedLine = static_cast<int16_t>(last);
    for (int n = last; n > c; --n)
        textLine(n) = textLine(n - 1);
    textLine(c) = e.cutLines[static_cast<std::size_t>(e.cutCount)];
    --e.cutCount;
    if (e.cursorRow != windowBottomRow) scrollWindow(e.cursorRow, false);
    writeRow(e.cursorRow);
}

void EditingPractice::printText() {
    // A printer that fails ends the print where it stands, without a word.
    for (int n = 1; n <= editor.lastUsedLine && n <= textLineCount; ++n) {
        if (c_.pc.printer.send(textLine(n) + "\r\n") != platform::PrinterStatus::ok) return;
    }
    // The form feed ejects the page; it is sent only after the printer has accepted all the lines.
    c_.pc.printer.send("\f\r\n");
}

} // namespace pcp::course
