// SPDX-License-Identifier: GPL-2.0-or-later
// Script key names and the US keyboard layout used by `type`.
#include <array>
#include <cctype>
#include <string>

#include "hosts/common/typed_text.h"
#include "hosts/headless/script.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace pcp::hosts {

namespace scan = platform::scan;

namespace {

// Turns script text into scan codes in two ways: whole key names for chords and single presses,
// and single characters for typing. Both the name lookup and the US layout draw on the same letter
// and digit codes, while the German layout takes its strokes from a shared helper after converting
// the character to code page 437. The tables are constant and the functions keep no state, so
// calls may come in any order. A name or character without a key gives an empty optional.
struct NamedKey {
    std::string_view name;
    ScriptKey key;
};

// Searched from the top, before the rules for letters, digits, F keys and keypad digits, so an
// entry here wins over them. The second value is the extended flag: Home carries it and KP7 does
// not, which keeps the two apart.
constexpr NamedKey namedKeys[] = {
    {"Esc", {scan::esc, false}},
    {"Backspace", {scan::backspace, false}},
    {"Tab", {scan::tab, false}},
    {"Enter", {scan::enter, false}},
    {"Space", {scan::space, false}},
    {"Minus", {scan::minus, false}},
    {"Equals", {scan::equals, false}},
    {"LeftBracket", {scan::leftBracket, false}},
    {"RightBracket", {scan::rightBracket, false}},
    {"Semicolon", {scan::semicolon, false}},
    {"Quote", {scan::quote, false}},
    {"Backquote", {scan::backquote, false}},
    {"Backslash", {scan::backslash, false}},
    {"Comma", {scan::comma, false}},
    {"Period", {scan::period, false}},
    {"Slash", {scan::slash, false}},
    {"LShift", {scan::leftShift, false}},
    {"RShift", {scan::rightShift, false}},
    {"Shift", {scan::leftShift, false}},
    {"Ctrl", {scan::ctrl, false}},
    {"Alt", {scan::alt, false}},
    {"CapsLock", {scan::capsLock, false}},
    {"NumLock", {scan::numLock, false}},
    {"ScrollLock", {scan::scrollLock, false}},
    {"PrtSc", {scan::printScreen, true}},
    {"Break", {scan::pauseBreak, true}},
    {"Home", {scan::home, true}},
    {"End", {scan::end, true}},
    {"PgUp", {scan::pgUp, true}},
    {"PgDn", {scan::pgDn, true}},
    {"Up", {scan::up, true}},
    {"Down", {scan::down, true}},
    {"Left", {scan::left, true}},
    {"Right", {scan::right, true}},
    {"Ins", {scan::ins, true}},
    {"Del", {scan::del, true}},
    {"KPDot", {scan::kpDot, false}},
    {"KPPlus", {scan::kpPlus, false}},
    {"KPMinus", {scan::kpMinus, false}},
    {"KPStar", {scan::kpStar, false}},
    {"IntlBackslash", {scan::iso102, false}},
};

// Letters in alphabetical order, by scan code.
constexpr std::array<uint8_t, 26> letterScans = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit itself, so the order must stay 0 to 9.
constexpr std::array<uint8_t, 10> keypadDigits = {scan::kp0, scan::kp1, scan::kp2, scan::kp3,
                                                  scan::kp4, scan::kp5, scan::kp6, scan::kp7,
                                                  scan::kp8, scan::kp9};

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts to unsigned char matter: tolower is undefined for a negative char, which a
    // non-ASCII byte in a script can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes 0 to 9. Zero has its own code because the formula counts up from the 1 key: 7 gives digit1
// + 6.
uint8_t digitScan(int digit) {
    return static_cast<uint8_t>(digit == 0 ? scan::digit0 : scan::digit1 + digit - 1);
}

// Printable ASCII on the US layout: the unshifted and shifted character of each key.
struct LayoutKey {
    char plain;
    char shifted;
    uint8_t scan;
};
// The size must match the number of rows: a spare row would be all zeros and make the NUL
// character match scan code 0.
constexpr std::array<LayoutKey, 11> punctuation = {{
    {'-', '_', scan::minus},
    {'=', '+', scan::equals},
    {'[', '{', scan::leftBracket},
    {']', '}', scan::rightBracket},
    {';', ':', scan::semicolon},
    {'\'', '"', scan::quote},
    {'`', '~', scan::backquote},
    {'\\', '|', scan::backslash},
    {',', '<', scan::comma},
    {'.', '>', scan::period},
    {'/', '?', scan::slash},
}};
// The position is the digit whose key bears the character: '%' is at 5, so it is Shift with the 5
// key.
constexpr std::string_view shiftedDigits = ")!@#$%^&*(";

} // namespace

