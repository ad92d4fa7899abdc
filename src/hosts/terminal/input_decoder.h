// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the bytes a terminal sends into PC key events and host actions. A byte-level state
// machine over a small look-ahead buffer: legacy xterm/VT, linux console and rxvt keys,
// bracketed paste, UTF-8 text and the prefix key Ctrl+] . It reads no clock: the caller
// passes the time, so the lone-Esc timeout is deterministic under test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_strokes.h"
#include "platform/keys.h"

namespace pcp::terminal {

struct DecodedInput {
    enum class Kind : uint8_t {
        key,              // event: a PC key event for the keyboard handler
        quit,             // Ctrl+Q or Ctrl+] q
        keyboardFlags,    // the terminal's reply CSI ? flags u (value: the flags)
        deviceAttributes, // the terminal's reply CSI ? ... c
    };
    Kind kind = Kind::key;
    platform::KeyEvent event{};
    int value = 0;
};

class InputDecoder {
  public:
    // A lone Esc is told from the start of a sequence by this much silence after it.
    static constexpr int64_t escapeTimeoutUs = 50'000;
    // A paste whose end marker never comes stops swallowing keys after this much silence.
    static constexpr int64_t pasteTimeoutUs = 1'000'000;
    static constexpr std::size_t maxSequenceBytes = 32;

    // Decodes bytes that arrived at nowUs; results are collected until take().
    void feed(std::string_view bytes, int64_t nowUs);
    // Resolves what has waited too long (a lone Esc, a broken sequence) by nowUs.
    void expire(int64_t nowUs);
    // The time by which expire() should be called, or -1 when nothing waits.
    int64_t deadlineUs() const;
    std::vector<DecodedInput> take();

    // Lock states from our own count of Ctrl+] c / n / s presses, as BIOS flag bits.
    uint8_t locks() const { return locks_; }
    // Bytes held while a sequence is incomplete (never more than maxSequenceBytes).
    std::size_t bufferedBytes() const { return sequenceLength_; }

  private:
    enum class State : uint8_t { ground, escape, csi, ss3, linuxFunction, utf8, paste };

    void step(uint8_t byte);
    void ground(uint8_t byte);
    void escape(uint8_t byte);
    void sequenceByte(uint8_t byte);
    void finishCsi(char final);
    void finishSs3(char final);
    void linuxFunction(uint8_t byte);
    void utf8(uint8_t byte);
    bool startUtf8(uint8_t byte);
    void paste(uint8_t byte);
    void pasteText(uint8_t byte);
    void prefixed(uint8_t byte);
    void abandonSequence();

    void emitStroke(KeyStroke stroke);
    void emitEvent(platform::KeyEvent event);
    void emitCharacter(uint8_t cp437);
    void emitLonePrefixes();
    void emitLock(uint8_t scanCode, uint8_t flag);

    State state_ = State::ground;
    bool doubleEscape_ = false;  // ESC ESC: rxvt's Alt prefix before a sequence
    bool prefixPending_ = false; // Ctrl+] seen, its letter not yet
    int64_t lastByteUs_ = 0;

    std::array<char, maxSequenceBytes> sequence_{};
    std::size_t sequenceLength_ = 0;
    bool sequenceOverflow_ = false;

    // UTF-8 in progress.
    char32_t codePoint_ = 0;
    int continuationBytes_ = 0;
    uint8_t lowestContinuation_ = 0x80;
    uint8_t highestContinuation_ = 0xBF;
    State utf8Return_ = State::ground;

    // Bracketed paste: how much of the end marker ESC [ 2 0 1 ~ has been seen.
    std::size_t pasteEndMatched_ = 0;
    bool pasteAfterCr_ = false;

    uint8_t locks_ = 0;
    std::array<uint32_t, 3> lockPresses_{}; // Caps, Num, Scroll
    std::vector<DecodedInput> out_;
};

} // namespace pcp::terminal
