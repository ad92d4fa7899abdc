// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pcp::platform {

// The Unicode character the PC shows for a CP437 byte (0 is shown as a blank).
char32_t cp437ToUnicode(uint8_t byte);
// The CP437 byte for a Unicode character, if the code page has it.
std::optional<uint8_t> unicodeToCp437(char32_t c);
// A CP437 string as UTF-8.
std::string cp437ToUtf8(std::string_view bytes);
// Decodes the UTF-8 character at bytes[at] and moves at past it. False, leaving at as it
// was, on a malformed, overlong or cut-off sequence, a surrogate or a code point past U+10FFFF.
bool decodeUtf8(std::string_view bytes, std::size_t& at, char32_t& out);
// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c);

} // namespace pcp::platform
