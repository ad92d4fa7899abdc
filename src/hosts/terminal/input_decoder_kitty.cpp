// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty keyboard protocol's key events, turned into PC key events: real presses, repeats
// and releases, modifier and lock keys alone, lock states from the modifier bits and the
// characters of the terminal's layout.
#include "hosts/terminal/input_decoder.h"

#include "hosts/common/typed_text.h"

#include "platform/bios.h"
#include "platform/cp437.h"

namespace pcp::terminal {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

// heldKeys_ bits: one per modifier key, left and right apart.
namespace heldKey {
inline constexpr uint8_t leftShift = 0x01, rightShift = 0x02, leftCtrl = 0x04, rightCtrl = 0x08,
                         leftAlt = 0x10, rightAlt = 0x20;
}

constexpr uint32_t rightBracketCode = ']', qCode = 'q';

uint8_t heldKeyOf(const KeyStroke& k) {
    switch (k.scan) {
    case scan::leftShift:
        return heldKey::leftShift;
    case scan::rightShift:
        return heldKey::rightShift;
    case scan::ctrl:
        return k.extended ? heldKey::rightCtrl : heldKey::leftCtrl;
    case scan::alt:
        return k.extended ? heldKey::rightAlt : heldKey::leftAlt;
    default:
        return 0;
    }
}

uint8_t pcModifiers(uint16_t kitty) {
    uint8_t m = 0;
    if (kitty & kittymod::shift) m |= modifier::shift;
    if (kitty & kittymod::alt) m |= modifier::alt;
    if (kitty & kittymod::ctrl) m |= modifier::ctrl;
    return m;
}

uint8_t lockFlagOf(uint8_t scanCode) {
    switch (scanCode) {
    case scan::capsLock:
        return kbflag::capsLock;
    case scan::numLock:
        return kbflag::numLock;
    default:
        return kbflag::scrollLock;
    }
}

// Characters the US layout types on a key without Shift: for these the keyboard handler can
// apply Shift and Caps Lock itself.
bool usUnshifted(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    for (const char s : std::string_view(" -=[]\\;',./`"))
        if (c == static_cast<uint32_t>(s)) return true;
    return false;
}

// Caps Lock on a letter of the layout: ASCII and Latin-1 letters (not the sharp s).
char32_t flipCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

int16_t cp437Of(char32_t c) {
    if (const auto b = hosts::typedCharacter(c)) return *b;
    return KeyEvent::textFollows; // the key types nothing the PC can show
}

} // namespace

uint8_t InputDecoder::heldModifiers() const {
    uint8_t m = 0;
    if (heldKeys_ & (heldKey::leftShift | heldKey::rightShift)) m |= modifier::shift;
    if (heldKeys_ & (heldKey::leftCtrl | heldKey::rightCtrl)) m |= modifier::ctrl;
    if (heldKeys_ & (heldKey::leftAlt | heldKey::rightAlt)) m |= modifier::alt;
    return m;
}

void InputDecoder::kittyKey(const KittyKeyEvent& key) {
    const std::optional<KittyPcKey> pc =
        key.functional ? KittyPcKey{KittyPcKey::Role::ordinary, *key.functional}
                       : kittyPcKey(key.code, key.baseLayoutKey, layout_);
    if (!pc) return;
    if (pc->role == KittyPcKey::Role::modifier) {
        modifierKey(key, *pc);
        return;
    }
    const bool release = key.type == KittyKeyEvent::Type::release;
    const bool repeat = key.type == KittyKeyEvent::Type::repeat;
    if (!release && hostKey(key, *pc)) return;
    if (!release) releaseStuckModifiers(key.modifiers);

    const bool lock = pc->role == KittyPcKey::Role::lock;
    const uint8_t lockFlag = lock ? lockFlagOf(pc->stroke.scan) : 0;
    // Whether a lock key's own press reports the state before or after it differs between
    // terminals: only its release is read for it.
    syncLocks(key.modifiers, lock && !release ? lockFlag : 0);

    KeyStroke stroke = pc->stroke;
    stroke.modifiers = static_cast<uint8_t>(stroke.modifiers | pcModifiers(key.modifiers));
    if (release) {
        emitRelease(stroke);
        return;
    }
    if (pc->role == KittyPcKey::Role::text) stroke.character = textCharacter(key, stroke.scan);
    const bool releaseFollows = (protocolFlags_ & kittyflag::eventTypes) != 0;
    emitKey(stroke, repeat, releaseFollows);
    if (lock && !repeat) {
        // Ctrl+Scroll Lock is Break on the PC, not a lock.
        if (!(lockFlag == kbflag::scrollLock && (stroke.modifiers & modifier::ctrl)))
            locks_ = static_cast<uint8_t>(locks_ ^ lockFlag);
        emitLocks();
    }
    // Text of more than one character: the rest is typed without a key.
    if (pc->role == KittyPcKey::Role::text && key.textLength > 1 &&
        (stroke.modifiers & (modifier::ctrl | modifier::alt)) == 0) {
        for (int i = 1; i < key.textLength; ++i)
            if (const auto c = hosts::typedCharacter(key.text[static_cast<std::size_t>(i)]))
                emitCharacter(*c);
    }
}

