// SPDX-License-Identifier: GPL-2.0-or-later
// The typing demonstration: the course types a text record into the editor by itself.
#include <algorithm>
#include <array>
#include <string>

#include "course/editing/editing_practice.h"

namespace pcp::course {

using namespace editing;

namespace {
constexpr int16_t continuousTextUnit = 43;
}

void EditingPractice::loadScript(int16_t unit) {
    c_.st.unitNumber = unit;
    c_.readUnit();
    const int width = std::max<int>(c_.st.unitWidth, 0);
    const int height = std::max<int>(c_.st.unitHeight, 0);
    // The text is cut to what 16-bit positions can count; course texts are far smaller.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(width) * height, 30000);
    const components::TextView text = c_.comp.textReader.fetchText(c_.st.unitNumber - 1);
    demo.scriptText = text.take(0, length);
    c_.comp.textReader.block[0] = 0;
    demo.scriptWidth = static_cast<int16_t>(width);
    demo.scriptPosition = 1;
    demo.lineStart = 1;
    demo.lineEnd = static_cast<int16_t>(demo.lineStart + demo.scriptWidth - 1);
    demo.scriptEnd = static_cast<int16_t>(length);
}

void EditingPractice::demoPacing() {
    demo.pacingToggle = demo.pacingToggle == 0 ? 1 : 0;
    if (demo.pacingToggle == 0) return;
    demo.clickToggle = demo.clickToggle == 0 ? 1 : 0;
    if (demo.clickToggle == 0 && c_.st.soundSwitch == 0 && !music.musicOn) c_.tone(32767, 1);
    // Until the timer has ticked on; a clock that went back counts as moved on.
    for (;;) {
        const float since = c_.secondsSinceMidnight(demo.demoStamp);
        if (since >= 0.001f || since < 0) break;
    }
    demo.demoStamp = c_.secondsSinceMidnight(0);
}

void EditingPractice::demoStep() {
    EditorState& e = editor;
    if (demo.demoStarting) {
        demo.demoStarting = false;
        restartAtLineOne();
        e.cursorColumn = leftMargin;
        showCursor();
        demo.clickToggle = 0;
    }
    demo.scriptPosition = static_cast<int16_t>(demo.lineStart + e.cursorColumn - leftMargin);
    // Past the right margin the line is done, whatever the text holds beyond position 66.
    const bool lineDone = demo.scriptPosition > demo.lineEnd || e.cursorColumn > rightMargin;
    if (!lineDone) {
        const auto at = [this](int index) {
            return index >= 1 && index <= static_cast<int>(demo.scriptText.size())
                       ? demo.scriptText[static_cast<std::size_t>(index - 1)]
                       : ' ';
        };
        const char ch = at(demo.scriptPosition);
        bool restBlank = ch == ' ';
        for (int i = demo.scriptPosition + 1; restBlank && i <= demo.lineEnd; ++i)
            restBlank = at(i) == ' ';
        if (!restBlank) {
            if (ch != ' ') demo.lineJustAdvanced = false;
            setChar(e.cursorLine, e.cursorColumn - 7, ch);
            c_.pc.video.putText(e.cursorRow, e.cursorColumn, std::string_view(&ch, 1),
                                c_.pc.video.currentAttribute());
            ++e.cursorColumn;
            raiseLastUsed(e.cursorLine);
            // The character in the last column ends its line at once, so the cursor never
            // stands outside the window.
            if (e.cursorColumn <= rightMargin) {
                showCursor();
                return;
            }
        }
        demo.scriptPosition = static_cast<int16_t>(demo.lineEnd + 1);
    }
    raiseLastUsed(e.cursorLine);
    if (demo.lineStart + demo.scriptWidth > demo.scriptEnd) {
        finishDemo();
        if (demo.lineJustAdvanced || e.cursorColumn > rightMargin) demoLineFeed();
    } else {
        demoLineFeed();
    }
    demo.lineJustAdvanced = true;
    showCursor();
}

void EditingPractice::demoLineFeed() {
    EditorState& e = editor;
    demo.lineStart = static_cast<int16_t>(demo.lineEnd + 1);
    demo.lineEnd = static_cast<int16_t>(demo.lineEnd + demo.scriptWidth);
    c_.readSoundSwitch();
    e.cursorColumn = leftMargin;
    if (demo.demoMode && e.cursorLine >= textLineCount) {
        restartAtLineOne();
    } else {
        lineDown();
    }
    if (c_.st.soundSwitch == 0 && !music.musicOn) c_.tone(100, 0.4);
}

void EditingPractice::finishDemo() {
    demo.demoTextLoaded = false;
    if (demo.demoRunning && c_.st.currentPage <= 3) {
        c_.setKeyboardMode(components::mode::editing);
    }
    demo.demoRunning = false;
    // Never below a line the learner may have typed on while the continuous demonstration ran.
    editor.lastUsedLine = std::max(editor.lastUsedLine, editor.cursorLine);
}

// While the course types a page's text the page loop reads no keys: what the learner types
// meanwhile waits in the buffer for the editor (a command key such as F6 included). Only a
// switch of the course's sounds is taken out and answered at once, so Ctrl+S silences the
// music here too; the other keys keep their order.
void EditingPractice::answerSoundSwitchDuringDemo() {
    constexpr uint16_t soundSwitchWord = 1 << 8; // the handler's code 1 for Ctrl+S
    auto& buffer = c_.pc.bios.keyBuffer;
    if (buffer.empty()) return;
    std::array<uint16_t, platform::KeyBuffer::slots> kept{};
    std::size_t keptCount = 0;
    int soundSwitches = 0;
    for (uint16_t word = 0; buffer.pop(word);) {
        if (word == soundSwitchWord)
            ++soundSwitches;
        else if (keptCount < kept.size())
            kept[keptCount++] = word;
    }
    for (std::size_t i = 0; i < keptCount; ++i)
        buffer.push(kept[i]);
    for (; soundSwitches > 0; --soundSwitches)
        soundSwitchChanged();
}

void EditingPractice::toggleDemonstration() {
    if (!demo.demoMode) {
        demo.demoMode = true;
        demo.demoTextLoaded = false;
    } else {
        demo.demoMode = false;
        demo.demoTextLoaded = true;
    }
}

// The continuous demonstration types its text from the start, on a fresh line.
void EditingPractice::takeUpContinuousText() {
    loadScript(continuousTextUnit);
    demo.demoTextLoaded = true;
    if (editor.cursorColumn != leftMargin) {
        editor.cursorColumn = leftMargin;
        if (editor.cursorLine >= textLineCount)
            restartAtLineOne();
        else
            lineDown();
    }
    showCursor();
}

// The continuous demonstration starts again from the top of an empty text: the window is
// cleared with it so that it shows the text it holds, and the last used line is the first.
void EditingPractice::restartAtLineOne() {
    clearText();
    clearWindow();
    editor.cursorLine = 1;
    editor.cursorRow = windowTopRow;
    editor.lastUsedLine = 1;
}

} // namespace pcp::course
