// SPDX-License-Identifier: GPL-2.0-or-later
// Strict UTF-8 decoding of one source line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pcp::coursec {

struct DecodedLine {
    std::u32string chars;
    // When the bytes are not valid UTF-8: the 1-based character column of the first bad
    // sequence (0 when the line is valid) and what is wrong with it.
    int errorColumn = 0;
    std::string error;
};

// Refuses overlong forms, surrogates, code points past U+10FFFF and cut-off sequences.
DecodedLine decodeUtf8(std::string_view bytes);

// A character for a message: itself when printable ASCII or above, else U+XXXX.
std::string describeChar(char32_t c);

} // namespace pcp::coursec
