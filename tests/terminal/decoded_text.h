// SPDX-License-Identifier: GPL-2.0-or-later
// Decoder results as short text, so tables of inputs and expectations read at a glance.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/terminal/input_decoder.h"

namespace pcp::terminal::testing {

using platform::KeyEvent;

// Key names for readable expectations: extended keys carry the names of the grey keys.
inline std::string keyName(uint8_t scan, bool extended) {
    // The key is the scan code together with the extended flag, because the two share numbers: 71
    // is Home when extended and KP7 when not. Built once, on the first call.
    static const std::map<std::pair<int, bool>, std::string> names = {
        {{1, false}, "Esc"},
        {{14, false}, "Backspace"},
        {{15, false}, "Tab"},
        {{15, true}, "Tab"},
        {{28, false}, "Enter"},
        {{28, true}, "KPEnter"},
        {{29, false}, "Ctrl"},
        {{42, false}, "LShift"},
        {{54, false}, "RShift"},
        {{56, false}, "Alt"},
        {{57, false}, "Space"},
        {{58, false}, "CapsLock"},
        {{69, false}, "NumLock"},
        {{70, false}, "ScrollLock"},
        {{71, true}, "Home"},
        {{72, true}, "Up"},
        {{73, true}, "PgUp"},
        {{75, true}, "Left"},
        {{77, true}, "Right"},
        {{79, true}, "End"},
        {{80, true}, "Down"},
        {{81, true}, "PgDn"},
        {{82, true}, "Ins"},
        {{83, true}, "Del"},
        {{76, false}, "KP5"},
        {{82, false}, "KP0"},
        {{55, false}, "KPStar"},
        {{55, true}, "PrtSc"},
        {{69, true}, "Break"},
        {{53, true}, "KPSlash"},
        {{26, false}, "LeftBracket"},
        {{27, false}, "RightBracket"},
        {{43, false}, "Backslash"},
        {{87, false}, "F11"},
        {{29, true}, "RCtrl"},
        {{56, true}, "RAlt"},
        {{71, false}, "KP7"},
        {{72, false}, "KP8"},
        {{73, false}, "KP9"},
        {{74, false}, "KPMinus"},
        {{75, false}, "KP4"},
        {{77, false}, "KP6"},
        {{78, false}, "KPPlus"},
        {{79, false}, "KP1"},
        {{80, false}, "KP2"},
        {{81, false}, "KP3"},
        {{83, false}, "KPDot"},
        {{88, false}, "F12"},
        {{3, false}, "2"},
        {{24, false}, "O"},
        {{7, false}, "6"},
        {{12, false}, "Minus"},
    };
    // The table is asked first, so its names win over the computed ones below.
    if (const auto it = names.find({scan, extended}); it != names.end()) return it->second;
    // Scan codes 59 to 68 are consecutive, so 59 gives F1 and 68 gives F10. F11 and F12 lie apart,
    // at 87 and 88, and come from the table.
    if (!extended && scan >= 59 && scan <= 68) return "F" + std::to_string(scan - 58);
    // Indexed by scan code minus 16, with spaces holding the place of codes that are not letters:
    // 30 - 16 = 14 is the A. Adding or removing a space would shift all the letters behind it.
    static const char letters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
    if (!extended && scan >= 16 && scan <= 50 && letters[scan - 16] != ' ')
        return std::string(1, letters[scan - 16]);
    // A key without a name still gets a distinct token, such as s2 for scan code 2 or s30e for an
    // extended 30.
    return "s" + std::to_string(scan) + (extended ? "e" : "");
}

// One token per result: +Key / -Key for presses and releases ('c' or #hex when the press
// names its character, ! when it types nothing, * when it repeats), Lxx lock states, Q quit,
// Fn flags, DA, Mmode:state, Z suspend. Keys a chord stands in for are marked ^, pasted
// keys ~ (before the sign).
inline std::string describe(const std::vector<DecodedInput>& inputs) {
    std::string out;
    char hex[8];
    for (const DecodedInput& in : inputs) {
        // The separator goes in front of a token, so the text has no trailing space that an
        // expectation would need to match.
        if (!out.empty()) out += ' ';
        switch (in.kind) {
        case DecodedInput::Kind::quit:
            out += "Q";
            // Here `continue` moves on to the next input of the loop. Only the key kind breaks out
            // of the switch and reaches the code below it.
            continue;
        case DecodedInput::Kind::keyboardFlags:
            out += "F" + std::to_string(in.value);
            continue;
        case DecodedInput::Kind::deviceAttributes:
            out += "DA";
            continue;
        case DecodedInput::Kind::modeReport:
            out += "M" + std::to_string(in.value) + ":" + std::to_string(in.detail);
            continue;
        case DecodedInput::Kind::suspend:
            out += "Z";
            continue;
        case DecodedInput::Kind::key:
            break;
        }
        if (in.origin == hosts::KeyOrigin::standIn) out += "^";
        if (in.origin == hosts::KeyOrigin::pasted) out += "~";
        const KeyEvent& e = in.event;
        switch (e.type) {
        case KeyEvent::Type::press:
            out += "+" + keyName(e.scan, e.extended);
            if (e.repeat) out += "*";
            // textFollows is tested first so that its value is not taken for a character. After
            // that, A with character 0x61 reads +A'a', Enter with 0x0D reads +Enter#0D, and a
            // negative character adds nothing.
            if (e.character == KeyEvent::textFollows) {
                out += "!";
            } else if (e.character >= 0x20 && e.character <= 0x7E) {
                out += "'" + std::string(1, static_cast<char>(e.character)) + "'";
            } else if (e.character >= 0) {
                std::snprintf(hex, sizeof hex, "#%02X", e.character);
                out += hex;
            }
            break;
        case KeyEvent::Type::release:
            out += "-" + keyName(e.scan, e.extended);
            break;
        case KeyEvent::Type::character:
            // The text itself is left out, so an expectation can check that such an event came and
            // in which place, but not what it carried.
            out += "text";
            break;
        case KeyEvent::Type::locks:
            std::snprintf(hex, sizeof hex, "L%02X", e.locks);
            out += hex;
            break;
        }
    }
    return out;
}

inline std::string printable(const std::string& bytes) {
    std::string out;
    char hex[8];
    // The loop variable is unsigned because a plain char may be negative from 0x80 up, which would
    // fail the range tests and print as a long sign-extended number.
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC ";
        } else if (c >= 0x21 && c <= 0x7E) {
            // The range starts at 0x21, so a space shows as 20 and cannot be confused with the
            // separators. The bytes of an Up arrow, ESC [ A, come out as \"ESC [ A \".
            out += static_cast<char>(c);
            out += ' ';
        } else {
            std::snprintf(hex, sizeof hex, "%02X ", c);
            out += hex;
        }
    }
    return out;
}

