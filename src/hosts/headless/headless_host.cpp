// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/headless_host.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include "hosts/common/file_printer.h"
#include "platform/cp437.h"

namespace pcp::hosts {

using Kind = ScriptCommand::Kind;
using platform::KeyEvent;

namespace {

// Adding half a hundredth (5000) before the division rounds to the nearest: 1,234,567 becomes 123
// and prints as 1.23, while 1,235,000 prints as 1.24.
std::string courseTime(int64_t us) {
    const int64_t hundredths = (us + 5000) / 10000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return buf;
}

// The shortest decimal that reads back as the same number: 75, 1.8, 32767.
std::string shortest(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// One line for each event, in the order of the vector. Music text is held in the code page and is
// converted for the UTF-8 output.
void printSounds(std::ostream& out, const std::vector<platform::SoundEvent>& events) {
    for (const platform::SoundEvent& e : events) {
        switch (e.kind) {
        case platform::SoundEvent::Kind::tone:
            out << "tone " << shortest(e.frequencyHz) << ' ' << shortest(e.ticks) << '\n';
            break;
        case platform::SoundEvent::Kind::music:
            out << "music " << platform::cp437ToUtf8(e.music) << '\n';
            break;
        case platform::SoundEvent::Kind::stop:
            out << "stop\n";
            break;
        }
    }
}

} // namespace

// The destination is asked first, since its answer decides whether the bytes are kept. Any status
// but ok keeps none of this call's bytes, and the caller gets that status back.
platform::PrinterStatus CapturingPrinter::write(std::span<const uint8_t> bytes) {
    const platform::PrinterStatus status =
        downstream != nullptr ? downstream->write(bytes) : platform::PrinterStatus::ok;
    if (status == platform::PrinterStatus::ok)
        captured_.insert(captured_.end(), bytes.begin(), bytes.end());
    return status;
}

// The swap leaves the capture empty, so each `printer` command shows only what was printed since
// the one before.
std::vector<uint8_t> CapturingPrinter::takeCaptured() {
    std::vector<uint8_t> out;
    out.swap(captured_);
    return out;
}

// The stream and the key sink are held by reference, and the state, handler and font by pointer,
// so they must outlive the host. Only the script is owned.
HeadlessHost::HeadlessHost(Script script, std::ostream& out, platform::KeyEventSink& keys,
                           const course::CourseState* state,
                           const components::KeyboardHandler* handler, const render::Font* font)
    : script_(std::move(script)), out_(out), keys_(keys), state_(state), handler_(handler),
      font_(font) {}

// A character of -1 means that the press names none. input_ tells countWakeUps later in the same
// poll that keys were delivered.
void HeadlessHost::press(const ScriptKey& key, int16_t character) {
    KeyEvent e;
    e.type = KeyEvent::Type::press;
    e.scan = key.scan;
    e.extended = key.extended;
    e.character = character;
    keys_.keyEvent(e);
    input_ = true;
}

void HeadlessHost::release(const ScriptKey& key) {
    KeyEvent e;
    e.type = KeyEvent::Type::release;
    e.scan = key.scan;
    e.extended = key.extended;
    keys_.keyEvent(e);
    input_ = true;
}

// There is only one list of held keys. INT64_MAX counts as later than any release time, so the old
// list is let go before it is overwritten; otherwise those keys would stay down for good.
void HeadlessHost::releaseLater(int64_t nowUs, std::vector<ScriptKey> keysInOrder) {
    releaseDue(INT64_MAX); // anything still held goes up first
    heldKeys_ = std::move(keysInOrder);
    releaseUs_ = nowUs + keyHoldUs;
}

void HeadlessHost::releaseDue(int64_t nowUs) {
    if (heldKeys_.empty() || nowUs < releaseUs_) return;
    for (const ScriptKey& k : heldKeys_) release(k);
    heldKeys_.clear();
}

// The order matters: time moves first, then held keys go up, then commands press new ones, and the
// counting comes after both so that it sees this poll's input.
void HeadlessHost::poll(platform::Pc& pc) {
    pc.setNowUs(pc.nowUs() + pollStepUs);
    if (!started_) {
        started_ = true;
        // The script's time starts at the first poll, whatever the course clock says by then.
        dueUs_ = pc.nowUs();
        pc.printer.attach(&printer_);
    }
    // Nothing plays the sound here: the timeline is dropped, the script sees the events.
    pc.speaker.takeCommands();
    pc.speaker.takeBells();

    input_ = false;
    releaseDue(pc.nowUs());
    // Commands that take no time leave dueUs_ alone, so several can run in one poll.
    while (next_ < script_.commands.size() && pc.nowUs() >= dueUs_)
        run(pc, script_.commands[next_]);
    countWakeUps(pc, input_);
    // The end waits for the last command's pause too. A final `key` is released after 25 ms,
    // before its 50 ms pause runs out, so its release still reaches the handler.
    if (next_ >= script_.commands.size() && pc.nowUs() >= dueUs_) throw platform::QuitRequested();
}

// Plays a sleeping host on paper: asleepUntilUs_ is the time it would sleep to, or -1 while awake.
// It runs once at the end of each poll.
void HeadlessHost::countWakeUps(const platform::Pc& pc, bool input) {
    if (input) ++wake_.inputs;
    // What the screen really shows, not what the video memory counts as written.
    bool screenChanged = false;
    // The full comparison is made only when the generation moved. Writing the same content again
    // moves the generation but does not count as a change.
    if (pc.video.generation() != seenGeneration_) {
        seenGeneration_ = pc.video.generation();
        const platform::Video& v = pc.video;
        screenChanged = v.cells() != seen_.cells || v.cursor() != seen_.cursor ||
                        v.border() != seen_.border || v.blinkEnabled() != seen_.blink;
        seen_ = SeenScreen{v.cells(), v.cursor(), v.border(), v.blinkEnabled()};
    }
    if (screenChanged) ++wake_.screenChanges;
    // Uses the queue end remembered from the previous poll. At 5000 µs the window is above 4000
    // and up to 5000, so an end at 4500 counts now.
    if (queueEndUs_ > pc.nowUs() - pollStepUs && queueEndUs_ <= pc.nowUs()) ++wake_.toneEnds;
    queueEndUs_ = pc.speaker.queueEndUs();
    // Asked before the early return below, so the rule also sees the polls inside a sleep.
    const bool quiet = idle_.quiet(pc, input);
    const bool changed = idle_.lastLookChanged();
    if (asleepUntilUs_ >= 0) {
        const bool early = pc.nowUs() < asleepUntilUs_;
        // A real host would not have run the course until now: only what the course did by
        // itself, on the screen, shows it had work left when the host went to sleep.
        if (early && (!changed || (!input && !screenChanged))) return;
        if (early && !input) ++wake_.workWhileAsleep;
        asleepUntilUs_ = -1;
        ++wake_.wakeUps;
    }
    if (changed) ++wake_.busyLooks;
    // A poll that ends one sleep can begin the next at once.
    if (quiet) asleepUntilUs_ = IdleRule::wakeUs(pc);
}

// Each call must move dueUs_, next_ or typedIndex_ forward, or the loop in poll would never end.
void HeadlessHost::run(platform::Pc& pc, const ScriptCommand& command) {
    switch (command.kind) {
    case Kind::wait:
        // Added to the due time, not to the current time, so fractions of a poll are not lost: two
        // waits of 500 µs make one millisecond.
        dueUs_ += command.waitUs;
        ++next_;
        return;
    case Kind::key:
        for (const ScriptKey& k : command.keys)
            press(k);
        // Released in reverse order, the last key pressed first. For a chord pressed at 1.000 s
        // the release falls at 1.025 s and the next command at 1.050 s.
        releaseLater(pc.nowUs(), std::vector<ScriptKey>(command.keys.rbegin(), command.keys.rend()));
        dueUs_ += keyPauseUs;
        ++next_;
        return;
    case Kind::down:
    case Kind::up:
        // These keys never enter heldKeys_: a key put down stays down until the script's own `up`.
        releaseDue(INT64_MAX);
        for (const ScriptKey& k : command.keys)
            command.kind == Kind::down ? press(k) : release(k);
        dueUs_ += keyPauseUs;
        ++next_;
        return;
    // Types one character a call and stays on the same command until the last one, which resets
    // typedIndex_ for the next `type`. An empty text takes no time.
    case Kind::type:
        if (typedIndex_ < command.typed.size()) {
            const TypedKey& t = command.typed[typedIndex_++];
            const ScriptKey shift{platform::scan::leftShift, false};
            const ScriptKey altGr{platform::scan::alt, true}; // the right Alt
            std::vector<ScriptKey> releases{t.key};
            if (t.shift) {
                press(shift);
                releases.push_back(shift);
            }
            if (t.altGr) {
                press(altGr);
                // Placed between the key and Shift, so the releases mirror the presses: Shift,
                // AltGr, key down, then key, AltGr, Shift up.
                releases.insert(releases.begin() + 1, altGr);
            }
            press(t.key, t.character);
            releaseLater(pc.nowUs(), std::move(releases));
            dueUs_ += typeStepUs;
        }
        if (typedIndex_ >= command.typed.size()) {
            typedIndex_ = 0;
            ++next_;
        }
        return;
    default:
        output(pc, command);
        ++next_;
        return;
    }
}

// Every block opens with a line of '@', the course time and the command's name, which sets it
// apart from the block before.
void HeadlessHost::output(platform::Pc& pc, const ScriptCommand& command) {
    const platform::Video& video = pc.video;
    out_ << '@' << courseTime(pc.nowUs()) << ' ' << commandName(command.kind) << '\n';
    switch (command.kind) {
    case Kind::screen:
        for (int row = 1; row <= platform::Video::rows; ++row) {
            std::string bytes(platform::Video::columns, ' ');
            // Screen columns count from 1, string positions from 0.
            for (int column = 1; column <= platform::Video::columns; ++column)
                bytes[column - 1] = static_cast<char>(video.charAt(row, column));
            out_ << platform::cp437ToUtf8(bytes) << '\n';
        }
        break;
    case Kind::attrs: {
        static constexpr char hex[] = "0123456789ABCDEF";
        for (int row = 1; row <= platform::Video::rows; ++row) {
            std::string line;
            for (int column = 1; column <= platform::Video::columns; ++column) {
                const uint8_t a = video.cellAt(row, column).attr;
                // Two digits a cell, high half first: attribute 0x1F prints as 1F.
                line += hex[a >> 4];
                line += hex[a & 0x0F];
            }
            out_ << line << '\n';
        }
        break;
    }
    case Kind::cursor: {
        const platform::Cursor& c = video.cursor();
        out_ << "cursor " << c.row << ' ' << c.column << ' ' << (c.visible ? "on" : "off") << ' '
             << static_cast<int>(c.startLine) << ' ' << static_cast<int>(c.endLine) << '\n';
        break;
    }
    case Kind::state:
        out_ << "state module " << (state_ ? state_->currentModule : 0) << " page "
             << (state_ ? state_->currentPage : 0) << " mode "
             << (handler_ ? static_cast<int>(handler_->bytes.mode) : 0) << " sound "
             << (handler_ ? static_cast<int>(handler_->bytes.soundSwitch) : 0) << '\n';
        break;
    case Kind::sounds:
        printSounds(out_, pc.speaker.takeEvents());
        break;
    case Kind::printer: {
        const std::vector<uint8_t> bytes = printer_.takeCaptured();
        std::string text = printerTextToUtf8(bytes);
        // The next block header must start a line of its own.
        if (!text.empty() && text.back() != '\n') text += '\n';
        out_ << text;
        break;
    }
    case Kind::clock: {
        const platform::DateTime t = pc.clock.now(pc.nowUs());
        char buf[64];
        std::snprintf(buf, sizeof buf, "clock %04d-%02d-%02d %02d:%02d:%02d\n", t.year, t.month,
                      t.day, t.hour, t.minute, t.second);
        out_ << buf;
        break;
    }
    case Kind::png: {
        render::RenderOptions options;
        options.font = font_;
        options.borderPixels = pngBorderPixels;
        // Blinking text and the cursor are always drawn, so the picture does not depend on the
        // moment it is taken.
        options.blinkVisible = true;
        options.cursorVisible = true;
        std::string error;
        // A picture that cannot be written is reported on the standard error with its script line,
        // and the script goes on.
        if (!render::writePng(command.path, render::renderScreen(video, options), error))
            std::cerr << "pcprimer: script line " << command.line << ": png " << error << '\n';
        break;
    }
    default:
        break;
    }
    out_.flush();
}

} // namespace pcp::hosts
