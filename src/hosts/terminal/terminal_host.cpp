// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/terminal_host.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "hosts/common/typed_text.h"
#include "hosts/terminal/terminal_session.h"
#include "platform/bios.h"

namespace pcp::terminal {

TerminalHost::TerminalHost(platform::KeyEventSink& keyboard, int inputFd, int outputFd)
    : keyboard_(keyboard), inputFd_(inputFd), output_(outputFd),
      painter_(colourDepthFrom(std::getenv("COLORTERM"))),
      startTime_(std::chrono::steady_clock::now()) {}

TerminalHost::~TerminalHost() {
    stop();
}

std::string TerminalHost::unusableTerminal(const char* term) {
    const std::string type = term == nullptr ? "" : term;
    if (!type.empty() && type != "dumb") return {};
    return (type.empty() ? std::string("TERM is not set") : "this terminal (TERM=dumb)") +
           " cannot place text on the screen, so it cannot show the course; run pcprimer in "
           "a terminal such as xterm, in a window (--window) or headless (--headless --script "
           "FILE)";
}

bool TerminalHost::start() {
    if (started_) return true;
    startError_.clear();
    if (!session::enter(inputFd_, output_.fd(), startError_)) return false;
    started_ = true;
    measure();
    redrawDue_ = true;
    output_.write(startQueries);
    showTitle(true);
    queriesPending_ = true;
    flagsConfirmationDue_ = false;
    queriesSentUs_ = elapsedUs();
    decoder_.setKeyboardProtocol(0);
    painter_.setSynchronizedOutput(false);
    return true;
}

void TerminalHost::stop() {
    if (!started_) return;
    drainAnswers();
    started_ = false;
    session::leave();
}

void TerminalHost::drainAnswers() {
    const int64_t until = elapsedUs() + drainTimeoutUs;
    while (queriesPending_ || flagsConfirmationDue_) {
        const int64_t now = elapsedUs();
        if (now >= until) break;
        pollfd fd{inputFd_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>((until - now + 999) / 1000)) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
        if (n <= 0) break;
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now);
        // Keys typed meanwhile are dropped, and nothing is pushed now: the course has ended.
        for (const DecodedInput& input : decoder_.take()) {
            if (input.kind == DecodedInput::Kind::deviceAttributes) queriesPending_ = false;
            if (input.kind == DecodedInput::Kind::keyboardFlags) flagsConfirmationDue_ = false;
        }
    }
}

void TerminalHost::FdSink::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the terminal has gone; the hang-up signal ends the program
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int64_t TerminalHost::elapsedUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 startTime_)
        .count();
}

int64_t TerminalHost::courseUs(int64_t realUs) const {
    return (holdStartUs_ >= 0 ? holdStartUs_ : realUs) - heldUs_;
}

void TerminalHost::updateHold(int64_t realUs) {
    if (painter_.tooSmall() && started_) {
        if (holdStartUs_ < 0) {
            holdStartUs_ = realUs;
            feeder_.reset(); // nothing stays held down, no paste goes on unseen
        }
    } else if (holdStartUs_ >= 0) {
        heldUs_ += realUs - holdStartUs_;
        holdStartUs_ = -1;
    }
}

void TerminalHost::notice(const std::string& line) {
    painter_.setNotice(line);
    notice_ = line;
    noticeUntilUs_ = elapsedUs() + noticeUs;
    redrawDue_ = true;
    showTitle();
}

