// SPDX-License-Identifier: GPL-2.0-or-later
// Taking navigation actions from the keyboard handler, their sounds, and the wait timer; each
// wait tells the PC, before each poll, what it waits for (a wake hint).
#include <algorithm>
#include <cmath>

#include "course/course.h"

namespace pcp::course {

namespace {

constexpr float secondsPerTick = 0.0549254f;
constexpr int64_t ticksPerDay = platform::CourseClock::ticksPerDay;

// Seconds since midnight of one reading of the timer, minus base, in single precision.
float secondsOf(const platform::TimerSnapshot& timer, float base) {
    const uint32_t byte6C = timer.ticks & 0xFF;
    const uint32_t byte6D = (timer.ticks >> 8) & 0xFF;
    const uint32_t byte6E = (timer.ticks >> 16) & 0xFF;
    const float ticks = static_cast<float>(timer.midnight) * 1573039.0f +
                        static_cast<float>(byte6E * 65536 + byte6D * 256 + byte6C);
    return ticks * secondsPerTick - base;
}

// The reading the timer shows `ahead` ticks after `from`.
platform::TimerSnapshot ticksAfter(const platform::TimerSnapshot& from, int64_t ahead) {
    int64_t ticks = from.ticks + ahead;
    int midnight = from.midnight;
    for (; ticks >= ticksPerDay; ticks -= ticksPerDay)
        midnight = std::min(midnight + 1, 255);
    return platform::TimerSnapshot{static_cast<uint32_t>(ticks), static_cast<uint8_t>(midnight)};
}

} // namespace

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
        pc.hintWakeOnInput();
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
    const std::optional<platform::TimerSnapshot> end = waitEndReading();
    while (st.elapsedSeconds < st.waitLength) {
        hintWaitEnd(end);
        updateTimer();
    }
}

void Course::waitSecondsOrAction() {
    startTimer();
    const std::optional<platform::TimerSnapshot> end = waitEndReading();
    while (st.elapsedSeconds < st.waitLength && st.pendingAction == action::none) {
        hintWaitEnd(end);
        pollAction();
        hintWaitEnd(end);
        updateTimer();
    }
}

std::optional<platform::TimerSnapshot> Course::waitEndReading() const {
    const auto reached = [this](int64_t ahead) {
        return !(secondsOf(ticksAfter(timerRead_, ahead), st.waitStart) < st.waitLength);
    };
    if (reached(0)) return std::nullopt;
    // A first guess from the tick's length, then a few steps to where the single-precision
    // sum really reaches the length. The reading given is never later than that one: at
    // worst the host wakes a tick early.
    const double count = static_cast<double>(timerRead_.midnight) * 1573039.0 + timerRead_.ticks;
    const double toGo =
        (static_cast<double>(st.waitStart) + st.waitLength) / secondsPerTick - count;
    int64_t ahead =
        std::isfinite(toGo)
            ? static_cast<int64_t>(std::clamp(std::ceil(toGo), 1.0, double(ticksPerDay)))
            : ticksPerDay;
    for (int step = 0; step < 8 && ahead > 1 && reached(ahead - 1); ++step)
        --ahead;
    if (ahead > 1 && reached(ahead - 1)) return std::nullopt;
    for (int step = 0; step < 8 && ahead < ticksPerDay && !reached(ahead); ++step)
        ++ahead;
    return ticksAfter(timerRead_, ahead);
}

float Course::secondsSinceMidnight(float base) {
    timerRead_ = pc.readTimer();
    return secondsOf(timerRead_, base);
}

} // namespace pcp::course
