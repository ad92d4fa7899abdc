// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/escape_sequences.h"

#include <algorithm>

namespace pcp::terminal {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

constexpr KeyStroke grey(uint8_t code) {
    return KeyStroke{code, true, KeyEvent::fromLayout, 0};
}
constexpr KeyStroke plain(uint8_t code) {
    return KeyStroke{code, false, KeyEvent::fromLayout, 0};
}
constexpr uint8_t functionKey(int n) {
    return static_cast<uint8_t>(n <= 10 ? scan::f1 + n - 1 : scan::f11 + n - 11);
}

SequenceMeaning key(KeyStroke k, uint8_t modifiers) {
    k.modifiers = static_cast<uint8_t>(k.modifiers | modifiers);
    return SequenceMeaning{SequenceMeaning::Kind::key, k, 0};
}

// The letter-final keys shared by CSI and SS3: xterm ctlseqs "PC-Style Function Keys"
// (cursor keys, Home/End, keypad 5, F1-F4 in the VT100 PF1-PF4 form).
std::optional<KeyStroke> letterKey(char final) {
    switch (final) {
    case 'A':
        return grey(scan::up);
    case 'B':
        return grey(scan::down);
    case 'C':
        return grey(scan::right);
    case 'D':
        return grey(scan::left);
    case 'H':
        return grey(scan::home);
    case 'F':
        return grey(scan::end);
    case 'E':
        return plain(scan::kp5);
    case 'P':
        return plain(functionKey(1));
    case 'Q':
        return plain(functionKey(2));
    case 'R':
        return plain(functionKey(3));
    case 'S':
        return plain(functionKey(4));
    default:
        return std::nullopt;
    }
}

// VT220 editing and function keys, CSI n ~ (xterm ctlseqs), with the rxvt and linux console
// numbers: 7/8 Home/End (rxvt), 25..34 Shift+F3..F10 (rxvt and the linux console's
// shifted function keys).
std::optional<KeyStroke> numberedKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return grey(scan::home);
    case 2:
        return grey(scan::ins);
    case 3:
        return grey(scan::del);
    case 4:
    case 8:
        return grey(scan::end);
    case 5:
        return grey(scan::pgUp);
    case 6:
        return grey(scan::pgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return plain(functionKey(n - 10));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return plain(functionKey(n - 11));
    case 23:
        return plain(functionKey(11));
    case 24:
        return plain(functionKey(12));
    default:
        break;
    }
    constexpr int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        if (shifted[i] != n) continue;
        KeyStroke k = plain(functionKey(3 + i));
        k.modifiers = modifier::shift;
        return k;
    }
    return std::nullopt;
}

// rxvt's suffixes in place of '~': '$' Shift, '^' Ctrl, '@' Ctrl+Shift.
uint8_t rxvtModifiers(char final) {
    switch (final) {
    case '$':
        return modifier::shift;
    case '^':
        return modifier::ctrl;
    case '@':
        return modifier::ctrl | modifier::shift;
    default:
        return 0;
    }
}

} // namespace

int SequenceParameters::value(int i, int fallback) const {
    if (i < 0 || i >= count || values[i][0] == absent) return fallback;
    return values[i][0];
}

std::optional<SequenceParameters> parseParameters(std::string_view body) {
    SequenceParameters p;
    for (auto& v : p.values)
        v.fill(SequenceParameters::absent);
    std::size_t i = 0;
    if (!body.empty() && body[0] >= 0x3C && body[0] <= 0x3F) p.privateMarker = body[i++];
    int sub = 0;
    bool any = false;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= 0x20 && c <= 0x2F) {
            if (p.intermediate != 0 || i + 1 != body.size()) return std::nullopt;
            p.intermediate = c;
            break;
        }
        if (!any) {
            p.count = 1;
            any = true;
        }
        if (c >= '0' && c <= '9') {
            auto& v = p.values[p.count - 1][sub];
            const int digit = c - '0';
            const int old = v == SequenceParameters::absent ? 0 : v;
            v = static_cast<uint16_t>(old > 6553 ? 65534 : std::min(old * 10 + digit, 65534));
        } else if (c == ';') {
            if (p.count == SequenceParameters::maxParameters) return std::nullopt;
            ++p.count;
            sub = 0;
        } else if (c == ':') {
            if (++sub == SequenceParameters::maxSubParameters) return std::nullopt;
        } else {
            return std::nullopt; // a private marker byte in the middle
        }
    }
    return p;
}

