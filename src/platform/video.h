// SPDX-License-Identifier: GPL-2.0-or-later
// Video memory of the emulated PC: the 80 x 25 text screen, cursor and colours.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace pcp::platform {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);

enum class Adapter : uint8_t { colour, mono };

// A rectangle in 1-based screen coordinates.
struct Rect {
    int row = 1;
    int column = 1;
    int height = 0;
    int width = 0;
};

struct Cursor {
    int row = 1;    // 1-based
    int column = 1; // 1-based
    bool visible = false;
    uint8_t startLine = 6; // scan lines of the 8 x 8 character cell the PC programs
    uint8_t endLine = 7;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Builds a text-mode attribute byte from the course's colour numbers: foreground 0..15
// (16..31 blinking), background 0..7, or 0..15 when blinking is switched off.
constexpr uint8_t makeAttribute(int foreground, int background) {
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x0F) << 4) |
                                ((foreground & 0x10) ? 0x80 : 0));
}

class Video {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    Video();

    // Current colours used by clear() and writeText().
    void setColours(int foreground, int background);
    void setBorder(int border);
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return border_; }
    uint8_t currentAttribute() const { return makeAttribute(foreground_, background_); }

    // Blinking foreground (true, the PC's default) or bright backgrounds (false).
    void setBlinkEnabled(bool enabled);
    bool blinkEnabled() const { return blinkEnabled_; }

    void setAdapter(Adapter adapter);
    Adapter adapter() const { return adapter_; }

    // Fills the whole screen with blanks in the current colours; the cursor goes home.
    void clear();
    // Writes bytes at (row, column) in the current colours: no wrap, clipped at column 80,
    // rows outside 1..25 ignored. The cursor is left after the last character written.
    void writeText(int row, int column, std::string_view text);
    void writeText(int row, int column, std::string_view text, uint8_t attr);
    // Writes bytes in attr with the same clipping, leaving the cursor where it is.
    void putText(int row, int column, std::string_view text, uint8_t attr);
    void putCell(int row, int column, Cell cell);
    // Rectangle operations, clipped to the screen.
    void recolour(const Rect& r, uint8_t attr);
    void fill(const Rect& r, uint8_t ch, uint8_t attr);
    // Moves the rectangle's lines up (or down) by one; the freed line is blank in attr.
    void scrollUp(const Rect& r, uint8_t attr);
    void scrollDown(const Rect& r, uint8_t attr);

    Cell cellAt(int row, int column) const;
    uint8_t charAt(int row, int column) const { return cellAt(row, column).ch; }

    void setCursorPosition(int row, int column);
    void setCursorVisible(bool visible);
    void setCursorShape(uint8_t startLine, uint8_t endLine);
    const Cursor& cursor() const { return cursor_; }

    const std::array<Cell, rows * columns>& cells() const { return cells_; }

    // The scrolls done, numbered, so that a host whose display can move lines (a terminal)
    // sends a scroll rather than every cell again. Any number of hosts can each ask for the
    // ones since they last looked.
    struct Scroll {
        int top = 1;    // first and last row moved, 1-based
        int bottom = 1;
        int left = 1;   // first and last column moved
        int right = 1;
        bool up = true;
    };
    static constexpr int scrollLogSize = 8;
    struct ScrollLog {
        std::array<Scroll, scrollLogSize> scrolls{};
        int count = 0; // 0 as well when more came than the log holds
    };
    // The scrolls after the first `seen` ones, oldest first (none when more came since than
    // the log holds: the host then compares cells); seen becomes the number done so far.
    ScrollLog scrollsSince(uint64_t& seen) const;
    // The cells of each row, numbered as generation() was when one of them last changed:
    // a host that drew the screen at generation g need not look at a row whose number is
    // at most g (blink phases and the cursor, which change no cell, aside).
    uint64_t rowGeneration(int row) const { return rowGenerations_[static_cast<std::size_t>(row - 1)]; }
    // Grows on every change to cells, cursor, border, blink mode or adapter; a write that
    // leaves them as they were is no change. Hosts compare it with the value they last drew.
    uint64_t generation() const { return generation_; }

  private:
    static bool onScreen(int row, int column) {
        return row >= 1 && row <= rows && column >= 1 && column <= columns;
    }
    Cell& at(int row, int column) { return cells_[(row - 1) * columns + (column - 1)]; }
    // Puts the bytes of a row (clipped); answers the column after the last one.
    int putRun(int row, int column, std::string_view text, uint8_t attr);
    void touch() { ++generation_; }
    // Writes one cell; only a cell that really changes counts as a change.
    void set(Cell& cell, Cell value) {
        if (cell == value) return;
        cell = value;
        touch();
        rowGenerations_[static_cast<std::size_t>(&cell - cells_.data()) / columns] = generation_;
    }

    std::array<Cell, rows * columns> cells_{};
    Cursor cursor_{};
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
    bool blinkEnabled_ = true;
    Adapter adapter_ = Adapter::colour;
    uint64_t generation_ = 1;
    std::array<uint64_t, rows> rowGenerations_{};
    std::array<Scroll, scrollLogSize> scrolls_{}; // the last ones, scrollCount_ % size next
    uint64_t scrollCount_ = 0;
    void logScroll(int top, int bottom, int left, int right, bool up);
};

} // namespace pcp::platform
