// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/input_decoder.h"

#include "hosts/common/stand_in_keys.h"
#include "hosts/common/typed_text.h"
#include "hosts/terminal/escape_sequences.h"
#include "platform/bios.h"
#include "platform/cp437.h"

namespace pcp::terminal {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

constexpr uint8_t esc = 0x1B;
constexpr uint8_t ctrlQ = 0x11;
constexpr uint8_t ctrlRightBracket = 0x1D; // the prefix key
constexpr std::string_view pasteStart = "200";
constexpr std::string_view pasteEnd = "\x1b[201~";

bool isPrintable(uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

KeyStroke escapeKey() {
    return KeyStroke{scan::esc, false, KeyEvent::fromLayout, 0};
}

// An Alt combination types nothing itself: the handler gives the PC's extended key.
KeyStroke withAlt(KeyStroke k) {
    k.modifiers |= modifier::alt;
    k.character = KeyEvent::fromLayout;
    return k;
}

} // namespace

void InputDecoder::feed(std::string_view bytes, int64_t nowUs) {
    expire(nowUs);
    lastByteUs_ = nowUs;
    for (const char c : bytes)
        step(static_cast<uint8_t>(c));
}

void InputDecoder::expire(int64_t nowUs) {
    const int64_t quiet = nowUs - lastByteUs_;
    switch (state_) {
    case State::ground:
        return;
    case State::paste:
        if (quiet < pasteTimeoutUs) return;
        pasteEndMatched_ = 0;
        state_ = State::ground;
        return;
    default:
        break;
    }
    if (quiet < escapeTimeoutUs) return;
    const State was = state_;
    state_ = State::ground;
    if (was != State::utf8) prefixPending_ = false;
    if (was == State::utf8) {
        // The broken character is dropped; a paste it was part of keeps its own limit.
        state_ = utf8Return_;
        if (state_ == State::paste) expire(nowUs);
        return;
    }
    if (was == State::escape) {
        emitLonePrefixes();
        emitStroke(escapeKey());
        return;
    }
    // ESC [ or ESC O with nothing after them was Alt+[ or Alt+O; anything longer that
    // stopped half-way is dropped whole.
    const bool bare = sequenceLength_ == 0 && !sequenceOverflow_;
    sequenceLength_ = 0;
    if (bare && (was == State::csi || was == State::ss3)) {
        emitLonePrefixes();
        emitStroke(withAlt(*printableKey(was == State::csi ? '[' : 'O')));
    }
    doubleEscape_ = false;
}

int64_t InputDecoder::deadlineUs() const {
    switch (state_) {
    case State::ground:
        return -1;
    case State::paste:
        return lastByteUs_ + pasteTimeoutUs;
    default:
        return lastByteUs_ + escapeTimeoutUs;
    }
}

std::vector<DecodedInput> InputDecoder::take() {
    std::vector<DecodedInput> result;
    result.swap(out_);
    return result;
}

void InputDecoder::step(uint8_t byte) {
    switch (state_) {
    case State::ground:
        ground(byte);
        break;
    case State::escape:
        escape(byte);
        break;
    case State::csi:
    case State::ss3:
        sequenceByte(byte);
        break;
    case State::linuxFunction:
        linuxFunction(byte);
        break;
    case State::utf8:
        utf8(byte);
        break;
    case State::paste:
        paste(byte);
        break;
    }
}

void InputDecoder::ground(uint8_t byte) {
    // An ESC may start the kitty form of the prefix's letter: the key it ends in decides.
    if (prefixPending_ && byte != esc) {
        prefixed(byte);
        return;
    }
    if (byte == esc) {
        state_ = State::escape;
        doubleEscape_ = false;
    } else if (byte == ctrlQ) {
        out_.push_back(DecodedInput{DecodedInput::Kind::quit});
    } else if (byte == ctrlRightBracket) {
        prefixPending_ = true;
    } else if (const auto k = printableKey(byte, layout_)) {
        emitStroke(*k);
    } else if (const auto c = controlKey(byte, layout_)) {
        // Legacy terminals: Backspace 0x7F or 0x08, Tab, Enter as CR or LF, Ctrl+letter as
        // its control code (ISIG is off, so Ctrl+C arrives here too).
        emitStroke(*c);
    } else if (byte >= 0x80) {
        startUtf8(byte);
    }
}

// ESC has been read: a sequence introducer, a second ESC, or Alt+key (the ESC prefix).
void InputDecoder::escape(uint8_t byte) {
    if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::csi : State::ss3;
        sequenceLength_ = 0;
        sequenceOverflow_ = false;
        return;
    }
    if (byte == esc) {
        // rxvt sends Alt+key as ESC before the key's own sequence; a third ESC means the
        // first was a lone Esc.
        if (doubleEscape_) emitStroke(escapeKey());
        doubleEscape_ = true;
        return;
    }
    state_ = State::ground;
    prefixPending_ = false;
    if (isPrintable(byte)) {
        emitLonePrefixes();
        emitStroke(withAlt(*printableKey(byte, layout_)));
        return;
    }
    emitLonePrefixes();
    emitStroke(escapeKey());
    ground(byte);
}

