// SPDX-License-Identifier: GPL-2.0-or-later
// Module 5, the editing practice: a 55-line editor in a 12-row window, the typing
// demonstration that opens its pages, the function-key commands, background music and the
// page-drawn animation. Routines work on the module's state records and the Course.
#pragma once

#include <cstdint>
#include <string>

#include "course/course.h"
#include "course/editing/editing_state.h"

namespace pcp::course {

class EditingPractice final : public Module {
  public:
    explicit EditingPractice(Course& course) : c_(course) {}
    void entry() override { runEditingPractice(); }

    // The seam the module's tests drive: a page, the editor's keys, the demonstration's
    // script and steps, the music and the animation.
    // --- pages and page loop
    void runEditingPractice();
    void practicePage();

    // --- the editor
    void handleKey();
    void trackShift();
    void clearText();
    void drawIndicators();

    // --- typing demonstration
    void loadScript(int16_t unit);
    void demoPacing();
    void demoStep();

    // --- music and animation
    void musicStep();
    void toggleMusic();
    void animationStep();

    EditorState editor;
    DemoState demo;
    MusicState music;
    AnimationState animation;
    int16_t pageKind = 0;

  private:
    // pages
    void runPage();
    void setTextColours(int16_t fore, int16_t back);

    // the editor
    void scrollWindow(int16_t top, bool up);
    void lineDown();
    void lineUp();
    void clearWindow();
    void drawScrollIndicator();
    // Lines by number; a number outside 1..55 reaches a scratch blank line, never other memory.
    std::string& textLine(int n);
    char charAt(int n, int position);
    void setChar(int n, int position, char ch);
    void raiseLastUsed(int n);
    // Shows line n on its window row when it is in the window; rows past line 55 show blank.
    void writeRow(int16_t row);
    void writeLineFrom(int16_t row, int position);
    void showCursor();
    void typeCharacter(char ch);
    void wordWrap();
    void wrapToLeftMargin();
    void backspace();
    void tab();
    void backTab();
    void home();
    void end();
    void insertToggle();
    void deleteCharacter();
    void clearAll();
    void editorSound(double frequencyHz, double durationTicks);
    void keyClick();
    void marginBuzz();
    void refusalBeep();

    // commands on F1 to F8
    void runCommand(int16_t n);
    void splitLine();
    void joinLine();
    void cutLine();
    void pasteLine();
    void printText();

    // typing demonstration
    void finishDemo();
    void answerSoundSwitchDuringDemo();
    void toggleDemonstration();
    void demoLineFeed();
    void takeUpContinuousText();
    void restartAtLineOne();

    // music and animation
    void playNextPhrase();
    bool nextPhraseFits();
    void soundSwitchChanged();
    void stopAllSound();
    void showFrame(int16_t i);
    void toggleAnimation();
    void runAnimationPhases();

    Course& c_;
    std::string scratchLine_;
};

} // namespace pcp::course
