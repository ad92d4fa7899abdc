// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of complete CSI and SS3 sequences that a terminal sends as input. The decoder
// collects the bytes; these functions say what a finished sequence means.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/terminal/key_strokes.h"

namespace pcp::terminal {

// The parameter part of a control sequence (ECMA-48): an optional private marker, up to
// eight ';'-separated parameters, each with up to six ':'-separated sub-parameters (the
// kitty protocol's form). Values saturate at 65535; an empty parameter reads as absent.
struct SequenceParameters {
    static constexpr int maxParameters = 8;
    static constexpr int maxSubParameters = 6;
    static constexpr uint16_t absent = 0xFFFF;

    char privateMarker = 0; // '<', '=', '>' or '?' before the parameters
    char intermediate = 0;  // one byte 0x20..0x2F after them
    int count = 0;
    std::array<std::array<uint16_t, maxSubParameters>, maxParameters> values{};

    // The first sub-parameter of parameter i, or fallback when it is missing.
    int value(int i, int fallback) const;
};

// Splits the bytes between the introducer and the final byte; nullopt when malformed
// (a marker after digits, too many parameters, more than one intermediate byte).
std::optional<SequenceParameters> parseParameters(std::string_view body);

// What a finished sequence is: a key, a reply to one of our queries, or nothing we use.
struct SequenceMeaning {
    enum class Kind : uint8_t {
        ignored,
        key,
        keyboardFlags,
        deviceAttributes,
        modeReport,
        linuxFunction,
        kittyKey, // CSI ... u: decoded by parseKittyKey
    };
    Kind kind = Kind::ignored;
    KeyStroke key{};
    int value = 0;  // keyboardFlags: the flags reported; modeReport: the mode
    int detail = 0; // modeReport: its state (0 unknown, 1 set, 2 reset, 3/4 permanently)
};

// CSI sequences: xterm ctlseqs, VT220, linux console and rxvt forms (see the .cpp).
SequenceMeaning parseCsi(const SequenceParameters& p, char final);
// SS3 sequences: xterm/VT100 application cursor and keypad keys, rxvt Ctrl+arrows.
SequenceMeaning parseSs3(const SequenceParameters& p, char final);
// Linux console F1..F5: CSI [ A .. CSI [ E.
std::optional<KeyStroke> parseLinuxFunction(char letter);
// The key of CSI number ~ or CSI 1 letter without its modifiers (the VT220 and xterm numbers,
// the letters of the cursor keys, Home, End, keypad 5 and F1..F4).
std::optional<KeyStroke> functionalKey(int number, char final);

} // namespace pcp::terminal
