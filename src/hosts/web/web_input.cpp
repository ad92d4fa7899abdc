// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/web_input.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/bios.h"
#include "platform/cp437.h"

namespace pcp::web {

using platform::KeyEvent;
namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

namespace {

// Turns the browser's key events and the page's own buttons into PC key events, queued in order in
// keys_ until takeKeys() hands them over. A DOM code is first mapped to a scan code and an
// extended flag; press() and release() then queue the event and keep held_ in step, so that a
// focus change can let go of what is still down. Ctrl+] arms a prefix that makes the next key,
// modifiers aside, a command. The lock state sent is the browser's own combined with the toggles
// made here, and goes out only when the result changes.
struct CodeKey {
    std::string_view code;
    PcKey key;
};

// DOM codes name the key's place on a US keyboard, whatever the layout.
constexpr CodeKey codeKeys[] = {
    {"Escape", {scan::esc, false}},        {"Minus", {scan::minus, false}},
    {"Equal", {scan::equals, false}},      {"Backspace", {scan::backspace, false}},
    {"Tab", {scan::tab, false}},           {"BracketLeft", {scan::leftBracket, false}},
    {"BracketRight", {scan::rightBracket, false}}, {"Enter", {scan::enter, false}},
    {"ControlLeft", {scan::ctrl, false}},  {"Semicolon", {scan::semicolon, false}},
    {"Quote", {scan::quote, false}},       {"Backquote", {scan::backquote, false}},
    {"ShiftLeft", {scan::leftShift, false}}, {"Backslash", {scan::backslash, false}},
    {"Comma", {scan::comma, false}},       {"Period", {scan::period, false}},
    {"Slash", {scan::slash, false}},       {"ShiftRight", {scan::rightShift, false}},
    {"NumpadMultiply", {scan::kpStar, false}}, {"AltLeft", {scan::alt, false}},
    {"Space", {scan::space, false}},       {"CapsLock", {scan::capsLock, false}},
    {"NumLock", {scan::numLock, false}},   {"ScrollLock", {scan::scrollLock, false}},
    {"Numpad7", {scan::kp7, false}},       {"Numpad8", {scan::kp8, false}},
    {"Numpad9", {scan::kp9, false}},       {"NumpadSubtract", {scan::kpMinus, false}},
    {"Numpad4", {scan::kp4, false}},       {"Numpad5", {scan::kp5, false}},
    {"Numpad6", {scan::kp6, false}},       {"NumpadAdd", {scan::kpPlus, false}},
    {"Numpad1", {scan::kp1, false}},       {"Numpad2", {scan::kp2, false}},
    {"Numpad3", {scan::kp3, false}},       {"Numpad0", {scan::kp0, false}},
    {"NumpadDecimal", {scan::kpDot, false}}, {"IntlBackslash", {scan::iso102, false}},
    {"F11", {scan::f11, false}},           {"F12", {scan::f12, false}},
    {"NumpadEnter", {scan::enter, true}},  {"ControlRight", {scan::ctrl, true}},
    {"NumpadDivide", {scan::slash, true}}, {"PrintScreen", {scan::printScreen, true}},
    {"AltRight", {scan::alt, true}},       {"Pause", {scan::pauseBreak, true}},
    {"Home", {scan::home, true}},          {"ArrowUp", {scan::up, true}},
    {"PageUp", {scan::pgUp, true}},        {"ArrowLeft", {scan::left, true}},
    {"ArrowRight", {scan::right, true}},   {"End", {scan::end, true}},
    {"ArrowDown", {scan::down, true}},     {"PageDown", {scan::pgDn, true}},
    {"Insert", {scan::ins, true}},         {"Delete", {scan::del, true}},
    // Letters by row, as the PC numbers them.
    {"KeyQ", {16, false}}, {"KeyW", {17, false}}, {"KeyE", {18, false}}, {"KeyR", {19, false}},
    {"KeyT", {20, false}}, {"KeyY", {21, false}}, {"KeyU", {22, false}}, {"KeyI", {23, false}},
    {"KeyO", {24, false}}, {"KeyP", {25, false}}, {"KeyA", {30, false}}, {"KeyS", {31, false}},
    {"KeyD", {32, false}}, {"KeyF", {33, false}}, {"KeyG", {34, false}}, {"KeyH", {35, false}},
    {"KeyJ", {36, false}}, {"KeyK", {37, false}}, {"KeyL", {38, false}}, {"KeyZ", {44, false}},
    {"KeyX", {45, false}}, {"KeyC", {46, false}}, {"KeyV", {47, false}}, {"KeyB", {48, false}},
    {"KeyN", {49, false}}, {"KeyM", {50, false}},
    // Some keyboards report the key left of Enter on ISO layouts by this name.
    {"IntlHash", {scan::backslash, false}},
};

// The one character event.key names, if it names a character rather than a key ("Enter").
std::optional<char32_t> singleCharacter(std::string_view key) {
    std::size_t at = 0;
    char32_t c = 0;
    // The whole string must be one character: "Enter" decodes to E with four bytes left over, so
    // it counts as a key's name.
    if (!platform::decodeUtf8(key, at, c) || at != key.size()) return std::nullopt;
    return c;
}

// The extended flag is ignored, so the right Ctrl and right Alt count as well.
bool isModifier(PcKey key) {
    return key.scan == scan::ctrl || key.scan == scan::alt || key.scan == scan::leftShift ||
           key.scan == scan::rightShift;
}

// Zero for a key that is no lock, so callers can use the result as a test.
uint8_t lockBit(PcKey key) {
    if (key == PcKey{scan::capsLock, false}) return kbflag::capsLock;
    if (key == PcKey{scan::numLock, false}) return kbflag::numLock;
    if (key == PcKey{scan::scrollLock, false}) return kbflag::scrollLock;
    return 0;
}

// The keypad's digit and point keys, which type digits or move by the Num Lock state.
bool isKeypadNumber(PcKey key) {
    return !key.extended && key.scan >= scan::kp7 && key.scan <= scan::kpDot &&
           key.scan != scan::kpMinus && key.scan != scan::kpPlus;
}

} // namespace

char32_t withCourseCaps(char32_t typed, bool capsDiffers) {
    if (!capsDiffers) return typed;
    if (typed >= U'a' && typed <= U'z') return typed - 0x20;
    if (typed >= U'A' && typed <= U'Z') return typed + 0x20;
    // Latin-1 letters: à..þ and À..Þ, apart from ÷ and ×.
    if (typed >= 0xE0 && typed <= 0xFE && typed != 0xF7) return typed - 0x20;
    if (typed >= 0xC0 && typed <= 0xDE && typed != 0xD7) return typed + 0x20;
    return typed;
}

// Digits and F1 to F10 are computed because their scan codes run in sequence; the rest is looked
// up in the table. A code found nowhere gives nullopt, which callers treat as a key the PC lacks.
std::optional<PcKey> pcKeyForCode(std::string_view code) {
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        // 1..9 then 0, as on the PC.
        const int digit = code[5] - '0';
        // "Digit3" gives digit1 + 2, while "Digit0" has its own constant.
        return PcKey{static_cast<uint8_t>(digit == 0 ? scan::digit0 : scan::digit1 + digit - 1),
                     false};
    }
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // "F5" gives f1 + 4. F11 and F12 fall through to the table, since their scan codes do not
        // follow F10's; F13 falls through too and finds nothing.
        if (n >= 1 && n <= 10) return PcKey{static_cast<uint8_t>(scan::f1 + n - 1), false};
    }
    for (const CodeKey& k : codeKeys)
        if (k.code == code) return k.key;
    return std::nullopt;
}

