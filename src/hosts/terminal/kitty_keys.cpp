// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/kitty_keys.h"

#include "platform/cp437.h"

namespace pcp::terminal {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

constexpr uint16_t absent = SequenceParameters::absent;

// Key numbers of the protocol's functional keys (private use area).
constexpr uint32_t capsLockKey = 57358, scrollLockKey = 57359, numLockKey = 57360,
                   printScreenKey = 57361, pauseKey = 57362, kp0Key = 57399, kpDecimalKey = 57409,
                   kpDivideKey = 57410, kpMultiplyKey = 57411, kpSubtractKey = 57412,
                   kpAddKey = 57413, kpEnterKey = 57414, kpSeparatorKey = 57416, kpLeftKey = 57417,
                   kpBeginKey = 57427, leftShiftKey = 57441, leftControlKey = 57442,
                   leftAltKey = 57443, rightShiftKey = 57447, rightControlKey = 57448,
                   rightAltKey = 57449;

constexpr KittyPcKey key(KittyPcKey::Role role, uint8_t code, bool extended = false,
                         int16_t character = KeyEvent::fromLayout) {
    return KittyPcKey{role, KeyStroke{code, extended, character, 0}};
}

std::optional<KittyKeyEvent::Type> eventType(int value) {
    switch (value) {
    case 1:
        return KittyKeyEvent::Type::press;
    case 2:
        return KittyKeyEvent::Type::repeat;
    case 3:
        return KittyKeyEvent::Type::release;
    default:
        return std::nullopt;
    }
}

// The second parameter, modifiers:event-type, shared by every form.
bool readModifiers(const SequenceParameters& p, KittyKeyEvent& event) {
    if (p.count < 2) return true;
    const auto& m = p.values[1];
    const int value = m[0] == absent ? 1 : m[0];
    if (value < 1 || value > 256) return false;
    event.modifiers = static_cast<uint16_t>(value - 1);
    const auto type = eventType(m[1] == absent ? 1 : m[1]);
    if (!type || m[2] != absent) return false;
    event.type = *type;
    return true;
}

// The keypad's keys in the order of their numbers from KP_0: digits, then . / * - + Enter.
std::optional<KittyPcKey> keypadKey(uint32_t code) {
    constexpr uint8_t digits[] = {scan::kp0, scan::kp1, scan::kp2, scan::kp3, scan::kp4,
                                  scan::kp5, scan::kp6, scan::kp7, scan::kp8, scan::kp9};
    using Role = KittyPcKey::Role;
    if (code >= kp0Key && code < kp0Key + 10) return key(Role::ordinary, digits[code - kp0Key]);
    switch (code) {
    case kpDecimalKey:
    case kpSeparatorKey:
        return key(Role::ordinary, scan::kpDot);
    case kpDivideKey:
        return key(Role::ordinary, scan::slash, true);
    case kpMultiplyKey:
        return key(Role::ordinary, scan::kpStar);
    case kpSubtractKey:
        return key(Role::ordinary, scan::kpMinus);
    case kpAddKey:
        return key(Role::ordinary, scan::kpPlus);
    case kpEnterKey:
        return key(Role::ordinary, scan::enter, true);
    case kpBeginKey:
        return key(Role::ordinary, scan::kp5);
    default:
        break;
    }
    // KP_LEFT .. KP_DELETE: the keypad with Num Lock off is still the keypad on the PC; the
    // keyboard handler reads Num Lock itself.
    constexpr uint8_t cursorPad[] = {scan::kp4, scan::kp6, scan::kp8, scan::kp2, scan::kp9,
                                     scan::kp3, scan::kp7, scan::kp1, scan::kp0, scan::kpDot};
    if (code >= kpLeftKey && code < kpLeftKey + 10)
        return key(Role::ordinary, cursorPad[code - kpLeftKey]);
    return std::nullopt;
}

} // namespace

