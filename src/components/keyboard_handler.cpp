// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/keyboard_handler.h"

namespace pcp::components {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

// The US layout by scan code 0..57, without and with Shift (0 where the key types nothing).
constexpr char plainKeys[] = "\0\x1b"
                             "1234567890-="
                             "\x08\t"
                             "qwertyuiop[]"
                             "\r\0"
                             "asdfghjkl;'`"
                             "\0\\"
                             "zxcvbnm,./"
                             "\0*\0 ";
// The Tab slot holds 0 here, unlike in plainKeys, and typeCharacter relies on that to send
// Shift+Tab as an extended key. A new literal starts after each hex escape, since a following hex
// digit would otherwise become part of the escape.
constexpr char shiftedKeys[] = "\0\x1b"
                               "!@#$%^&*()_+"
                               "\x08\0"
                               "QWERTYUIOP{}"
                               "\r\0"
                               "ASDFGHJKL:\"~"
                               "\0|"
                               "ZXCVBNM<>?"
                               "\0*\0 ";
constexpr int layoutKeys = 58;
// The extra byte is the closing NUL of the literal. A character lost or added in either table
// would move the keys after it to wrong scan codes, so a wrong length stops the build.
static_assert(sizeof plainKeys == layoutKeys + 1 && sizeof shiftedKeys == layoutKeys + 1);

// Codes of the extended keys the BIOS gives for combinations.
constexpr uint8_t shiftF1 = 84, ctrlF1 = 94, altF1 = 104, altDigit1 = 120;
// F12 takes the code after F11 in each case: 134 plain, 140 with Alt.
constexpr uint8_t f11Code = 133, shiftF11Code = 135, ctrlF11Code = 137, altF11Code = 139;
constexpr uint8_t shiftTabCode = 15, soundKeyCode = 1;
constexpr uint8_t ctrlLeftCode = 115, ctrlRightCode = 116, ctrlEndCode = 117, ctrlPgDnCode = 118,
                  ctrlHomeCode = 119;

// Letter and digit keys the handler treats apart (set-1 scan codes).
constexpr uint8_t scanC = 46, scanS = 31, scanP = 25, scanDigit2 = 3, scanDigit6 = 7;

// Key numbers of the keyboard picture for keys without a scan code of 1..83.
constexpr uint8_t practiceF11 = 84, practiceF12 = 85, practicePause = 86, practicePrintScreen = 87,
                  practiceKeypadSlash = 88, practiceIso102 = 89;

constexpr uint8_t navNextPage = 1, navMenu = 2, navPreviousPage = 3, navModuleStart = 4;

// Codes from 58 up give 0, so callers can pass any scan code without a range check of their own.
char plainChar(uint8_t code) {
    return code < layoutKeys ? plainKeys[code] : '\0';
}
bool isLetterKey(uint8_t code) {
    const char c = plainChar(code);
    return c >= 'a' && c <= 'z';
}
bool isLockKey(const KeyEvent& e) {
    return !e.extended &&
           (e.scan == scan::capsLock || e.scan == scan::numLock || e.scan == scan::scrollLock);
}
bool isFunctionKey(uint8_t code) {
    return code >= scan::f1 && code <= scan::f10;
}
// Keypad keys that move the cursor when they do not type digits (grey - and + always type).
bool isCursorPadKey(uint8_t code) {
    return code >= scan::kp7 && code <= scan::kpDot && code != scan::kpMinus &&
           code != scan::kpPlus;
}

} // namespace

void KeyboardHandler::keyEvent(const KeyEvent& event) {
    switch (event.type) {
    case KeyEvent::Type::locks: {
        constexpr uint8_t lockBits = kbflag::scrollLock | kbflag::numLock | kbflag::capsLock;
        auto& flags = pc_.bios.keyboardFlags;
        // The host's lock states replace the ones toggled here; the bits for Shift, Ctrl, Alt and
        // Insert keep their values.
        flags = static_cast<uint8_t>((flags & ~lockBits) | (event.locks & lockBits));
        return;
    }
    case KeyEvent::Type::character:
        if (pendingTextScan_ >= 0 && event.character >= 0 && event.character <= 0xFF)
            store(static_cast<uint8_t>(pendingTextScan_), static_cast<uint8_t>(event.character));
        // Cleared even when the character was out of range, so one press accepts at most one
        // character event.
        pendingTextScan_ = -1;
        return;
    case KeyEvent::Type::release:
        trackModifier(event, false);
        return;
    case KeyEvent::Type::press:
        press(event);
        return;
    }
}

