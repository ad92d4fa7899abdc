// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_input.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <iterator>
#include <optional>
#include <utility>

#include "hosts/common/stand_in_keys.h"
#include "hosts/common/typed_text.h"
#include "hosts/sdl/sdl_keys.h"
#include "platform/bios.h"
#include "platform/cp437.h"

namespace pcp::sdl {

using platform::KeyEvent;
namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

// Turns SDL's key and text events into a queue of PC keyboard events, and keeps the window's own
// shortcuts out of that queue. A key going down is checked first against a pending Ctrl+] prefix,
// then against the shortcuts, and what remains is mapped to a PC key and queued. Shortcuts raise
// flags instead, which the take methods hand out once and clear. Text is decoded from UTF-8 one
// code point at a time and converted to CP437; a returned length of zero means empty or malformed
// input and ends the loop that asked.
char32_t decodeUtf8(std::string_view text, std::size_t& length) {
    length = 0;
    if (text.empty()) return 0;
    const auto b0 = static_cast<uint8_t>(text[0]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off at the end of the text is refused before its missing bytes are read.
    if (text.size() < static_cast<std::size_t>(extra) + 1) return 0;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with c = 3, then (3 << 6) | 0x29
        // gives 0xE9, é.
        c = (c << 6) | (b & 0x3F);
    }
    length = static_cast<std::size_t>(extra) + 1;
    return c;
}

void InputTranslator::press(uint8_t scanCode, bool extended, int16_t character, bool repeat) {
    KeyEvent e;
    e.type = KeyEvent::Type::press;
    e.scan = scanCode;
    e.extended = extended;
    e.character = character;
    e.repeat = repeat;
    events_.push_back({e, origin_});
}

void InputTranslator::release(uint8_t scanCode, bool extended) {
    KeyEvent e;
    e.type = KeyEvent::Type::release;
    e.scan = scanCode;
    e.extended = extended;
    events_.push_back({e, origin_});
}

void InputTranslator::typeText(std::string_view utf8, bool first, bool typedWithCapsLock) {
    // The first character is the text of the press just sent; any more (an input method's
    // composition) are typed on their own. The desktop's Caps Lock is in the text already;
    // one the prefix switched is applied here.
    const bool courseCapsLock = typedWithCapsLock != ((locks_.extra() & kbflag::capsLock) != 0);
    while (!utf8.empty()) {
        std::size_t length = 0;
        const char32_t c = decodeUtf8(utf8, length);
        if (length == 0) break;
        utf8.remove_prefix(length);
        std::optional<uint8_t> byte = hosts::typedCharacter(c);
        if (byte) *byte = hosts::withCourseCapsLock(*byte, typedWithCapsLock, courseCapsLock);
        if (first) {
            KeyEvent e;
            e.type = KeyEvent::Type::character;
            e.character = byte ? static_cast<int16_t>(*byte) : int16_t{-1};
            events_.push_back({e, origin_});
            first = false;
        } else if (byte) {
            press(0, false, static_cast<int16_t>(*byte));
        }
    }
}

void InputTranslator::keyDown(int scancode, uint16_t mods, bool repeat,
                              std::string_view followingText) {
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const bool leftAlt = (mods & KMOD_LALT) != 0;
    const bool anyAlt = (mods & KMOD_ALT) != 0;
    if (prefixPending_ && !repeat) {
        const auto key = pcKeyForScancode(scancode);
        const bool modifierKey =
            key && (key->scan == scan::ctrl || key->scan == scan::alt ||
                    key->scan == scan::leftShift || key->scan == scan::rightShift);
        if (!modifierKey) {
            prefixPending_ = false;
            prefixed(scancode);
            return;
        }
    }
    if (ctrl && !anyAlt && scancode == SDL_SCANCODE_Q) {
        quit_ = true;
        return;
    }
    if ((mods & KMOD_SHIFT) && !ctrl && !anyAlt && scancode == SDL_SCANCODE_INSERT) {
        if (!repeat) pasteRequest_ = true;
        return;
    }
    if (anyAlt && !ctrl && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
        if (!repeat) fullScreen_ = true;
        return;
    }
    // With Ctrl or the left Alt held the handler makes the key's code itself (Alt+letter,
    // Ctrl+letter); otherwise the layout's text says what the key types. AltGr is the right
    // Alt, which some systems report with Ctrl held too: its text is the layout's third
    // character of the key (@ on Q, \ on the sharp s of a German keyboard).
    const bool altGr = (mods & (KMOD_RALT | KMOD_MODE)) != 0 && !leftAlt;
    // The prefix: Ctrl and the key right of P, or, on a German keyboard, where ] is AltGr+9,
    // Ctrl+AltGr+9 as the hints name it (which types no text, unlike AltGr+9 reported with
    // Ctrl, which types the ]).
    const bool germanPrefix =
        ctrl && altGr && scancode == SDL_SCANCODE_9 && followingText.empty();
    if (((ctrl && !anyAlt && scancode == SDL_SCANCODE_RIGHTBRACKET) || germanPrefix) && !repeat) {
        prefixPending_ = true;
        return;
    }
    const auto key = pcKeyForScancode(scancode);
    if (!key) return;
    if (!followingText.empty() && ((!ctrl && !leftAlt) || altGr)) {
        press(key->scan, key->extended, KeyEvent::textFollows, repeat);
        typeText(followingText, true, (mods & KMOD_CAPS) != 0);
    } else {
        press(key->scan, key->extended, KeyEvent::fromLayout, repeat);
    }
    // SDL has already flipped a lock key's state in mods: the BIOS flags follow it.
    locks(mods);
}

// Neither the modifiers nor a pending prefix matter here, so letting go of Ctrl after Ctrl+] keeps
// the prefix waiting.
void InputTranslator::keyUp(int scancode) {
    const auto key = pcKeyForScancode(scancode);
    if (key) release(key->scan, key->extended);
}

void InputTranslator::text(std::string_view utf8) {
    typeText(utf8, false, (locks_.host() & kbflag::capsLock) != 0);
}

// The letter after Ctrl+] gives keys a desktop may keep for itself (hosts::standInKeys).
void InputTranslator::prefixed(int scancode) {
    char letter = 0;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        letter = static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    else if (scancode == SDL_SCANCODE_RIGHTBRACKET)
        letter = ']';
    const hosts::StandIn* standIn = hosts::windowStandIns.find(letter);
    if (!standIn) return; // a letter with no meaning is dropped
    const auto alone = [this](uint8_t code) {
        press(code, false);
        release(code, false);
    };
    using Kind = hosts::StandIn::Kind;
    switch (standIn->kind) {
    case Kind::lock:
        locks_.flip(standIn->lockFlag);
        alone(standIn->scan);
        sendLocks();
        return;
    case Kind::tap:
        alone(standIn->scan);
        return;
    case Kind::chord: {
        // Chords are held down a while by the host, as fingers would hold them.
        origin_ = hosts::KeyOrigin::standIn;
        const uint8_t held[] = {standIn->ctrl ? scan::ctrl : uint8_t{0},
                                standIn->alt ? scan::alt : uint8_t{0},
                                standIn->shift ? scan::leftShift : uint8_t{0}};
        for (uint8_t m : held)
            if (m) press(m, false);
        press(standIn->scan, standIn->extended);
        release(standIn->scan, standIn->extended);
        for (auto it = std::rbegin(held); it != std::rend(held); ++it)
            if (*it) release(*it, false);
        origin_ = hosts::KeyOrigin::typed;
        return;
    }
    case Kind::quit:
        quit_ = true;
        return;
    case Kind::suspend:
        return;
    case Kind::prefixKey:
        press(scan::rightBracket, false, 0x1D);
        return;
    }
}

void InputTranslator::locks(uint16_t mods) {
    uint8_t bits = 0;
    if (mods & KMOD_CAPS) bits |= kbflag::capsLock;
    if (mods & KMOD_NUM) bits |= kbflag::numLock;
    if (mods & KMOD_SCROLL) bits |= kbflag::scrollLock;
    locks_.setHost(bits);
    sendLocks();
}

void InputTranslator::sendLocks() {
    const std::optional<uint8_t> bits = locks_.change();
    if (!bits) return;
    KeyEvent e;
    e.type = KeyEvent::Type::locks;
    e.locks = *bits;
    events_.push_back({e, origin_});
}

void InputTranslator::paste(std::string_view utf8) {
    bool cut = false;
    for (const KeyEvent& e :
         hosts::keysTypingText(utf8, hosts::KeyFeeder::maxPasteCharacters, &cut))
        events_.push_back({e, hosts::KeyOrigin::pasted});
    pasteCut_ = pasteCut_ || cut;
}

bool InputTranslator::takePasteCut() {
    return std::exchange(pasteCut_, false);
}

std::vector<hosts::OriginKey> InputTranslator::takeKeys() {
    std::vector<hosts::OriginKey> out;
    // The swap leaves the queue empty, so each event is handed out once.
    out.swap(events_);
    return out;
}

// Drains the same queue as takeKeys, so events taken here are gone for that method too.
std::vector<KeyEvent> InputTranslator::takeEvents() {
    std::vector<KeyEvent> out;
    for (const hosts::OriginKey& k : takeKeys())
        out.push_back(k.event);
    return out;
}

bool InputTranslator::takePasteRequest() {
    return std::exchange(pasteRequest_, false);
}

bool InputTranslator::takeQuit() {
    return std::exchange(quit_, false);
}

bool InputTranslator::takeFullScreenToggle() {
    return std::exchange(fullScreen_, false);
}

} // namespace pcp::sdl