// Inside CSI or SS3 (ECMA-48): parameter bytes 0x30..0x3F, intermediates 0x20..0x2F, then a
// final byte 0x40..0x7E. Anything else breaks the sequence off and is read afresh.
void InputDecoder::sequenceByte(uint8_t byte) {
    const bool csi = state_ == State::csi;
    const bool privateMarker = sequenceLength_ > 0 && sequence_[0] >= 0x3C && sequence_[0] <= 0x3F;
    // rxvt ends modified keys with '$' (CSI 2 $), which ECMA-48 counts as an intermediate.
    if (csi && byte == '$' && !privateMarker) {
        finishCsi('$');
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        if (sequenceLength_ < sequence_.size())
            sequence_[sequenceLength_++] = static_cast<char>(byte);
        else
            sequenceOverflow_ = true;
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        if (csi)
            finishCsi(static_cast<char>(byte));
        else
            finishSs3(static_cast<char>(byte));
        return;
    }
    abandonSequence();
    ground(byte);
}

void InputDecoder::abandonSequence() {
    state_ = State::ground;
    sequenceLength_ = 0;
    sequenceOverflow_ = false;
    doubleEscape_ = false;
}

void InputDecoder::finishCsi(char final) {
    const std::string_view body(sequence_.data(), sequenceLength_);
    const bool overflow = sequenceOverflow_;
    const bool altPrefix = doubleEscape_;
    abandonSequence();
    if (overflow) return;
    const auto params = parseParameters(body);
    if (!params) return;
    if (final == '~' && body == pasteStart) {
        // Bracketed paste (xterm ctlseqs): everything up to CSI 201 ~ is typed text.
        if (altPrefix) emitStroke(escapeKey());
        state_ = State::paste;
        prefixPending_ = false;
        pasteEndMatched_ = 0;
        pasteAfterCr_ = false;
        return;
    }
    // With the protocol on, or with an event type, the functional keys' legacy forms are
    // kitty key events: their modifiers may carry lock bits and the keys may be releases.
    const bool eventType = params->count >= 2 && params->values[1][1] != SequenceParameters::absent;
    const bool functionalForm =
        final == '~' || std::string_view("ABCDEFHPQRS").find(final) != std::string_view::npos;
    if ((protocolFlags_ != 0 || eventType) && functionalForm && params->privateMarker == 0 &&
        params->intermediate == 0) {
        if (const auto k = parseKittyKey(*params, final)) kittyKey(*k);
        return;
    }
    const SequenceMeaning meaning = parseCsi(*params, final);
    // A legacy key cancels the prefix; a kitty key decides for itself.
    if (meaning.kind != SequenceMeaning::Kind::kittyKey) prefixPending_ = false;
    switch (meaning.kind) {
    case SequenceMeaning::Kind::key:
        emitStroke(altPrefix ? withAlt(meaning.key) : meaning.key);
        return;
    case SequenceMeaning::Kind::linuxFunction:
        state_ = State::linuxFunction;
        doubleEscape_ = altPrefix;
        return;
    case SequenceMeaning::Kind::keyboardFlags:
        out_.push_back(DecodedInput{DecodedInput::Kind::keyboardFlags, {}, meaning.value});
        return;
    case SequenceMeaning::Kind::deviceAttributes:
        out_.push_back(DecodedInput{DecodedInput::Kind::deviceAttributes});
        return;
    case SequenceMeaning::Kind::modeReport:
        out_.push_back(
            DecodedInput{DecodedInput::Kind::modeReport, {}, meaning.value, meaning.detail});
        return;
    case SequenceMeaning::Kind::kittyKey:
        if (const auto k = parseKittyKey(*params, final)) kittyKey(*k);
        return;
    case SequenceMeaning::Kind::ignored:
        return;
    }
}

