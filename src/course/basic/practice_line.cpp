// SPDX-License-Identifier: GPL-2.0-or-later
// The practice BASIC line: its editor, the word scanner, the command table, BASIC's messages
// and the practice area it prints in.
#include <algorithm>

#include "course/basic/basic_module.h"

namespace pcp::course {

namespace basic_text {
// Positions count from 1. Outside the string the result is a NUL, which is neither blank nor
// quote, so callers must bound their loops by the length themselves.
char at(const std::string& s, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > s.size()) return '\0';
    return s[static_cast<std::size_t>(position - 1)];
}
// Counts from 1 and cuts at the end of the string: position 4 of CLOCK with n = 5 gives CK. A
// position outside the string gives an empty result instead of an exception.
std::string mid(const std::string& s, int position, int n) {
    if (position < 1 || n <= 0 || static_cast<std::size_t>(position) > s.size()) return {};
    return s.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(n));
}
// An empty string counts as blank too.
bool onlyBlanks(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}
} // namespace basic_text

namespace {
constexpr int practiceTop = 15;
constexpr int practiceBottom = 23;
constexpr int firstColumn = 7;
constexpr int lastColumn = 76;
constexpr int16_t explanationUnrecognised = 30;
constexpr int16_t dosErrorText = 54;
constexpr int16_t promptPage = 5;
// Second byte of a two-character key, which is how readKey hands over keys that have no character.
constexpr uint8_t scanLeft = 75, scanRight = 77, scanIns = 82, scanDel = 83;
// A string holds at most 255 characters; Right arrow stops adding blanks there.
constexpr std::size_t lineLimit = 255;
constexpr char quote = '"';
} // namespace

using basic_text::at;
using basic_text::mid;

void BasicModule::printInArea(int column, std::string_view text) {
    // The imitated screen ends at column 76; what lies past it stays unprinted.
    if (column > lastColumn) return;
    // At column 70 there is room for 7 characters, columns 70 to 76. Only the output is cut; the
    // caller's text keeps its length.
    const auto room = static_cast<std::size_t>(lastColumn - column + 1);
    c_.pc.video.writeText(c_.ed.inputRow, column, text.substr(0, room));
}

// Collects one line key by key, then scans its first word and runs the matching handler. A pending
// action drops the line unrun, but the keyboard mode is put back first in either case.
void BasicModule::runPracticeLine() {
    auto& ed = c_.ed;
    c_.setColours(7, 0);
    c_.setKeyboardMode(components::mode::basicLine);
    ed.inputDone = false;
    ed.inputResult = " ";
    // The line starts as a single blank, which the first typed character in column 7 replaces.
    ed.inputBuffer = " ";
    while (!ed.inputDone && !c_.actionPending()) {
        ed.inputKey.clear();
        readPracticeLine();
    }
    c_.setKeyboardMode(components::mode::normal);
    c_.flushKeyboard();
    if (c_.actionPending()) return;
    // The scanner reads inputResult, not the edit buffer, so this copy must come before
    // nextBasicWord.
    ed.inputResult = ed.inputBuffer;
    if (basic_text::onlyBlanks(ed.inputResult)) {
        unrecognisedLine();
        return;
    }
    c_.moveCursor(ed.inputRow, ed.inputColumn, false);
    bs.continueScan = false;
    nextBasicWord();
    lookUpBasicCommand();
    // Covers both words that are valid only later in a line (entries 11 and 12) and the index past
    // the table that an unknown word gets.
    if (bs.commandIndex > 10)
        unrecognisedLine();
    else
        runCommandHandler();
    // Keys pressed while the answer ran (a program run, a listing) are not the next line.
    c_.flushKeyboard();
}

// Insert mode shows as a taller cursor: it starts two scan lines higher, at 4 instead of 6, or at
// 10 instead of 12 on a mono display.
void BasicModule::setInsertMode(bool on) {
    bs.insertMode = on;
    const bool mono = c_.st.monoDisplay;
    if (on)
        c_.pc.video.setCursorShape(mono ? 10 : 4, mono ? 13 : 7);
    else
        c_.pc.video.setCursorShape(mono ? 12 : 6, mono ? 13 : 7);
}

