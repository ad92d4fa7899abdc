// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/typed_text.h"

#include <array>

#include "platform/cp437.h"

namespace pcp::hosts {

namespace {

// Scan codes of the US layout for 0x20..0x7E.
constexpr std::array<uint8_t, 95> usScanCodes = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51,
    12, 52, 53,                                         // space ! " # $ % & ' ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,             // 0..9
    39, 39, 51, 13, 52, 53, 3,                          // : ; < = > ? @
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // N..Z
    26, 43, 27, 7,  12, 41,                             // [ \ ] ^ _ `
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // n..z
    26, 43, 27, 41};                                    // { | } ~

// Scan codes of the German layout for 0x20..0x7E.
constexpr std::array<uint8_t, 95> germanScanCodes = {
    57, 2,  3,  43, 5,  6,  7,  43, 9,  10, 27, 27, 51,
    53, 52, 8,                                          // space ! " # $ % & ' ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,             // 0..9
    52, 51, 86, 11, 86, 12, 16,                         // : ; < = > ? @
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 44, 21, // N..Z
    9,  12, 10, 41, 53, 13,                             // [ \ ] ^ _ `
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 44, 21, // n..z
    8,  86, 11, 27};                                    // { | } ~

// Adds two events for one character, a press and then its release. keysTypingText relies on that
// pairing when it counts characters as half the size of the vector, so a stroke must stay exactly
// two events.
void stroke(std::vector<platform::KeyEvent>& out, uint8_t scan, int16_t character) {
    platform::KeyEvent press;
    press.type = platform::KeyEvent::Type::press;
    press.scan = scan;
    press.character = character;
    out.push_back(press);
    platform::KeyEvent release;
    release.type = platform::KeyEvent::Type::release;
    release.scan = scan;
    out.push_back(release);
}

// The code page's letters with both cases, small and capital.
constexpr std::array<std::array<uint8_t, 2>, 8> casePairs = {{
    {0x87, 0x80}, // ç Ç
    {0x81, 0x9A}, // ü Ü
    {0x82, 0x90}, // é É
    {0x84, 0x8E}, // ä Ä
    {0x86, 0x8F}, // å Å
    {0x91, 0x92}, // æ Æ
    {0x94, 0x99}, // ö Ö
    {0xA4, 0xA5}, // ñ Ñ
}};

// ASCII letters sit 32 apart ('a' 0x61, 'A' 0x41); the others are looked up in both columns of
// casePairs. A byte found in neither, such as a digit or 0xE1 (ß), comes back unchanged.
uint8_t otherCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    for (const auto& pair : casePairs) {
        if (c == pair[0]) return pair[1];
        if (c == pair[1]) return pair[0];
    }
    return c;
}

} // namespace

// The key comes from the German table and the modifiers from the two lists below. '@' gives scan
// code 16 with AltGr, '?' gives 12 with Shift, and '#' is in neither list, so it is 43 alone.
std::optional<LayoutStroke> germanLayoutStroke(uint8_t c) {
    // Shifted and AltGr characters of the German keyboard's ASCII; the rest is typed plain.
    constexpr std::string_view shifted = "!\"$%&'()*/:;=>?_`";
    constexpr std::string_view altGr = "@[\\]{|}~";
    if (c >= 0x20 && c <= 0x7E) {
        const char ch = static_cast<char>(c);
        LayoutStroke k;
        k.scan = germanLayoutScanCode(c);
        k.shift = (ch >= 'A' && ch <= 'Z') || shifted.find(ch) != std::string_view::npos;
        k.altGr = altGr.find(ch) != std::string_view::npos;
        return k;
    }
    // Beyond ASCII the bytes have no table. These keys are shared with plain characters: ² is the
    // 2 key (3) with AltGr, µ the m key (50) with AltGr.
    switch (c) {
    case 0x84: // ä
        return LayoutStroke{40, false, false};
    case 0x8E: // Ä
        return LayoutStroke{40, true, false};
    case 0x94: // ö
        return LayoutStroke{39, false, false};
    case 0x99: // Ö
        return LayoutStroke{39, true, false};
    case 0x81: // ü
        return LayoutStroke{26, false, false};
    case 0x9A: // Ü
        return LayoutStroke{26, true, false};
    case 0xE1: // ß
        return LayoutStroke{12, false, false};
    case 0x15: // §
        return LayoutStroke{4, true, false};
    case 0xF8: // °
        return LayoutStroke{41, true, false};
    case 0xFD: // ²
        return LayoutStroke{3, false, true};
    case 0xE6: // µ
        return LayoutStroke{50, false, true};
    default:
        return std::nullopt;
    }
}

