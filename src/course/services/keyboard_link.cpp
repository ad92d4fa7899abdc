// SPDX-License-Identifier: GPL-2.0-or-later
// Taking navigation actions from the keyboard handler, their sounds, and the wait timer.
#include "course/course.h"

namespace pcp::course {

// Turns what the keyboard handler reports into st.pendingAction, plays the matching sound and
// measures waits from the PC's tick counter. The wait loops repeat until an action is pending or
// st.elapsedSeconds reaches st.waitLength. A pending action stays until a later readAction or
// another assignment replaces it.
void Course::readAction() { st.pendingAction = comp.keyboard.takeAction(); }

void Course::playActionSound(int16_t which) {
    switch (which) {
    case action::nextPage: tone(75, 1); break;
    case action::menu:
        tone(150, 1.8);
        tone(32767, 0.5);
        tone(150, 1.5);
        break;
    case action::previousPage: tone(150, 1); break;
    case action::moduleStart:
        tone(150, 1.8);
        tone(32767, 0.5);
        tone(170, 1.5);
        break;
    default: break;
    }
}

void Course::pollAction() {
    readAction();
    // Values outside the four actions stay in st.pendingAction but make no sound.
    if (st.pendingAction < action::nextPage || st.pendingAction > action::moduleStart) return;
    readSoundSwitch();
    if (st.soundSwitch == 0) playActionSound(st.pendingAction);
}

// Acts like the next-page key without asking the handler for an action.
void Course::autoAdvance() {
    readSoundSwitch();
    if (st.soundSwitch == 0) playActionSound(action::nextPage);
    st.pendingAction = action::nextPage;
}

void Course::waitForAction() {
    do {
        pollAction();
    } while (st.pendingAction == action::none);
}

void Course::readSoundSwitch() { st.soundSwitch = comp.keyboard.readSoundSwitch(); }

void Course::setKeyboardMode() {
    comp.keyboard.writeMode(static_cast<uint8_t>(st.keyboardMode & 0xFF));
}

void Course::flushKeyboard() { pc.bios.keyBuffer.head = pc.bios.keyBuffer.tail; }

void Course::startTimer() {
    st.waitStart = secondsSinceMidnight(0);
    st.elapsedSeconds = secondsSinceMidnight(st.waitStart);
}

void Course::updateTimer() { st.elapsedSeconds = secondsSinceMidnight(st.waitStart); }

void Course::waitSeconds() {
    startTimer();
    while (st.elapsedSeconds < st.waitLength) updateTimer();
}

// An action already pending on entry ends the wait at once, before any polling.
void Course::waitSecondsOrAction() {
    startTimer();
    while (st.elapsedSeconds < st.waitLength && st.pendingAction == action::none) {
        pollAction();
        updateTimer();
    }
}

float Course::secondsSinceMidnight(float base) {
    const platform::TimerSnapshot timer = pc.readTimer();
    const uint32_t byte6C = timer.ticks & 0xFF;
    const uint32_t byte6D = (timer.ticks >> 8) & 0xFF;
    const uint32_t byte6E = (timer.ticks >> 16) & 0xFF;
    // The count is rebuilt from the low three bytes, and a midnight value of 1 adds 1573039 ticks.
    // For example, 291 ticks is 0 * 65536 + 1 * 256 + 35, about 15.98 seconds before base is taken
    // off.
    const float ticks = static_cast<float>(timer.midnight) * 1573039.0f +
                        static_cast<float>(byte6E * 65536 + byte6D * 256 + byte6C);
    return ticks * 0.0549254f - base;
}

} // namespace pcp::course
