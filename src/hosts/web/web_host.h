// SPDX-License-Identifier: GPL-2.0-or-later
// The browser host: the course loop runs as it is, and poll() hands the page what changed
// (the screen, its text, the speaker's tones, printouts) and yields to the browser until
// the next thing the course can see changes. Only this host and the page's script touch the
// browser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/file_printer.h"
#include "hosts/common/frame_pacer.h"
#include "hosts/common/idle_rule.h"
#include "hosts/common/key_feeder.h"
#include "hosts/web/web_input.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "render/screen_image.h"

namespace pcp::web {

class WebHost : public platform::HostHooks {
  public:
    // A course that computes for this long gives the browser a turn all the same.
    static constexpr int64_t maxBusyUs = 12'000;
    static constexpr int64_t virtualStepUs = 1'000; // as the headless host
    static constexpr int borderPixels = 16;

    // sound false: the speaker is drained and nothing plays (?nosound). virtualTime: the
    // page moves course time itself, a millisecond a poll up to the time it allows (tests).
    WebHost(platform::KeyEventSink& keyboard, bool sound, bool virtualTime);

    void poll(platform::Pc& pc) override;

  private:
    bool takeInput(int64_t nowUs);
    void feedSound(platform::Pc& pc);
    void updateText(const platform::Pc& pc);
    void present(platform::Pc& pc, int64_t nowUs, bool force);
    void showCursor(const platform::Video& video, int64_t nowUs);
    bool blinkingCells(const platform::Video& video);
    void waitIdle(platform::Pc& pc);
    void pollVirtual(platform::Pc& pc);

    WebInput input_;
    hosts::KeyFeeder feeder_;
    hosts::IdleRule idle_;
    bool sound_ = true;
    bool virtualTime_ = false;
    struct Picture {
        uint64_t generation = 0;
        bool blink = false;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };
    std::array<Picture, 4> pictures_{};
    std::size_t nextPicture_ = 0;
    std::vector<uint8_t> shown_; // what the canvas shows
    // The cursor is an element over the canvas that blinks by itself: the page is told where
    // it is and how it looks, and the course time its blinking goes by.
    render::CursorLook shownCursor_{};
    bool cursorSent_ = false;
    uint64_t blinkingGeneration_ = 0;
    bool blinking_ = false;
    uint64_t drawnGeneration_ = 0;
    uint64_t textGeneration_ = 0;
    std::string text_;
    std::vector<uint8_t> attrs_; // of the screen's cells, row by row
    bool drawnBlink_ = true;
    hosts::FramePacer pacer_;
    int64_t lastYieldMs_ = 0;
};

// Printouts kept in the page: each print's text goes to it as UTF-8, without the blanks
// that fill its lines.
class PagePrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;

  private:
    hosts::PrintoutText text_;
};

// No printer (?printer=none): every print fails as "not available", as the native program's
// `none` does, and the page says that printing is off.
class NoPagePrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;
};

// Tells the page something it shows beside the course: "printerOff", "clock" (a clock the
// course cannot use, as detail), "stopped" (the course has ended; detail "left" when the
// learner left it, else the reason).
void notice(const char* what, const std::string& detail = {});

// The 25 rows of the screen, each 80 characters, CP437 as UTF-8, joined by newlines: the
// headless host's `screen` text.
std::string screenText(const platform::Video& video);

} // namespace pcp::web
