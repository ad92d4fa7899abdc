// SPDX-License-Identifier: GPL-2.0-or-later
// The editing practice over a small inline module 5: helpers to set up the text, feed keys
// and check that the window shows the text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/editing/editing_practice.h"
#include "support/course_rig.h"

namespace pcp::course {

// Builds a course around the module text below, opens an EditingPractice on it and lets a test
// drive the editor key by key without running a page. Text is written straight into the editor's
// lines and drawn by place or redrawWindow; keys go through the BIOS key buffer into handleKey.
// windowFault then compares the editor's state with the video memory. The indicator units come in
// pairs at the same position, one for each state, and begin in column 75, outside the text columns
// 8 to 73.
inline constexpr char editingTestModule[] = R"(module 5
unit 10 at 4,75 size 1x6 colour 7 on 1
|lower
unit 44 at 4,75 size 1x6 colour 7 on 1
|UPPER
unit 11 at 8,75 size 1x6 colour 7 on 1
|arrows
unit 45 at 8,75 size 1x6 colour 7 on 1
|digits
unit 12 at 12,75 size 1x6 colour 7 on 1
|off
unit 46 at 12,75 size 1x6 colour 7 on 1
|ON
unit 47 at 20,1 size 1x2 colour 7 on 1
|02
unit 48 at 20,1 size 1x2 colour 7 on 1
|34
unit 49 at 20,1 size 1x2 colour 7 on 1
|35
unit 50 at 20,1 size 1x2 colour 7 on 1
|36
unit 51 at 20,1 size 1x2 colour 7 on 1
|37
unit 52 at 20,1 size 1x2 colour 7 on 1
|38
page 2: 47
page 34: 48
page 35: 49
page 36: 50
page 37: 51
page 38: 52
)";

// Tests work on e directly, which is the practice's own editor state, so a value set there is what
// the next key handler sees.
struct EditingRig : testing::CourseRig {
    EditingPractice practice{course};
    EditorState& e = practice.editor;

    // extraUnits is appended directly to the module text and must use the same unit format. The
    // rig starts with an empty text and page kind 3, on which the function keys act as commands.
    explicit EditingRig(const std::string& extraUnits = "") {
        addSource(std::string(editingTestModule) + extraUnits);
        loadImages();
        course.st.currentModule = 5;
        course.openModuleTextCall();
        course.loadModuleTables();
        practice.clearText();
        e.lastUsedLine = 1;
        practice.pageKind = 3;
        pc.video.setColours(7, 0);
        // Every frame page of the animation, as the module's entry fills them.
        const int16_t frames[] = {35, 34, 2,  2,  34, 35, 36, 36, 36, 2,  2, 2, 37, 37, 37, 34, 34,
                                  34, 38, 37, 36, 36, 37, 38, 36, 36, 36, 2, 2, 2,  37, 37, 37};
        // frameTable is filled from index 1, so entry 1 gets 35 and entry 33 gets 37. The numbers
        // are pages listed in the module text above.
        for (int i = 1; i <= 33; ++i)
            practice.animation.frameTable[i] = frames[i - 1];
    }

    // Line n of the text, set from a short string padded to 66.
    void setLine(int n, const std::string& text) {
        std::string line = text;
        // Also cuts a longer text to 66 characters, the width windowFault demands of each line.
        line.resize(66, ' ');
        e.textLines[n] = line;
        // Blank text does not raise lastUsedLine, and nothing here lowers it. A test that needs
        // blank lines in use sets the field itself.
        if (n > e.lastUsedLine && text.find_first_not_of(' ') != std::string::npos)
            e.lastUsedLine = static_cast<int16_t>(n);
    }
    // Drops trailing spaces so that tests can compare with short strings; leading spaces stay, and
    // a blank line gives "".
    std::string line(int n) const {
        const std::string& l = e.textLines[n];
        const auto end = l.find_last_not_of(' ');
        return end == std::string::npos ? "" : l.substr(0, end + 1);
    }
    void place(int cursorLine, int cursorRow, int cursorColumn) {
        e.cursorLine = static_cast<int16_t>(cursorLine);
        e.cursorRow = static_cast<int16_t>(cursorRow);
        e.cursorColumn = static_cast<int16_t>(cursorColumn);
        redrawWindow();
    }
    // Draws the window from the text, as a page would have left it.
    void redrawWindow() {
        for (int r = 4; r <= 15; ++r) {
            const int n = e.topLine() + r - 4;
            const std::string text = n >= 1 && n <= 55 ? e.textLines[n] : std::string(66, ' ');
            pc.video.putText(r, 8, text, 0x07);
        }
    }
    void push(uint8_t scan, uint8_t ch) {
        // The scan code goes into the high byte and the character into the low byte, so F1 is
        // 0x3B00.
        pc.bios.keyBuffer.push(static_cast<uint16_t>(scan << 8 | ch));
    }
    void typeKeys(const std::string& text) {
        for (char ch : text) {
            push(0x1E, static_cast<uint8_t>(ch));
            // Handling each key before pushing the next keeps a long text from filling the key
            // buffer.
            practice.handleKey();
        }
    }
    void extended(uint8_t code) {
        push(code, 0);
        practice.handleKey();
    }
    void character(uint8_t ch) {
        push(0x1E, ch);
        practice.handleKey();
    }

    // What is wrong with the window, or "" when every row shows its line and the cursor stands
    // where the editor says.
    std::string windowFault() const {
        if (e.cursorLine < 1 || e.cursorLine > 55) return "cursor line out of the text";
        if (e.cursorRow < 4 || e.cursorRow > 15) return "cursor row out of the window";
        if (e.cursorColumn < 8 || e.cursorColumn > 73) return "cursor column out of the window";
        if (e.topLine() < 1 || e.topLine() > 44) return "top line " + std::to_string(e.topLine());
        if (e.cutCount < 0 || e.cutCount > 55) return "cut count out of range";
        for (int n = e.lastUsedLine + 1; n <= 55; ++n)
            if (e.textLines[n].find_first_not_of(' ') != std::string::npos)
                return "line " + std::to_string(n) + " holds text after lastUsedLine";
        // Must pass before the screen is compared, since that loop reads 66 characters from each
        // line shown.
        for (int n = 1; n <= 55; ++n)
            if (e.textLines[n].size() != 66) return "line " + std::to_string(n) + " not 66 wide";
        for (int r = 4; r <= 15; ++r) {
            const std::string& want = e.textLines[e.topLine() + r - 4];
            for (int c = 8; c <= 73; ++c)
                if (pc.video.charAt(r, c) != static_cast<uint8_t>(want[c - 8]))
                    return "row " + std::to_string(r) + " column " + std::to_string(c) +
                           " differs from line " + std::to_string(e.topLine() + r - 4);
        }
        const auto& cursor = pc.video.cursor();
        if (cursor.row != e.cursorRow || cursor.column != e.cursorColumn)
            return "screen cursor at " + std::to_string(cursor.row) + "," +
                   std::to_string(cursor.column);
        return {};
    }

    // Frequencies are compared for equality, so a test must pass exactly the value the speaker was
    // given.
    std::vector<platform::SoundEvent> tones(double frequencyHz) {
        std::vector<platform::SoundEvent> out;
        for (const auto& ev : pc.speaker.takeEvents())
            if (ev.kind == platform::SoundEvent::Kind::tone && ev.frequencyHz == frequencyHz)
                out.push_back(ev);
        return out;
    }
};

} // namespace pcp::course
