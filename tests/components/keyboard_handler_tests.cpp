// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/keyboard_handler.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pcp::components {
namespace {

using platform::KeyEvent;
namespace scan = platform::scan;
namespace kbflag = platform::kbflag;

// Scan codes of the keys, which become the high byte of a stored word. They follow the position of
// a key on the keyboard, not the alphabet.
constexpr uint8_t keyA = 30, keyC = 46, keyP = 25, keyS = 31, keyZ = 44, key1 = 2;

// The type is left at its default, which counts as a press; release() has to set another one.
// Character and repeat flag keep their defaults too, so the handler must work out the character
// from the scan code and the modifiers.
KeyEvent press(uint8_t code, bool extended = false) {
    KeyEvent e;
    e.scan = code;
    e.extended = extended;
    return e;
}
// Extended keys share their number with a keypad key: ext(scan::up) and press(scan::kp8) both lead
// to code 72, and the flag alone tells them apart.
KeyEvent ext(uint8_t code) {
    return press(code, true);
}
// The extended flag must match the press that is being ended, since left and right Ctrl have the
// same scan code and are held separately.
KeyEvent release(uint8_t code, bool extended = false) {
    KeyEvent e = press(code, extended);
    e.type = KeyEvent::Type::release;
    return e;
}
// A repeat is a press with one more flag, so a handler that ignores the flag would treat it as a
// new press.
KeyEvent repeat(uint8_t code, bool extended = false) {
    KeyEvent e = press(code, extended);
    e.repeat = true;
    return e;
}
KeyEvent pressWith(uint8_t code, int16_t character) {
    KeyEvent e = press(code);
    e.character = character;
    return e;
}
// Announces that the character comes in a later typed() event. Until then the handler has a scan
// code but nothing to store.
KeyEvent textFollows(uint8_t code) {
    return pressWith(code, KeyEvent::textFollows);
}
// Carries no scan code: the high byte of the stored word comes from the textFollows() press before
// it.
KeyEvent typed(int16_t character) {
    KeyEvent e;
    e.type = KeyEvent::Type::character;
    e.character = character;
    return e;
}
KeyEvent locks(uint8_t bits) {
    KeyEvent e;
    e.type = KeyEvent::Type::locks;
    e.locks = bits;
    return e;
}
// Scan code in the high byte and character in the low byte, so word(keyA, 'a') is 0x1E61. The cast
// is needed because the shift is done in int.
constexpr uint16_t word(uint8_t scanCode, uint8_t character) {
    return static_cast<uint16_t>(scanCode << 8 | character);
}
// A low byte of 0 marks a key that gives no character, so the reader must look at the high byte.
constexpr uint16_t extKey(uint8_t code) {
    return word(code, 0);
}

std::string describe(const std::vector<uint16_t>& words) {
    std::ostringstream out;
    // The width applies to one output only and is set again for each word, while base and fill
    // character stay in force. Comparing such strings makes a failure show the words in
    // hexadecimal, for example "1e61 ".
    for (uint16_t w : words)
        out << std::hex << std::setw(4) << std::setfill('0') << w << ' ';
    return out.str();
}

struct HandlerFixture : ::testing::Test {
    platform::Pc pc;
    // Declared after pc because its initializer uses pc. Tests that skip reset() work with this
    // handler.
    std::unique_ptr<KeyboardHandler> owned = std::make_unique<KeyboardHandler>(pc);

    // Goes through the pointer each time, because reset() replaces the object; a reference kept
    // across a reset would dangle.
    KeyboardHandler& kb() { return *owned; }
    // A fresh handler in mode m over BIOS data with the given flags.
    void reset(uint8_t m, uint8_t flags = 0) {
        // The key buffer is part of the BIOS data, so this empties it as well. The flags are set
        // next, before the new handler is built over them. Other parts of pc, such as the speaker,
        // are not reset.
        pc.bios = platform::BiosData{};
        pc.bios.keyboardFlags = flags;
        // Held modifiers, a pending action and the break, sound and print states belong to the old
        // handler and go with it.
        owned = std::make_unique<KeyboardHandler>(pc);
        owned->writeMode(m);
    }