std::optional<KittyKeyEvent> parseKittyKey(const SequenceParameters& p, char final) {
    if (p.privateMarker != 0 || p.intermediate != 0) return std::nullopt;
    KittyKeyEvent event;
    if (final != 'u') {
        // Legacy functional forms carry no alternate keys and no text.
        if (p.count > 2) return std::nullopt;
        if (p.count > 0 && p.values[0][1] != absent) return std::nullopt;
        const int number = p.value(0, 1);
        // KP_BEGIN may come as CSI 57427 ~.
        if (final == '~' && number == static_cast<int>(kpBeginKey)) {
            event.code = kpBeginKey;
        } else {
            event.functional = functionalKey(number, final);
            if (!event.functional) return std::nullopt;
        }
        if (!readModifiers(p, event)) return std::nullopt;
        return event;
    }
    if (p.count > 3) return std::nullopt;
    const auto& keys = p.values[0];
    if (p.count >= 1) {
        event.code = keys[0] == absent ? 0 : keys[0];
        event.shiftedKey = keys[1] == absent ? 0 : keys[1];
        event.baseLayoutKey = keys[2] == absent ? 0 : keys[2];
        if (keys[3] != absent) return std::nullopt;
    }
    if (!readModifiers(p, event)) return std::nullopt;
    if (p.count == 3) {
        for (const uint16_t c : p.values[2]) {
            if (c == absent) continue;
            event.text[static_cast<std::size_t>(event.textLength++)] = c;
        }
    }
    // Only the key number is mandatory; a text without a key is sent with number 0.
    if (p.count == 0 || (keys[0] == absent && event.textLength == 0)) return std::nullopt;
    return event;
}

std::optional<KittyPcKey> kittyPcKey(uint32_t code, uint32_t baseLayoutKey, TextLayout layout) {
    using Role = KittyPcKey::Role;
    switch (code) {
    case 27:
        return key(Role::ordinary, scan::esc);
    case 13:
        return key(Role::ordinary, scan::enter);
    case 9:
        return key(Role::ordinary, scan::tab);
    case 8:
    case 127:
        return key(Role::ordinary, scan::backspace);
    case capsLockKey:
        return key(Role::lock, scan::capsLock);
    case numLockKey:
        return key(Role::lock, scan::numLock);
    case scrollLockKey:
        return key(Role::lock, scan::scrollLock);
    case printScreenKey:
        return key(Role::ordinary, scan::printScreen, true);
    case pauseKey:
        return key(Role::ordinary, scan::pauseBreak, true);
    case leftShiftKey:
        return key(Role::modifier, scan::leftShift);
    case rightShiftKey:
        return key(Role::modifier, scan::rightShift);
    case leftControlKey:
        return key(Role::modifier, scan::ctrl);
    case rightControlKey:
        return key(Role::modifier, scan::ctrl, true);
    case leftAltKey:
        return key(Role::modifier, scan::alt);
    case rightAltKey:
        return key(Role::modifier, scan::alt, true);
    default:
        break;
    }
    if (const auto k = keypadKey(code)) return k;
    if (code != 0 && code < 0x20) return std::nullopt;       // no key sends a bare control code
    if (code >= 57344 && code <= 63743) return std::nullopt; // other functional keys
    // A letter is the key of its label, so that Ctrl+S is the key marked S on any layout;
    // other keys are the key at the same place on the PC-101 layout, else the US key of their
    // character, else no key at all (typed without a key, as with the PC's Alt+keypad).
    const auto ascii = [](uint32_t c) { return c >= 0x20 && c <= 0x7E; };
    // No key of the PC-101 layout types < unshifted: a key that does is the extra key of
    // 102-key keyboards, between the left Shift and Z (Y on a German keyboard).
    if (code == '<' && (baseLayoutKey == 0 || baseLayoutKey == '<'))
        return KittyPcKey{Role::text, KeyStroke{scan::iso102, false, KeyEvent::fromLayout, 0}};
    const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if (letter) return KittyPcKey{Role::text, *printableKey(static_cast<uint8_t>(code), layout)};
    if (ascii(baseLayoutKey))
        return KittyPcKey{Role::text, *printableKey(static_cast<uint8_t>(baseLayoutKey))};
    if (ascii(code))
        return KittyPcKey{Role::text, *printableKey(static_cast<uint8_t>(code), layout)};
    // A letter of another layout, on its key where the German layout has it.
    const auto cp437 = platform::unicodeToCp437(code);
    const uint8_t scanCode = cp437 ? layoutKeyOf(*cp437) : 0;
    return KittyPcKey{Role::text, KeyStroke{scanCode, false, KeyEvent::fromLayout, 0}};
}

} // namespace pcp::terminal