// The capital sharp s is replaced before the lookup, because the lookup would find nothing for it.
std::optional<uint8_t> typedCharacter(char32_t c) {
    constexpr char32_t capitalSharpS = 0x1E9E;
    if (c == capitalSharpS) c = 0xDF;
    return platform::unicodeToCp437(c);
}

// Only a difference between the two states matters, not which one is on. 'a' typed without Caps
// Lock becomes 'A' when the course has it on, and 'A' typed with it becomes 'a' when the course
// has it off.
uint8_t withCourseCapsLock(uint8_t cp437, bool typedWithCapsLock, bool courseCapsLock) {
    return typedWithCapsLock == courseCapsLock ? cp437 : otherCase(cp437);
}

void applyCourseCapsLock(platform::KeyEvent& event, bool typedWithCapsLock, bool courseCapsLock) {
    using Type = platform::KeyEvent::Type;
    // Releases pass through untouched. The range check below keeps an event that names no byte
    // from being cut down to one by the cast.
    if (event.type != Type::press && event.type != Type::character) return;
    if (event.character < 0 || event.character > 0xFF) return;
    event.character = withCourseCapsLock(static_cast<uint8_t>(event.character), typedWithCapsLock,
                                         courseCapsLock);
}

uint8_t usLayoutScanCode(uint8_t ascii) {
    // The check keeps the index within the 95 entries, 0 for the space to 94 for '~'.
    if (ascii < 0x20 || ascii > 0x7E) return 0;
    return usScanCodes[ascii - 0x20];
}

uint8_t germanLayoutScanCode(uint8_t ascii) {
    if (ascii < 0x20 || ascii > 0x7E) return 0;
    return germanScanCodes[ascii - 0x20];
}

// Decodes one character per round and appends its stroke. The limit is checked only while input
// remains, so "ab" with a limit of 2 leaves *cut false and "abc" sets it.
std::vector<platform::KeyEvent> keysTypingText(std::string_view utf8, std::size_t maxCharacters,
                                               bool* cut) {
    std::vector<platform::KeyEvent> out;
    bool afterCr = false;
    std::size_t at = 0;
    if (cut != nullptr) *cut = false;
    while (at < utf8.size()) {
        if (out.size() / 2 >= maxCharacters) {
            if (cut != nullptr) *cut = true;
            break;
        }
        char32_t c = 0;
        if (!platform::decodeUtf8(utf8, at, c)) {
            // Moving on by one byte keeps the loop from standing still on malformed input.
            ++at; // a broken byte is dropped
            continue;
        }
        const bool cr = c == U'\r';
        // A line feed right after a carriage return matches no branch here and vanishes, so CR LF
        // gives one Enter, while CR LF LF gives two. Other control characters and 0x7F match no
        // branch either.
        if (cr || (c == U'\n' && !afterCr)) {
            stroke(out, platform::scan::enter, 0x0D);
        } else if (c == U'\t') {
            stroke(out, platform::scan::tab, 0x09);
        } else if (c >= 0x20 && c <= 0x7E) {
            stroke(out, usLayoutScanCode(static_cast<uint8_t>(c)), static_cast<int16_t>(c));
        } else if (c >= 0x80) {
            // Scan code 0 goes with the character because no US key stands for it.
            if (const auto byte = typedCharacter(c)) stroke(out, 0, *byte);
        }
        // Updated for dropped characters too, so only a line feed directly following the carriage
        // return is swallowed.
        afterCr = cr;
    }
    return out;
}

} // namespace pcp::hosts
