// SPDX-License-Identifier: GPL-2.0-or-later
// Key events of the kitty keyboard protocol: CSI code:shifted:base ; modifiers:type ; text u
// and the functional keys' legacy forms with an event type (CSI 1 ; m:t A, CSI n ; m:t ~).
// These functions say what one finished sequence reports; the decoder turns that into PC key
// events against what it knows is held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "hosts/terminal/escape_sequences.h"
#include "hosts/terminal/key_strokes.h"

namespace pcp::terminal {

// The protocol's progressive enhancement flags.
namespace kittyflag {
inline constexpr int disambiguate = 1, eventTypes = 2, alternateKeys = 4, allKeysAsEscapes = 8,
                     associatedText = 16;
}

// The modifier bits of the protocol (the parameter is 1 + these).
namespace kittymod {
inline constexpr uint16_t shift = 1, alt = 2, ctrl = 4, super = 8, hyper = 16, meta = 32,
                          capsLock = 64, numLock = 128;
}

struct KittyKeyEvent {
    enum class Type : uint8_t { press, repeat, release };
    static constexpr int maxText = SequenceParameters::maxSubParameters;

    Type type = Type::press;
    uint32_t code = 0;          // Unicode of the unshifted key, a private-use key number, or 0
    uint32_t shiftedKey = 0;    // alternate keys: the shifted key, 0 when not sent
    uint32_t baseLayoutKey = 0; // alternate keys: the key in the PC-101 layout, 0 when not sent
    uint16_t modifiers = 0;     // kittymod bits
    std::array<char32_t, maxText> text{}; // associated text
    int textLength = 0;
    std::optional<KeyStroke> functional; // legacy forms: the PC key itself
};

// CSI ... u (final 'u') or a legacy functional key (final '~' or one of A B C D E F H P Q R S);
// nullopt when the sequence is not a well-formed key event.
std::optional<KittyKeyEvent> parseKittyKey(const SequenceParameters& p, char final);

// What a key is on the PC.
struct KittyPcKey {
    enum class Role : uint8_t {
        ordinary, // a key that types nothing by itself, or types what the US layout gives
        text,     // a key of the terminal's layout: its character is worked out from the event
        modifier, // Shift, Ctrl or Alt alone
        lock,     // Caps Lock, Num Lock or Scroll Lock
    };
    Role role = Role::ordinary;
    KeyStroke stroke{};
};

// The PC key of a key number; nullopt for keys the PC lacks (F13 and up, media keys, Super,
// Hyper, Meta, the third- and fifth-level shifts, Menu). Letters, and characters the terminal
// gives no place for, are keys of the layout.
std::optional<KittyPcKey> kittyPcKey(uint32_t code, uint32_t baseLayoutKey,
                                     TextLayout layout = TextLayout::us);

} // namespace pcp::terminal
