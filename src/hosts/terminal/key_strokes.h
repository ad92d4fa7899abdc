// SPDX-License-Identifier: GPL-2.0-or-later
// One key as a terminal reports it, before it becomes PC key events: the PC key, the
// character it types (if the terminal told us) and the modifiers held with it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keys.h"

namespace pcp::terminal {

namespace modifier {
inline constexpr uint8_t shift = 0x01, alt = 0x02, ctrl = 0x04;
}

struct KeyStroke {
    uint8_t scan = 0;
    bool extended = false;
    int16_t character = platform::KeyEvent::fromLayout;
    uint8_t modifiers = 0;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Whose keys a character is typed on when the terminal tells only the character: the US
// keyboard, or the German one of the German edition (whose picture shows German labels).
enum class TextLayout : uint8_t { us, german };

// The key of a printable ASCII byte (0x20..0x7E) in the layout, typing that byte.
std::optional<KeyStroke> printableKey(uint8_t byte, TextLayout layout = TextLayout::us);
// The key that types a character no US key types, where the German layout has it (ö and ä
// lie there on the Swiss and Nordic layouts too): Ö on the US semicolon key, ß on minus, §
// on 3 ... ; 0 for a character of no such key.
uint8_t layoutKeyOf(uint8_t cp437);
// The key of a C0 control byte or DEL as a legacy terminal sends it: Backspace, Tab, Enter,
// or Ctrl with a letter or symbol key. Not for ESC, Ctrl+Q or Ctrl+] (the decoder's own).
std::optional<KeyStroke> controlKey(uint8_t byte, TextLayout layout = TextLayout::us);
// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Meta is not a PC key.
uint8_t xtermModifiers(int parameter);

} // namespace pcp::terminal