    void feed(const std::vector<KeyEvent>& events) {
        for (const KeyEvent& e : events)
            kb().keyEvent(e);
    }
    // Takes the words oldest first and leaves the buffer empty, so a second call returns just what
    // was stored in between.
    std::vector<uint16_t> drain() {
        std::vector<uint16_t> out;
        uint16_t w = 0;
        while (pc.bios.keyBuffer.pop(w))
            out.push_back(w);
        return out;
    }
};

struct SequenceCase {
    const char* what;
    uint8_t mode;
    uint8_t flags; // BIOS keyboard flags before the events
    std::vector<KeyEvent> events;
    std::vector<uint16_t> words;
    // Last and with a default, so a case that leaves it out still checks that no action was
    // raised.
    uint8_t action = 0;
};

// The expectations do not stop the loop, so one run reports all the failing cases. The action is
// read straight from the bytes, which neither polls a host nor clears it. The words are drained
// after the last event, so a case cannot expect more than the 15 words the buffer holds.
void runCases(HandlerFixture& f, const std::vector<SequenceCase>& cases) {
    for (const SequenceCase& c : cases) {
        f.reset(c.mode, c.flags);
        f.feed(c.events);
        const std::vector<uint16_t> got = f.drain();
        EXPECT_EQ(describe(got), describe(c.words)) << c.what;
        EXPECT_EQ(f.kb().bytes.action, c.action) << c.what;
    }
}

// In normal mode Shift and the lock keys store their own number, while Ctrl and Alt store nothing.
// Ctrl turns a letter into its place in the alphabet: P gives 16. Function keys shift their code
// with the modifier: F1 is 59 alone, 84 with Shift and 94 with Ctrl, and F10 is 68 alone, 93 with
// Shift and 113 with Alt.
TEST_F(HandlerFixture, TypingInNormalMode) {
    // Caps Lock affects letters alone and cancels out with Shift, so Z gives 'z' again. Num Lock
    // makes the keypad type digits and Shift reverses it either way: keypad 4 with both gives the
    // cursor code 75. The extended cursor block ignores Num Lock, and keypad 5 without it stores
    // nothing.
    const uint8_t num = kbflag::numLock, caps = kbflag::capsLock;
    using platform::scan::leftShift;
    // A press that announces text stores nothing by itself. In "text that never came" the press of
    // Z drops the waiting A, so the late 'q' finds no press to join and is lost. A character of
    // 300 does not fit the low byte and is dropped. Held ordinary keys repeat, but Shift, the lock
    // keys and Insert store one word however long they are held.
    runCases(
        *this,
        {
            {"letter", mode::normal, 0, {press(keyA), release(keyA)}, {word(keyA, 'a')}},
            {"shifted letter",
             mode::normal,
             0,
             {press(leftShift), press(keyA), release(keyA), release(leftShift)},
             {extKey(42), word(keyA, 'A')}},
            {"right shift",
             mode::normal,
             0,
             {press(scan::rightShift), press(key1)},
             {extKey(54), word(key1, '!')}},
            {"caps lock letters", mode::normal, caps, {press(keyZ)}, {word(keyZ, 'Z')}},
            {"caps lock and shift",
             mode::normal,
             caps,
             {press(leftShift), press(keyZ)},
             {extKey(42), word(keyZ, 'z')}},
            {"caps lock leaves digits",
             mode::normal,
             caps,
             {press(key1), press(scan::semicolon)},
             {word(key1, '1'), word(scan::semicolon, ';')}},
            {"ctrl letters",
             mode::normal,
             0,
             {press(scan::ctrl), press(keyA), press(keyZ), press(keyP)},
             {word(keyA, 1), word(keyZ, 26), word(keyP, 16)}},
            {"right ctrl works too",
             mode::normal,
             0,
             {ext(scan::ctrl), press(keyA)},
             {word(keyA, 1)}},
            {"enter and keypad enter",
             mode::normal,
             0,
             {press(scan::enter), ext(scan::enter)},
             {word(28, '\r'), word(28, '\r')}},
            {"keypad slash", mode::normal, 0, {ext(scan::slash)}, {word(scan::slash, '/')}},
            {"shift tab",
             mode::normal,
             0,
             {press(leftShift), press(scan::tab)},
             {extKey(42), extKey(15)}},
            {"function keys",
             mode::normal,
             0,
             {press(scan::f1), press(scan::f10), press(leftShift), press(scan::f1),
              press(scan::f10)},
             {extKey(59), extKey(68), extKey(42), extKey(84), extKey(93)}},
            {"ctrl and alt function keys",
             mode::normal,
             0,
             {press(scan::ctrl), press(scan::f1), release(scan::ctrl), press(scan::alt),
              press(scan::f10)},
             {extKey(94), extKey(113)}},
            {"alt letter and digit",
             mode::normal,
             0,
             {press(scan::alt), press(keyA), press(key1)},
             {extKey(keyA), extKey(120)}},
            {"num lock keypad digits",
             mode::normal,
             num,
             {press(scan::kp7), press(scan::kp0), press(scan::kpDot)},
             {word(scan::kp7, '7'), word(scan::kp0, '0'), word(scan::kpDot, '.')}},
            {"keypad cursor keys",
             mode::normal,
             0,
             {press(scan::kp7), press(scan::kp8), press(scan::kpDot), press(scan::kp5)},
             {extKey(71), extKey(72), extKey(83)}},
            {"shift reverses num lock",
             mode::normal,
             num,
             {press(leftShift), press(scan::kp4)},
             {extKey(42), extKey(75)}},
            {"shift gives digits without num lock",
             mode::normal,
             0,
             {press(leftShift), press(scan::kp4)},
             {extKey(42), word(scan::kp4, '4')}},
            {"cursor block ignores num lock",
             mode::normal,
             num,
             {ext(scan::home), ext(scan::up), ext(scan::right), ext(scan::del)},
             {extKey(71), extKey(72), extKey(77), extKey(83)}},
            {"grey keys always type",
             mode::normal,
             0,
             {press(scan::kpMinus), press(scan::kpPlus), press(scan::kpStar)},
             {word(74, '-'), word(78, '+'), word(55, '*')}},
            {"ctrl cursor keys",
             mode::normal,
             0,
             {press(scan::ctrl), ext(scan::left), ext(scan::home)},
             {extKey(115), extKey(119)}},
            {"character given by the host",
             mode::normal,
             0,
             {pressWith(keyA, 0x84)},
             {word(keyA, 0x84)}},
            {"character that follows",
             mode::normal,
             0,
             {textFollows(keyA), typed(0x82)},
             {word(keyA, 0x82)}},
            {"text that never came",
             mode::normal,
             0,
             {textFollows(keyA), press(keyZ), typed('q')},
             {word(keyZ, 'z')}},
            {"character without a press", mode::normal, 0, {typed('q')}, {}},
            {"character out of range", mode::normal, 0, {textFollows(keyA), typed(300)}, {}},
            {"scan code 0 types its character",
             mode::normal,
             0,
             {pressWith(0, 0x9B)},
             {word(0, 0x9B)}},
            {"insert", mode::normal, 0, {ext(scan::ins), repeat(scan::ins, true)}, {extKey(82)}},
            {"releases store nothing",
             mode::normal,
             0,
             {release(keyA), release(scan::leftShift), release(scan::capsLock)},
             {}},
            {"shift held down",
             mode::normal,
             0,
             {press(leftShift), repeat(leftShift), repeat(leftShift)},
             {extKey(42)}},
            {"lock keys",
             mode::normal,
             0,
             {press(scan::capsLock), press(scan::numLock), press(scan::scrollLock),
              repeat(scan::capsLock)},
             {extKey(58), extKey(69), extKey(70)}},
            {"repeat of an ordinary key",
             mode::normal,
             0,
             {press(keyA), repeat(keyA)},
             {word(keyA, 'a'), word(keyA, 'a')}},
            {"editing mode types as usual",
             mode::editing,
             0,
             {press(keyA), ext(scan::up)},
             {word(keyA, 'a'), extKey(72)}},
            {"menu mode: arrows, digits, enter",
             mode::menu,
             0,
             {ext(scan::down), press(key1), press(scan::enter)},
             {extKey(80), word(key1, '1'), word(28, '\r')}},
        });
}

// Navigation keys leave the buffer alone and set the action byte: 1 for page down, 2 for escape, 3
// for page up, 4 for page up with Ctrl. There is one byte and no queue, so page down followed by
// escape leaves 2.
TEST_F(HandlerFixture, NavigationKeysOutsideKeyPractice) {
    // Keypad 3 and 9 navigate just while Num Lock is off; with it on, keypad 3 types '3'. The
    // extended page down key navigates in both states.
    const uint8_t num = kbflag::numLock;
    runCases(
        *this,
        {
            {"page down", mode::normal, 0, {ext(scan::pgDn)}, {}, 1},
            {"page up", mode::normal, 0, {ext(scan::pgUp)}, {}, 3},
            {"escape", mode::menu, 0, {press(scan::esc)}, {}, 2},
            {"ctrl page up", mode::normal, 0, {press(scan::ctrl), ext(scan::pgUp)}, {}, 4},
            {"keypad 3 without num lock", mode::normal, 0, {press(scan::kp3)}, {}, 1},
            {"keypad 9 without num lock", mode::editing, 0, {press(scan::kp9)}, {}, 3},
            {"keypad 3 with num lock types",
             mode::normal,
             num,
             {press(scan::kp3)},
             {word(scan::kp3, '3')}},
            {"extended page down with num lock", mode::basicLine, num, {ext(scan::pgDn)}, {}, 1},
            {"the last action wins", mode::normal, 0, {ext(scan::pgDn), press(scan::esc)}, {}, 2},
        });
}

// Here a key counts as a key and not as a character: A stores 30 with a low byte of 0, Ctrl and
// Alt are stored as well, and Ctrl+S or Ctrl+C are two separate keys. Holding a key stores it
// once, so a learner's slow finger does not count as several presses. Keys that the table does not
// know store nothing.
TEST_F(HandlerFixture, KeyPracticeStoresKeyNumbers) {
    using platform::scan::leftShift;
    // A navigation key must come twice in a row to act. Page down three times gives: store 81,
    // raise action 1, store 81 again as the first half of a new pair. Any other press in between
    // breaks the pair, even a modifier, but a release does not. F11 to the 102nd key get the
    // numbers 84 to 89, which overlap normal mode, where 84 is Shift+F1; a stored word can
    // therefore be read only together with the mode.
    runCases(
        *this,
        {
            {"ordinary key", mode::keyPractice, 0, {press(keyA), release(keyA)}, {extKey(keyA)}},
            {"modifiers",
             mode::keyPractice,
             0,
             {press(leftShift), press(scan::rightShift), press(scan::ctrl), ext(scan::ctrl),
              press(scan::alt), ext(scan::alt)},
             {extKey(42), extKey(54), extKey(29), extKey(29), extKey(56), extKey(56)}},
            {"lock keys",
             mode::keyPractice,
             0,
             {press(scan::capsLock), press(scan::numLock), press(scan::scrollLock)},
             {extKey(58), extKey(69), extKey(70)}},
            {"keypad and its copies",
             mode::keyPractice,
             0,
             {ext(scan::enter), ext(scan::up), press(scan::kp8), ext(scan::del),
              press(scan::kpStar)},
             {extKey(28), extKey(72), extKey(72), extKey(83), extKey(55)}},
            {"keys without a scan code of their own",
             mode::keyPractice,
             0,
             {press(scan::f11), press(scan::f12), ext(scan::pauseBreak), ext(scan::printScreen),
              ext(scan::slash), press(scan::iso102)},
             {extKey(84), extKey(85), extKey(86), extKey(87), extKey(88), extKey(89)}},
            {"control keys are only keys",
             mode::keyPractice,
             0,
             {press(scan::ctrl), press(keyS), press(keyC)},
             {extKey(29), extKey(keyS), extKey(keyC)}},
            {"held key does not repeat",
             mode::keyPractice,
             0,
             {press(keyA), repeat(keyA)},
             {extKey(keyA)}},
            {"unknown keys", mode::keyPractice, 0, {ext(91), press(0), press(scan::f12 + 1)}, {}},
            {"navigation key once", mode::keyPractice, 0, {ext(scan::pgDn)}, {extKey(81)}},
            {"navigation key twice",
             mode::keyPractice,
             0,
             {ext(scan::pgDn), release(scan::pgDn, true), ext(scan::pgDn)},
             {extKey(81)},
             1},
            {"three times: the pair resets",
             mode::keyPractice,
             0,
             {ext(scan::pgDn), ext(scan::pgDn), ext(scan::pgDn)},
             {extKey(81), extKey(81)},
             1},
            {"another key in between",
             mode::keyPractice,
             0,
             {ext(scan::pgDn), press(keyA), ext(scan::pgDn)},
             {extKey(81), extKey(keyA), extKey(81)}},
            {"a modifier in between",
             mode::keyPractice,
             0,
             {press(scan::esc), press(leftShift), press(scan::esc)},
             {extKey(1), extKey(42), extKey(1)}},
            {"two different navigation keys",
             mode::keyPractice,
             0,
             {ext(scan::pgDn), ext(scan::pgUp)},
             {extKey(81), extKey(73)}},
            {"escape twice",
             mode::keyPractice,
             0,
             {press(scan::esc), press(scan::esc)},
             {extKey(1)},
             2},
            {"page up twice",
             mode::keyPractice,
             0,
             {press(scan::kp9), press(scan::kp9)},
             {extKey(73)},
             3},
            {"ctrl page up twice",
             mode::keyPractice,
             0,
             {press(scan::ctrl), ext(scan::pgUp), ext(scan::pgUp)},
             {extKey(29), extKey(73)},
             4},
            {"page up then ctrl page up",
             mode::keyPractice,
             0,
             {ext(scan::pgUp), press(scan::ctrl), ext(scan::pgUp)},
             {extKey(73), extKey(29), extKey(73)}},
            {"keypad 3 with num lock is no navigation",
             mode::keyPractice,
             kbflag::numLock,
             {press(scan::kp3), press(scan::kp3)},
             {extKey(81), extKey(81)}},
        });
}

TEST_F(HandlerFixture, ModeChangeForgetsAHalfPair) {
    kb().writeMode(mode::keyPractice);
    feed({ext(scan::pgDn)});
    // The same mode is written again, so it is the write itself that forgets the first half of the
    // pair, not a change of value. Otherwise the next page down would raise action 1 and store
    // nothing.
    kb().writeMode(mode::keyPractice);
    feed({ext(scan::pgDn)});
    EXPECT_EQ(describe(drain()), describe({extKey(81), extKey(81)}));
    EXPECT_EQ(kb().bytes.action, 0);
}

TEST_F(HandlerFixture, ModifiersKeepFlagsAndKeyStateInEveryMode) {
    for (uint8_t m : {mode::normal, mode::keyPractice, mode::editing}) {
        // Num Lock is on from the start, to show that changing modifier bits leaves the other
        // flags as they were.
        reset(m, kbflag::numLock);
        feed({press(scan::leftShift)});
        // The BIOS flags keep left and right Shift in separate bits, while the key state has a
        // single bit for both.
        EXPECT_EQ(pc.bios.keyboardFlags, kbflag::numLock | kbflag::leftShift) << int(m);
        EXPECT_EQ(kb().readKeyState(), keystate::shift) << int(m);
        // The second Shift goes down before the first comes up, so the flags change from left to
        // right while the key state stays the same.
        feed({press(scan::rightShift), release(scan::leftShift)});
        EXPECT_EQ(pc.bios.keyboardFlags, kbflag::numLock | kbflag::rightShift) << int(m);
        EXPECT_EQ(kb().readKeyState(), keystate::shift) << int(m);
        // Both Ctrl keys go down and the left one comes up. They share one flag bit, so clearing
        // it on any release would lose the right Ctrl that is still held.
        feed({press(scan::ctrl), ext(scan::ctrl), release(scan::ctrl), press(scan::alt)});
        EXPECT_EQ(pc.bios.keyboardFlags,
                  kbflag::numLock | kbflag::rightShift | kbflag::ctrl | kbflag::alt)
            << "right Ctrl still down, mode " << int(m);
        EXPECT_EQ(kb().readKeyState(), keystate::shift | keystate::ctrl | keystate::alt);
        // Ctrl is released as an extended key this time; it is the right one that was still down.
        feed({release(scan::rightShift), release(scan::ctrl, true), release(scan::alt)});
        EXPECT_EQ(pc.bios.keyboardFlags, kbflag::numLock) << int(m);
        EXPECT_EQ(kb().readKeyState(), 0) << int(m);
    }
}

TEST_F(HandlerFixture, LockKeysToggleTheirBitsInEveryMode) {
    for (uint8_t m : {mode::normal, mode::keyPractice}) {
        reset(m);
        // Caps Lock is switched on by the press and must survive both the repeat and the release.
        // If the repeat toggled too, the bit would be off again here.
        feed({press(scan::capsLock), repeat(scan::capsLock), release(scan::capsLock),
              press(scan::numLock), press(scan::scrollLock)});
        EXPECT_EQ(pc.bios.keyboardFlags, kbflag::capsLock | kbflag::numLock | kbflag::scrollLock)
            << int(m);
        feed({press(scan::capsLock)});
        EXPECT_EQ(pc.bios.keyboardFlags, kbflag::numLock | kbflag::scrollLock) << int(m);
    }
}

TEST_F(HandlerFixture, LockStateEventSetsTheThreeBitsOnly) {
    pc.bios.keyboardFlags = kbflag::insert | kbflag::leftShift | kbflag::capsLock;
    // The old Caps Lock bit has to go because the event does not name it, so the three lock bits
    // are replaced and not merely added. The Ctrl bit is sent to show that it is ignored: a
    // modifier changes through its own key events.
    feed({locks(kbflag::numLock | kbflag::scrollLock | kbflag::ctrl)});
    EXPECT_EQ(pc.bios.keyboardFlags,
              kbflag::insert | kbflag::leftShift | kbflag::numLock | kbflag::scrollLock);
    EXPECT_TRUE(drain().empty());
}

TEST_F(HandlerFixture, InsertTogglesItsFlag) {
    feed({ext(scan::ins)});
    EXPECT_EQ(pc.bios.keyboardFlags & kbflag::insert, kbflag::insert);
    feed({repeat(scan::ins, true)});
    EXPECT_EQ(pc.bios.keyboardFlags & kbflag::insert, kbflag::insert) << "not on repeat";
    // Without Num Lock keypad 0 acts as Insert, so this second real press switches the flag off
    // again.
    feed({press(scan::kp0)});
    EXPECT_EQ(pc.bios.keyboardFlags & kbflag::insert, 0) << "keypad 0 without Num Lock";
    // Writing the whole byte also clears Insert, so an unwanted toggle by the next key would show
    // up as an extra bit.
    pc.bios.keyboardFlags = kbflag::numLock;
    feed({press(scan::kp0)});
    EXPECT_EQ(pc.bios.keyboardFlags, kbflag::numLock) << "keypad 0 typing a digit";
}

TEST_F(HandlerFixture, SoundSwitchFlipsWithCtrlS) {
    feed({press(scan::ctrl), press(keyS)});
    EXPECT_EQ(kb().readSoundSwitch(), 1);
    // Unlike the lock keys and Insert, the switch flips on a repeat too: 0, then 1, then back to
    // 0.
    feed({repeat(keyS)});
    EXPECT_EQ(kb().readSoundSwitch(), 0);
    // Each flip stores a word with high byte 1, not the scan code of S. It is the same word that
    // escape stores in key practice.
    EXPECT_EQ(describe(drain()), describe({extKey(1), extKey(1)}));
    kb().writeMode(mode::keyPractice);
    // Ctrl has had no release since the first line of the test, so this is Ctrl+S once more, now
    // in a mode that must not act on it.
    feed({press(keyS)});
    EXPECT_EQ(kb().readSoundSwitch(), 0) << "key practice only shows the key";
}

TEST_F(HandlerFixture, BreakKeys) {
    struct Case {
        const char* what;
        std::vector<KeyEvent> events;
        uint8_t breakFlag;
        // Expected to be 0 in each case: Scroll Lock with Ctrl is a break and must not toggle the
        // lock as well.
        uint8_t scrollLockBit;
    };
    // The Ctrl+C case uses the right Ctrl and the others the left, so both have to count. Pause
    // and C by themselves leave the flag at 0.
    const Case cases[] = {
        {"ctrl break", {press(scan::ctrl), ext(scan::pauseBreak)}, 1, 0},
        {"ctrl scroll lock", {press(scan::ctrl), press(scan::scrollLock)}, 1, 0},
        {"ctrl c", {ext(scan::ctrl), press(keyC)}, 1, 0},
        {"pause alone", {ext(scan::pauseBreak)}, 0, 0},
        {"c alone", {press(keyC), release(keyC)}, 0, 0},
    };
    for (const Case& c : cases) {
        reset(mode::normal);
        feed(c.events);
        EXPECT_EQ(kb().readBreakFlag(), c.breakFlag) << c.what;
        EXPECT_EQ(pc.bios.keyboardFlags & kbflag::scrollLock, c.scrollLockBit) << c.what;
        // Checked for the break cases alone, because a plain C rightly leaves its character in the
        // buffer.
        if (c.breakFlag != 0) {
            EXPECT_TRUE(drain().empty()) << c.what;
        }
    }
    reset(mode::keyPractice);
    feed({press(scan::ctrl), press(keyC), ext(scan::pauseBreak)});
    EXPECT_EQ(kb().readBreakFlag(), 0) << "key practice";
}

TEST_F(HandlerFixture, PrintRequestOnlyInPrintWait) {
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<KeyEvent> events;
        uint8_t request;
        std::vector<uint16_t> words;
    };
    // Shift with the keypad star is swallowed in normal mode too: no '*' is stored, just the word
    // for Shift, but no request is made. Ctrl+P outside print wait is an ordinary control
    // character, 16. The star without Shift types '*' even while waiting for print.
    const Case cases[] = {
        {"shift prtsc",
         mode::printWait,
         {press(scan::leftShift), press(scan::kpStar)},
         1,
         {extKey(42)}},
        {"print screen key", mode::printWait, {ext(scan::printScreen)}, 1, {}},
        {"ctrl p", mode::printWait, {press(scan::ctrl), press(keyP)}, 1, {}},
        {"shift prtsc elsewhere",
         mode::normal,
         {press(scan::leftShift), press(scan::kpStar)},
         0,
         {extKey(42)}},
        {"print screen key elsewhere", mode::editing, {ext(scan::printScreen)}, 0, {}},
        {"ctrl p elsewhere", mode::normal, {press(scan::ctrl), press(keyP)}, 0, {word(keyP, 16)}},
        {"keypad star alone", mode::printWait, {press(scan::kpStar)}, 0, {word(55, '*')}},
    };
    for (const Case& c : cases) {
        reset(c.mode);
        feed(c.events);
        EXPECT_EQ(kb().readPrintRequest(), c.request) << c.what;
        EXPECT_EQ(describe(drain()), describe(c.words)) << c.what;
    }
}

