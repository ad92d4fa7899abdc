// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events through the real keyboard handler: what the course then reads.
#include "hosts/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/keyboard_handler.h"
#include "platform/bios.h"
#include "platform/pc.h"

namespace pcp::web {
namespace {

namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

// Several keys share a scan code and differ only in the extended flag: NumpadEnter gives
// scan::enter with the flag set, and ControlRight gives scan::ctrl with it set. ShiftRight has a
// scan code of its own and so goes without the flag.
TEST(WebKeys, DomCodesBecomePcKeysWithTheExtendedFlag) {
    struct Case {
        const char* code;
        PcKey pc;
    };
    const std::vector<Case> cases = {
        {"KeyA", {scan::a, false}},          {"KeyQ", {scan::q, false}},
        {"KeyZ", {scan::z, false}},          {"KeyM", {50, false}},
        {"Digit1", {scan::digit1, false}},   {"Digit0", {scan::digit0, false}},
        {"Digit9", {10, false}},             {"F1", {scan::f1, false}},
        {"F10", {scan::f10, false}},         {"ControlRight", {scan::ctrl, true}},
        {"AltRight", {scan::alt, true}},     {"ShiftRight", {scan::rightShift, false}},
        {"ArrowUp", {scan::up, true}},       {"PageDown", {scan::pgDn, true}},
        {"Delete", {scan::del, true}},       {"NumpadDecimal", {scan::kpDot, false}},
        {"Numpad8", {scan::kp8, false}},     {"NumpadEnter", {scan::enter, true}},
        {"NumpadDivide", {scan::slash, true}}, {"PrintScreen", {scan::printScreen, true}},
        {"Pause", {scan::pauseBreak, true}}, {"NumLock", {scan::numLock, false}},
        {"IntlBackslash", {scan::iso102, false}}, {"Backquote", {scan::backquote, false}},
    };
    for (const Case& c : cases) {
        const auto got = pcKeyForCode(c.code);
        ASSERT_TRUE(got.has_value()) << c.code;
        EXPECT_EQ(*got, c.pc) << c.code << " gave " << int(got->scan)
                              << (got->extended ? " extended" : "");
    }
    // Near misses must give no key: F0 and F13 lie outside the range that is mapped, while F1x,
    // Digit and KeyAA would slip through a lookup that matched only the start of a code.
    for (const char* none : {"", "MetaLeft", "ContextMenu", "F13", "F0", "F1x", "Digit", "KeyAA",
                             "AudioVolumeUp"})
        EXPECT_FALSE(pcKeyForCode(none).has_value()) << none;
}

// A PC with its keyboard handler, fed by a WebInput as the page feeds it.
struct Keyboard {
    // Declared before handler, which is constructed with a reference to it; members are
    // initialised in this order.
    platform::Pc pc;
    components::KeyboardHandler handler{pc};
    WebInput input;
    // The lock states the browser reports with each event. A test that changes them sees no effect
    // until the next down, up or focusChanged hands them over.
    LockStates locks;

    // WebInput only queues events; the handler sees them here. A test that calls input directly,
    // as for the page's buttons, has to call this itself or follow up with a tap.
    void deliver() {
        for (const hosts::OriginKey& k : input.takeKeys()) handler.keyEvent(k.event);
    }
    // The modifier arguments are what the browser says along with this event and press nothing
    // themselves. A real Ctrl chord therefore needs a down of ControlLeft first and ctrl set on
    // the letter too.
    void down(const char* code, const char* key, bool ctrl = false, bool alt = false,
              bool altGraph = false) {
        input.keyDown(code, key, ctrl, alt, altGraph, false, locks);
        deliver();
    }
    void up(const char* code) {
        input.keyUp(code, locks);
        deliver();
    }
    void tap(const char* code, const char* key, bool ctrl = false, bool alt = false,
             bool altGraph = false) {
        down(code, key, ctrl, alt, altGraph);
        up(code);
    }
    // Everything in the key buffer, as the course reads it.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        // An empty string marks the end of the buffer. Keys without a character come as two bytes
        // with a leading zero, so they don't end the loop. Reading removes the keys, and a second
        // call returns only what was typed since.
        for (std::string k = pc.readKey(); !k.empty(); k = pc.readKey()) out.push_back(k);
        return out;
    }
};

// The code names the key's place and the key names what the layout types there, so KeyY with "z"
// has to type z. The result is in CP437: ö, two bytes in UTF-8, becomes the single byte 0x94.
TEST(WebInput, LayoutsTypeWhatTheirKeysSay) {
    struct Case {
        const char* what;
        const char* code;
        const char* key;
        bool altGraph;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"US a", "KeyA", "a", false, "a"},
        {"German Z sits where US has Y", "KeyY", "z", false, "z"},
        {"French A sits where US has Q", "KeyQ", "a", false, "a"},
        {"German umlaut", "Semicolon", "\xC3\xB6", false, "\x94"}, // ö in CP437
        {"German AltGr+Q", "KeyQ", "@", true, "@"},
        {"a character CP437 lacks types nothing", "KeyE", "\xE2\x82\xAC", true, ""}, // €
    };
    for (const Case& c : cases) {
        Keyboard k;
        // The one flag fills ctrl, alt and altGraph, so the "@" row arrives with Ctrl and Alt set
        // and must still type its character instead of acting as a chord.
        k.tap(c.code, c.key, c.altGraph, c.altGraph, c.altGraph); // AltGr as Windows reports it
        const auto got = k.keys();
        if (c.typed.empty()) {
            EXPECT_TRUE(got.empty()) << c.what;
        } else {
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_EQ(got[0], c.typed) << c.what;
        }
    }
}