void WebInput::push(const KeyEvent& event) {
    // The origin is stamped when the event is queued, so origin_ must be set before the press or
    // release it is meant for.
    keys_.push_back(hosts::OriginKey{event, origin_});
}

void WebInput::press(PcKey key, int16_t character, bool repeat) {
    KeyEvent e;
    e.type = KeyEvent::Type::press;
    e.scan = key.scan;
    e.extended = key.extended;
    e.character = character;
    e.repeat = repeat;
    push(e);
    // A repeat queues another press but adds no second entry, so held_ has each key once.
    if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
}

void WebInput::release(PcKey key) {
    KeyEvent e;
    e.type = KeyEvent::Type::release;
    e.scan = key.scan;
    e.extended = key.extended;
    push(e);
    std::erase(held_, key);
}

void WebInput::keyDown(std::string_view code, std::string_view key, bool ctrl, bool alt,
                       bool altGraph, bool repeat, LockStates locks) {
    const auto pcKey = pcKeyForCode(code);
    if (prefixPending_ && !repeat && !(pcKey && isModifier(*pcKey))) {
        prefixPending_ = false;
        origin_ = hosts::KeyOrigin::standIn;
        prefixed(code);
        origin_ = hosts::KeyOrigin::typed;
        setLocks(locks);
        return;
    }
    if (ctrl && !alt && code == "BracketRight" && !repeat) {
        prefixPending_ = true;
        return;
    }
    if (!pcKey) return;
    // With Ctrl or Alt held the handler makes the key's code itself (Ctrl+letter,
    // Alt+letter); otherwise the layout's character says what the key types. AltGr is the
    // layout's own shift, whatever Ctrl and Alt the browser reports with it.
    // A Shift, Ctrl or Alt held by a page button is one the browser knows nothing of: the
    // handler makes the key's code with it, as with a chord of real keys.
    const std::optional<char32_t> typed = singleCharacter(key);
    const bool buttonModifier = std::any_of(buttonHeld_.begin(), buttonHeld_.end(), isModifier);
    const bool chord = ((ctrl || alt) && !altGraph) || buttonModifier;
    // The course's locks where they differ from the browser's (a lock button, Ctrl+] c or n):
    // a keypad digit is the handler's to make by the course's Num Lock, and a letter changes
    // case by the course's Caps Lock.
    const bool numDiffers = (locks_.extra() & kbflag::numLock) != 0;
    const bool capsDiffers = (locks_.extra() & kbflag::capsLock) != 0;
    if (key == "Dead") {
        press(*pcKey, KeyEvent::textFollows, repeat); // an accent waiting for its letter
        KeyEvent e;
        e.type = KeyEvent::Type::character;
        e.character = -1;
        push(e);
    } else if (typed && !chord && !(numDiffers && isKeypadNumber(*pcKey))) {
        press(*pcKey, KeyEvent::textFollows, repeat);
        const std::optional<uint8_t> byte =
            platform::unicodeToCp437(withCourseCaps(*typed, capsDiffers));
        KeyEvent e;
        e.type = KeyEvent::Type::character;
        e.character = byte ? static_cast<int16_t>(*byte) : int16_t{-1};
        push(e);
    } else {
        press(*pcKey, KeyEvent::fromLayout, repeat);
    }
    setLocks(locks);
}