// Handles one key per call; runPracticeLine repeats it until Enter sets inputDone or an action is
// pending. Navigation is polled before each key read, so a page change can interrupt typing.
void BasicModule::readPracticeLine() {
    auto& ed = c_.ed;
    for (;;) {
        c_.pc.hintWakeOnInput();
        c_.pollAction();
        if (c_.actionPending()) return;
        c_.moveCursor(ed.inputRow, ed.inputColumn, true);
        c_.pc.hintWakeOnInput();
        ed.inputKey = c_.pc.readKey();
        if (!ed.inputKey.empty()) break;
    }
    // Not only for this method: clearPracticeArea and scrollPracticeArea take their width from
    // these two fields.
    bs.leftColumn = firstColumn;
    bs.rightLimit = lastColumn;
    const auto first = static_cast<uint8_t>(ed.inputKey[0]);
    if (first == 13) {
        ed.inputDone = true;
        setInsertMode(false);
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        return;
    }
    if (ed.inputKey.size() == 2 || first == 8) {
        editingKey(ed.inputKey.size() == 2 ? static_cast<uint8_t>(ed.inputKey[1]) : 0, first == 8);
        return;
    }
    // Only printable ASCII enters the line; other control characters are dropped.
    if (first < 32 || first > 126) return;

    // Index in the buffer of the character under the cursor. The clamp matters after the prompt
    // that starts input in column 9: 9 - 7 gives 2, but the buffer holds one blank, so k becomes 1
    // and the key is appended.
    const auto k = static_cast<std::size_t>(std::clamp<int>(
        ed.inputColumn - bs.leftColumn, 0, static_cast<int>(ed.inputBuffer.size())));
    std::string& buffer = ed.inputBuffer;
    c_.moveCursor(ed.inputRow, ed.inputColumn, false);
    printInArea(ed.inputColumn, ed.inputKey);
    if (!bs.insertMode) {
        // Replaces character k, or appends when k is at the end. In column 76 the cursor stays
        // put, so further keys overwrite that last cell.
        buffer =
            buffer.substr(0, k) + ed.inputKey + (k + 1 < buffer.size() ? buffer.substr(k + 1) : "");
        if (ed.inputColumn < lastColumn) ++ed.inputColumn;
        c_.moveCursor(ed.inputRow, ed.inputColumn, true);
        return;
    }
    const std::string left = buffer.substr(0, k);
    std::string right = buffer.substr(k);
    if (ed.inputColumn < lastColumn) ++ed.inputColumn;
    // Keeps the shifted tail within the area. With the cursor now in column 10, a tail of 67
    // characters gives 77 and loses its last one, while 66 gives 76 and stays whole.
    if (static_cast<int>(right.size()) + ed.inputColumn > lastColumn && !right.empty())
        right.pop_back();
    buffer = left + ed.inputKey + right;
    printInArea(ed.inputColumn, right);
    c_.moveCursor(ed.inputRow, ed.inputColumn, true);
}

// Ins only toggles the mode. The other keys handled here end insert mode first, then change the
// buffer and redraw from the cursor, with one extra blank to wipe the cell a deletion frees.
void BasicModule::editingKey(uint8_t scanCode, bool backspace) {
    auto& ed = c_.ed;
    std::string& buffer = ed.inputBuffer;
    const auto k = static_cast<std::size_t>(
        std::clamp<int>(ed.inputColumn - bs.leftColumn, 0, static_cast<int>(buffer.size())));
    if (!backspace && scanCode == scanIns) {
        setInsertMode(!bs.insertMode);
        c_.moveCursor(ed.inputRow, ed.inputColumn, true);
        return;
    }
    if (!backspace && scanCode != scanLeft && scanCode != scanRight && scanCode != scanDel)
        return; // any other extended key is ignored, insert mode included
    setInsertMode(false);
    if (backspace) {
        // With nothing to the left, Backspace removes the line's first character and the rest
        // moves up to it.
        if (ed.inputColumn <= firstColumn) {
            if (buffer.empty()) return;
            buffer.erase(0, 1);
            c_.moveCursor(ed.inputRow, firstColumn, false);
            printInArea(firstColumn, buffer + " ");
        } else {
            // With ABCD and the cursor in column 10, k is 3: C goes, the cursor moves to column 9
            // and "D " is printed there.
            if (k > 0) buffer.erase(k - 1, 1);
            --ed.inputColumn;
            c_.moveCursor(ed.inputRow, ed.inputColumn, false);
            printInArea(ed.inputColumn, (k > 0 ? buffer.substr(k - 1) : buffer.substr(k)) + " ");
        }
        c_.moveCursor(ed.inputRow, ed.inputColumn, true);
        return;
    }
    switch (scanCode) {
    case scanLeft:
        if (ed.inputColumn > firstColumn) --ed.inputColumn;
        break;
    case scanRight:
        if (ed.inputColumn < lastColumn) {
            // The blank goes on the end of the line wherever the cursor stands, so lines can carry
            // trailing blanks that the scanner must cope with.
            if (buffer.size() < lineLimit) buffer += ' ';
            ++ed.inputColumn;
        }
        break;
    case scanDel:
        if (buffer.empty()) break;
        if (k < buffer.size()) buffer.erase(k, 1);
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        // k never exceeds the buffer's size, even after the erase, so substr cannot throw here.
        printInArea(ed.inputColumn, buffer.substr(k) + " ");
        break;
    default:
        break;
    }
    c_.moveCursor(ed.inputRow, ed.inputColumn, true);
}

