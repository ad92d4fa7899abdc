// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host: draws the emulated PC in a text terminal and feeds the keyboard handler
// from the terminal's input. It reads the real clock and the terminal; the course never does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/common/frame_pacer.h"
#include "hosts/common/idle_rule.h"
#include "hosts/common/key_feeder.h"
#include "hosts/terminal/input_decoder.h"
#include "hosts/terminal/screen_painter.h"
#include "platform/keys.h"
#include "platform/pc.h"

namespace pcp::terminal {

class TerminalHost : public platform::HostHooks {
  public:
    // A terminal that has not answered the start-up queries by then is taken to have none of
    // the features asked about.
    static constexpr int64_t queryTimeoutUs = 1'000'000;
    // How long stop() waits for answers still due, so that they do not reach the shell.
    static constexpr int64_t drainTimeoutUs = 100'000;

    // inputFd and outputFd are for tests (a pseudo-terminal); the program uses stdin/stdout.
    explicit TerminalHost(platform::KeyEventSink& keyboard, int inputFd = 0, int outputFd = 1);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Why a terminal of this type (the TERM variable, null when unset) cannot show the
    // course, in one line; empty when it can.
    static std::string unusableTerminal(const char* term);

    // Takes over the terminal (raw mode, alternate screen). False when it cannot; then
    // startError() says why in one line.
    bool start();
    const std::string& startError() const { return startError_; }
    // Gives the terminal back as it was; safe to call more than once.
    void stop();

    void poll(platform::Pc& pc) override;

    // Characters a terminal sends without their key are typed on the German keyboard's keys
    // while *foreignEdition holds (the course sets it from its data when it starts), so that
    // the German keyboard picture lights the key the learner pressed.
    void followEdition(const bool* foreignEdition) { foreignEdition_ = foreignEdition; }
    // The edition's key hint and request to enlarge the terminal.
    void setTexts(const hosts::HostTexts& texts) {
        texts_ = &texts;
        painter_.setTexts(texts);
    }
    // The terminal's title (OSC 2): the keys of the hint, or a notice where the terminal has
    // no row under the screen for it.
    std::string title() const;

    // While the terminal is too small to show the PC screen whole the course is held: its
    // clock stands still (and with it every wait, animation and tone) and goes on from the
    // same instant once the terminal is large enough.
    bool courseHeld() const { return holdStartUs_ >= 0; }

    // A message for the user (a lost printout): the hint line under the screen shows it for
    // noticeUs, where the terminal has a row to spare.
    static constexpr int64_t noticeUs = 6'000'000;
    void notice(const std::string& line);

    // What the terminal said at start: the kitty keyboard protocol's flags in effect (0 when
    // it has not got the protocol) and whether it synchronizes output.
    int keyboardProtocol() const { return decoder_.keyboardProtocol(); }
    bool synchronizedOutput() const { return painter_.synchronizedOutput(); }
    // The queries start() sends after entering the alternate screen: the keyboard flags,
    // mode 2026 (DECRQM), then the primary device attributes, which every terminal answers.
    static constexpr std::string_view startQueries = "\x1b[?u\x1b[?2026$p\x1b[c";

  private:
    class FdSink : public OutputSink {
      public:
        explicit FdSink(int fd) : fd_(fd) {}
        void write(std::string_view bytes) override;
        int fd() const { return fd_; }

      private:
        int fd_ = 1;
    };

    int64_t elapsedUs() const;
    // Course time for real time realUs: real time less the time the course was held.
    int64_t courseUs(int64_t realUs) const;
    void updateHold(int64_t realUs);
    void measure();
    bool readInput(int64_t nowUs);
    void deliver(platform::Pc& pc);
    void answer(const DecodedInput& input);
    void drainAnswers();
    void present(platform::Pc& pc, int64_t nowUs);
    void showTitle(bool again = false);
    void waitForInput(platform::Pc& pc);

    platform::KeyEventSink& keyboard_;
    int inputFd_ = 0;
    FdSink output_;
    bool started_ = false;
    std::string startError_;
    InputDecoder decoder_;
    const bool* foreignEdition_ = nullptr;
    const hosts::HostTexts* texts_ = &hosts::hostTexts("us");
    hosts::KeyFeeder feeder_{keyboard_};
    int64_t heldUs_ = 0;       // real time the course has been held in all
    int64_t holdStartUs_ = -1; // real time the present hold began; -1 when not held
    int64_t noticeUntilUs_ = -1;
    std::string notice_;
    std::string shownTitle_;
    ScreenPainter painter_;
    std::chrono::steady_clock::time_point startTime_{};
    uint64_t drawnGeneration_ = 0;
    bool drawnBlinkPhase_ = true;
    bool redrawDue_ = true;
    hosts::FramePacer pacer_;
    hosts::IdleRule idle_;
    bool quietAfterWait_ = false; // the last idle wait ended with no input
    // The start-up queries: answers still due (until the device attributes come), and the
    // keyboard flags asked for again after pushing ours, to learn which the terminal took.
    bool queriesPending_ = false;
    bool flagsConfirmationDue_ = false;
    int64_t queriesSentUs_ = 0;
};

} // namespace pcp::terminal
