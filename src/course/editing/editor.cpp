// SPDX-License-Identifier: GPL-2.0-or-later
// The practice editor: every editing key on the 55 lines and the 12-row window onto them.
#include <string>

#include "course/editing/editing_practice.h"

namespace pcp::course {

using namespace editing;

namespace {
// Second bytes of the two-byte keys the editor answers.
namespace keycode {
// handleKey() compares these values with the second byte of a key. f1 to f10 must stay
// consecutive, because the command number is worked out as code - f1 + 1.
inline constexpr uint8_t clearText = 0, soundSwitch = 1, backTab = 15, leftShift = 42,
                         rightShift = 54, capsLock = 58, f1 = 59, f10 = 68, numLock = 69,
                         scrollLock = 70, home = 71, up = 72, left = 75, right = 77, end = 79,
                         down = 80, ins = 82, del = 83, ctrlHome = 119;
}
// Indicator units: state off, state on.
constexpr int16_t caseUnitLower = 10, caseUnitUpper = 44;
constexpr int16_t keypadUnitMoves = 11, keypadUnitDigits = 45;
constexpr int16_t scrollUnitOff = 12, scrollUnitOn = 46;
} // namespace

// Returns a reference into the text, first padding or trimming the stored line to 66 characters so
// that position arithmetic holds. A number outside 1 to 55 yields the scratch line, blanked on
// each such call: reads there see spaces and writes are lost instead of reaching another line.
std::string& EditingPractice::textLine(int n) {
    if (n >= 1 && n <= textLineCount) {
        std::string& line = editor.textLines[static_cast<std::size_t>(n)];
        if (line.size() != static_cast<std::size_t>(lineWidth)) line.resize(lineWidth, ' ');
        return line;
    }
    scratchLine_ = editor.blankLine;
    return scratchLine_;
}

// Positions are 1-based, and one outside 1 to 66 reads as a space.
char EditingPractice::charAt(int n, int position) {
    if (position < 1 || position > lineWidth) return ' ';
    return textLine(n)[static_cast<std::size_t>(position - 1)];
}

void EditingPractice::setChar(int n, int position, char ch) {
    if (position < 1 || position > lineWidth) return;
    textLine(n)[static_cast<std::size_t>(position - 1)] = ch;
}

// The mark only grows here; cutLine() and clearAll() are what lower it. A line number above 55 is
// ignored.
void EditingPractice::raiseLastUsed(int n) {
    if (n > editor.lastUsedLine && n <= textLineCount)
        editor.lastUsedLine = static_cast<int16_t>(n);
}

void EditingPractice::writeRow(int16_t row) {
    writeLineFrom(row, 1);
}

void EditingPractice::writeLineFrom(int16_t row, int position) {
    if (row < windowTopRow || row > windowBottomRow || position < 1 || position > lineWidth) return;
    const int n = editor.topLine() + row - windowTopRow;
    const std::string& line = textLine(n);
    c_.pc.video.putText(row, leftMargin + position - 1,
                        std::string_view(line).substr(static_cast<std::size_t>(position - 1)),
                        c_.pc.video.currentAttribute());
}

void EditingPractice::showCursor() {
    c_.moveCursor(editor.cursorRow, editor.cursorColumn, true);
}

// While the marches are queued the speaker is theirs: the editor's sounds would wait behind
// them (and sound seconds late), so they are left out.
void EditingPractice::editorSound(double frequencyHz, double durationTicks) {
    if (c_.st.soundSwitch == 0 && !c_.pc.musicQueued()) c_.tone(frequencyHz, durationTicks);
}
void EditingPractice::keyClick() {
    editorSound(32767, 1);
}
void EditingPractice::marginBuzz() {
    editorSound(75, 0.2);
}
void EditingPractice::refusalBeep() {
    editorSound(2000, 1);
}

// Moves the rows from top down to row 15 by one line and leaves a row for the caller to rewrite.
// The registers follow the BIOS scroll call: zero-based row in the high byte, zero-based column in
// the low byte, then function 6 (up) or 7 (down) with a count of 1. For top = 4, cx is 3 * 256 + 7
// = 775, and dx marks row 15, column 73 as 14 and 72.
void EditingPractice::scrollWindow(int16_t top, bool up) {
    const auto cx = static_cast<int16_t>((top - 1) * 256 + 7);
    const auto dx = static_cast<int16_t>(14 * 256 + 72);
    const auto ax = static_cast<int16_t>((up ? 6 : 7) * 256 + 1);
    c_.biosVideoCall(cx, dx, ax);
}

void EditingPractice::lineDown() {
    EditorState& e = editor;
    if (!e.scrollLock && e.cursorRow < windowBottomRow) {
        ++e.cursorLine;
        ++e.cursorRow;
    } else if (e.topLine() + 11 < textLineCount && e.cursorLine < textLineCount) {
        scrollWindow(windowTopRow, true);
        // cursorLine changes while cursorRow stays, which raises topLine() by one. This has to
        // come before writeRow(), or the freed row would get the line that was there before.
        ++e.cursorLine;
        writeRow(windowBottomRow);
    } else if (e.cursorRow < windowBottomRow) {
        ++e.cursorLine;
        ++e.cursorRow;
    }
}

// The mirror of lineDown(): topLine() > 1 tells whether there is still text above the window to
// scroll in.
void EditingPractice::lineUp() {
    EditorState& e = editor;
    if (!e.scrollLock && e.cursorRow > windowTopRow) {
        --e.cursorLine;
        --e.cursorRow;
    } else if (e.topLine() > 1 && e.cursorLine > 1) {
        scrollWindow(windowTopRow, false);
        --e.cursorLine;
        writeRow(windowTopRow);
    } else if (e.cursorRow > windowTopRow) {
        --e.cursorLine;
        --e.cursorRow;
    }
}

void EditingPractice::wrapToLeftMargin() {
    editor.cursorColumn = rightMargin;
    if (editor.cursorLine != 1) lineUp();
}

void EditingPractice::clearWindow() {
    c_.drawBlock(windowTopRow, leftMargin - 1, windowRows, lineWidth + 1,
                 components::ScreenWriter::codeBlank, 7, 0);
}

// Empties the stack of cut lines together with the text, so a paste afterwards finds nothing. The
// screen is not touched; clearAll() adds that.
void EditingPractice::clearText() {
    for (int n = 1; n <= textLineCount; ++n) {
        editor.textLines[static_cast<std::size_t>(n)] = editor.blankLine;
        editor.cutLines[static_cast<std::size_t>(n)] = editor.blankLine;
    }
    editor.cutCount = 0;
}

void EditingPractice::drawIndicators() {
    const EditorState& e = editor;
    // Shift inverts each lock, hence the inequality: with caps lock on and shift held the two
    // cancel out and the lower-case unit is shown.
    const int16_t caseUnit = (e.capsLock != e.shiftHeld) ? caseUnitUpper : caseUnitLower;
    const int16_t keypadUnit = (e.numLock != e.shiftHeld) ? keypadUnitDigits : keypadUnitMoves;
    if (!e.shiftHeld && !e.capsLock && e.numLock) {
        c_.showUnit(keypadUnit);
        c_.showUnit(caseUnit);
    } else {
        c_.showUnit(caseUnit);
        c_.showUnit(keypadUnit);
    }
}

void EditingPractice::drawScrollIndicator() {
    c_.showUnit(editor.scrollLock ? scrollUnitOn : scrollUnitOff);
}

// handleKey() sets shiftHeld and this method clears it. Comparing with previousShift marks
// indicatorChanged once per press and once per release; nothing is drawn here.
void EditingPractice::trackShift() {
    if (c_.comp.keyboard.readKeyState() < 128) editor.shiftHeld = false;
    if (editor.shiftHeld != editor.previousShift) {
        editor.indicatorChanged = true;
        editor.previousShift = editor.shiftHeld;
    }
}

void EditingPractice::handleKey() {
    const std::string key = c_.pc.readKey();
    if (key.empty()) return;
    const auto first = static_cast<uint8_t>(key[0]);
    if (key.size() == 1) {
        switch (first) {
        case 8:
            backspace();
            break;
        case 9:
            tab();
            break;
        // These control codes are swallowed here, otherwise the default case would store them in
        // the text as characters.
        case 10:
        case 11:
        case 12:
            break;
        case 13:
            // Enter moves the cursor and leaves the text as it is; breaking a line is the work of
            // splitLine().
            editor.cursorColumn = leftMargin;
            lineDown();
            break;
        default:
            showCursor();
            typeCharacter(key[0]);
            break;
        }
        showCursor();
        return;
    }
    switch (static_cast<uint8_t>(key[1])) {
    case keycode::clearText:
    case keycode::ctrlHome:
        clearAll();
        break;
    case keycode::soundSwitch:
        soundSwitchChanged();
        break;
    case keycode::backTab:
        backTab();
        break;
    case keycode::leftShift:
    case keycode::rightShift:
        editor.shiftHeld = true;
        break;
    case keycode::capsLock:
        editor.capsLock = !editor.capsLock;
        drawIndicators();
        break;
    case keycode::numLock:
        editor.numLock = !editor.numLock;
        drawIndicators();
        break;
    case keycode::scrollLock:
        editor.scrollLock = !editor.scrollLock;
        drawScrollIndicator();
        break;
    case keycode::home:
        home();
        break;
    case keycode::up:
        lineUp();
        break;
    case keycode::left:
        if (--editor.cursorColumn < leftMargin) wrapToLeftMargin();
        break;
    case keycode::right:
        if (++editor.cursorColumn > rightMargin) {
            marginBuzz();
            editor.cursorColumn = leftMargin;
            lineDown();
        }
        break;
    case keycode::end:
        end();
        break;
    case keycode::down:
        lineDown();
        break;
    case keycode::ins:
        insertToggle();
        break;
    case keycode::del:
        deleteCharacter();
        break;
    default: {
        // F1 to F10 become commands 1 to 10, for example 61 - 59 + 1 = 3 for F3, and are ignored
        // unless pageKind is 3.
        const auto code = static_cast<uint8_t>(key[1]);
        if (code >= keycode::f1 && code <= keycode::f10 && pageKind == 3)
            runCommand(static_cast<int16_t>(code - keycode::f1 + 1));
        break;
    }
    }
    showCursor();
}

void EditingPractice::typeCharacter(char ch) {
    EditorState& e = editor;
    const int p = e.cursorColumn - 7;
    if (e.insertMode) {
        // Inserting pushes the rest of the line right, so it is refused when position 66 holds a
        // character that would fall off, and also at the right margin itself. Insert mode
        // therefore never wraps a word.
        if (e.cursorColumn >= rightMargin || charAt(e.cursorLine, lineWidth) != ' ') {
            refusalBeep();
            return;
        }
        std::string& line = textLine(e.cursorLine);
        line.insert(static_cast<std::size_t>(p - 1), 1, ch);
        line.resize(lineWidth);
        writeLineFrom(e.cursorRow, p);
        keyClick();
        ++e.cursorColumn;
        raiseLastUsed(e.cursorLine);
        return;
    }
    setChar(e.cursorLine, p, ch);
    c_.pc.video.putText(e.cursorRow, e.cursorColumn, std::string_view(&ch, 1),
                        c_.pc.video.currentAttribute());
    keyClick();
    raiseLastUsed(e.cursorLine);
    // Passing column 73 ends the line. A space there leaves no broken word, so the cursor just
    // goes down; after another character wordWrap() carries the unfinished word along. It works on
    // cursorLine, which still is the full line at that point.
    if (++e.cursorColumn <= rightMargin) return;
    marginBuzz();
    e.cursorColumn = leftMargin;
    if (ch == ' ')
        lineDown();
    else
        wordWrap();
}

// Looks for the last space on the full line. If it is at position 60, the six characters at 61 to
// 66 move to the start of the next line and the cursor lands in column 8 + 6 = 14. A line without
// a space stays whole.
void EditingPractice::wordWrap() {
    EditorState& e = editor;
    int space = 0;
    for (int i = lineWidth; i >= 1; --i)
        if (charAt(e.cursorLine, i) == ' ') {
            space = i;
            break;
        }
    if (space == 0) {
        lineDown();
        return;
    }
    // The word that ran into the margin moves to the start of the next line, over what
    // stands there; the rest of that line stays, in the text as on the screen.
    std::string& from = textLine(e.cursorLine);
    // The 1-based position of the space is also the 0-based index of the character after it. The
    // word is copied out before its place is blanked.
    const std::string word = from.substr(static_cast<std::size_t>(space));
    from.replace(static_cast<std::size_t>(space), word.size(), word.size(), ' ');
    writeLineFrom(e.cursorRow, space + 1);
    lineDown();
    textLine(e.cursorLine).replace(0, word.size(), word);
    writeRow(e.cursorRow);
    raiseLastUsed(e.cursorLine);
    e.cursorColumn = static_cast<int16_t>(leftMargin + word.size());
}

// Blanks the character to the left without closing the gap, so the text to the right keeps its
// columns. At the left margin it goes on with position 66 of the line above.
void EditingPractice::backspace() {
    EditorState& e = editor;
    if (--e.cursorColumn >= leftMargin) {
        setChar(e.cursorLine, e.cursorColumn - 7, ' ');
        writeLineFrom(e.cursorRow, e.cursorColumn - 7);
        return;
    }
    wrapToLeftMargin();
    setChar(e.cursorLine, lineWidth, ' ');
    writeLineFrom(e.cursorRow, lineWidth);
}

// Tab stops are the screen columns divisible by 8: from 8 or 10 the cursor goes to 16. From 72 the
// next stop would be 80, past the margin, so it moves to the start of the next line.
void EditingPractice::tab() {
    EditorState& e = editor;
    e.cursorColumn = static_cast<int16_t>((e.cursorColumn / 8) * 8 + 8);
    if (e.cursorColumn > rightMargin) {
        marginBuzz();
        e.cursorColumn = leftMargin;
        lineDown();
    }
}

// Goes to the previous stop: 20 becomes 16, 16 becomes 8, and 8 becomes 0, which leads to the end
// of the line above.
void EditingPractice::backTab() {
    EditorState& e = editor;
    if (e.cursorColumn % 8 == 0)
        e.cursorColumn = static_cast<int16_t>(e.cursorColumn - 8);
    else
        e.cursorColumn = static_cast<int16_t>(e.cursorColumn - e.cursorColumn % 8);
    if (e.cursorColumn < leftMargin) wrapToLeftMargin();
}

void EditingPractice::home() {
    EditorState& e = editor;
    if (e.cursorRow == windowTopRow && e.cursorColumn == leftMargin && e.cursorLine > 1) {
        // Back to the start of the text, the window scrolling one line at a time.
        while (e.cursorLine > 1) {
            --e.cursorLine;
            scrollWindow(windowTopRow, false);
            writeRow(windowTopRow);
        }
        return;
    }
    // topLine() is computed from cursorLine and cursorRow together, so the line must be taken
    // before the row is overwritten.
    e.cursorLine = e.topLine();
    e.cursorRow = windowTopRow;
    e.cursorColumn = leftMargin;
}

void EditingPractice::end() {
    EditorState& e = editor;
    if (e.cursorRow == windowBottomRow && e.cursorColumn == leftMargin &&
        e.cursorLine < textLineCount) {
        do {
            ++e.cursorLine;
            scrollWindow(windowTopRow, true);
            writeRow(windowBottomRow);
        } while (e.cursorLine < e.lastUsedLine && e.cursorLine < textLineCount);
        return;
    }
    e.cursorLine = static_cast<int16_t>(e.topLine() + 11);
    e.cursorRow = windowBottomRow;
    e.cursorColumn = leftMargin;
}

// The numbers are the first and last scan lines of the cursor. Insert mode starts it two lines
// higher, which makes it thicker; the monochrome character cell is taller, hence its larger
// values.
void EditingPractice::insertToggle() {
    editor.insertMode = !editor.insertMode;
    if (c_.st.monoDisplay)
        c_.pc.video.setCursorShape(editor.insertMode ? 10 : 12, 13);
    else
        c_.pc.video.setCursorShape(editor.insertMode ? 4 : 6, 7);
}

void EditingPractice::deleteCharacter() {
    EditorState& e = editor;
    const int p = e.cursorColumn - 7;
    if (p < 1 || p > lineWidth) return;
    std::string& line = textLine(e.cursorLine);
    line.erase(static_cast<std::size_t>(p - 1), 1);
    // Refills the line to 66 characters after the rest has moved left.
    line.push_back(' ');
    writeLineFrom(e.cursorRow, p);
}

void EditingPractice::clearAll() {
    clearText();
    clearWindow();
    editor.cursorLine = 1;
    editor.cursorRow = windowTopRow;
    editor.cursorColumn = leftMargin;
    editor.lastUsedLine = 1;
}

} // namespace pcp::course