// Cuts the next word out of inputResult and leaves scanPosition on the blank or quote that ended
// it. LOAD "CLOCK" yields LOAD, then a lone quote, then CLOCK" and after that empty words.
void BasicModule::nextBasicWord() {
    const std::string& line = c_.ed.inputResult;
    const int length = static_cast<int>(line.size());
    if (!bs.continueScan) {
        bs.scanPosition = 1;
    } else {
        // The previous word reached the end of the line, so there is nothing left to read.
        if (length < bs.scanPosition) {
            bs.currentWord.clear();
            return;
        }
        // Steps over the blank or quote that ended the previous word; otherwise the same quote
        // would be found again.
        ++bs.scanPosition;
    }
    while (at(line, bs.scanPosition) == ' ' && bs.scanPosition < length)
        ++bs.scanPosition;
    bs.wordStart = bs.scanPosition;
    while (at(line, bs.scanPosition) != ' ' && at(line, bs.scanPosition) != quote &&
           bs.scanPosition < length)
        ++bs.scanPosition;
    // The loops stop on the last character without passing it. Moving one further includes it in
    // the word and marks the line as used up.
    if (bs.scanPosition == length) ++bs.scanPosition;
    bs.currentWord = mid(line, bs.wordStart, bs.scanPosition - bs.wordStart);
    // A quote inside the line is added by hand, as mid stops before it. One at the very end is
    // already in the word, and the position past the end reads as NUL, so it is not doubled.
    if (at(line, bs.scanPosition) == quote) bs.currentWord += quote;
    for (char& ch : bs.currentWord)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
}

void BasicModule::lookUpBasicCommand() {
    // Only the first five characters count, padded with blanks to match the table's fixed entries:
    // GOTO is looked up with one blank after it.
    bs.commandKey = bs.currentWord.substr(0, 5);
    bs.commandKey.resize(5, ' ');
    int index = 1;
    const int last = static_cast<int>(bs.basicCommandTable.size()) - 1;
    // Walks the table in steps of five. In a table of 60 characters the start of entry 12 is 56,
    // and (56 + 4) / 5 gives 12; an unknown word ends at 61 and gives 13, one past the last entry.
    while (mid(bs.basicCommandTable, index, 5) != bs.commandKey && index < last)
        index += 5;
    bs.commandIndex = static_cast<int16_t>((index + 4) / 5);
}

// Moves input down a row, or scrolls when it is already on row 23, and always returns it to column
// 7.
void BasicModule::newPracticeLine() {
    auto& ed = c_.ed;
    if (ed.inputRow < practiceBottom) {
        ++ed.inputRow;
        ed.inputColumn = firstColumn;
    } else {
        scrollPracticeArea();
        ed.inputColumn = firstColumn;
    }
}

void BasicModule::scrollPracticeArea() {
    // The freed row takes the background of word 7; the imitated screen is black, whatever
    // the call before left there.
    c_.drawBlock(practiceTop, firstColumn, practiceBottom - practiceTop,
                 static_cast<int16_t>(bs.rightLimit - bs.leftColumn),
                 components::ScreenWriter::codeScroll, 1, 0);
    c_.readUnit();
    c_.ed.inputRow = practiceBottom;
    c_.ed.inputColumn = firstColumn;
    c_.moveCursor(practiceBottom, firstColumn, true);
}

// Blanks 9 rows of 70 columns, but does not move the input position; callers that print afterwards
// set it themselves.
void BasicModule::clearPracticeArea() {
    c_.drawBlock(practiceTop, firstColumn, practiceBottom - practiceTop + 1,
                 static_cast<int16_t>(bs.rightLimit - bs.leftColumn + 1),
                 components::ScreenWriter::codeBlank, 7, 0);
}

