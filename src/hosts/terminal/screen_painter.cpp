// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/screen_painter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/common/frame_pacer.h"
#include "platform/cp437.h"

namespace pcp::terminal {

namespace {

using platform::Video;

constexpr std::array<uint32_t, 16> cgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

constexpr uint8_t black = 0, grey = 7, white = 15;

void appendNumber(std::string& buf, int n) {
    buf += std::to_string(n);
}

bool looksBlank(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

// The hint's lines for a terminal this wide: the long form where it fits, else the short
// form's lines side by side where they fit, else one a row.
std::vector<std::string> hintLines(const hosts::HostTexts& texts, int columns) {
    if (hosts::textColumns(texts.keyHint) <= columns) return {std::string(texts.keyHint)};
    std::vector<std::string> lines;
    std::string_view rest = texts.shortKeyHint;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        lines.emplace_back(hosts::firstColumns(rest.substr(0, end), columns));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "   ") + line;
    if (hosts::textColumns(joined) <= columns) return {joined};
    return lines;
}

} // namespace

ColourDepth colourDepthFrom(const char* colorterm) {
    if (colorterm == nullptr) return ColourDepth::ansi16;
    std::string value(colorterm);
    for (char& c : value)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return value == "truecolor" || value == "24bit" ? ColourDepth::trueColour : ColourDepth::ansi16;
}

void ScreenPainter::resize(TerminalSize size) {
    size_ = size;
    place();
    smallShown_ = false;
}

void ScreenPainter::setTexts(const hosts::HostTexts& texts) {
    texts_ = &texts;
    place();
}

void ScreenPainter::place() {
    hint_ = hintLines(*texts_, size_.columns);
    const int spare = std::max(0, size_.rows - Video::rows);
    hint_.resize(std::min(hint_.size(), static_cast<std::size_t>(spare)));
    top_ = std::max(0, (size_.rows - Video::rows - static_cast<int>(hint_.size())) / 2);
    left_ = std::max(0, (size_.columns - Video::columns) / 2);
    fullRedraw_ = true;
}

bool ScreenPainter::tooSmall() const {
    return size_.columns < Video::columns || size_.rows < Video::rows;
}

// The attribute byte as the adapter shows it. Colour: bit 7 blinks the character or, with
// blinking off, brightens the background. Monochrome (MDA): 0x70 is reverse video, a
// foreground of 1 underlines, 0 on 0 is invisible, bit 3 is intensity.
ScreenPainter::Glyph ScreenPainter::glyphOf(const Video& video, platform::Cell cell,
                                            bool blinkVisible) {
    const uint8_t attr = cell.attr;
    const bool blinking = video.blinkEnabled() && (attr & 0x80) != 0;
    Glyph g;
    g.valid = true;
    g.ch = blinking && !blinkVisible ? ' ' : cell.ch;
    if (video.adapter() == platform::Adapter::mono) {
        const int fore = attr & 0x07;
        const int back = (attr >> 4) & 0x07;
        if (back == 7 && fore == 0) {
            g.foreground = black;
            g.background = grey;
        } else if (back == 0 && fore == 0) {
            g.foreground = black;
            g.background = black;
        } else {
            g.foreground = (attr & 0x08) ? white : grey;
            g.background = black;
            g.underline = fore == 1;
        }
    } else {
        g.foreground = attr & 0x0F;
        g.background = video.blinkEnabled() ? (attr >> 4) & 0x07 : attr >> 4;
    }
    // A blank's foreground does not show: do not resend blanks for it.
    if (looksBlank(g.ch) && !g.underline) g.foreground = g.background;
    return g;
}

void ScreenPainter::present(const Video& video, bool blinkVisible, OutputSink& out) {
    std::string body;
    if (tooSmall()) {
        if (smallShown_ && !fullRedraw_) return;
        paintSmallRequest(body);
        out.write(body);
        return;
    }
    const int border = video.adapter() == platform::Adapter::mono ? 0 : (video.border() & 0x0F);
    if (fullRedraw_ || border != drawnBorder_) {
        body += "\x1b[0m";
        pen_.valid = false;
        if (fullRedraw_) {
            body += "\x1b[2J";
            for (auto& g : shown_)
                g.valid = false;
        }
        paintSurround(body, border);
        fullRedraw_ = false;
        drawnBorder_ = border;
    }

    // Lines the course moved up or down: the terminal moves them too, where that spares
    // sending cells again (the printer's paper, the practice windows).
    const Video::ScrollLog scrolls = video.scrollsSince(scrollsSeen_);
    for (int k = 0; k < scrolls.count; ++k)
        scrollBand(body, video, blinkVisible, scrolls.scrolls[static_cast<std::size_t>(k)], border);

    blinkingCells_ = false;
    const auto& cells = video.cells();
    for (int r = 0; r < Video::rows; ++r) {
        for (int c = 0; c < Video::columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * Video::columns + c);
            // A blank that blinks shows nothing blinking: no frames for it.
            if (hosts::FramePacer::cellBlinks(video, cells[i])) blinkingCells_ = true;
            const Glyph g = glyphOf(video, cells[i], blinkVisible);
            if (g == shown_[i]) continue;
            moveTo(body, top_ + r + 1, left_ + c + 1);
            // A blank shows no foreground: it keeps the pen's, so runs need no colour change.
            const bool blank = looksBlank(g.ch) && !g.underline;
            setPen(body, blank && pen_.valid ? pen_.foreground : g.foreground, g.background,
                   g.underline);
            platform::appendUtf8(body, platform::cp437ToUnicode(g.ch));
            shown_[i] = g;
            // Past the last column the terminal's cursor position is not to be trusted.
            cursorColumn_ = cursorColumn_ + 1 > size_.columns ? -1 : cursorColumn_ + 1;
        }
    }