void WebInput::keyUp(std::string_view code, LockStates locks) {
    // The lock state is updated even when the code has no PC key.
    if (const auto pcKey = pcKeyForCode(code)) release(*pcKey);
    setLocks(locks);
}

void WebInput::buttonDown(std::string_view code) {
    const auto key = pcKeyForCode(code);
    if (!key) return;
    press(*key);
    buttonHeld_.push_back(*key);
    if (const uint8_t bit = lockBit(*key)) {
        locks_.flip(bit);
        sendLocks();
    }
}

void WebInput::buttonUp(std::string_view code) {
    const auto key = pcKeyForCode(code);
    if (!key) return;
    release(*key);
    // Removes a single entry, so a key that two buttons hold down still counts as held after the
    // first is let go.
    if (const auto it = std::find(buttonHeld_.begin(), buttonHeld_.end(), *key);
        it != buttonHeld_.end())
        buttonHeld_.erase(it);
}

void WebInput::focusChanged(LockStates locks) {
    prefixPending_ = false;
    // A copy, because release() erases from held_ during the loop. Going backwards lets go of a
    // modifier after the keys pressed while it was down.
    const std::vector<PcKey> held = held_;
    for (auto it = held.rbegin(); it != held.rend(); ++it) release(*it);
    setLocks(locks);
}

// The letter after Ctrl+] gives keys the browser keeps (hosts::standInKeys); the browser
// has no quit or suspend of its own.
void WebInput::prefixed(std::string_view code) {
    char letter = 0;
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        letter = code[3];
    else if (code == "BracketRight")
        letter = ']';
    const hosts::StandIn* standIn = hosts::browserStandIns.find(letter);
    if (!standIn) return; // any other letter means nothing and is dropped
    const PcKey key{standIn->scan, standIn->extended};
    using Kind = hosts::StandIn::Kind;
    switch (standIn->kind) {
    case Kind::lock:
        locks_.flip(standIn->lockFlag);
        press(key);
        release(key);
        sendLocks();
        return;
    case Kind::tap:
        press(key);
        release(key);
        return;
    case Kind::chord: {
        const PcKey none{0, false};
        const PcKey held[] = {standIn->ctrl ? PcKey{scan::ctrl, false} : none,
                              standIn->alt ? PcKey{scan::alt, false} : none,
                              standIn->shift ? PcKey{scan::leftShift, false} : none};
        for (PcKey m : held)
            if (m != none) press(m);
        press(key);
        release(key);
        for (auto it = std::rbegin(held); it != std::rend(held); ++it)
            if (*it != none) release(*it);
        return;
    }
    case Kind::prefixKey:
        press(key, 0x1D); // Ctrl+] itself
        release(key);
        return;
    case Kind::quit:
    case Kind::suspend:
        return; // not offered here
    }
}

void WebInput::setLocks(LockStates locks) {
    uint8_t bits = 0;
    if (locks.caps) bits |= kbflag::capsLock;
    if (locks.num) bits |= kbflag::numLock;
    if (locks.scroll) bits |= kbflag::scrollLock;
    locks_.setHost(bits);
    sendLocks();
}

void WebInput::sendLocks() {
    const std::optional<uint8_t> bits = locks_.change();
    if (!bits) return;
    KeyEvent e;
    e.type = KeyEvent::Type::locks;
    e.locks = *bits;
    push(e);
}

std::vector<hosts::OriginKey> WebInput::takeKeys() {
    std::vector<hosts::OriginKey> out;
    // The swap empties the queue, so each event is handed over once. Held keys, lock state and a
    // waiting prefix carry on to the next call.
    out.swap(keys_);
    return out;
}

} // namespace pcp::web
