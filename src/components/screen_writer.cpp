// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/screen_writer.h"

#include <algorithm>

#include "components/text_reader.h"

namespace pcp::components {

bool ScreenWriter::configure(std::span<const uint8_t> payload, std::string& error) {
    if (payload.size() != translate_.size()) {
        error = "translation table of " + std::to_string(payload.size()) + " bytes instead of 256";
        return false;
    }
    std::copy(payload.begin(), payload.end(), translate_.begin());
    configured_ = true;
    return true;
}

void ScreenWriter::drawUnit() {
    // Words are 16-bit, so sums of two of them cannot overflow an int.
    const int row = block[0];
    const int column = block[1];
    const int height = block[2];
    const int width = block[3];
    const int code = block[4];
    const int foreground = block[5];
    const int background = block[6];
    if (height <= 0 || width <= 0) return;

    const platform::Rect area{row, column, height, width};
    switch (code) {
    case codeBlank:
        video_.fill(area, ' ', platform::makeAttribute(foreground, background));
        return;
    case codeRecolour:
        video_.recolour(area, platform::makeAttribute(foreground, background));
        return;
    case codeScroll:
        // Both corners are inside the area, hence the extra line and column.
        video_.scrollUp(platform::Rect{row, column, height + 1, width + 1},
                        platform::makeAttribute(7, background));
        return;
    default:
        break;
    }

    const TextView text = reader_.fetchText(code - 1);
    const uint8_t attr = platform::makeAttribute(foreground, background);
    // Only the part of the rectangle on the screen is built; the text keeps its place.
    const int firstLine = std::max(0, 1 - row);
    const int lastLine = std::min(height, platform::Video::rows + 1 - row);
    const int firstChar = std::max(0, 1 - column);
    const int lastChar = std::min(width, platform::Video::columns + 1 - column);
    if (firstChar < lastChar) {
        std::string line;
        for (int k = firstLine; k < lastLine; ++k) {
            line.clear();
            const auto lineStart = static_cast<std::size_t>(k) * static_cast<std::size_t>(width);
            for (int j = firstChar; j < lastChar; ++j)
                line +=
                    static_cast<char>(translate_[text.at(lineStart + static_cast<std::size_t>(j))]);
            video_.putText(row + k, column + firstChar, line, attr);
        }
    }
    reader_.block[0] = 0;
}

} // namespace pcp::components