// Ctrl+Q, the prefix Ctrl+] and the letter after it are the host's, as in legacy mode.
bool InputDecoder::hostKey(const KittyKeyEvent& key, const KittyPcKey& pc) {
    const bool ctrlOnly = (key.modifiers & (kittymod::ctrl | kittymod::alt)) == kittymod::ctrl;
    const bool ascii = pc.role == KittyPcKey::Role::text && key.code >= 0x20 && key.code <= 0x7E;
    // Holding Ctrl+] down neither sends it twice nor gives the prefix a letter.
    if (key.type == KittyKeyEvent::Type::repeat && ascii && ctrlOnly &&
        key.code == rightBracketCode)
        return true;
    if (prefixPending_) {
        prefixPending_ = false;
        if (ascii && ctrlOnly && key.code == rightBracketCode) return prefixAction(0x1D);
        // A letter with no meaning is dropped; any other key cancels the prefix.
        if (ascii) {
            prefixAction(static_cast<uint8_t>(key.code));
            return true;
        }
        return false;
    }
    if (!ascii || !ctrlOnly) return false;
    if (key.code == qCode) {
        out_.push_back(DecodedInput{DecodedInput::Kind::quit});
        return true;
    }
    if (key.code == rightBracketCode) {
        prefixPending_ = true;
        return true;
    }
    return false;
}

// Shift, Ctrl and Alt alone, as the terminal reports them; their repeats carry nothing new.
void InputDecoder::modifierKey(const KittyKeyEvent& key, const KittyPcKey& pc) {
    const uint8_t bit = heldKeyOf(pc.stroke);
    syncLocks(key.modifiers, 0);
    if (key.type == KittyKeyEvent::Type::release) {
        heldKeys_ = static_cast<uint8_t>(heldKeys_ & ~bit);
        emitRelease(pc.stroke);
        return;
    }
    const bool wasHeld = (heldKeys_ & bit) != 0;
    heldKeys_ = static_cast<uint8_t>(heldKeys_ | bit);
    KeyEvent press;
    press.type = KeyEvent::Type::press;
    press.scan = pc.stroke.scan;
    press.extended = pc.stroke.extended;
    press.repeat = wasHeld || key.type == KittyKeyEvent::Type::repeat;
    emitEvent(press);
}

// A release the terminal never sent (the window lost the focus, or it reports no releases):
// a key event without the modifier's bit means it is up.
void InputDecoder::releaseStuckModifiers(uint16_t reported) {
    struct Held {
        uint8_t bit;
        uint16_t kittyBit;
        KeyStroke key;
    };
    constexpr Held keys[] = {
        {heldKey::leftShift, kittymod::shift, KeyStroke{scan::leftShift, false}},
        {heldKey::rightShift, kittymod::shift, KeyStroke{scan::rightShift, false}},
        {heldKey::leftCtrl, kittymod::ctrl, KeyStroke{scan::ctrl, false}},
        {heldKey::rightCtrl, kittymod::ctrl, KeyStroke{scan::ctrl, true}},
        {heldKey::leftAlt, kittymod::alt, KeyStroke{scan::alt, false}},
        {heldKey::rightAlt, kittymod::alt, KeyStroke{scan::alt, true}},
    };
    for (const Held& h : keys) {
        if (!(heldKeys_ & h.bit) || (reported & h.kittyBit)) continue;
        heldKeys_ = static_cast<uint8_t>(heldKeys_ & ~h.bit);
        emitRelease(h.key);
    }
}

// Caps Lock and Num Lock as the modifier bits say. A terminal that never sets them may not
// send them at all, so they count only once one has been seen; until then, and for Scroll
// Lock always, the presses are counted.
void InputDecoder::syncLocks(uint16_t reported, uint8_t ignoredFlag) {
    uint8_t states = 0;
    if (reported & kittymod::capsLock) states |= kbflag::capsLock;
    if (reported & kittymod::numLock) states |= kbflag::numLock;
    if (states != 0) lockBitsReported_ = true;
    if (!lockBitsReported_) return;
    const auto mask = static_cast<uint8_t>((kbflag::capsLock | kbflag::numLock) & ~ignoredFlag);
    const auto next = static_cast<uint8_t>((locks_ & ~mask) | (states & mask));
    if (next == locks_) return;
    locks_ = next;
    emitLocks();
}

// The character a key of the terminal's layout types: the text the terminal sent, else the
// shifted key, else the key itself. Where the US key at that place types the same, the
// keyboard handler applies Shift and Caps Lock itself; Ctrl and Alt combinations are the
// PC's, worked out from the key.
int16_t InputDecoder::textCharacter(const KittyKeyEvent& key, uint8_t scanCode) const {
    if (key.modifiers & (kittymod::ctrl | kittymod::alt)) return KeyEvent::fromLayout;
    if (key.textLength > 0) return cp437Of(key.text[0]);
    const bool shift = (key.modifiers & kittymod::shift) != 0;
    if (key.code == 0) return KeyEvent::textFollows;
    const bool usKey =
        usUnshifted(key.code) && printableKey(static_cast<uint8_t>(key.code))->scan == scanCode;
    if (usKey && (!shift || key.shiftedKey == 0)) return KeyEvent::fromLayout;
    char32_t c = shift && key.shiftedKey != 0 ? key.shiftedKey : key.code;
    if (shift && key.shiftedKey == 0) c = flipCase(c);
    if (key.modifiers & kittymod::capsLock) c = flipCase(c);
    return cp437Of(c);
}

} // namespace pcp::terminal