TEST(WebInput, NamedKeysAndChordsAreTheHandlersToMake) {
    Keyboard k;
    k.tap("Enter", "Enter");
    k.tap("PageDown", "PageDown");
    k.tap("F1", "F1");
    k.down("ControlLeft", "Control", true);
    k.tap("KeyA", "a", true); // Ctrl+A: the control character, whatever the layout types
    k.up("ControlLeft");
    // The braces build the string from two characters, which keeps the leading zero; a string made
    // from a plain literal would end at it. Page Down has no entry here, as it shows only in the
    // action byte.
    const std::vector<std::string> want = {"\r", std::string{'\0', '\x3B'}, "\x01"};
    EXPECT_EQ(k.keys(), want);
    EXPECT_EQ(k.handler.bytes.action, 1) << "PgDn asked for the next page";
}

TEST(WebInput, CtrlSTurnsTheCourseSoundOffAndOn) {
    Keyboard k;
    ASSERT_EQ(k.handler.bytes.soundSwitch, 0);
    k.down("ControlLeft", "Control", true);
    // Ctrl stays down across both taps, and each press of S flips the switch: 0 to 1, then back to
    // 0.
    k.tap("KeyS", "s", true);
    EXPECT_EQ(k.handler.bytes.soundSwitch, 1);
    k.tap("KeyS", "s", true);
    k.up("ControlLeft");
    EXPECT_EQ(k.handler.bytes.soundSwitch, 0);
}

TEST(WebInput, ADeadKeyWaitsForItsLetter) {
    Keyboard k;
    // "Dead" is the browser's word for an accent still waiting, not text to type. The composed
    // letter arrives whole with the next key, and â becomes 0x83 in CP437.
    k.tap("BracketLeft", "Dead");
    EXPECT_TRUE(k.keys().empty()) << "the accent alone types nothing";
    k.tap("KeyA", "\xC3\xA2"); // â
    const auto got = k.keys();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "\x83");
}

TEST(WebInput, LockStatesFollowTheBrowserAndTheButtons) {
    Keyboard k;
    // Caps Lock is the first of the three. No Caps Lock key is ever pressed here, so the flag can
    // only come from the states sent along with the tap.
    k.locks = {true, false, false};
    k.tap("KeyA", "A");
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::capsLock);
    // The page's Num Lock button flips a lock the browser knows nothing of ...
    k.input.buttonDown("NumLock");
    k.input.buttonUp("NumLock");
    k.deliver();
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::numLock);
    // ... and keeps it flipped while the browser goes on reporting its own.
    k.tap("KeyB", "B");
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::numLock);
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::capsLock);
    // Only the browser's Caps Lock changes, so only that flag may drop. Num Lock was off in the
    // browser all along and stays on through the button's flip.
    k.locks = {false, false, false};
    k.tap("KeyC", "c");
    EXPECT_FALSE(k.pc.bios.keyboardFlags & kbflag::capsLock);
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::numLock);
}

TEST(WebInput, TypedKeysFollowTheCoursesLocksWhereButtonsFlippedThem) {
    struct Case {
        const char* what;
        const char* button; // pressed and let go first; none: nothing flipped
        LockStates browser;
        const char* code;
        const char* key;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"nothing flipped: as the browser typed", nullptr, {}, "KeyD", "d", "d"},
        {"Caps Lock button: capitals", "CapsLock", {}, "KeyD", "d", "D"},
        {"Caps Lock button with Shift: small", "CapsLock", {}, "KeyD", "D", "d"},
        {"Caps Lock button, German umlaut", "CapsLock", {}, "Semicolon", "\xC3\xB6", "\x99"}, // Ö
        {"Caps Lock button leaves digits", "CapsLock", {}, "Digit1", "1", "1"},
        {"Caps Lock button against the browser's Caps Lock", "CapsLock", {true, false, false},
         "KeyD", "D", "d"},
        {"Num Lock button: the keypad moves", "NumLock", {false, true, false}, "Numpad7", "7",
         std::string{'\0', '\x47'}},
        {"Num Lock button: the keypad types digits", "NumLock", {}, "Numpad7", "Home", "7"},
        {"Num Lock button leaves the row of digits", "NumLock", {false, true, false}, "Digit7",
         "7", "7"},
    };
    for (const Case& c : cases) {
        Keyboard k;
        k.locks = c.browser;
        // Gives the browser's lock states before the button is pressed, so the flip starts from
        // them. With Caps Lock on in the browser, one press leaves it off for the course, and the
        // browser's "D" has to come out as "d".
        k.input.focusChanged(k.locks);
        if (c.button) {
            k.input.buttonDown(c.button);
            k.input.buttonUp(c.button);
        }
        k.deliver();
        k.keys(); // the lock key itself
        k.tap(c.code, c.key);
        const auto got = k.keys();
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0], c.typed) << c.what;
    }
}

