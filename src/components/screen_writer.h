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

    // Takes its character translation table from the PTSCNMRI.CIM image.
    bool configure(std::span<const uint8_t> image, std::string& error);

    // Words 1 to 8: row, column, height, width, text code, foreground (lines to scroll for
    // code 254), background, text reader entry.
    std::array<int16_t, 8> block{};
    // Draws the block: code 0 blanks the rectangle, 254 scrolls rows row..row+height and
    // columns column..column+width up one line (bottom line blank), 255 recolours, any other
    // code shows that text record. Rows outside 1..25 are ignored; the cursor does not move.
    void drawUnit();

  private:
    platform::Video& video_;
    TextReader& reader_;
    std::array<uint8_t, 256> translate_{};
    bool configured_ = false;
};

} // namespace pcp::components
