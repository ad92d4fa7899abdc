// SPDX-License-Identifier: GPL-2.0-or-later
// PSF console fonts: the loader behind loadPsfFont, with a report of the CP437 characters the
// font has no glyph for (the build tool names them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/screen_image.h"

namespace pcp::render {

// Largest font file accepted, after decompression.
inline constexpr std::size_t psfMaxBytes = 4u << 20;

// As loadPsfFont; missingCp437 receives every CP437 byte whose Unicode character the font's
// table lacks (those take the glyph at their own index, or a blank past the font's end).
// Glyphs narrower than 8 or lower than 16 pixels are placed centred in an 8 x 16 cell.
bool loadPsfFont(const std::vector<uint8_t>& bytes, Font& out, std::string& error,
                 std::vector<uint8_t>& missingCp437);

} // namespace pcp::render