    std::string frame;
    if (synchronizedOutput_) frame += "\x1b[?2026h";
    if (!body.empty() && cursorShown_) {
        frame += "\x1b[?25l";
        cursorShown_ = false;
    }
    frame += body;
    const std::size_t beforeCursor = frame.size();
    paintCursor(frame, video.cursor());
    if (body.empty() && frame.size() == beforeCursor) return;
    if (synchronizedOutput_) frame += "\x1b[?2026l";
    out.write(frame);
}

// The terminal can only move whole lines of a band of rows (its scrolling region), so the
// columns beside the course's rectangle move too; the cells that then differ are sent as
// usual. It is done only when fewer cells are left to send than without it.
void ScreenPainter::scrollBand(std::string& buf, const Video& video, bool blinkVisible,
                               const Video::Scroll& scroll, int border) {
    const int top = scroll.top - 1; // 0-based rows of the band
    const int bottom = scroll.bottom - 1;
    if (top < 0 || bottom >= Video::rows || bottom <= top) return;
    const auto index = [](int r, int c) { return static_cast<std::size_t>(r * Video::columns + c); };
    const auto& cells = video.cells();
    int without = 0, with = 0;
    for (int r = top; r <= bottom; ++r) {
        const int from = scroll.up ? r + 1 : r - 1; // what the terminal shows there after it
        for (int c = 0; c < Video::columns; ++c) {
            const Glyph g = glyphOf(video, cells[index(r, c)], blinkVisible);
            if (!(g == shown_[index(r, c)])) ++without;
            if (from < top || from > bottom || !(g == shown_[index(from, c)])) ++with;
        }
    }
    // The sequences and the border beside the new line cost about a dozen cells.
    if (with + 12 >= without) return;

    buf += "\x1b[";
    appendNumber(buf, top_ + top + 1);
    buf += ';';
    appendNumber(buf, top_ + bottom + 1);
    buf += 'r';
    cursorRow_ = cursorColumn_ = -1;
    if (scroll.up) {
        moveTo(buf, top_ + bottom + 1, 1);
        buf += '\n';
        for (int r = top; r < bottom; ++r)
            for (int c = 0; c < Video::columns; ++c) shown_[index(r, c)] = shown_[index(r + 1, c)];
    } else {
        moveTo(buf, top_ + top + 1, 1);
        buf += "\x1bM";
        for (int r = bottom; r > top; --r)
            for (int c = 0; c < Video::columns; ++c) shown_[index(r, c)] = shown_[index(r - 1, c)];
    }
    buf += "\x1b[r";
    cursorRow_ = cursorColumn_ = -1;
    const int fresh = scroll.up ? bottom : top;
    for (int c = 0; c < Video::columns; ++c) shown_[index(fresh, c)].valid = false;
    // The line that came in has the terminal's background beside the screen as well.
    const int row = top_ + fresh + 1;
    const auto spaces = [&](int column, int count) {
        if (count <= 0) return;
        moveTo(buf, row, column);
        setPen(buf, static_cast<uint8_t>(border), static_cast<uint8_t>(border), false);
        buf.append(static_cast<std::size_t>(count), ' ');
        cursorRow_ = cursorColumn_ = -1;
    };
    spaces(1, left_);
    spaces(left_ + Video::columns + 1, size_.columns - left_ - Video::columns);
}

void ScreenPainter::paintSmallRequest(std::string& buf) {
    buf += "\x1b[0m\x1b[2J\x1b[?25l";
    cursorShown_ = false;
    pen_.valid = false;
    cursorRow_ = cursorColumn_ = -1;
    for (auto& g : shown_)
        g.valid = false;
    drawnBorder_ = -1;
    smallShown_ = true;
    fullRedraw_ = false;
    const std::string lines[] = {
        std::string(texts_->enlargeRequest),
        hosts::fillIn(hosts::fillIn(texts_->sizeNow, "columns", std::to_string(size_.columns)),
                      "rows", std::to_string(size_.rows))};
    const int width = std::max(size_.columns, 1);
    const int first = std::max(1, (size_.rows - 2) / 2 + 1);
    for (int i = 0; i < 2; ++i) {
        if (first + i > size_.rows) break;
        const std::string_view line = hosts::firstColumns(lines[i], width);
        const int column = std::max(1, (width - hosts::textColumns(line)) / 2 + 1);
        moveTo(buf, first + i, column);
        buf += line;
        cursorRow_ = cursorColumn_ = -1;
    }
}

