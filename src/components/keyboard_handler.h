// SPDX-License-Identifier: GPL-2.0-or-later
// The resident keyboard handler: turns host key events into BIOS key-buffer entries, the BIOS
// flag byte, navigation actions and its communication bytes.
#pragma once

#include <cstdint>

#include "platform/keys.h"
#include "platform/pc.h"

namespace pcp::components {

// The handler's modes (the value the course writes into its mode byte).
namespace mode {
inline constexpr uint8_t normal = 1, keyPractice = 2, basicLine = 4, printWait = 5, pageWait = 6,
                         menu = 7, editing = 8;
}

// Key-state byte bits.
namespace keystate {
inline constexpr uint8_t shift = 0x80, alt = 0x40, ctrl = 0x20;
}

struct HandlerBytes {
    uint8_t keyState = 0;        // entry - 18
    uint8_t soundSwitch = 0;     // entry - 5: 0 = course sounds on
    uint8_t printRequest = 0;    // entry - 4
    uint8_t breakFlag = 0;       // entry - 3
    uint8_t action = 0;          // entry - 2: 1 next page, 2 menu, 3 previous page, 4 module start
    uint8_t mode = mode::normal; // entry - 1
};

class KeyboardHandler : public platform::KeyEventSink {
  public:
    explicit KeyboardHandler(platform::Pc& pc) : pc_(pc) {}

    // Host side: one key event (press, release, typed character, lock states). A character
    // event counts only as the text of the press just before it that said textFollows;
    // otherwise it is ignored. A press of scan code 0 with a character types that character.
    // In key practice a held key does not repeat, so holding a navigation key never counts
    // as pressing it twice.
    void keyEvent(const platform::KeyEvent& event) override;

    // Course side: each read passes through the PC's poll() first.
    uint8_t takeAction(); // reads the action byte and clears it in one step
    uint8_t readSoundSwitch();
    void writeSoundSwitch(uint8_t value) { bytes.soundSwitch = value; }
    uint8_t readKeyState();
    uint8_t readPrintRequest();
    void writePrintRequest(uint8_t value) { bytes.printRequest = value; }
    uint8_t readBreakFlag();
    void writeBreakFlag(uint8_t value) { bytes.breakFlag = value; }
    void writeMode(uint8_t value);
    uint8_t readMode() const { return bytes.mode; }

    HandlerBytes bytes;

  private:
    void press(const platform::KeyEvent& event);
    void practicePress(const platform::KeyEvent& event);
    void ordinaryPress(const platform::KeyEvent& event);
    bool trackModifier(const platform::KeyEvent& event, bool down);
    bool toggleLock(const platform::KeyEvent& event);
    uint8_t navigationAction(const platform::KeyEvent& event) const;
    void ctrlKey(const platform::KeyEvent& event);
    bool functionKey(const platform::KeyEvent& event);
    bool cursorKey(const platform::KeyEvent& event);
    void altKey(const platform::KeyEvent& event);
    void typeCharacter(const platform::KeyEvent& event);
    bool shiftDown() const { return leftShiftDown_ || rightShiftDown_; }
    bool ctrlDown() const { return leftCtrlDown_ || rightCtrlDown_; }
    bool altDown() const { return leftAltDown_ || rightAltDown_; }
    // Num Lock xor Shift: the keypad types digits.
    bool keypadDigits() const;
    // Stores a key word; a full buffer drops it and beeps.
    void store(uint8_t scanCode, uint8_t character);

    platform::Pc& pc_;
    // handler-private state (held modifiers, last navigation key in key practice, ...)
    bool leftShiftDown_ = false;
    bool rightShiftDown_ = false;
    bool leftCtrlDown_ = false;
    bool rightCtrlDown_ = false;
    bool leftAltDown_ = false;
    bool rightAltDown_ = false;
    uint8_t lastPracticeKey_ = 0; // action of the navigation key pressed last in key practice
    int pendingTextScan_ = -1;    // scan code of a press whose character follows from the host
};

} // namespace pcp::components
