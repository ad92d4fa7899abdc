// SPDX-License-Identifier: GPL-2.0-or-later
// The private state records of the editing practice: the editor, the typing demonstration,
// the background music and the animation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcp::course {

namespace editing {
inline constexpr int textLineCount = 55;
inline constexpr int lineWidth = 66;
// The window onto the text: screen rows 4 to 15, columns 8 to 73 (position p in column p + 7).
inline constexpr int16_t windowTopRow = 4;
inline constexpr int16_t windowBottomRow = 15;
inline constexpr int16_t leftMargin = 8;
inline constexpr int16_t rightMargin = 73;
inline constexpr int16_t windowRows = windowBottomRow - windowTopRow + 1;
inline constexpr int frameCount = 33;
} // namespace editing

struct EditorState {
    // 1-based lines of exactly 66 characters; index 0 is unused.
    std::array<std::string, editing::textLineCount + 1> textLines{};
    std::string blankLine = std::string(editing::lineWidth, ' ');
    std::array<std::string, editing::textLineCount + 1> cutLines{};
    int16_t cutCount = 0;
    int16_t cursorLine = 1;
    int16_t cursorRow = editing::windowTopRow;
    int16_t cursorColumn = editing::leftMargin;
    int16_t lastUsedLine = 1;
    bool insertMode = false;
    bool scrollLock = false;
    bool capsLock = false;
    bool numLock = false;
    bool shiftHeld = false;
    bool previousShift = false;
    bool indicatorChanged = false;

    // The text line on window row 4.
    int16_t topLine() const { return static_cast<int16_t>(cursorLine - cursorRow + 4); }
};

struct DemoState {
    bool demoRunning = false;
    bool demoStarting = false;
    bool demoMode = false;
    bool demoTextLoaded = false;
    std::string scriptText;
    // Indexes are 1-based into scriptText, as the text is counted.
    int16_t scriptWidth = 0;
    int16_t scriptPosition = 1;
    int16_t lineStart = 1;
    int16_t lineEnd = 0;
    int16_t scriptEnd = 0;
    bool lineJustAdvanced = false;
    int16_t pacingToggle = 0;
    int16_t clickToggle = 0;
    float demoStamp = 0;
};

struct MusicState {
    bool musicOn = false;
    int16_t tuneStep = 0;
    int16_t phraseA = 0;
    int16_t phraseB = 0;
    float musicWait = 0;
    float musicStamp = 0;
    // The next phrase was due but did not fit in the queue yet; musicStamp holds the moment
    // it was due, so the waits after it keep their cadence.
    bool phraseHeldBack = false;
};

struct AnimationState {
    bool animationOn = false;
    int16_t animationPhase = 0;
    int16_t frameIndex = 0;
    int16_t cycleCount = 0;
    float frameInterval = 0;
    float frameStamp = 0;
    // 1-based page numbers of the frames; index 0 is unused.
    std::array<int16_t, editing::frameCount + 1> frameTable{};
};

} // namespace pcp::course
