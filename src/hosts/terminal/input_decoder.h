// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the bytes a terminal sends into PC key events and host actions. A byte-level state
// machine over a small look-ahead buffer: the kitty keyboard protocol, legacy xterm/VT, linux
// console and rxvt keys, bracketed paste, UTF-8 text and the prefix key Ctrl+] . It reads no
// clock: the caller passes the time, so the lone-Esc timeout is deterministic under test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/key_feeder.h"
#include "hosts/terminal/key_strokes.h"
#include "hosts/terminal/kitty_keys.h"
#include "platform/keys.h"

namespace pcp::terminal {

struct DecodedInput {
    enum class Kind : uint8_t {
        key,              // event: a PC key event for the keyboard handler
        quit,             // Ctrl+Q or Ctrl+] q
        keyboardFlags,    // the terminal's reply CSI ? flags u (value: the flags)
        deviceAttributes, // the terminal's reply CSI ? ... c
        modeReport,       // the terminal's reply CSI ? mode ; state $ y (value, detail)
        suspend,          // Ctrl+] z
    };
    Kind kind = Kind::key;
    platform::KeyEvent event{};
    int value = 0;
    int detail = 0;
    // Keys: typed, a chord the prefix stands in for, or part of a bracketed paste.
    hosts::KeyOrigin origin = hosts::KeyOrigin::typed;
};

class InputDecoder {
  public:
    // A lone Esc is told from the start of a sequence by this much silence after it.
    static constexpr int64_t escapeTimeoutUs = 50'000;
    // A paste whose end marker never comes stops swallowing keys after this much silence.
    static constexpr int64_t pasteTimeoutUs = 1'000'000;
    static constexpr std::size_t maxSequenceBytes = 48;

    // Decodes bytes that arrived at nowUs; results are collected until take().
    void feed(std::string_view bytes, int64_t nowUs);
    // Resolves what has waited too long (a lone Esc, a broken sequence) by nowUs.
    void expire(int64_t nowUs);
    // The time by which expire() should be called, or -1 when nothing waits.
    int64_t deadlineUs() const;
    std::vector<DecodedInput> take();

    // The kitty keyboard protocol's flags in effect (0: legacy keys only). With event types
    // the terminal sends releases itself; without them each key is pressed and released.
    void setKeyboardProtocol(int flags) { protocolFlags_ = flags; }
    int keyboardProtocol() const { return protocolFlags_; }
    // The layout whose keys characters are typed on, where the terminal tells no key.
    void setTextLayout(TextLayout layout) { layout_ = layout; }

    // Lock states as BIOS flag bits: from the kitty protocol's lock bits once the terminal
    // has shown it sends them, otherwise from our own count of lock key presses.
    uint8_t locks() const { return locks_; }
    // Whether the terminal has sent lock states: then the text it sends has the case its
    // Caps Lock gave it, and locks() says which that was.
    bool lockStatesReported() const { return lockBitsReported_; }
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
    bool prefixAction(uint8_t byte);
    void abandonSequence();

    // The kitty protocol's key events (input_decoder_kitty.cpp).
    void kittyKey(const KittyKeyEvent& key);
    bool hostKey(const KittyKeyEvent& key, const KittyPcKey& pc);
    void modifierKey(const KittyKeyEvent& key, const KittyPcKey& pc);
    void releaseStuckModifiers(uint16_t reported);
    void syncLocks(uint16_t reported, uint8_t ignoredFlag);
    int16_t textCharacter(const KittyKeyEvent& key, uint8_t scanCode) const;
    uint8_t heldModifiers() const;

    // A press, with presses and releases of the modifiers it names that are not held; its
    // release too unless the terminal will send it.
    void emitKey(KeyStroke stroke, bool repeat, bool releaseFollows);
    void standIn(KeyStroke stroke);
    void emitRelease(const KeyStroke& stroke);
    void emitStroke(KeyStroke stroke);
    void emitEvent(platform::KeyEvent event);
    void emitCharacter(uint8_t cp437);
    void emitLonePrefixes();
    void emitLock(uint8_t scanCode, uint8_t flag, bool toggle);
    void emitLocks();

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

    int protocolFlags_ = 0;
    TextLayout layout_ = TextLayout::us;
    uint8_t heldKeys_ = 0;          // modifier keys the terminal reported down (heldKey bits)
    bool lockBitsReported_ = false; // the terminal has sent a lock bit: its states count
    uint8_t locks_ = 0;
    hosts::KeyOrigin origin_ = hosts::KeyOrigin::typed; // of the keys being emitted
    std::vector<DecodedInput> out_;
};

} // namespace pcp::terminal