void KeyboardHandler::press(const KeyEvent& event) {
    // A text that never came is forgotten at the next press.
    pendingTextScan_ = -1;
    // This runs before the mode is looked at, so the held keys stay known in key practice too,
    // where a modifier then gets a key number like other keys.
    const bool modifier = trackModifier(event, true);
    if (bytes.mode == mode::keyPractice) {
        practicePress(event);
        return;
    }
    if (modifier) {
        // The editing practice watches Shift through these extra keys.
        if (!event.repeat && (event.scan == scan::leftShift || event.scan == scan::rightShift))
            store(event.scan, 0);
        return;
    }
    ordinaryPress(event);
}

// Returns whether the key is a modifier. Left and right keys are tracked apart, so with both Shift
// keys down, releasing one leaves shiftDown() true.
bool KeyboardHandler::trackModifier(const KeyEvent& event, bool down) {
    switch (event.scan) {
    case scan::leftShift:
        leftShiftDown_ = down;
        break;
    case scan::rightShift:
        rightShiftDown_ = down;
        break;
    case scan::ctrl:
        (event.extended ? rightCtrlDown_ : leftCtrlDown_) = down;
        break;
    case scan::alt:
        (event.extended ? rightAltDown_ : leftAltDown_) = down;
        break;
    default:
        return false;
    }
    constexpr uint8_t held = kbflag::rightShift | kbflag::leftShift | kbflag::ctrl | kbflag::alt;
    // The held-key bits are rebuilt from the fields on each change, while the lock and Insert bits
    // pass through untouched.
    uint8_t flags = pc_.bios.keyboardFlags & static_cast<uint8_t>(~held);
    if (rightShiftDown_) flags |= kbflag::rightShift;
    if (leftShiftDown_) flags |= kbflag::leftShift;
    if (ctrlDown()) flags |= kbflag::ctrl;
    if (altDown()) flags |= kbflag::alt;
    pc_.bios.keyboardFlags = flags;
    // The course's own byte has one bit per kind of key, whichever side is held: left Shift with
    // right Ctrl gives 0x80 | 0x20 = 0xA0.
    bytes.keyState =
        static_cast<uint8_t>((shiftDown() ? keystate::shift : 0) | (altDown() ? keystate::alt : 0) |
                             (ctrlDown() ? keystate::ctrl : 0));
    return true;
}

bool KeyboardHandler::toggleLock(const KeyEvent& event) {
    if (!isLockKey(event)) return false;
    // A repeat still counts as handled, so the caller stops there, but a held key does not flip
    // its lock back and forth.
    if (event.repeat) return true;
    const uint8_t bit = event.scan == scan::capsLock  ? kbflag::capsLock
                        : event.scan == scan::numLock ? kbflag::numLock
                                                      : kbflag::scrollLock;
    pc_.bios.keyboardFlags ^= bit;
    return true;
}

bool KeyboardHandler::keypadDigits() const {
    return ((pc_.bios.keyboardFlags & kbflag::numLock) != 0) != shiftDown();
}

// Only works out the action and changes nothing; ordinaryPress acts on it at once, practicePress
// on the second press.
uint8_t KeyboardHandler::navigationAction(const KeyEvent& event) const {
    if (event.scan == scan::esc && !event.extended) return navMenu;
    // Extended keys move the cursor whatever Num Lock says; keypad keys do so only while they are
    // not typing digits.
    const bool cursorPad = event.extended || !keypadDigits();
    if (event.scan == scan::pgUp && cursorPad) return ctrlDown() ? navModuleStart : navPreviousPage;
    if (event.scan == scan::pgDn && cursorPad) return navNextPage;
    return 0;
}