std::string TerminalHost::title() const {
    std::string text = !notice_.empty() && !painter_.hintShown()
                           ? "pcprimer \u2014 " + notice_
                           : std::string(texts_->terminalTitle);
    // Nothing in it may end the title early or start a sequence of its own.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

void TerminalHost::showTitle(bool again) {
    if (!started_) return;
    const std::string text = title();
    if (text == shownTitle_ && !again) return;
    shownTitle_ = text;
    // BEL ends it: the Linux console, too, ends an operating system command there.
    output_.write("\x1b]2;" + text + "\x07");
}

void TerminalHost::measure() {
    winsize ws{};
    TerminalSize size;
    if (ioctl(output_.fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
    }
    painter_.resize(size);
    redrawDue_ = true;
}

void TerminalHost::poll(platform::Pc& pc) {
    const int64_t now = elapsedUs();
    updateHold(now);
    pc.setNowUs(courseHeld() ? courseUs(now) : idle_.courseTimeAt(courseUs(now)));
    // Sound comes later; until then the speaker's records must not pile up.
    pc.speaker.takeCommands();
    pc.speaker.takeBells();
    pc.speaker.takeEvents();
    if (!started_) return;

    if (session::takeQuitSignal()) throw platform::QuitRequested();
    bool input = false;
    if (session::takeResumed()) {
        measure();
        painter_.invalidate();
        showTitle(true); // the title saved and put back on the way out is the shell's again
        input = true;
    }
    if (session::takeResized()) {
        measure();
        showTitle();
        input = true;
    }
    updateHold(now);
    pc.setNowUs(courseHeld() ? courseUs(now) : idle_.courseTimeAt(courseUs(now)));

    if (noticeUntilUs_ >= 0 && now >= noticeUntilUs_) {
        painter_.setNotice("");
        notice_.clear();
        noticeUntilUs_ = -1;
        redrawDue_ = true;
        showTitle();
    }
    input = readInput(now) || input;
    decoder_.expire(now);
    deliver(pc);
    if (!courseHeld()) feeder_.poll(pc);
    if (feeder_.takePasteCut()) notice(std::string(texts_->pasteCut));
    if ((queriesPending_ || flagsConfirmationDue_) && now - queriesSentUs_ >= queryTimeoutUs)
        queriesPending_ = flagsConfirmationDue_ = false;

    const bool quiet = idle_.quiet(pc, input);
    present(pc, now);
    if (quiet) waitForInput(pc);
}

bool TerminalHost::readInput(int64_t nowUs) {
    // The idle wait just told us nothing is there: spare the read.
    if (std::exchange(quietAfterWait_, false)) return false;
    bool any = false;
    char buffer[4096];
    // A bounded number of reads per poll, so a flood of input cannot starve the screen.
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n < 0) throw platform::QuitRequested(); // the terminal is gone
        if (n == 0) break;                          // raw mode with VMIN 0: nothing more
        decoder_.setTextLayout(foreignEdition_ != nullptr && *foreignEdition_ ? TextLayout::german
                                                                              : TextLayout::us);
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), nowUs);
        any = true;
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    return any;
}

void TerminalHost::deliver(platform::Pc& pc) {
    const int64_t courseNowUs = pc.nowUs();
    for (DecodedInput& input : decoder_.take()) {
        switch (input.kind) {
        case DecodedInput::Kind::quit:
            throw platform::QuitRequested();
        case DecodedInput::Kind::suspend:
            // As Ctrl+Z in a shell: the session's handler gives the terminal back first.
            if (started_) ::raise(SIGTSTP);
            break;
        case DecodedInput::Kind::key:
            // While the course is held keys are not delivered: nobody could see them act.
            if (courseHeld()) break;
            // Letters typed as text follow the course's Caps Lock (a legacy terminal tells no
            // lock state, so Ctrl+] c is the only Caps Lock the course knows of there). The
            // lock events before them have reached the handler already: its flag is current.
            if (input.origin == hosts::KeyOrigin::typed)
                hosts::applyCourseCapsLock(
                    input.event,
                    decoder_.lockStatesReported() && (decoder_.locks() & platform::kbflag::capsLock),
                    (pc.bios.keyboardFlags & platform::kbflag::capsLock) != 0);
            feeder_.key(input.event, input.origin, courseNowUs);
            break;
        case DecodedInput::Kind::keyboardFlags:
        case DecodedInput::Kind::deviceAttributes:
        case DecodedInput::Kind::modeReport:
            answer(input);
            break;
        }
    }
}