void InputDecoder::finishSs3(char final) {
    const std::string_view body(sequence_.data(), sequenceLength_);
    const bool overflow = sequenceOverflow_;
    const bool altPrefix = doubleEscape_;
    abandonSequence();
    if (overflow) return;
    const auto params = parseParameters(body);
    if (!params) return;
    prefixPending_ = false;
    const SequenceMeaning meaning = parseSs3(*params, final);
    if (meaning.kind == SequenceMeaning::Kind::key)
        emitStroke(altPrefix ? withAlt(meaning.key) : meaning.key);
}

// Linux console F1..F5: CSI [ has been read, the letter follows.
void InputDecoder::linuxFunction(uint8_t byte) {
    const bool altPrefix = doubleEscape_;
    abandonSequence();
    if (const auto k = parseLinuxFunction(static_cast<char>(byte))) {
        emitStroke(altPrefix ? withAlt(*k) : *k);
    } else if (!isPrintable(byte)) {
        ground(byte);
    }
}

bool InputDecoder::startUtf8(uint8_t byte) {
    lowestContinuation_ = 0x80;
    highestContinuation_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        continuationBytes_ = 1;
        codePoint_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        continuationBytes_ = 2;
        codePoint_ = byte & 0x0F;
        if (byte == 0xE0) lowestContinuation_ = 0xA0;  // no overlong forms
        if (byte == 0xED) highestContinuation_ = 0x9F; // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        continuationBytes_ = 3;
        codePoint_ = byte & 0x07;
        if (byte == 0xF0) lowestContinuation_ = 0x90;
        if (byte == 0xF4) highestContinuation_ = 0x8F; // nothing past U+10FFFF
    } else {
        return false;
    }
    utf8Return_ = state_;
    state_ = State::utf8;
    return true;
}

void InputDecoder::utf8(uint8_t byte) {
    if (byte < lowestContinuation_ || byte > highestContinuation_) {
        // A broken character is dropped; the byte that broke it is read afresh.
        state_ = utf8Return_;
        step(byte);
        return;
    }
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    lowestContinuation_ = 0x80;
    highestContinuation_ = 0xBF;
    if (--continuationBytes_ > 0) return;
    state_ = utf8Return_;
    // Characters the code page lacks are dropped.
    if (const auto cp437 = hosts::typedCharacter(codePoint_)) {
        if (state_ == State::paste) origin_ = hosts::KeyOrigin::pasted;
        emitCharacter(*cp437);
        origin_ = hosts::KeyOrigin::typed;
    }
}

void InputDecoder::paste(uint8_t byte) {
    if (static_cast<char>(byte) == pasteEnd[pasteEndMatched_]) {
        if (++pasteEndMatched_ == pasteEnd.size()) {
            pasteEndMatched_ = 0;
            state_ = State::ground;
        }
        return;
    }
    // Not the end marker after all: what was held back is pasted text too.
    const std::size_t held = pasteEndMatched_;
    pasteEndMatched_ = 0;
    for (std::size_t i = 0; i < held; ++i)
        pasteText(static_cast<uint8_t>(pasteEnd[i]));
    if (byte == esc) {
        pasteEndMatched_ = 1;
        return;
    }
    pasteText(byte);
}

// Pasted bytes are typed, never read as keys or sequences: line ends become Enter (CR LF
// once), Tab stays Tab, other control bytes are dropped.
void InputDecoder::pasteText(uint8_t byte) {
    const bool afterCr = pasteAfterCr_;
    pasteAfterCr_ = byte == '\r';
    origin_ = hosts::KeyOrigin::pasted;
    if (byte == '\r' || (byte == '\n' && !afterCr)) {
        emitStroke(*controlKey('\r'));
    } else if (byte == '\t') {
        emitStroke(*controlKey('\t'));
    } else if (const auto k = printableKey(byte, layout_)) {
        emitStroke(*k);
    } else if (byte >= 0x80) {
        startUtf8(byte);
    }
    origin_ = hosts::KeyOrigin::typed;
}

// Ctrl+] has been read; its letter gives the keys a legacy terminal cannot send (design
// section 5). Another Ctrl+] sends the key itself; a letter with no meaning is dropped; any
// other byte cancels the prefix and is read as usual.
void InputDecoder::prefixed(uint8_t byte) {
    prefixPending_ = false;
    if (prefixAction(byte)) return;
    if (!isPrintable(byte)) ground(byte);
}

