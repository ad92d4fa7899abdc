// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/video.h"

#include <algorithm>

namespace pcp::platform {

// After the constructor's direct fill, cells change only through set(), which compares first, so a
// write that leaves a cell as it was raises neither generation_ nor the row's number. Text is
// clipped in putRun() and rectangles in clip() before at() indexes the array, because at() checks
// nothing itself. The scrolls are ordinary cell copies that also leave a record in a small ring,
// from which scrollsSince() serves each caller by that caller's own count.
Video::Video() { cells_.fill(Cell{' ', 0x07}); }

// No touch() here: the colours show only through later writes, and those count their own changes.
void Video::setColours(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
}

void Video::setBorder(int border) {
    if (border_ != border) touch();
    border_ = border;
}

void Video::setBlinkEnabled(bool enabled) {
    if (blinkEnabled_ != enabled) touch();
    blinkEnabled_ = enabled;
}

void Video::setAdapter(Adapter adapter) {
    if (adapter_ != adapter) touch();
    adapter_ = adapter;
}

void Video::clear() {
    fill(Rect{1, 1, rows, columns}, ' ', currentAttribute());
    setCursorPosition(1, 1);
}

void Video::writeText(int row, int column, std::string_view text) {
    writeText(row, column, text, currentAttribute());
}

void Video::writeText(int row, int column, std::string_view text, uint8_t attr) {
    if (row < 1 || row > rows) return;
    // A run that fills the row comes back as column 81, which setCursorPosition() clamps, so the
    // cursor then rests on column 80.
    setCursorPosition(row, putRun(row, column, text, attr));
}

void Video::putText(int row, int column, std::string_view text, uint8_t attr) {
    if (row < 1 || row > rows) return;
    putRun(row, column, text, attr);
}

int Video::putRun(int row, int column, std::string_view text, uint8_t attr) {
    int col = column;
    for (char c : text) {
        if (col > columns) break;
        // Bytes left of the screen are skipped but still use up a column: "ABC" at column -1 shows
        // only the C, in column 1.
        if (col >= 1) set(at(row, col), Cell{static_cast<uint8_t>(c), attr});
        ++col;
    }
    return col;
}

void Video::putCell(int row, int column, Cell cell) {
    if (!onScreen(row, column)) return;
    set(at(row, column), cell);
}

namespace {
struct Span {
    int top, left, bottom, right; // inclusive, clipped; empty when top > bottom or left > right
};
Span clip(const Rect& r) {
    // The ends are inclusive, hence the - 1: row 24 with height 5 gives 24 to 25, and height 0
    // gives a bottom above the top, so the callers' loops do not run.
    return Span{std::max(r.row, 1), std::max(r.column, 1), std::min(r.row + r.height - 1, 25),
                std::min(r.column + r.width - 1, 80)};
}
} // namespace

void Video::recolour(const Rect& r, uint8_t attr) {
    const Span s = clip(r);
    for (int y = s.top; y <= s.bottom; ++y)
        for (int x = s.left; x <= s.right; ++x) set(at(y, x), Cell{at(y, x).ch, attr});
}

void Video::fill(const Rect& r, uint8_t ch, uint8_t attr) {
    const Span s = clip(r);
    for (int y = s.top; y <= s.bottom; ++y)
        for (int x = s.left; x <= s.right; ++x) set(at(y, x), Cell{ch, attr});
}

void Video::logScroll(int top, int bottom, int left, int right, bool up) {
    scrolls_[static_cast<std::size_t>(scrollCount_ % scrollLogSize)] =
        Scroll{top, bottom, left, right, up};
    ++scrollCount_;
}

Video::ScrollLog Video::scrollsSince(uint64_t& seen) const {
    ScrollLog out;
    // The ring keeps the last eight. With seen at 2, a count of 10 still yields all eight, but at
    // 11 the oldest is overwritten and a partial list would mislead, so none is given.
    if (scrollCount_ - seen <= static_cast<uint64_t>(scrollLogSize))
        for (uint64_t n = seen; n < scrollCount_; ++n)
            out.scrolls[static_cast<std::size_t>(out.count++)] =
                scrolls_[static_cast<std::size_t>(n % scrollLogSize)];
    seen = scrollCount_;
    return out;
}

void Video::scrollUp(const Rect& r, uint8_t attr) {
    const Span s = clip(r);
    if (s.top > s.bottom || s.left > s.right) return;
    const uint64_t before = generation_;
    // Top row first, so that each row is copied before it is overwritten.
    for (int y = s.top; y < s.bottom; ++y)
        for (int x = s.left; x <= s.right; ++x) set(at(y, x), at(y + 1, x));
    for (int x = s.left; x <= s.right; ++x) set(at(s.bottom, x), Cell{' ', attr});
    // A scroll that changed no cell is not logged, nor is one of a single row, where nothing moved
    // and the row was only blanked.
    if (generation_ != before && s.bottom > s.top) logScroll(s.top, s.bottom, s.left, s.right, true);
}

void Video::scrollDown(const Rect& r, uint8_t attr) {
    const Span s = clip(r);
    if (s.top > s.bottom || s.left > s.right) return;
    const uint64_t before = generation_;
    // Bottom row first, the reverse of scrollUp(): going down from the top would repeat the top
    // row through the whole rectangle.
    for (int y = s.bottom; y > s.top; --y)
        for (int x = s.left; x <= s.right; ++x) set(at(y, x), at(y - 1, x));
    for (int x = s.left; x <= s.right; ++x) set(at(s.top, x), Cell{' ', attr});
    if (generation_ != before && s.bottom > s.top) logScroll(s.top, s.bottom, s.left, s.right, false);
}

Cell Video::cellAt(int row, int column) const {
    if (!onScreen(row, column)) return Cell{' ', 0x07};
    return cells_[(row - 1) * columns + (column - 1)];
}

void Video::setCursorPosition(int row, int column) {
    const int r = std::clamp(row, 1, rows);
    const int c = std::clamp(column, 1, columns);
    // Compared after clamping, so asking for column 90 with the cursor already on 80 is no change.
    if (r == cursor_.row && c == cursor_.column) return;
    cursor_.row = r;
    cursor_.column = c;
    touch();
}

void Video::setCursorVisible(bool visible) {
    if (cursor_.visible != visible) touch();
    cursor_.visible = visible;
}

void Video::setCursorShape(uint8_t startLine, uint8_t endLine) {
    if (cursor_.startLine == startLine && cursor_.endLine == endLine) return;
    cursor_.startLine = startLine;
    cursor_.endLine = endLine;
    touch();
}

} // namespace pcp::platform