// Reports a key by its number in the keyboard picture, with character 0, instead of by what it
// would type.
void KeyboardHandler::practicePress(const KeyEvent& event) {
    if (event.repeat) return;
    // The result is not needed: a lock key flips its lock and still has its number stored below.
    toggleLock(event);
    if (event.scan == scan::ins && (event.extended || !keypadDigits()))
        pc_.bios.keyboardFlags ^= kbflag::insert;

    // The extended keys with numbers of their own must be tested first, or the keypad slash would
    // count as the main slash in the last branch. Other extended keys share the number of the key
    // with the same scan code, so both Ctrl keys show as one.
    uint8_t number = 0;
    if (event.extended && event.scan == scan::slash)
        number = practiceKeypadSlash;
    else if (event.extended && event.scan == scan::printScreen)
        number = practicePrintScreen;
    else if (event.extended && event.scan == scan::pauseBreak)
        number = practicePause;
    else if (!event.extended && event.scan == scan::f11)
        number = practiceF11;
    else if (!event.extended && event.scan == scan::f12)
        number = practiceF12;
    else if (!event.extended && event.scan == scan::iso102)
        number = practiceIso102;
    else if (event.scan >= 1 && event.scan <= scan::kpDot)
        number = event.scan;

    // Page Down pressed twice gives action 1 both times: the first press stores the key number,
    // the second matches lastPracticeKey_ and sets the action byte. With another key in between,
    // the remembered action is back to 0 and the second press only stores the number again.
    const uint8_t action = number == 0 ? 0 : navigationAction(event);
    // The learner may explore a navigation key once; pressing it again at once navigates.
    if (action != 0 && action == lastPracticeKey_) {
        bytes.action = action;
        // Forgotten after navigating, so a third press counts as exploring again.
        lastPracticeKey_ = 0;
        return;
    }
    lastPracticeKey_ = action;
    if (number != 0) store(number, 0);
}

// Tries the meanings of a key in a fixed order, and the first that fits uses up the press: break,
// locks, navigation, printing, Ctrl combinations, function and cursor keys, Alt combinations, and
// last a typed character.
void KeyboardHandler::ordinaryPress(const KeyEvent& event) {
    const bool ctrl = ctrlDown();
    const bool plain = !event.extended;

    // Ctrl + Scroll Lock was the PC's Break key.
    if ((plain && event.scan == scan::scrollLock && ctrl) ||
        (event.extended && event.scan == scan::pauseBreak)) {
        // Since this comes before toggleLock, Ctrl + Scroll Lock leaves the lock as it is. Pause
        // without Ctrl is swallowed.
        if (ctrl) bytes.breakFlag = 1;
        return;
    }
    if (toggleLock(event)) {
        if (!event.repeat) store(event.scan, 0);
        return;
    }
    if (const uint8_t action = navigationAction(event); action != 0) {
        // Nothing goes into the key buffer, and an action not yet taken is overwritten by the
        // newer one.
        bytes.action = action;
        return;
    }
    // The keypad star counts only with Shift; without it the key goes on to type '*'.
    const bool printScreen = (event.extended && event.scan == scan::printScreen) ||
                             (plain && event.scan == scan::kpStar && shiftDown());
    if (printScreen) {
        if (bytes.mode == mode::printWait) bytes.printRequest = 1;
        return;
    }
    // Ctrl together with Alt goes on below, so a character that the host makes with both keys held
    // can still be typed.
    if (ctrl && !altDown()) {
        if (plain && event.scan == scanC) {
            bytes.breakFlag = 1;
            return;
        }
        if (plain && event.scan == scanS) {
            // Any non-zero value turns to 0, which means sounds on. The word 0x0100 stored next
            // lets a reader of the key buffer notice the change.
            bytes.soundSwitch = bytes.soundSwitch == 0 ? 1 : 0;
            store(soundKeyCode, 0);
            return;
        }
        // Outside print wait, Ctrl+P goes on to ctrlKey and gives control code 16.
        if (plain && event.scan == scanP && bytes.mode == mode::printWait) {
            bytes.printRequest = 1;
            return;
        }
        ctrlKey(event);
        return;
    }
    if (functionKey(event) || cursorKey(event)) return;
    // Alt has its own codes only when the host leaves the character to the layout; a character
    // supplied or announced by the host is typed even with Alt held.
    if (altDown() && event.character == KeyEvent::fromLayout) {
        altKey(event);
        return;
    }
    typeCharacter(event);
}

