// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/utf8.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace pcp::coursec {

// Works through one lead byte at a time and stops at the first bad sequence; chars then keeps what
// was decoded before it, so its size plus one is the error column, counted in characters rather
// than bytes.
DecodedLine decodeUtf8(std::string_view bytes) {
    DecodedLine out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            // Reached by a stray continuation byte (0x80 to 0xBF) or by 0xF8 and above.
            out.errorColumn = static_cast<int>(out.chars.size()) + 1;
            out.error = "invalid UTF-8 byte";
            return out;
        }
        for (int k = 1; k <= extra; ++k) {
            // The length test must come first, so a sequence cut off by the end of the line is
            // never read past it.
            if (i + k >= bytes.size() || (static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) {
                out.errorColumn = static_cast<int>(out.chars.size()) + 1;
                out.error = "invalid UTF-8 sequence";
                return out;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        }
        // C0 80 decodes to 0, below its least of 0x80, so it is refused as overlong.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.errorColumn = static_cast<int>(out.chars.size()) + 1;
            out.error = "invalid UTF-8 sequence";
            return out;
        }
        out.chars += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string describeChar(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // Control characters would garble a message, so they appear as the code alone.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return code;
    std::string out = "\"";
    platform::appendUtf8(out, c);
    return out + "\" (" + code + ")";
}

} // namespace pcp::coursec