TEST_F(HandlerFixture, FullBufferDropsTheKeyAndBeeps) {
    // The buffer takes 15 words, so these presses fill it exactly and no bell may sound yet.
    for (int k = 0; k < 15; ++k)
        feed({press(keyA)});
    EXPECT_EQ(pc.speaker.takeBells(), 0);
    feed({press(keyZ)});
    EXPECT_EQ(pc.speaker.takeBells(), 1);
    // The last word is still an 'a', which shows that the new key was dropped and not the oldest
    // one pushed out.
    const std::vector<uint16_t> words = drain();
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.back(), word(keyA, 'a'));
}

// A host that delivers its pending events when the course polls.
struct QueuedHost : platform::HostHooks {
    // Not owned, and it must be set before a poll finds pending events.
    KeyboardHandler* handler = nullptr;
    std::vector<KeyEvent> pending;
    int polls = 0;
    void poll(platform::Pc&) override {
        ++polls;
        for (const KeyEvent& e : pending)
            handler->keyEvent(e);
        // Cleared after delivery, so an event reaches the handler in one poll and later polls add
        // nothing.
        pending.clear();
    }
};

TEST_F(HandlerFixture, ReadsPollTheHostFirst) {
    QueuedHost host;
    host.handler = &kb();
    pc.setHost(&host);

    // Nothing has reached the handler at this point; the action appears just because takeAction()
    // polls before it looks.
    host.pending = {ext(scan::pgDn)};
    EXPECT_EQ(kb().takeAction(), 1);
    EXPECT_EQ(kb().takeAction(), 0) << "taken and cleared";

    host.pending = {press(scan::ctrl), press(keyS)};
    EXPECT_EQ(kb().readSoundSwitch(), 1);
    // Ctrl is still held from the events delivered for the sound switch, so C alone completes
    // Ctrl+C.
    host.pending = {press(keyC)};
    EXPECT_EQ(kb().readBreakFlag(), 1);
    host.pending = {press(scan::alt)};
    EXPECT_EQ(kb().readKeyState(), keystate::ctrl | keystate::alt);
    kb().writeMode(mode::printWait);
    host.pending = {ext(scan::printScreen)};
    EXPECT_EQ(kb().readPrintRequest(), 1);
    // One poll for each of the six reads, including the second takeAction() that found nothing.
    // Writing the mode does not poll.
    EXPECT_EQ(host.polls, 6);
    // The host is a local object and pc outlives it, so the pointer must be taken back before the
    // test ends.
    pc.setHost(nullptr);
}

TEST_F(HandlerFixture, ActionsAboveFourAreTakenLikeAnyOther) {
    // Set directly, since the keys in these tests raise 1 to 4. The value must come back unaltered
    // and be cleared, without a range check.
    kb().bytes.action = 200;
    EXPECT_EQ(kb().takeAction(), 200);
    EXPECT_EQ(kb().bytes.action, 0);
}

} // namespace
} // namespace pcp::components