// The border colour everywhere outside the PC screen, with the key hint under it.
void ScreenPainter::paintSurround(std::string& buf, int border) {
    const auto spaces = [&](int row, int column, int count) {
        if (count <= 0) return;
        moveTo(buf, row, column);
        setPen(buf, static_cast<uint8_t>(border), static_cast<uint8_t>(border), false);
        buf.append(static_cast<std::size_t>(count), ' ');
        cursorRow_ = cursorColumn_ = -1;
    };
    const int right = left_ + Video::columns; // last screen column
    for (int row = 1; row <= size_.rows; ++row) {
        if (row > top_ && row <= top_ + Video::rows) {
            spaces(row, 1, left_);
            spaces(row, right + 1, size_.columns - right);
        } else {
            spaces(row, 1, size_.columns);
        }
    }
    // A notice takes the first hint row; the others stay blank meanwhile.
    for (std::size_t i = 0; i < hint_.size(); ++i) {
        const std::string_view line = notice_.empty() ? std::string_view(hint_[i])
                                      : i == 0        ? hosts::firstColumns(notice_, size_.columns)
                                                      : std::string_view();
        if (line.empty()) continue;
        moveTo(buf, top_ + Video::rows + 1 + static_cast<int>(i),
               (size_.columns - hosts::textColumns(line)) / 2 + 1);
        setPen(buf, border == grey ? black : grey, static_cast<uint8_t>(border), false);
        buf += line;
        cursorRow_ = cursorColumn_ = -1;
    }
}

void ScreenPainter::setPen(std::string& buf, uint8_t foreground, uint8_t background,
                           bool underline) {
    if (pen_.valid && pen_.foreground == foreground && pen_.background == background &&
        pen_.underline == underline)
        return;
    buf += "\x1b[";
    bool first = true;
    const auto separate = [&] {
        if (!first) buf += ';';
        first = false;
    };
    if (!pen_.valid) {
        separate();
        buf += '0';
    }
    if (!pen_.valid || pen_.foreground != foreground) {
        separate();
        appendColour(buf, foreground, false);
    }
    if (!pen_.valid || pen_.background != background) {
        separate();
        appendColour(buf, background, true);
    }
    if (underline && (!pen_.valid || !pen_.underline)) {
        separate();
        buf += '4';
    } else if (!underline && pen_.valid && pen_.underline) {
        separate();
        buf += "24";
    }
    buf += 'm';
    pen_ = Pen{foreground, background, underline, true};
}

void ScreenPainter::appendColour(std::string& buf, uint8_t cga, bool background) const {
    cga &= 0x0F;
    if (depth_ == ColourDepth::trueColour) {
        const uint32_t rgb = cgaRgb[cga];
        buf += background ? "48;2;" : "38;2;";
        appendNumber(buf, static_cast<int>(rgb >> 16));
        buf += ';';
        appendNumber(buf, static_cast<int>((rgb >> 8) & 0xFF));
        buf += ';';
        appendNumber(buf, static_cast<int>(rgb & 0xFF));
        return;
    }
    // CGA numbers blue as bit 0 and red as bit 2; ANSI the other way round.
    const int ansi = ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2);
    const bool bright = (cga & 8) != 0;
    appendNumber(buf, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi);
}

void ScreenPainter::moveTo(std::string& buf, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    buf += "\x1b[";
    appendNumber(buf, row);
    buf += ';';
    appendNumber(buf, column);
    buf += 'H';
    cursorRow_ = row;
    cursorColumn_ = column;
}

// The PC cursor: hidden when the course hides it or sets the start line's bit 5 (the CRTC's
// "no cursor"); a block for a shape of half the cell or more, else an underline (DECSCUSR,
// blinking like the PC's).
void ScreenPainter::paintCursor(std::string& buf, const platform::Cursor& cursor) {
    const bool visible = cursor.visible && (cursor.startLine & 0x20) == 0;
    if (!visible) {
        if (cursorShown_) buf += "\x1b[?25l";
        cursorShown_ = false;
        return;
    }
    const int start = cursor.startLine & 0x1F;
    const int end = cursor.endLine & 0x1F;
    const bool tall = start > end || end - start + 1 >= 4;
    const int style = tall ? 1 : 3;
    if (style != cursorStyle_) {
        buf += "\x1b[";
        appendNumber(buf, style);
        buf += " q";
        cursorStyle_ = style;
    }
    moveTo(buf, top_ + std::clamp(cursor.row, 1, Video::rows),
           left_ + std::clamp(cursor.column, 1, Video::columns));
    if (!cursorShown_) buf += "\x1b[?25h";
    cursorShown_ = true;
}

} // namespace pcp::terminal
