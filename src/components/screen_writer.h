// SPDX-License-Identifier: GPL-2.0-or-later
// The screen writer: draws one display unit from its parameter block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/video.h"

namespace pcp::components {

class TextReader;

class ScreenWriter {
  public:
    static constexpr int16_t codeBlank = 0;
    static constexpr int16_t codeScroll = 254;
    static constexpr int16_t codeRecolour = 255;

    ScreenWriter(platform::Video& video, TextReader& reader) : video_(video), reader_(reader) {}

    // Takes its character translation table (256 bytes) from the payload of the PTSCNMRI.CIM
    // image. Until then every byte shows as itself.
    bool configure(std::span<const uint8_t> payload, std::string& error);

    // Words 1 to 8: row, column, height, width, text code, foreground (lines to scroll for
    // code 254), background, text reader entry.
    std::array<int16_t, 8> block{};
    // Draws the block: code 0 blanks the rectangle, 254 scrolls rows row..row+height and
    // columns column..column+width up one line (bottom line blank in grey on the background
    // of word 7; word 6 is not read, the course always scrolls one line), 255 recolours, any
    // other code shows text record code - 1 through the text reader, line after line, blanks
    // past its end, every character through the translation table, and then sets the
    // reader's word 1 to 0. Rows outside 1..25 are ignored and columns clipped to 1..80; a
    // height or width of 0 or less draws nothing; the cursor does not move. Word 8 is not
    // needed: the writer holds its reader.
    void drawUnit();

  private:
    platform::Video& video_;
    TextReader& reader_;
    static constexpr std::array<uint8_t, 256> identity() {
        std::array<uint8_t, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
        return table;
    }
    std::array<uint8_t, 256> translate_ = identity();
    bool configured_ = false;
};

} // namespace pcp::components