// Stores the code of a Ctrl combination; one without a code here is dropped, because the caller
// returns afterwards and never types it.
void KeyboardHandler::ctrlKey(const KeyEvent& event) {
    const uint8_t code = event.scan;
    // With the keypad typing digits, its keys skip this group and match nothing further down, so
    // they store nothing.
    if (event.extended || (isCursorPadKey(code) && !keypadDigits())) {
        switch (code) {
        case scan::left:
            store(ctrlLeftCode, 0);
            return;
        case scan::right:
            store(ctrlRightCode, 0);
            return;
        case scan::end:
            store(ctrlEndCode, 0);
            return;
        case scan::pgDn:
            store(ctrlPgDnCode, 0);
            return;
        case scan::home:
            store(ctrlHomeCode, 0);
            return;
        case scan::enter:
            store(code, '\n');
            return;
        default:
            return;
        }
    }
    if (isLetterKey(code)) {
        // Ctrl+A gives 1 and Ctrl+Z gives 26, whatever Caps Lock or Shift say.
        store(code, static_cast<uint8_t>(plainChar(code) - 'a' + 1));
        return;
    }
    if (isFunctionKey(code)) {
        // Relies on F1 to F10 having consecutive scan codes: Ctrl+F3 is 94 + 2 = 96.
        store(static_cast<uint8_t>(ctrlF1 + code - scan::f1), 0);
        return;
    }
    switch (code) {
    case scan::f11:
    case scan::f12:
        store(static_cast<uint8_t>(ctrlF11Code + code - scan::f11), 0);
        return;
    // The codes for the brackets and backslash are the low five bits of their characters: '[' is
    // 0x5B and gives 0x1B.
    case scan::leftBracket:
        store(code, 0x1B);
        return;
    case scan::backslash:
        store(code, 0x1C);
        return;
    case scan::rightBracket:
        store(code, 0x1D);
        return;
    case scan::enter:
        store(code, '\n');
        return;
    case scan::backspace:
        store(code, 0x7F);
        return;
    case scan::minus:
        store(code, 0x1F);
        return;
    case scan::space:
        store(code, ' ');
        return;
    case scanDigit2:
        store(code, 0);
        return; // the NUL character
    case scanDigit6:
        store(code, 0x1E);
        return;
    default:
        return;
    }
}

bool KeyboardHandler::functionKey(const KeyEvent& event) {
    if (event.extended) return false;
    const uint8_t code = event.scan;
    if (isFunctionKey(code)) {
        // Alt wins over Shift when both are held. Shift+F3 gives 84 + 2 = 86, Alt+F10 gives 104 +
        // 9 = 113.
        const uint8_t base = altDown() ? altF1 : shiftDown() ? shiftF1 : scan::f1;
        store(static_cast<uint8_t>(base + code - scan::f1), 0);
        return true;
    }
    if (code == scan::f11 || code == scan::f12) {
        const uint8_t base = altDown() ? altF11Code : shiftDown() ? shiftF11Code : f11Code;
        store(static_cast<uint8_t>(base + code - scan::f11), 0);
        return true;
    }
    return false;
}

bool KeyboardHandler::cursorKey(const KeyEvent& event) {
    if (!isCursorPadKey(event.scan)) return false;
    if (!event.extended && keypadDigits()) {
        // Indexed by distance from keypad 7, so keypad 1, eight codes later, finds '1'. The '-'
        // and '+' only keep the places of the grey keys, which isCursorPadKey has already ruled
        // out.
        static constexpr char digits[] = "789-456+1230.";
        store(event.scan, static_cast<uint8_t>(digits[event.scan - scan::kp7]));
        return true;
    }
    if (event.scan == scan::ins) {
        // The BIOS switches Insert once per press, not while the key repeats.
        if (event.repeat) return true;
        pc_.bios.keyboardFlags ^= kbflag::insert;
    }
    // Keypad 5 has no cursor meaning and stores nothing, yet counts as handled, so a character
    // sent by the host for it is not typed.
    if (event.scan != scan::kp5) store(event.scan, 0);
    return true;
}

