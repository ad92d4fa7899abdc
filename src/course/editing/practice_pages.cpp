// SPDX-License-Identifier: GPL-2.0-or-later
// Module 5's entry, the entry rules of its 32 pages and the loop that runs a practice page.
#include "course/editing/editing_practice.h"

namespace pcp::course {

using namespace editing;

namespace {
// The page of each animation frame, in the order the phases count them.
constexpr std::array<int16_t, frameCount> frameList = {35, 34, 2,  2,  34, 35, 36, 36, 36, 2,  2,
                                                       2,  37, 37, 37, 34, 34, 34, 38, 37, 36, 36,
                                                       37, 38, 36, 36, 36, 2,  2,  2,  37, 37, 37};
constexpr int16_t introductionUnit = 1;
constexpr int16_t frameUnit = 2;
// The layers of the practice screen: the demonstration pages, the editing keys, the commands.
constexpr int16_t demoLayerPage = 2, keysLayerPage = 4, commandsLayerPage = 17;
constexpr int16_t lastPage = 32;
} // namespace

void EditingPractice::setTextColours(int16_t fore, int16_t back) {
    c_.setColours(fore, back, c_.st.monoDisplay ? 0 : 1);
}

void EditingPractice::runEditingPractice() {
    CourseState& st = c_.st;
    for (int i = 1; i <= frameCount; ++i)
        animation.frameTable[static_cast<std::size_t>(i)] =
            frameList[static_cast<std::size_t>(i - 1)];
    c_.loadUnlessKept();
    c_.flushKeyboard();
    if (!st.monoDisplay) {
        c_.clearScreen();
        c_.blinkOn();
    }
    c_.setTextMode();
    setTextColours(7, st.monoDisplay ? 0 : 1);

    st.previousPage = 0;
    music.musicOn = false;
    music.phraseHeldBack = false;
    music.musicWait = 3;
    animation.animationOn = false;
    animation.animationPhase = 1;
    animation.frameInterval = 0;
    music.musicStamp = animation.frameStamp = demo.demoStamp = c_.secondsSinceMidnight(0);
    editor.blankLine = std::string(lineWidth, ' ');
    c_.clearFunctionKeys();
    st.leavePageLoop = false;

    while (!st.leavePageLoop) {
        editor.cursorLine = 1;
        runPage();
        st.previousPage = st.currentPage;
        if (st.monoDisplay) {
            setTextColours(7, 0);
            c_.moveCursor(1, 1, false);
            c_.pc.video.setCursorShape(12, 13);
        } else {
            setTextColours(7, 1);
            c_.moveCursor(1, 1, false);
            c_.pc.video.setCursorShape(6, 7);
        }
        c_.runNavigation();
        st.pendingAction = action::none;
    }
    c_.setKeyboardMode(components::mode::normal);
    c_.flushKeyboard();
}

void EditingPractice::runPage() {
    CourseState& st = c_.st;
    const int16_t page = st.currentPage;
    if (page == 1) {
        c_.clearScreen();
        c_.showUnit(introductionUnit);
        c_.moveCursor(1, 1, false);
        c_.setKeyboardMode(components::mode::normal);
        c_.waitForAction();
        return;
    }
    if (page == 2 || page == 3) {
        c_.setKeyboardMode(components::mode::normal);
        c_.blankRows(20, 1, 7, st.monoDisplay ? 0 : 1);
        if (st.previousPage == 1) {
            c_.clearScreen();
            c_.showUnit(frameUnit);
            c_.showPage();
            animation.animationOn = true;
            music.musicOn = false;
        } else {
            animation.animationOn = false;
        }
        if (st.previousPage > 3) {
            // Back from the practice: its keys' help and indicators would stay beside a
            // demonstration that takes no keys, so the screen is built again as page 2 has it.
            c_.clearScreen();
            c_.showUnit(frameUnit);
            c_.showOverlayPage(demoLayerPage);
        }
        pageKind = 1;
        loadScript(static_cast<int16_t>(page + 5));
        practicePage();
        return;
    }
    if (page >= 4 && page <= 16) {
        if (st.previousPage == commandsLayerPage) {
            c_.blankRows(21, 5, 7, st.monoDisplay ? 0 : 1);
            stopAllSound();
            music.musicOn = false;
            animation.animationOn = false;
            animation.frameInterval = 0;
        }
        if (st.previousPage == 3) {
            c_.showPage();
            c_.setKeyboardMode(components::mode::editing);
        }
        pageKind = 2;
        loadScript(static_cast<int16_t>(page == 4 ? 9 : page + 8));
        practicePage();
        return;
    }
    if (page >= 17 && page <= lastPage) {
        if (st.previousPage == 16) {
            music.tuneStep = 7;
            music.phraseA = music.phraseB = 1;
            c_.showPage();
        } else if (music.musicOn) {
            ++music.tuneStep;
            music.phraseA = music.phraseB = 1;
        }
        if (st.previousPage == 0) {
            c_.clearScreen();
            c_.showUnit(frameUnit);
            for (const int16_t layer : {demoLayerPage, keysLayerPage, commandsLayerPage})
                c_.showOverlayPage(layer);
            st.currentPage = lastPage;
            c_.setKeyboardMode(components::mode::editing);
        }
        if (st.currentPage == lastPage && st.previousPage == 31) {
            music.musicOn = false;
            animation.animationOn = false;
        }
        pageKind = 3;
        loadScript(static_cast<int16_t>(st.currentPage + 10));
        practicePage();
        return;
    }
    // A page the module does not have: wait for the learner to go elsewhere.
    c_.waitForAction();
}

void EditingPractice::practicePage() {
    CourseState& st = c_.st;
    EditorState& e = editor;
    e.scrollLock = e.capsLock = e.numLock = e.insertMode = e.shiftHeld = e.previousShift = false;
    demo.demoMode = false;
    setTextColours(7, 0);
    if (st.currentPage > 3) {
        drawIndicators();
        drawScrollIndicator();
    }
    // Keys pressed on the page before and not read there (pages 2 and 3 read none) are not
    // typed into this page's text once its demonstration is done.
    c_.flushKeyboard();
    demo.demoRunning = true;
    demo.demoStarting = true;
    demo.demoTextLoaded = false;
    demo.pacingToggle = 0;
    if (pageKind == 1) {
        st.keyboardMode = components::mode::normal;
    } else {
        c_.setKeyboardMode(components::mode::editing);
    }
    while (st.pendingAction == action::none) {
        // The continuous demonstration takes up its own text once the page's is done.
        if (demo.demoMode && !demo.demoTextLoaded && !demo.demoRunning) takeUpContinuousText();
        if (demo.demoRunning) answerSoundSwitchDuringDemo();
        if (demo.demoRunning || demo.demoMode) {
            demoPacing();
            demoStep();
        }
        if (!demo.demoRunning && pageKind != 1) handleKey();
        trackShift();
        if (pageKind != 1 && e.indicatorChanged) {
            drawIndicators();
            e.indicatorChanged = false;
        }
        if (music.musicOn && st.soundSwitch == 0) musicStep();
        animationStep();
        c_.readAction();
        if (st.pendingAction > 0) stopAllSound();
    }
    const int16_t taken = st.pendingAction;
    if (taken >= action::nextPage && taken <= action::moduleStart) {
        c_.readSoundSwitch();
        if (st.soundSwitch == 0) c_.playActionSound(taken);
    }
}

} // namespace pcp::course
