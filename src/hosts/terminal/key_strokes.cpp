// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/key_strokes.h"

#include "hosts/common/typed_text.h"

namespace pcp::terminal {

// Each byte in range yields a stroke, so callers that have checked the range dereference the
// result directly. Modifiers stay 0 even for a capital: 'A' differs from 'a' through the character
// field, not a Shift bit.
std::optional<KeyStroke> printableKey(uint8_t byte, TextLayout layout) {
    if (byte < 0x20 || byte > 0x7E) return std::nullopt;
    const uint8_t scan = layout == TextLayout::german ? hosts::germanLayoutScanCode(byte)
                                                      : hosts::usLayoutScanCode(byte);
    return KeyStroke{scan, false, static_cast<int16_t>(byte), 0};
}

// Takes a CP437 code, not Unicode, so kittyPcKey converts first; on 0 it still builds a stroke,
// with scan code 0.
uint8_t layoutKeyOf(uint8_t cp437) {
    using namespace platform;
    switch (cp437) {
    case 0x94: // ö
    case 0x99: // Ö
        return scan::semicolon;
    case 0x84: // ä
    case 0x8E: // Ä
        return scan::quote;
    case 0x81: // ü
    case 0x9A: // Ü
        return scan::leftBracket;
    case 0xE1: // ß
        return scan::minus;
    case 0x15: // § (Shift+3)
        return static_cast<uint8_t>(scan::digit1 + 2);
    case 0xFD: // ² (AltGr+2)
        return static_cast<uint8_t>(scan::digit1 + 1);
    case 0xF8: // ° (Shift+^)
        return scan::backquote;
    case 0xE6: // µ (AltGr+M)
        return 50;
    default:
        return 0;
    }
}

std::optional<KeyStroke> controlKey(uint8_t byte, TextLayout layout) {
    using namespace platform;
    // These cases must come before the letter range below: 0x08, 0x09, 0x0A and 0x0D lie inside it
    // and would otherwise become Ctrl+H, I, J and M.
    switch (byte) {
    case 0x08:
    case 0x7F:
        return KeyStroke{scan::backspace, false, 0x08, 0};
    case 0x09:
        return KeyStroke{scan::tab, false, 0x09, 0};
    case 0x0A:
    case 0x0D:
        return KeyStroke{scan::enter, false, 0x0D, 0};
    case 0x00:
        return KeyStroke{3, false, 0, modifier::ctrl}; // Ctrl+2 (Ctrl+@)
    case 0x1C:
        return KeyStroke{scan::backslash, false, 0x1C, modifier::ctrl};
    case 0x1E:
        return KeyStroke{7, false, 0x1E, modifier::ctrl}; // Ctrl+6 (Ctrl+^)
    case 0x1F:
        return KeyStroke{scan::minus, false, 0x1F, modifier::ctrl};
    default:
        break;
    }
    if (byte >= 0x01 && byte <= 0x1A && byte != 0x11) {
        // Ctrl+letter: the BIOS gives the control code with the letter's scan code.
        const auto letter = printableKey(static_cast<uint8_t>('a' + byte - 1), layout);
        // For 0x13, 'a' + 0x13 - 1 is 's': the stroke takes that key's scan code but keeps 0x13 as
        // its character. The sum stays within 'a'..'z', so the lookup has a value.
        return KeyStroke{letter->scan, false, static_cast<int16_t>(byte), modifier::ctrl};
    }
    return std::nullopt;
}

uint8_t xtermModifiers(int parameter) {
    // 1 means no modifiers and 16 all four bits; anything outside 2..16 counts as unmodified.
    if (parameter < 2 || parameter > 16) return 0;
    // Parameter 6 gives bits 5, Shift and Ctrl; 9 gives 8, Meta alone, and so returns 0.
    const int bits = parameter - 1;
    uint8_t result = 0;
    if (bits & 1) result |= modifier::shift;
    if (bits & 2) result |= modifier::alt;
    if (bits & 4) result |= modifier::ctrl;
    return result;
}

} // namespace pcp::terminal
