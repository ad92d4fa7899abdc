// SPDX-License-Identifier: GPL-2.0-or-later
// Text as the keys that type it on a US keyboard, for hosts that receive text rather than
// keys (a paste).
#pragma once

#include <cstddef>
#include <cstdint>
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

// UTF-8 text as key presses and releases, each naming its character: line ends become Enter
// (CR LF once), Tab stays Tab, characters the code page has but no US key types are pressed
// on no key (scan code 0), and what the code page lacks or no key types is dropped. At most
// maxCharacters are typed; *cut (when given) says whether more were left out.
std::vector<platform::KeyEvent> keysTypingText(std::string_view utf8,
                                               std::size_t maxCharacters = SIZE_MAX,
                                               bool* cut = nullptr);

} // namespace pcp::hosts