// Touches rows 1 to 12 only, so the practice area below keeps its contents. The background is 1 in
// colour and 0 on a mono display.
void BasicModule::clearLessonArea() {
    c_.blankRows(1, 12, 7, c_.st.monoDisplay ? 0 : 1);
}

// The old text must be blanked first, because a shorter unit would leave parts of it standing.
void BasicModule::showExplanation(int16_t unit) {
    clearLessonArea();
    c_.showUnit(unit);
}

// Codes count from 1, so code 3 prints basicMessages[2]. Codes 1 and 5 print one line; 2, 3, 4 and
// 6 add the prompt below; 9 gives the prompt alone; other codes print nothing.
void BasicModule::printBasicMessage(int16_t code) {
    auto& ed = c_.ed;
    const auto print = [&](const std::string& text) { printInArea(ed.inputColumn, text); };
    const auto promptRule = [&] {
        // On this page the prompt shares its row with the input, which therefore starts in column
        // 9. Elsewhere the prompt has a row to itself and input starts below it.
        if (c_.st.currentPage == promptPage) {
            print(bs.basicMessages[8]);
            ed.inputColumn = 9;
            return;
        }
        print(bs.basicMessages[0]);
        newPracticeLine();
        c_.moveCursor(ed.inputRow, firstColumn, true);
    };
    switch (code) {
    case 1:
    case 5:
        newPracticeLine();
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        print(bs.basicMessages[static_cast<std::size_t>(code - 1)]);
        newPracticeLine();
        c_.moveCursor(ed.inputRow, firstColumn, true);
        return;
    case 2:
    case 3:
    case 4:
    case 6: {
        newPracticeLine();
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        if (code == 4) {
            // Fetched now: the unit's width says how much of its record is the message.
            c_.st.unitNumber = dosErrorText;
            c_.readUnit();
            // A negative width turned into size_t would become a huge count, so it is raised to 0
            // and gives an empty message.
            const int width = std::max<int>(c_.st.unitWidth, 0);
            const std::string text = c_.comp.textReader.fetchText(c_.st.unitNumber - 1)
                                         .take(0, static_cast<std::size_t>(width));
            c_.comp.textReader.block[0] = 0;
            print(text);
        } else {
            print(bs.basicMessages[static_cast<std::size_t>(code - 1)]);
        }
        newPracticeLine();
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        promptRule();
        return;
    }
    case 9:
        newPracticeLine();
        c_.moveCursor(ed.inputRow, ed.inputColumn, false);
        promptRule();
        return;
    default:
        return;
    }
}

// Shows the explanation without a BASIC message and opens a fresh line. The program in effect
// stays as it was.
void BasicModule::unrecognisedLine() {
    bs.feedbackShown = true;
    showExplanation(explanationUnrecognised);
    newPracticeLine();
    c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, true);
}

void BasicModule::drawFunctionKeyLine() {
    auto& video = c_.pc.video;
    const uint8_t text = video.currentAttribute();
    constexpr int row = 25;
    if (!c_.functionKeyLineShown) {
        // A hidden key line is still drawn, as a blank row, so old labels do not remain on row 25.
        video.fill(platform::Rect{row, 1, 1, 80}, ' ', text);
        return;
    }
    const uint8_t label =
        video.background() == 0 ? platform::makeAttribute(0, 7) : platform::makeAttribute(7, 0);
    for (int key = 0; key < 10; ++key) {
        // Ten cells of 8 columns fill the row exactly: key 0 starts in column 1 and key 9 in
        // column 73. Each holds a digit, up to six characters of text and a blank gap.
        const int column = 1 + key * 8;
        video.fill(platform::Rect{row, column, 1, 8}, ' ', text);
        // The tenth key is shown as 0, since its cell has just one column for the number.
        video.putText(row, column, std::string(1, key == 9 ? '0' : static_cast<char>('1' + key)),
                      text);
        std::string shown = c_.pc.functionKeys[static_cast<std::size_t>(key)].substr(0, 6);
        // Character 27 appears as a left arrow in the PC character set and stands for the Enter at
        // the end of a key's text.
        std::replace(shown.begin(), shown.end(), '\r', '\x1b');
        video.putText(row, column + 1, shown, label);
    }
}

} // namespace pcp::course
