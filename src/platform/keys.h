// SPDX-License-Identifier: GPL-2.0-or-later
// PC keys as hosts report them: set-1 scan codes, with the E0 prefix as a flag.
#pragma once

#include <cstdint>

namespace pcp::platform {

namespace scan {
inline constexpr uint8_t esc = 1, digit1 = 2, digit0 = 11, minus = 12, equals = 13,
                         backspace = 14, tab = 15, q = 16, leftBracket = 26, rightBracket = 27,
                         enter = 28, ctrl = 29, a = 30, semicolon = 39, quote = 40,
                         backquote = 41, leftShift = 42, backslash = 43, z = 44, comma = 51,
                         period = 52, slash = 53, rightShift = 54, kpStar = 55, alt = 56,
                         space = 57, capsLock = 58, f1 = 59, f10 = 68, numLock = 69,
                         scrollLock = 70, kp7 = 71, kp8 = 72, kp9 = 73, kpMinus = 74, kp4 = 75,
                         kp5 = 76, kp6 = 77, kpPlus = 78, kp1 = 79, kp2 = 80, kp3 = 81, kp0 = 82,
                         kpDot = 83, iso102 = 86, f11 = 87, f12 = 88;
// Keys with the E0 prefix keep the code of the key they copy: extended kp8 is the separate
// Up arrow, extended enter the keypad Enter, extended ctrl/alt the right-hand ones.
inline constexpr uint8_t home = kp7, up = kp8, pgUp = kp9, left = kp4, right = kp6, end = kp1,
                         down = kp2, pgDn = kp3, ins = kp0, del = kpDot;
// Pause/Break and the enhanced keyboard's separate Print Screen have no code of their own in
// the course's key numbering: hosts report them with these codes and the extended flag.
inline constexpr uint8_t pauseBreak = 0x45; // E1 1D 45 on the PC: reported extended NumLock
inline constexpr uint8_t printScreen = 0x37; // E0 37: reported extended kpStar
} // namespace scan

struct KeyEvent {
    enum class Type : uint8_t { press, release, character, locks };
    // Character values of a press.
    static constexpr int16_t fromLayout = -1; // the handler types it with the US layout
    static constexpr int16_t textFollows = -2; // a character event follows from the host

    Type type = Type::press;
    uint8_t scan = 0;
    bool extended = false;
    bool repeat = false;
    int16_t character = fromLayout; // press and character events: a CP437 byte
    uint8_t locks = 0;              // locks events: the BIOS flag bits of the three locks
};

// The host's view of keys, implemented by the keyboard handler.
class KeyEventSink {
  public:
    virtual ~KeyEventSink() = default;
    virtual void keyEvent(const KeyEvent& event) = 0;
};

} // namespace pcp::platform
