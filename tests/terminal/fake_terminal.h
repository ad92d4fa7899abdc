// SPDX-License-Identifier: GPL-2.0-or-later
// A small terminal for tests: applies the sequences the painter sends (CUP, ED 2, SGR,
// DECTCEM, DECSCUSR, DECSTBM with LF and RI, printable UTF-8) to a grid, so tests check what a
// user would see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/screen_painter.h"

namespace pcp::terminal::testing {

// Interprets terminal output and keeps the resulting screen as a grid of cells with their colours
// and underline. Bytes enter through write(), which splits them into line moves, control sequences
// and printable characters; control() and sgr() change the cursor, scrolling region and current
// attributes, and print() stamps those attributes into the cell under the cursor. Cursor, region
// and attributes last from one write to the next, as on a real terminal. Tests then read the grid
// and the public counters.
struct FakeCell {
    char32_t ch = U' ';
    std::string foreground = "39"; // the SGR that set it, "38;2;r;g;b" for 24-bit
    std::string background = "49";
    bool underline = false;
};

class FakeTerminal : public OutputSink {
  public:
    FakeTerminal(int columns, int rows)
        : columns(columns), rows(rows), grid(static_cast<std::size_t>(columns * rows)) {}

    // No half-read sequence is carried over to the next call, so each escape sequence and each
    // UTF-8 character must lie whole within one write.
    void write(std::string_view bytes) override {
        ++writes;
        lastWrite = std::string(bytes);
        printedInLastWrite = 0;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                reverseIndex();
                i += 2;
                continue;
            }
            if (c == '\n') {
                lineFeed();
                ++i;
                continue;
            }
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t j = i + 2;
                // Parameters run up to the first byte from 0x40 to 0x7E, which names the command:
                // ESC [ 5;10H gives the parameters 5;10 and the final byte H.
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E))
                    ++j;
                if (j >= bytes.size()) break;
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
                continue;
            }
            char32_t cp = c;
            // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For
            // E2 86 93, two follow, the mask is 0x0F, and 2, 6 and 0x13 combine to U+2193.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra) cp = c & (0x3F >> extra);
            for (int k = 0; k < extra && i + 1 < bytes.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3F);
            // The loop above leaves the index on the character's last byte, so this step moves
            // past it.
            ++i;
            print(cp);
        }
    }

    // There is no range check: row and column must lie within the grid. With 80 columns, row 2,
    // column 3 is index 82.
    const FakeCell& at(int row, int column) const { // 1-based
        return grid[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }
    std::u32string rowText(int row) const {
        std::u32string s;
        for (int c = 1; c <= columns; ++c)
            s += at(row, c).ch;
        return s;
    }

    int columns;
    int rows;
    std::vector<FakeCell> grid;
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = true;
    int cursorStyle = 0;
    int writes = 0;
    // Counts characters, not bytes, and starts again at each write, so a test can tell how much of
    // the screen was repainted.
    int printedInLastWrite = 0;
    std::string lastWrite;

    int scrollTop = 1; // the scrolling region (DECSTBM)
    // Zero stands for the last row of the grid; regionBottom() resolves it.
    int scrollBottom = 0;

  private:
    int regionBottom() const { return scrollBottom == 0 ? rows : scrollBottom; }
    // Moving from 2 to 5 with step 1, row 2 takes row 3, row 3 takes row 4, row 4 takes row 5, and
    // row 5 is cleared. Walking in this direction reads each row before it is overwritten. The
    // step must point from `from` towards `to`, or the loop would miss its end.
    void moveLines(int from, int to, int step) { // rows from..to take the row step further on
        for (int r = from; r != to; r += step)
            for (int c = 1; c <= columns; ++c)
                grid[static_cast<std::size_t>((r - 1) * columns + c - 1)] =
                    grid[static_cast<std::size_t>((r + step - 1) * columns + c - 1)];
        for (int c = 1; c <= columns; ++c)
            grid[static_cast<std::size_t>((to - 1) * columns + c - 1)] =
                FakeCell{U' ', "39", background, false};
    }
    // Only the row changes; the column stays, as there is no implied carriage return. At the
    // region's bottom the region scrolls, and on the grid's last row outside the region nothing
    // moves.
    void lineFeed() {
        if (cursorRow == regionBottom())
            moveLines(scrollTop, regionBottom(), 1);
        else if (cursorRow < rows)
            ++cursorRow;
    }
    // The mirror image of lineFeed(): at the top of the region the lines move down and the top row
    // is cleared.
    void reverseIndex() {
        if (cursorRow == scrollTop)
            moveLines(regionBottom(), scrollTop, -1);
        else if (cursorRow > 1)
            --cursorRow;
    }
    // A character outside the grid is counted but not stored. In the last column the cursor stays
    // put, so further characters overwrite that cell.
    void print(char32_t cp) {
        ++printedInLastWrite;
        if (cursorRow >= 1 && cursorRow <= rows && cursorColumn >= 1 && cursorColumn <= columns) {
            FakeCell& cell =
                grid[static_cast<std::size_t>((cursorRow - 1) * columns + (cursorColumn - 1))];
            cell = FakeCell{cp, foreground, background, underline};
        }
        if (cursorColumn < columns) ++cursorColumn; // autowrap is off
    }

    static std::vector<std::string> split(std::string_view params) {
        // Starts with one empty entry, so p[0] exists even for a sequence without parameters, and
        // \"5;\" gives \"5\" and an empty second entry.
        std::vector<std::string> out(1);
        for (char ch : params) {
            if (ch == ';')
                out.emplace_back();
            else
                out.back() += ch;
        }
        return out;
    }

    void control(std::string_view params, char final) {
        const auto p = split(params);
        if (final == 'H') {
            // A missing or empty coordinate means 1, so a bare ESC [ H goes to the top left
            // corner.
            cursorRow = p[0].empty() ? 1 : std::stoi(p[0]);
            cursorColumn = p.size() < 2 || p[1].empty() ? 1 : std::stoi(p[1]);
        } else if (final == 'J' && params == "2") {
            // Cleared cells take the current background colour, and the cursor stays where it is.
            for (auto& cell : grid)
                cell = FakeCell{U' ', "39", background, false};
        } else if (final == 'h' && params == "?25") {
            cursorVisible = true;
        } else if (final == 'l' && params == "?25") {
            cursorVisible = false;
        } else if (final == 'q') {
            // The cursor style sequence has a space before its q, which ends up as the last
            // parameter character and is cut off here: \"2 \" gives 2.
            cursorStyle = std::stoi(std::string(params.substr(0, params.size() - 1)));
        } else if (final == 'm') {
            sgr(p);
        } else if (final == 'r') {
            scrollTop = p[0].empty() ? 1 : std::stoi(p[0]);
            scrollBottom = p.size() < 2 || p[1].empty() ? 0 : std::stoi(p[1]);
            // Setting the scrolling region also sends the cursor home, so a painter has to
            // position it again afterwards.
            cursorRow = cursorColumn = 1;
        }
    }

    void sgr(const std::vector<std::string>& p) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            // An empty parameter counts as 0, which makes a bare ESC [ m a full reset.
            const int n = p[i].empty() ? 0 : std::stoi(p[i]);
            if (n == 0) {
                foreground = "39";
                background = "49";
                underline = false;
            } else if (n == 4) {
                underline = true;
            } else if (n == 24) {
                underline = false;
            } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == "2") {
                (n == 38 ? foreground : background) =
                    std::to_string(n) + ";2;" + p[i + 2] + ";" + p[i + 3] + ";" + p[i + 4];
                // Skips the 2 and the three colour values. Otherwise they would be read as codes
                // of their own, and a red value of 4 would switch underline on.
                i += 4;
            } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
                foreground = p[i];
            } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
                background = p[i];
            }
        }
    }

    // The attributes for the characters still to be printed; changing them leaves cells already in
    // the grid as they are.
    std::string foreground = "39";
    std::string background = "49";
    bool underline = false;
};

} // namespace pcp::terminal::testing