void KeyboardHandler::altKey(const KeyEvent& event) {
    if (event.extended) return;
    const uint8_t code = event.scan;
    // Letters keep their own scan code with character 0. The number row is renumbered from 120:
    // Alt+1 gives 120, Alt+0 gives 129 and Alt+= gives 131.
    if (isLetterKey(code))
        store(code, 0);
    else if (code >= scan::digit1 && code <= scan::equals)
        store(static_cast<uint8_t>(altDigit1 + code - scan::digit1), 0);
}

// The character comes from the event itself, from a later character event, or from the layout
// tables, tried in that order. A code above 0xFF does not fit the low byte of a key word and is
// dropped.
void KeyboardHandler::typeCharacter(const KeyEvent& event) {
    if (event.character >= 0) {
        if (event.character <= 0xFF) store(event.scan, static_cast<uint8_t>(event.character));
        return;
    }
    if (event.character == KeyEvent::textFollows) {
        // Nothing is stored yet; keyEvent joins this scan code with the character when it arrives.
        pendingTextScan_ = event.scan;
        return;
    }
    const uint8_t code = event.scan;
    const bool shift = shiftDown();
    char c = '\0';
    if (event.extended) {
        if (code == scan::enter)
            c = '\r';
        else if (code == scan::slash)
            c = '/';
    } else if (isLetterKey(code)) {
        // Shift and Caps Lock cancel each other, giving a small letter when both are on. Caps Lock
        // has no effect on the other keys.
        const bool upper = shift != ((pc_.bios.keyboardFlags & kbflag::capsLock) != 0);
        c = upper ? static_cast<char>(plainChar(code) - 'a' + 'A') : plainChar(code);
    } else if (code < layoutKeys) {
        c = shift ? shiftedKeys[code] : plainKeys[code];
    } else if (code == scan::kpMinus) {
        c = '-';
    } else if (code == scan::kpPlus) {
        c = '+';
    } else if (code == scan::iso102) {
        c = shift ? '|' : '\\';
    }
    // A key without a character stores nothing, except Shift+Tab, which becomes the word 0x0F00.
    if (c != '\0')
        store(code, static_cast<uint8_t>(c));
    else if (!event.extended && code == scan::tab && shift)
        store(shiftTabCode, 0);
}

void KeyboardHandler::store(uint8_t scanCode, uint8_t character) {
    // The scan code goes into the high byte: 'a' with scan code 30 becomes 0x1E61. Character 0
    // marks a key known by its code alone.
    if (!pc_.bios.keyBuffer.push(static_cast<uint16_t>(scanCode << 8 | character)))
        pc_.speaker.bell();
}

// Polling must come before the read: an action set during the poll is then returned here. A result
// of 0 means no action is waiting.
uint8_t KeyboardHandler::takeAction() {
    pc_.poll();
    const uint8_t action = bytes.action;
    bytes.action = 0;
    return action;
}

uint8_t KeyboardHandler::readSoundSwitch() {
    pc_.poll();
    return bytes.soundSwitch;
}

uint8_t KeyboardHandler::readKeyState() {
    pc_.poll();
    return bytes.keyState;
}

uint8_t KeyboardHandler::readPrintRequest() {
    pc_.poll();
    return bytes.printRequest;
}

// Unlike the action byte, the flag stays set after reading until the course writes it back; the
// print request works the same way.
uint8_t KeyboardHandler::readBreakFlag() {
    pc_.poll();
    return bytes.breakFlag;
}

// Forgetting the last navigation key makes the first press in a newly set key practice count as
// exploring.
void KeyboardHandler::writeMode(uint8_t value) {
    bytes.mode = value;
    lastPracticeKey_ = 0;
}

} // namespace pcp::components