std::optional<ScriptKey> keyByName(std::string_view name) {
    for (const NamedKey& k : namedKeys)
        if (equalNoCase(name, k.name)) return k.key;
    // Upper-casing first lets one range serve both cases: "d" becomes 'D', index 3, scan code 32.
    // Punctuation has no rule here and needs its table name, such as Minus.
    if (name.size() == 1) {
        const auto c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return ScriptKey{letterScans[c - 'A'], false};
        if (c >= '0' && c <= '9') return ScriptKey{digitScan(c - '0'), false};
    }
    // "F" alone has already returned as the letter. Comparing with the printed number accepts
    // exactly F1 to F10, so "F01" and "F11" find nothing; "F5" gives f1 + 4.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const std::string_view number = name.substr(1);
        for (int n = 1; n <= 10; ++n)
            if (number == std::to_string(n))
                return ScriptKey{static_cast<uint8_t>(scan::f1 + n - 1), false};
    }
    // The exact length keeps the index within 0 to 9; KPDot and the other keypad names were found
    // in the table.
    if (name.size() == 3 && equalNoCase(name.substr(0, 2), "KP") && name[2] >= '0' &&
        name[2] <= '9')
        return ScriptKey{keypadDigits[name[2] - '0'], false};
    return std::nullopt;
}

// Leaves character at -1 throughout, since the handler's own US layout already gives the right
// one.
std::optional<TypedKey> usLayoutKey(char32_t c) {
    if (c >= 'a' && c <= 'z') return TypedKey{{letterScans[c - 'a'], false}, false};
    if (c >= 'A' && c <= 'Z') return TypedKey{{letterScans[c - 'A'], false}, true};
    if (c >= '0' && c <= '9') return TypedKey{{digitScan(static_cast<int>(c - '0')), false}, false};
    if (c == ' ') return TypedKey{{scan::space, false}, false};
    if (c == '\t') return TypedKey{{scan::tab, false}, false};
    for (std::size_t d = 0; d < shiftedDigits.size(); ++d)
        if (c == static_cast<char32_t>(shiftedDigits[d]))
            return TypedKey{{digitScan(static_cast<int>(d)), false}, true};
    for (const LayoutKey& k : punctuation) {
        if (c == static_cast<char32_t>(k.plain)) return TypedKey{{k.scan, false}, false};
        if (c == static_cast<char32_t>(k.shifted)) return TypedKey{{k.scan, false}, true};
    }
    // A newline also ends here, as no rule maps it to Enter.
    return std::nullopt;
}

std::optional<TypedKey> germanLayoutKey(char32_t c) {
    // Space and tab are answered before the code page conversion, with their character set as for
    // the other German keys.
    if (c == ' ') return TypedKey{{scan::space, false}, false, false, ' '};
    if (c == '\t') return TypedKey{{scan::tab, false}, false, false, '\t'};
    const auto cp437 = platform::unicodeToCp437(c);
    if (!cp437) return std::nullopt;
    const auto stroke = germanLayoutStroke(*cp437);
    // A stroke with scan code 0 counts as no key, just like a missing stroke.
    if (!stroke || stroke->scan == 0) return std::nullopt;
    return TypedKey{{stroke->scan, false}, stroke->shift, stroke->altGr,
                    static_cast<int16_t>(*cp437)};
}

} // namespace pcp::hosts