TEST(WebInput, AButtonChordIsHeldUntilLetGo) {
    Keyboard k;
    for (const char* code : {"ControlLeft", "AltLeft"}) k.input.buttonDown(code);
    k.deliver();
    // Compares against both bits, since a plain truth test of the mask would pass with only one of
    // the two keys held.
    EXPECT_EQ(k.pc.bios.keyboardFlags & (kbflag::ctrl | kbflag::alt), kbflag::ctrl | kbflag::alt);
    for (const char* code : {"AltLeft", "ControlLeft"}) k.input.buttonUp(code);
    k.deliver();
    EXPECT_EQ(k.pc.bios.keyboardFlags & (kbflag::ctrl | kbflag::alt), 0);
}

TEST(WebInput, AModifierButtonHeldMakesChordsWithRealKeys) {
    // Ctrl+W closes a browser tab: the Ctrl button held and W on the keyboard give it.
    Keyboard k;
    k.input.buttonDown("ControlLeft");
    // The tap reports no Ctrl, so the chord comes from the held button alone. W is the 23rd
    // letter, hence the control character 0x17.
    k.tap("KeyW", "w");
    k.input.buttonUp("ControlLeft");
    k.input.buttonDown("ShiftLeft");
    // The browser knows nothing of the Shift button and says "a"; the held button makes it "A".
    // The "b" typed after the release shows that Shift has ended.
    k.tap("KeyA", "a");
    k.input.buttonUp("ShiftLeft");
    k.tap("KeyB", "b");
    // (the handler stores Shift's own press as a key word too)
    const std::vector<std::string> want = {"\x17", std::string{'\0', '\x2A'}, "A", "b"};
    EXPECT_EQ(k.keys(), want);
}

TEST(WebInput, LosingTheFocusLetsHeldKeysGo) {
    Keyboard k;
    k.down("ShiftLeft", "Shift");
    k.down("AltLeft", "Alt", false, true);
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::leftShift);
    // No up() is called for either key, so the releases must come from focusChanged itself.
    k.input.focusChanged(k.locks); // Alt+Tab: the keyups go to another window
    k.deliver();
    EXPECT_EQ(k.pc.bios.keyboardFlags & (kbflag::leftShift | kbflag::alt), 0);
    k.tap("KeyA", "a");
    const auto got = k.keys();
    ASSERT_FALSE(got.empty());
    // Only the last key is checked, because the Shift press may have left a key word of its own in
    // front of it.
    EXPECT_EQ(got.back(), "a") << "no Alt or Shift left held";
}

TEST(WebInput, CtrlBracketLettersGiveTheKeysTheBrowserKeeps) {
    Keyboard k;
    // Ctrl is let go before the letter is tapped, so the letter arrives as a plain key and only
    // the preceding Ctrl+] turns it into a command.
    const auto prefix = [&k](const char* code, const char* key) {
        k.down("ControlLeft", "Control", true);
        k.tap("BracketRight", "]", true);
        k.up("ControlLeft");
        k.tap(code, key);
    };
    prefix("KeyC", "c");
    EXPECT_TRUE(k.pc.bios.keyboardFlags & kbflag::capsLock);
    const std::vector<std::string> capsLockKey = {std::string{'\0', '\x3A'}};
    EXPECT_EQ(k.keys(), capsLockKey) << "the Caps Lock key, not the letter";
    prefix("KeyC", "c");
    EXPECT_FALSE(k.pc.bios.keyboardFlags & kbflag::capsLock);
    // Ctrl+Alt+Del goes down and up in the order fingers would use, as stand-ins that the
    // host holds down a while.
    k.input.takeKeys();
    k.down("ControlLeft", "Control", true);
    k.tap("BracketRight", "]", true);
    k.up("ControlLeft");
    // Goes to input directly, as down() would deliver the events to the handler and leave takeKeys
    // nothing to return. The origin would be lost as well, since deliver passes on the event
    // alone.
    k.input.keyDown("KeyD", "d", false, false, false, false, k.locks);
    std::vector<std::pair<int, bool>> order;
    for (const hosts::OriginKey& key : k.input.takeKeys()) {
        EXPECT_EQ(key.origin, hosts::KeyOrigin::standIn);
        const auto& e = key.event;
        // Events of other types are passed over, so the comparison covers just the order of
        // presses and releases.
        if (e.type == platform::KeyEvent::Type::press || e.type == platform::KeyEvent::Type::release)
            order.emplace_back(e.scan, e.type == platform::KeyEvent::Type::press);
    }
    const std::vector<std::pair<int, bool>> want = {
        {scan::ctrl, true}, {scan::alt, true}, {scan::del, true},
        {scan::del, false}, {scan::alt, false}, {scan::ctrl, false}};
    EXPECT_EQ(order, want);
}

} // namespace
} // namespace pcp::web