// The meaning of the byte after Ctrl+] (hosts::standInKeys); false when it has none.
bool InputDecoder::prefixAction(uint8_t byte) {
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    const char name = byte == ctrlRightBracket ? ']' : letter ? static_cast<char>(byte) : '\0';
    const hosts::StandIn* entry = hosts::terminalStandIns.find(name);
    if (!entry) return false;
    using Kind = hosts::StandIn::Kind;
    switch (entry->kind) {
    case Kind::lock:
        // Where the terminal reports the lock states, Caps Lock and Num Lock follow them:
        // the prefix then only presses the key.
        emitLock(entry->scan, entry->lockFlag,
                 entry->lockFlag == platform::kbflag::scrollLock || !lockBitsReported_);
        return true;
    case Kind::tap:
        emitStroke(KeyStroke{entry->scan, false});
        return true;
    case Kind::chord: {
        uint8_t held = 0;
        if (entry->ctrl) held |= modifier::ctrl;
        if (entry->alt) held |= modifier::alt;
        if (entry->shift) held |= modifier::shift;
        standIn(KeyStroke{entry->scan, entry->extended, KeyEvent::fromLayout, held});
        return true;
    }
    case Kind::quit:
        out_.push_back(DecodedInput{DecodedInput::Kind::quit});
        return true;
    case Kind::suspend:
        out_.push_back(DecodedInput{DecodedInput::Kind::suspend});
        return true;
    case Kind::prefixKey:
        emitStroke(KeyStroke{scan::rightBracket, false, ctrlRightBracket, modifier::ctrl});
        return true;
    }
    return false;
}

// A chord the prefix stands in for: the host holds it down a while before the releases.
void InputDecoder::standIn(KeyStroke stroke) {
    origin_ = hosts::KeyOrigin::standIn;
    emitKey(stroke, false, false);
    origin_ = hosts::KeyOrigin::typed;
}

// The keyboard handler switches a lock on each press; the locks event that follows makes its
// state ours whatever it did.
void InputDecoder::emitLock(uint8_t scanCode, uint8_t flag, bool toggle) {
    if (toggle) locks_ = static_cast<uint8_t>(locks_ ^ flag);
    emitStroke(KeyStroke{scanCode, false});
    emitLocks();
}

void InputDecoder::emitLocks() {
    KeyEvent event;
    event.type = KeyEvent::Type::locks;
    event.locks = locks_;
    emitEvent(event);
}

void InputDecoder::emitLonePrefixes() {
    // ESC ESC before something that is not a sequence: the first was a lone Esc.
    if (doubleEscape_) emitStroke(escapeKey());
    doubleEscape_ = false;
}

// Legacy terminals send no releases: each key is a press and a release.
void InputDecoder::emitStroke(KeyStroke stroke) {
    emitKey(stroke, false, false);
}

// Modifiers the sequence named but the terminal did not report held are pressed around the
// key (legacy terminals report none).
void InputDecoder::emitKey(KeyStroke stroke, bool repeat, bool releaseFollows) {
    struct Modifier {
        uint8_t bit;
        uint8_t scan;
    };
    constexpr Modifier order[] = {{modifier::shift, scan::leftShift},
                                  {modifier::ctrl, scan::ctrl},
                                  {modifier::alt, scan::alt}};
    const auto modifierEvent = [this](KeyEvent::Type type, uint8_t code) {
        KeyEvent e;
        e.type = type;
        e.scan = code;
        emitEvent(e);
    };
    const auto missing = static_cast<uint8_t>(stroke.modifiers & ~heldModifiers());
    for (const auto& m : order)
        if (missing & m.bit) modifierEvent(KeyEvent::Type::press, m.scan);
    KeyEvent press;
    press.type = KeyEvent::Type::press;
    press.scan = stroke.scan;
    press.extended = stroke.extended;
    press.repeat = repeat;
    press.character = stroke.character;
    emitEvent(press);
    if (!releaseFollows) emitRelease(stroke);
    for (int i = 2; i >= 0; --i)
        if (missing & order[i].bit) modifierEvent(KeyEvent::Type::release, order[i].scan);
}

void InputDecoder::emitRelease(const KeyStroke& stroke) {
    KeyEvent release;
    release.type = KeyEvent::Type::release;
    release.scan = stroke.scan;
    release.extended = stroke.extended;
    emitEvent(release);
}

void InputDecoder::emitEvent(platform::KeyEvent event) {
    DecodedInput input{DecodedInput::Kind::key, event};
    input.origin = origin_;
    out_.push_back(input);
}

void InputDecoder::emitCharacter(uint8_t cp437) {
    // A character no US key types: the key of a German layout that types it (so the key
    // practice lights Ö, Ä, Ü and ß), else a press of no key (scan code 0, as the BIOS gives
    // for characters typed on the keypad with Alt) that names its character.
    emitStroke(KeyStroke{layoutKeyOf(cp437), false, cp437, 0});
}

} // namespace pcp::terminal