SequenceMeaning parseCsi(const SequenceParameters& p, char final) {
    using Kind = SequenceMeaning::Kind;
    if (p.privateMarker == '?') {
        // Replies to our queries: the kitty keyboard protocol's CSI ? flags u and the
        // primary device attributes CSI ? ... c.
        if (final == 'u' && p.intermediate == 0)
            return SequenceMeaning{Kind::keyboardFlags, {}, p.value(0, 0)};
        if (final == 'c' && p.intermediate == 0) return SequenceMeaning{Kind::deviceAttributes};
        // DECRPM, the answer to DECRQM: CSI ? mode ; state $ y.
        if (final == 'y' && p.intermediate == '$' && p.count == 2)
            return SequenceMeaning{Kind::modeReport, {}, p.value(0, 0), p.value(1, 0)};
        return {};
    }
    if (p.privateMarker != 0 || p.intermediate != 0) return {};

    if (final == '~') {
        // VT220 CSI n ~ with xterm's modifier as the second parameter: CSI n ; m ~.
        if (const auto k = numberedKey(p.value(0, 0)))
            return key(*k, xtermModifiers(p.value(1, 1)));
        return {};
    }
    if (final == '$' || final == '^' || final == '@') {
        // rxvt: CSI n $, CSI n ^, CSI n @.
        if (p.count > 1) return {};
        if (const auto k = numberedKey(p.value(0, 0))) return key(*k, rxvtModifiers(final));
        return {};
    }
    if (final == '[' && p.count == 0) return SequenceMeaning{Kind::linuxFunction};
    if (final == 'Z' && p.count == 0) return key(plain(scan::tab), modifier::shift); // back tab
    if (final >= 'a' && final <= 'd' && p.count == 0) {
        // rxvt Shift+cursor keys: CSI a .. CSI d.
        return key(*letterKey(static_cast<char>(final - 'a' + 'A')), modifier::shift);
    }
    if (final == 'u') return SequenceMeaning{Kind::kittyKey};
    if (const auto k = letterKey(final)) {
        // xterm CSI A, CSI 1 ; m A (and the same for H F E P Q R S).
        if (p.count > 2 || p.value(0, 1) != 1) return {};
        return key(*k, xtermModifiers(p.value(1, 1)));
    }
    return {};
}

SequenceMeaning parseSs3(const SequenceParameters& p, char final) {
    if (p.privateMarker != 0 || p.intermediate != 0 || p.count > 2) return {};
    // Old xterm put the modifier alone after SS3 (SS3 5 P); newer ones send SS3 1 ; 5 P.
    const int mods = p.count == 2 ? p.value(1, 1) : p.value(0, 1);
    if (p.count == 2 && p.value(0, 1) != 1) return {};
    if (const auto k = letterKey(final)) return key(*k, xtermModifiers(mods));
    if (final >= 'a' && final <= 'd' && p.count == 0) {
        // rxvt Ctrl+cursor keys: SS3 a .. SS3 d.
        return key(*letterKey(static_cast<char>(final - 'a' + 'A')), modifier::ctrl);
    }
    if (p.count != 0) return {};
    // VT100 application keypad (xterm ctlseqs): SS3 p..y digits, j * k + m - n . o / M Enter.
    if (final >= 'p' && final <= 'y') {
        constexpr uint8_t digits[] = {scan::kp0, scan::kp1, scan::kp2, scan::kp3, scan::kp4,
                                      scan::kp5, scan::kp6, scan::kp7, scan::kp8, scan::kp9};
        return key(plain(digits[final - 'p']), 0);
    }
    switch (final) {
    case 'j':
        return key(plain(scan::kpStar), 0);
    case 'k':
        return key(plain(scan::kpPlus), 0);
    case 'm':
        return key(plain(scan::kpMinus), 0);
    case 'n':
        return key(plain(scan::kpDot), 0);
    case 'o':
        return key(grey(scan::slash), 0);
    case 'M':
        return key(grey(scan::enter), 0);
    default:
        return {};
    }
}

std::optional<KeyStroke> functionalKey(int number, char final) {
    if (final == '~') return numberedKey(number);
    if (number != 1) return std::nullopt;
    return letterKey(final);
}

std::optional<KeyStroke> parseLinuxFunction(char letter) {
    if (letter < 'A' || letter > 'E') return std::nullopt;
    return plain(functionKey(letter - 'A' + 1));
}

} // namespace pcp::terminal