// The whole input at once, then whatever has waited past the timeouts.
inline std::string decodeWhole(const std::string& bytes, int protocolFlags = 0,
                               TextLayout layout = TextLayout::us) {
    InputDecoder d;
    // Protocol and layout are set before the first byte is fed, so the whole input is decoded
    // under them.
    d.setKeyboardProtocol(protocolFlags);
    d.setTextLayout(layout);
    d.feed(bytes, 1000);
    d.expire(10'000'000);
    return describe(d.take());
}

// The same bytes one at a time, a millisecond apart: a terminal over a slow link.
inline std::string decodeByteByByte(const std::string& bytes, int protocolFlags = 0,
                                    TextLayout layout = TextLayout::us) {
    InputDecoder d;
    d.setKeyboardProtocol(protocolFlags);
    d.setTextLayout(layout);
    // Results are gathered over all the bytes and described once at the end, so the spacing
    // matches that of decodeWhole and both can be compared with the same text.
    std::vector<DecodedInput> all;
    int64_t now = 1000;
    for (char c : bytes) {
        d.feed(std::string(1, c), now);
        now += 1000;
        for (auto& in : d.take())
            all.push_back(in);
        // Checked after each byte, so a buffer that grows past its limit is noticed even if it
        // shrinks again later.
        EXPECT_LE(d.bufferedBytes(), InputDecoder::maxSequenceBytes);
    }
    // The clock has moved with the input, so the end time is counted from it: three bytes leave it
    // at 4000, and expiry comes ten seconds after that.
    d.expire(now + 10'000'000);
    for (auto& in : d.take())
        all.push_back(in);
    return describe(all);
}

// The expectation is written in the notation of describe(). An input with a zero byte needs a
// std::string built with a length, because one made from a plain literal ends at the first zero.
struct Case {
    std::string input;
    std::string expected;
};

// Each row must give the same text whether its bytes arrive together or singly. A new decoder is
// made for each run, so rows do not influence one another, and a failing row does not stop the
// rest.
inline void checkTable(const std::vector<Case>& cases, int protocolFlags = 0,
                       TextLayout layout = TextLayout::us) {
    for (const Case& c : cases) {
        EXPECT_EQ(decodeWhole(c.input, protocolFlags, layout), c.expected)
            << "input: " << printable(c.input);
        EXPECT_EQ(decodeByteByByte(c.input, protocolFlags, layout), c.expected)
            << "input byte by byte: " << printable(c.input);
    }
}

} // namespace pcp::terminal::testing
