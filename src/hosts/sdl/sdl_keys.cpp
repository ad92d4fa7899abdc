// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_keys.h"

#include <SDL_scancode.h>

#include "platform/keys.h"

namespace pcp::sdl {

namespace scan = platform::scan;

// Maps an SDL scancode, which names a key by its position and not by the layout's letter, to the
// PC's scan code and an extended flag. Letters, digits and F1 to F10 are worked out from their
// offset in SDL's consecutive numbering, and the other keys go through a switch. The flag tells
// apart keys that share a scan code, so both halves of the result are needed to identify a key. It
// holds no state, so a press and its release give the same pair. A key without a PC counterpart
// gives an empty result.
std::optional<PcKey> pcKeyForScancode(int scancode) {
    const auto code = static_cast<SDL_Scancode>(scancode);
    // Letters: SDL orders them A..Z, the PC by rows.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        // Indexed by the distance from SDL's A, so the entries must stay in alphabetical order: D
        // is 3 past A and takes the entry at index 3, which is 32.
        static constexpr uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return PcKey{letters[code - SDL_SCANCODE_A], false};
    }
    // 1..9 then 0, as on the PC.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return PcKey{static_cast<uint8_t>(scan::digit1 + (code - SDL_SCANCODE_1)), false};
    // Only these ten can be worked out by offset, F10 being f1 + 9. The PC's codes for F11 and F12
    // do not follow on from F10, so the switch names them.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return PcKey{static_cast<uint8_t>(scan::f1 + (code - SDL_SCANCODE_F1)), false};
    switch (code) {
    case SDL_SCANCODE_RETURN:
        return PcKey{scan::enter, false};
    case SDL_SCANCODE_ESCAPE:
        return PcKey{scan::esc, false};
    case SDL_SCANCODE_BACKSPACE:
        return PcKey{scan::backspace, false};
    case SDL_SCANCODE_TAB:
        return PcKey{scan::tab, false};
    case SDL_SCANCODE_SPACE:
        return PcKey{scan::space, false};
    case SDL_SCANCODE_MINUS:
        return PcKey{scan::minus, false};
    case SDL_SCANCODE_EQUALS:
        return PcKey{scan::equals, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return PcKey{scan::leftBracket, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return PcKey{scan::rightBracket, false};
    case SDL_SCANCODE_BACKSLASH:
        return PcKey{scan::backslash, false};
    // The key beside Enter on ISO keyboards gives the same code as the backslash key above, so the
    // PC cannot tell the two apart.
    case SDL_SCANCODE_NONUSHASH:
        return PcKey{scan::backslash, false};
    case SDL_SCANCODE_SEMICOLON:
        return PcKey{scan::semicolon, false};
    case SDL_SCANCODE_APOSTROPHE:
        return PcKey{scan::quote, false};
    case SDL_SCANCODE_GRAVE:
        return PcKey{scan::backquote, false};
    case SDL_SCANCODE_COMMA:
        return PcKey{scan::comma, false};
    case SDL_SCANCODE_PERIOD:
        return PcKey{scan::period, false};
    case SDL_SCANCODE_SLASH:
        return PcKey{scan::slash, false};
    // The extra key beside the left Shift on ISO keyboards has a PC code of its own and must not
    // be folded into backslash.
    case SDL_SCANCODE_NONUSBACKSLASH:
        return PcKey{scan::iso102, false};
    case SDL_SCANCODE_CAPSLOCK:
        return PcKey{scan::capsLock, false};
    case SDL_SCANCODE_F11:
        return PcKey{scan::f11, false};
    case SDL_SCANCODE_F12:
        return PcKey{scan::f12, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return PcKey{scan::printScreen, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return PcKey{scan::scrollLock, false};
    case SDL_SCANCODE_PAUSE:
        return PcKey{scan::pauseBreak, true};
    // From here to the up arrow the keys of the separate navigation block are marked extended,
    // which sets them apart from the number pad's keys for the same movements.
    case SDL_SCANCODE_INSERT:
        return PcKey{scan::ins, true};
    case SDL_SCANCODE_HOME:
        return PcKey{scan::home, true};
    case SDL_SCANCODE_PAGEUP:
        return PcKey{scan::pgUp, true};
    case SDL_SCANCODE_DELETE:
        return PcKey{scan::del, true};
    case SDL_SCANCODE_END:
        return PcKey{scan::end, true};
    case SDL_SCANCODE_PAGEDOWN:
        return PcKey{scan::pgDn, true};
    case SDL_SCANCODE_RIGHT:
        return PcKey{scan::right, true};
    case SDL_SCANCODE_LEFT:
        return PcKey{scan::left, true};
    case SDL_SCANCODE_DOWN:
        return PcKey{scan::down, true};
    case SDL_SCANCODE_UP:
        return PcKey{scan::up, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return PcKey{scan::numLock, false};
    // The pad's divide key shares the main slash key's code, and only the extended flag separates
    // them. The pad's Enter below does the same with the main Enter.
    case SDL_SCANCODE_KP_DIVIDE:
        return PcKey{scan::slash, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return PcKey{scan::kpStar, false};
    case SDL_SCANCODE_KP_MINUS:
        return PcKey{scan::kpMinus, false};
    case SDL_SCANCODE_KP_PLUS:
        return PcKey{scan::kpPlus, false};
    case SDL_SCANCODE_KP_ENTER:
        return PcKey{scan::enter, true};
    // The pad's digits are listed one by one because SDL numbers them 1 to 9 and then 0, while the
    // PC numbers them by rows from the top. Num Lock plays no part here; the key is the same in
    // either state.
    case SDL_SCANCODE_KP_1:
        return PcKey{scan::kp1, false};
    case SDL_SCANCODE_KP_2:
        return PcKey{scan::kp2, false};
    case SDL_SCANCODE_KP_3:
        return PcKey{scan::kp3, false};
    case SDL_SCANCODE_KP_4:
        return PcKey{scan::kp4, false};
    case SDL_SCANCODE_KP_5:
        return PcKey{scan::kp5, false};
    case SDL_SCANCODE_KP_6:
        return PcKey{scan::kp6, false};
    case SDL_SCANCODE_KP_7:
        return PcKey{scan::kp7, false};
    case SDL_SCANCODE_KP_8:
        return PcKey{scan::kp8, false};
    case SDL_SCANCODE_KP_9:
        return PcKey{scan::kp9, false};
    case SDL_SCANCODE_KP_0:
        return PcKey{scan::kp0, false};
    case SDL_SCANCODE_KP_PERIOD:
        return PcKey{scan::kpDot, false};
    case SDL_SCANCODE_LCTRL:
        return PcKey{scan::ctrl, false};
    case SDL_SCANCODE_LSHIFT:
        return PcKey{scan::leftShift, false};
    case SDL_SCANCODE_LALT:
        return PcKey{scan::alt, false};
    // Right Ctrl and right Alt reuse the left key's code with the extended flag set, while the
    // right Shift has its own code and no flag.
    case SDL_SCANCODE_RCTRL:
        return PcKey{scan::ctrl, true};
    case SDL_SCANCODE_RSHIFT:
        return PcKey{scan::rightShift, false};
    case SDL_SCANCODE_RALT:
        return PcKey{scan::alt, true};
    // keyDown and keyUp both drop a key that ends up here, so it reaches the PC neither as a press
    // nor as a release.
    default:
        return std::nullopt;
    }
}

} // namespace pcp::sdl