// Answers to the start-up queries. The keyboard flags before the device attributes mean the
// terminal has the kitty keyboard protocol: ours are pushed, and asked for once more.
void TerminalHost::answer(const DecodedInput& input) {
    switch (input.kind) {
    case DecodedInput::Kind::keyboardFlags:
        if (flagsConfirmationDue_) {
            flagsConfirmationDue_ = false;
            decoder_.setKeyboardProtocol(input.value);
        } else if (queriesPending_ && !session::keyboardFlagsPushed()) {
            session::pushKeyboardFlags();
            decoder_.setKeyboardProtocol(session::pushedKeyboardFlags);
            output_.write("\x1b[?u");
            flagsConfirmationDue_ = true;
        }
        return;
    case DecodedInput::Kind::deviceAttributes:
        queriesPending_ = false;
        return;
    case DecodedInput::Kind::modeReport:
        // DECRPM 1 or 2: the mode is known and can be set; 0 or 4: it cannot.
        if (queriesPending_ && input.value == 2026)
            painter_.setSynchronizedOutput(input.detail == 1 || input.detail == 2);
        return;
    default:
        return;
    }
}

void TerminalHost::present(platform::Pc& pc, int64_t nowUs) {
    const bool blinkPhase = hosts::FramePacer::blinkPhase(nowUs);
    const bool changed = pc.video.generation() != drawnGeneration_;
    const bool blinkDue = painter_.hasBlinkingCells() && blinkPhase != drawnBlinkPhase_;
    if (!changed && !blinkDue && !redrawDue_) return;
    if (!pacer_.frameDue(nowUs)) return;
    painter_.present(pc.video, blinkPhase, output_);
    drawnGeneration_ = pc.video.generation();
    drawnBlinkPhase_ = blinkPhase;
    redrawDue_ = false;
    pacer_.shown(nowUs);
}

void TerminalHost::waitForInput(platform::Pc& pc) {
    // Nothing the course can see changes before its next deadline (the end of its wait, the
    // timer's next tick where it named none) or the end of the queued tones (or room in a
    // full queue), so the course sleeps until then, or until input, a blink phase, a frame
    // still due, or the decoder's Esc timeout. The cursor blinks by itself in the terminal.
    // The course's own times are course time; while it is held, none of them is due.
    const int64_t nowUs = elapsedUs();
    // While held it looks at the terminal's size again now and then, as before.
    constexpr int64_t heldWaitUs = 100'000;
    int64_t wakeUs = nowUs + (courseHeld() ? heldWaitUs : hosts::IdleRule::maxWaitUs);
    const int64_t courseWakeUs = hosts::IdleRule::wakeUs(pc); // course time
    if (!courseHeld()) {
        wakeUs = std::min(wakeUs, courseWakeUs + heldUs_);
        const int64_t keysDue = feeder_.deadlineUs();
        if (keysDue >= 0) wakeUs = std::min(wakeUs, keysDue + heldUs_);
    }
    wakeUs = pacer_.wakeUs(wakeUs, nowUs,
                           {.blinkingCells = painter_.hasBlinkingCells(),
                            .frame = pc.video.generation() != drawnGeneration_ || redrawDue_});
    wakeUs = hosts::earliest(wakeUs, noticeUntilUs_);
    wakeUs = hosts::earliest(wakeUs, decoder_.deadlineUs());
    // Measured after presenting: the time that took is not slept again.
    const int timeoutMs = hosts::IdleRule::timeoutMs(elapsedUs(), wakeUs);
    if (timeoutMs == 0) return;
    pollfd fd{inputFd_, POLLIN, 0};
    // Input or a signal ends the wait early; either is handled by the next poll.
    quietAfterWait_ = ::poll(&fd, 1, timeoutMs) == 0;
    // The course goes on at the time it woke, not at the time it fell asleep; at its own
    // deadline's instant when it woke for that (a blink phase or a frame pins nothing).
    const int64_t woke = courseUs(elapsedUs());
    pc.setNowUs(courseHeld() ? woke : idle_.resume(courseWakeUs, woke));
}

} // namespace pcp::terminal
