// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the emulated PC's text screen on a terminal with ANSI sequences: only the cells that
// changed since the last frame, in one write, centred in the terminal with the border colour
// around it and a line of host keys under it when there is room.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/host_texts.h"
#include "platform/video.h"

namespace pcp::terminal {

// Where a frame's bytes go (the terminal, or a test's record).
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

enum class ColourDepth : uint8_t { ansi16, trueColour };

// 24-bit colour when COLORTERM says the terminal has it.
ColourDepth colourDepthFrom(const char* colorterm);


class ScreenPainter {
  public:
    explicit ScreenPainter(ColourDepth depth) : depth_(depth) {}

    // A new terminal size; the next frame redraws everything.
    void resize(TerminalSize size);
    // The terminal's contents are unknown (after a resume); the next frame redraws all.
    void invalidate() { fullRedraw_ = true; }
    // Smaller than the PC screen: frames show a request to enlarge the terminal instead.
    bool tooSmall() const;
    // Frames inside CSI ? 2026 h ... l, so the terminal shows each whole: only for terminals
    // that say they have the mode (others may print it or take it for something else).
    void setSynchronizedOutput(bool on) { synchronizedOutput_ = on; }
    bool synchronizedOutput() const { return synchronizedOutput_; }
    // The edition's key hint and request to enlarge (by default the US edition's).
    void setTexts(const hosts::HostTexts& texts);
    // Whether the terminal has a row under the screen for the key hint (and notices).
    bool hintShown() const { return !hint_.empty(); }
    // A line shown instead of the key hint (empty: the hint again).
    void setNotice(std::string line) {
        notice_ = std::move(line);
        fullRedraw_ = true;
    }
    // Whether the last frame drew blinking cells, so a change of blink phase needs a frame.
    bool hasBlinkingCells() const { return blinkingCells_; }

    // Sends what changed since the last frame as one write; nothing when nothing changed.
    // blinkVisible is the phase of blinking characters (false: they are hidden).
    void present(const platform::Video& video, bool blinkVisible, OutputSink& out);

  private:
    // A cell as the terminal shows it: colours are CGA numbers 0..15.
    struct Glyph {
        uint8_t ch = 0;
        uint8_t foreground = 0;
        uint8_t background = 0;
        bool underline = false;
        bool valid = false;
        friend bool operator==(const Glyph&, const Glyph&) = default;
    };
    struct Pen {
        uint8_t foreground = 0;
        uint8_t background = 0;
        bool underline = false;
        bool valid = false;
    };

    void place(); // the screen's and the hint's places for the size and the texts
    static Glyph glyphOf(const platform::Video& video, platform::Cell cell, bool blinkVisible);
    void paintSmallRequest(std::string& buf);
    void paintSurround(std::string& buf, int border);
    void scrollBand(std::string& buf, const platform::Video& video, bool blinkVisible,
                    const platform::Video::Scroll& scroll, int border);
    void setPen(std::string& buf, uint8_t foreground, uint8_t background, bool underline);
    void appendColour(std::string& buf, uint8_t cga, bool background) const;
    void moveTo(std::string& buf, int row, int column); // 1-based terminal coordinates
    void paintCursor(std::string& buf, const platform::Cursor& cursor);

    ColourDepth depth_ = ColourDepth::ansi16;
    bool synchronizedOutput_ = false;
    TerminalSize size_{};
    int top_ = 0;  // terminal row above the PC screen's first row (0-based offset)
    int left_ = 0; // terminal column before the PC screen's first column
    bool fullRedraw_ = true;
    bool smallShown_ = false;
    bool blinkingCells_ = false;
    uint64_t scrollsSeen_ = 0; // the scrolls of the screen sent so far
    int drawnBorder_ = -1;
    std::string notice_;
    std::vector<std::string> hint_; // the hint's rows under the screen, as many as there is room
    const hosts::HostTexts* texts_ = &hosts::hostTexts("us");
    std::array<Glyph, platform::Video::rows * platform::Video::columns> shown_{};
    Pen pen_{};
    int cursorRow_ = -1; // where the terminal's cursor is now; -1 unknown
    int cursorColumn_ = -1;
    bool cursorShown_ = true; // unknown at start: hidden explicitly by the first frame
    int cursorStyle_ = -1;    // DECSCUSR value last sent
};

} // namespace pcp::terminal
