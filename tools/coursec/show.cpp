// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/show.h"

#include <algorithm>

#include "platform/cp437.h"

namespace pcp::coursec {

// Paints one page of a module into a video screen and reads a screen back as text. drawPage goes
// from the page to its unit numbers, from each unit to the record that holds its text, and cuts
// that text into rows of the unit's width. screenText takes the characters alone from such a
// screen, so colours do not show in its result.
void drawPage(const course::ModuleData& data, int page, Display display, platform::Video& video) {
    const bool mono = display == Display::mono;
    video.setAdapter(mono ? platform::Adapter::mono : platform::Adapter::colour);
    video.setColours(7, 0);
    video.clear();
    const auto entries = data.pages.find(page);
    if (entries == data.pages.end()) return;
    for (const int number : entries->second) {
        if (number <= 0) break; // the table's end mark
        const auto unit = data.units.find(number);
        if (unit == data.units.end()) continue;
        const course::ModuleData::Unit& u = unit->second;
        const int recordNumber = u.textLink > 0 ? u.textLink : number;
        const auto record = data.records.find(recordNumber);
        // A missing record reads as empty text, so the unit's rectangle is still filled with
        // blanks in its own colours.
        const std::string empty;
        const std::string& text = record == data.records.end() ? empty : record->second.text;
        const uint8_t attr = mono ? platform::makeAttribute(u.monoForeground, u.monoBackground)
                                  : platform::makeAttribute(u.foreground, u.background);
        // The compiler keeps rectangles on the screen; anything else is not drawn.
        if (u.width <= 0 || u.width > platform::Video::columns || u.height > platform::Video::rows)
            continue;
        const auto width = static_cast<std::size_t>(u.width);
        for (int line = 0; line < u.height; ++line) {
            // The record is read line after line; past its end the unit shows blanks.
            std::string row(width, ' ');
            const std::size_t start = static_cast<std::size_t>(line) * width;
            if (start < text.size())
                row.replace(0, std::min(width, text.size() - start), text, start, width);
            video.putText(u.row + line, u.column, row, attr);
        }
    }
}

std::string screenText(const platform::Video& video) {
    std::string out;
    for (int row = 1; row <= platform::Video::rows; ++row) {
        std::string bytes;
        for (int column = 1; column <= platform::Video::columns; ++column)
            bytes += static_cast<char>(video.charAt(row, column));
        out += platform::cp437ToUtf8(bytes);
        out += '\n';
    }
    return out;
}

} // namespace pcp::coursec
