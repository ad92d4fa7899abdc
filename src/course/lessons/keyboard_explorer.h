// SPDX-License-Identifier: GPL-2.0-or-later
// Module 3: the keyboard explorer. A picture of the keyboard on rows 2 to 15, explanations
// below it; lesson pages light groups of keys, pages 5 and 8 show Caps Lock and Num Lock at
// work, and pages 14 and 15 light any key the learner presses and describe it.
#pragma once

#include <array>
#include <cstdint>

#include "course/course.h"
#include "course/lessons/keyboard_geometry.h"

namespace pcp::course {

// The module's private state.
struct KeyboardExplorerState {
    int16_t keyCount = keyboard::firstEditionKeys;
    std::array<keyboard::KeyRect, keyboard::allKeys> keyRect{}; // key n at index n - 1
    int16_t keyCode = 0;                                        // key just read, 0 for none
    int16_t lastKey = 0;
    bool keyTaken = false;
    // Indicator state shown in the practice; follows the presses, not the BIOS flags.
    bool capsShown = false;
    bool numShown = false;
    bool scrollShown = false;
    bool lockDone = false; // the lock indicator was already switched for this press
    bool idleTimedOut = false;
    int16_t blinkPhase = 0;
    float blinkStart = 0;
};

class KeyboardExplorerModule final : public Module {
  public:
    explicit KeyboardExplorerModule(Course& course) : c_(course) {}
    void entry() override;

    const KeyboardExplorerState& state() const { return s_; }

    // Page numbers after the key descriptions, counted from keyCount.
    struct Pages {
        int16_t capsTextOn, capsTextOff, numTextOn, numTextOff;
        int16_t capsOn, capsOff, numOn, numOff, scrollOn, scrollOff;
        int16_t emptyDescription;
    };
    static Pages pagesFor(int16_t keyCount);

  private:
    void pageRoutine();
    void lessonPage();
    void endPage();
    void lockDemonstration(int16_t lockKey, uint8_t stateBit, int16_t textOn, int16_t textOff,
                           int16_t indicatorOn, int16_t indicatorOff);
    void freePractice();
    void readKeyCode();
    void paintKey();
    void paintRect(const keyboard::KeyRect& rect);
    void highlight(const keyboard::KeyRect& rect);
    void clearLowerArea();
    void blankDescription();
    void redrawUnit2();
    void paintKeyState();
    void showKey();
    void blinkKey();
    void practiceAction();
    bool validKey(int16_t key) const { return key >= 1 && key <= s_.keyCount; }
    int16_t litForeground() const;

    Course& c_;
    KeyboardExplorerState s_;
    // Colours of paintKey and paintRect, set by the caller.
    int16_t paintFore_ = 7;
    int16_t paintBack_ = 0;
};

} // namespace pcp::course
