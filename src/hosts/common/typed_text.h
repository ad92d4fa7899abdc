// SPDX-License-Identifier: GPL-2.0-or-later
// Text as the keys that type it on a US keyboard, for hosts that receive text rather than
// keys (a paste).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace pcp::hosts {

// The US-layout key of a printable ASCII byte (0x20..0x7E); 0 for any other byte. Shifted
// symbols share their key's code.
uint8_t usLayoutScanCode(uint8_t ascii);
// The same for the German layout, the keyboard of the German edition: the key whose label
// shows the character (z and y trade places, < > | on the extra key beside the left Shift,
// AltGr characters on the key that has them).
uint8_t germanLayoutScanCode(uint8_t ascii);

// How a character is typed on the German keyboard: its key, and whether Shift or AltGr is held
// for it. nullopt for a character the keyboard has no key for. Characters are CP437 bytes.
struct LayoutStroke {
    uint8_t scan = 0;
    bool shift = false;
    bool altGr = false;
};
std::optional<LayoutStroke> germanLayoutStroke(uint8_t cp437);

// A character a host received as text, in the code page: the capital sharp s (U+1E9E, which a
// desktop gives for Caps Lock and the sharp s, and which the code page lacks) is the sharp s,
// as the PC's German keyboard left it under Caps Lock. nullopt for a character the code page
// lacks.
std::optional<uint8_t> typedCharacter(char32_t c);

// Caps Lock on a letter that came as text. The text says the case the host's own keyboard
// gave it, typed with or without its Caps Lock (typedWithCapsLock: false where the host
// cannot tell, as on a terminal that reports no lock states); where the course's Caps Lock
// differs (switched by a stand-in key the host's keyboard never saw), the letter changes
// case, as Caps Lock does on the PC: a to z and the code page's letters that have both cases
// (umlauts included). Every other character stays as it is. The one rule for every host.
uint8_t withCourseCapsLock(uint8_t cp437, bool typedWithCapsLock, bool courseCapsLock);
// The same on a key event: a press that names its character, or a character event.
void applyCourseCapsLock(platform::KeyEvent& event, bool typedWithCapsLock, bool courseCapsLock);

// UTF-8 text as key presses and releases, each naming its character: line ends become Enter
// (CR LF once), Tab stays Tab, characters the code page has but no US key types are pressed
// on no key (scan code 0), and what the code page lacks or no key types is dropped. At most
// maxCharacters are typed; *cut (when given) says whether more were left out.
std::vector<platform::KeyEvent> keysTypingText(std::string_view utf8,
                                               std::size_t maxCharacters = SIZE_MAX,
                                               bool* cut = nullptr);

} // namespace pcp::hosts
