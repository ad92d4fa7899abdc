// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_input.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <vector>

#include "components/keyboard_handler.h"
#include "hosts/sdl/sdl_keys.h"
#include "platform/bios.h"
#include "platform/pc.h"

namespace pcp::sdl {
namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

// Follows a key from SDL to the PC: pcKeyForScancode maps the key's position, and InputTranslator
// turns keyDown, keyUp, text and locks calls into a queue of KeyEvents. takeEvents empties that
// queue, so a test that counts events drains it first or filters it with presses(). Quit and full
// screen come out as separate flags, read with takeQuit and takeFullScreenToggle. The last two
// tests feed the queue to a KeyboardHandler and read the BIOS key buffer, which checks the whole
// path down to the character and scan code.
TEST(SdlKeys, ScancodesBecomePcKeysWithTheExtendedFlag) {
    struct Case {
        SDL_Scancode sdl;
        PcKey pc;
    };
    // Several PC keys share a scan code and differ only in the extended flag: both Ctrl keys give
    // scan::ctrl, and the keypad Enter and divide reuse the codes of Enter and slash. The right
    // Shift has a code of its own and no flag.
    const std::vector<Case> cases = {
        {SDL_SCANCODE_A, {scan::a, false}},
        {SDL_SCANCODE_Q, {scan::q, false}},
        {SDL_SCANCODE_Z, {scan::z, false}},
        {SDL_SCANCODE_1, {scan::digit1, false}},
        {SDL_SCANCODE_0, {scan::digit0, false}},
        {SDL_SCANCODE_F10, {scan::f10, false}},
        {SDL_SCANCODE_F12, {scan::f12, false}},
        {SDL_SCANCODE_RCTRL, {scan::ctrl, true}},
        {SDL_SCANCODE_LCTRL, {scan::ctrl, false}},
        {SDL_SCANCODE_RALT, {scan::alt, true}},
        {SDL_SCANCODE_RSHIFT, {scan::rightShift, false}},
        {SDL_SCANCODE_UP, {scan::up, true}},
        {SDL_SCANCODE_PAGEDOWN, {scan::pgDn, true}},
        {SDL_SCANCODE_DELETE, {scan::del, true}},
        {SDL_SCANCODE_KP_PERIOD, {scan::kpDot, false}},
        {SDL_SCANCODE_KP_8, {scan::kp8, false}},
        {SDL_SCANCODE_KP_ENTER, {scan::enter, true}},
        {SDL_SCANCODE_KP_DIVIDE, {scan::slash, true}},
        {SDL_SCANCODE_PRINTSCREEN, {scan::printScreen, true}},
        {SDL_SCANCODE_PAUSE, {scan::pauseBreak, true}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {scan::numLock, false}},
        {SDL_SCANCODE_NONUSBACKSLASH, {scan::iso102, false}},
    };
    for (const Case& c : cases) {
        const auto got = pcKeyForScancode(c.sdl);
        // An assertion that stops the test, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(*got, c.pc) << SDL_GetScancodeName(c.sdl) << " gave " << int(got->scan)
                              << (got->extended ? " extended" : "");
    }
    EXPECT_FALSE(pcKeyForScancode(SDL_SCANCODE_LGUI).has_value()) << "no such PC key";
    // A negative number and one past SDL's 512 scancodes must both come back empty, so both ends
    // of the range matter.
    EXPECT_FALSE(pcKeyForScancode(-5).has_value());
    EXPECT_FALSE(pcKeyForScancode(100000).has_value());
}

// Keeps the order of the presses and drops releases, character events and lock reports, so that a
// test can count keys alone.
std::vector<KeyEvent> presses(const std::vector<KeyEvent>& events) {
    std::vector<KeyEvent> out;
    for (const KeyEvent& e : events)
        if (e.type == KeyEvent::Type::press) out.push_back(e);
    return out;
}

// A translator that has told the handler the lock states once, as the window does at start.
InputTranslator synced() {
    InputTranslator t;
    t.locks(KMOD_NONE);
    // Throws the first lock report away; otherwise it would be counted with the events of the
    // test's own keys.
    t.takeEvents();
    return t;
}

TEST(InputTranslator, LayoutTextFollowsThePressAsCp437) {
    InputTranslator t = synced();
    t.keyDown(SDL_SCANCODE_SEMICOLON, KMOD_NONE, false, "\xC3\xB6"); // a layout's o-umlaut
    const auto events = t.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, KeyEvent::Type::press);
    EXPECT_EQ(events[0].scan, scan::semicolon);
    // The press holds a marker in place of a character. The character itself is the next event,
    // already converted: UTF-8 C3 B6 is U+00F6, which CP437 has at 0x94.
    EXPECT_EQ(events[0].character, KeyEvent::textFollows);
    EXPECT_EQ(events[1].type, KeyEvent::Type::character);
    EXPECT_EQ(events[1].character, 0x94) << "CP437 o-umlaut";
}

TEST(InputTranslator, CtrlAndAltKeysAreLeftToTheHandler) {
    InputTranslator t;
    // The text "a" is passed on purpose: with Alt held it must be ignored and the press marked
    // fromLayout, just like the Ctrl key below that comes without text.
    t.keyDown(SDL_SCANCODE_A, KMOD_LALT, false, "a");
    t.keyDown(SDL_SCANCODE_S, KMOD_LCTRL, false, "");
    const auto p = presses(t.takeEvents());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].character, KeyEvent::fromLayout) << "Alt+A makes the Alt code, not 'a'";
    EXPECT_EQ(p[1].character, KeyEvent::fromLayout);
}

TEST(InputTranslator, HostKeysQuitAndFullScreen) {
    InputTranslator t;
    t.keyDown(SDL_SCANCODE_RETURN, KMOD_LALT, false, "");
    EXPECT_TRUE(t.takeFullScreenToggle());
    EXPECT_TRUE(presses(t.takeEvents()).empty()) << "Alt+Enter stays with the window";
    t.keyDown(SDL_SCANCODE_Q, KMOD_RCTRL, false, "");
    EXPECT_TRUE(t.takeQuit());
    // The same translator is used again, so this also shows that the takeQuit above cleared the
    // flag.
    t.keyDown(SDL_SCANCODE_Q, KMOD_NONE, false, "q");
    EXPECT_FALSE(t.takeQuit()) << "a plain q is typed";
}

TEST(InputTranslator, PrefixLettersSendTheKeysADesktopKeeps) {
    struct Case {
        SDL_Scancode letter;
        // An empty list means that the letter sends no key at all.
        std::vector<std::pair<uint8_t, bool>> pressed; // scan, extended, in order
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_D, {{scan::ctrl, false}, {scan::alt, false}, {scan::del, true}}},
        {SDL_SCANCODE_B, {{scan::ctrl, false}, {scan::pauseBreak, true}}},
        {SDL_SCANCODE_P, {{scan::leftShift, false}, {scan::printScreen, true}}},
        {SDL_SCANCODE_L, {{scan::leftShift, false}}},
        {SDL_SCANCODE_R, {{scan::rightShift, false}}},
        {SDL_SCANCODE_T, {{scan::ctrl, false}}},
        {SDL_SCANCODE_A, {{scan::alt, false}}},
        {SDL_SCANCODE_RIGHTBRACKET, {{scan::rightBracket, false}}},
        {SDL_SCANCODE_X, {}},
    };
    for (const Case& c : cases) {
        InputTranslator t;
        t.keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, false, "");
        // A modifier pressed between the prefix and its letter must not use the prefix up.
        t.keyDown(SDL_SCANCODE_LCTRL, KMOD_NONE, false, ""); // let go of Ctrl and press it again
        // Drops whatever the prefix itself queued, leaving only the letter's events to count.
        t.takeEvents();
        t.keyDown(c.letter, KMOD_NONE, false, "x");
        const auto events = t.takeEvents();
        const auto p = presses(events);
        // Stops the test on a wrong count, since the loop below uses the index of p to read
        // c.pressed.
        ASSERT_EQ(p.size(), c.pressed.size()) << SDL_GetScancodeName(c.letter);
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].scan, c.pressed[i].first)
                << SDL_GetScancodeName(c.letter) << " key " << i;
            EXPECT_EQ(p[i].extended, c.pressed[i].second)
                << SDL_GetScancodeName(c.letter) << " key " << i;
        }
        // What is left after the presses must be their releases: D gives 3 presses and 3 releases,
        // X gives none of either. A character event for the text "x" would upset the sum. The
        // second ] is expected as a bare press, as no keyUp is sent for it here.
        EXPECT_EQ(events.size() - p.size(), c.letter == SDL_SCANCODE_RIGHTBRACKET ? 0u : p.size())
            << SDL_GetScancodeName(c.letter)
            << ": every press is released, the letter's text dropped";
    }
    InputTranslator t;
    t.keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, false, "");
    t.keyDown(SDL_SCANCODE_Q, KMOD_NONE, false, "q");
    EXPECT_TRUE(t.takeQuit()) << "Ctrl+] q quits";
}

// On a German keyboard ] is AltGr+9: Ctrl+AltGr+9 (which types no text) is the prefix too,
// while AltGr+9 reported with Ctrl, as some systems report AltGr, still types the ].
TEST(InputTranslator, CtrlAltGrNineIsThePrefixOnAGermanKeyboard) {
    InputTranslator t = synced();
    // The empty text is what makes this the prefix; the call with "]" further down holds Ctrl and
    // AltGr too, but has text and so types it.
    t.keyDown(SDL_SCANCODE_9, KMOD_LCTRL | KMOD_MODE, false, "");
    t.keyDown(SDL_SCANCODE_C, KMOD_NONE, false, "c");
    auto p = presses(t.takeEvents());
    // One press only: the 9 that served as the prefix must not reach the PC as a key.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].scan, scan::capsLock);
    t.keyDown(SDL_SCANCODE_9, KMOD_LCTRL | KMOD_RALT, false, "]");
    auto events = t.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, KeyEvent::Type::character);
    EXPECT_EQ(events[1].character, ']');
}

TEST(InputTranslator, LockStatesFromSdlAndThePrefix) {
    InputTranslator t;
    t.locks(KMOD_NUM);
    auto events = t.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, KeyEvent::Type::locks);
    EXPECT_EQ(events[0].locks, platform::kbflag::numLock);
    t.locks(KMOD_NUM);
    EXPECT_TRUE(t.takeEvents().empty()) << "unchanged states are not sent again";
    // SDL's modifier bits already include the new Caps Lock state when the key's own event
    // arrives, hence KMOD_CAPS here.
    t.keyDown(SDL_SCANCODE_CAPSLOCK, KMOD_NUM | KMOD_CAPS, false, "");
    events = t.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].scan, scan::capsLock);
    EXPECT_EQ(events[1].locks, platform::kbflag::numLock | platform::kbflag::capsLock)
        << "the press, then the states SDL already shows";
    t.keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, false, "");
    t.keyDown(SDL_SCANCODE_S, KMOD_NUM | KMOD_CAPS, false, "s");
    events = t.takeEvents();
    ASSERT_FALSE(events.empty());
    // The Scroll Lock set through the prefix is added to the Num and Caps bits that SDL reports.
    // Only the last event is checked, because the prefix call above passes neither of those bits
    // and the states in between are left open.
    EXPECT_EQ(events.back().locks, platform::kbflag::numLock | platform::kbflag::capsLock |
                                       platform::kbflag::scrollLock);
}

TEST(InputTranslator, TextWithoutAKeyAndBadText) {
    InputTranslator t = synced();
    // Text that comes without a key gives one press per character, with scan code 0 and the
    // character in the press itself, not in an event after it. The bytes E2 94 80 are U+2500, 0xC4
    // in CP437.
    t.text("a\xE2\x94\x80"); // 'a' and a box-drawing line
    auto p = presses(t.takeEvents());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].scan, 0);
    EXPECT_EQ(p[0].character, 'a');
    EXPECT_EQ(p[1].character, 0xC4);
    t.text("\xE2\x94"); // cut short
    // The bytes FF and FE occur nowhere in valid UTF-8.
    t.text("\xFF\xFE");
    t.text("\xF0\x9F\x98\x80"); // no CP437 character
    EXPECT_TRUE(presses(t.takeEvents()).empty());
    // Unlike text alone, a real key still sends its press. The second event then carries a
    // negative character, so the press that announced text is answered but types nothing.
    t.keyDown(SDL_SCANCODE_A, KMOD_NONE, false, "\xF0\x9F\x98\x80");
    const auto events = t.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_LT(events[1].character, 0) << "a character the PC lacks types nothing";
}

// A German layout as SDL reports it: each key with the modifiers held and the text SDL sends.
// What reaches the BIOS key buffer is the CP437 character the key says, or nothing.
TEST(InputTranslator, AGermanLayoutTypesWhatItsKeysSay) {
    struct Case {
        const char* name;
        int scancode;
        uint16_t mods;
        const char* text;
        int modifier;         // SDL scancode held around the key, or 0
        int expected;         // the buffer's character, or -1 for nothing typed
        uint8_t expectedScan; // the buffer's scan code
    };
    // AltGr arrives in two forms, as right Alt with the mode bit or as right Alt with left Ctrl;
    // the table tries the euro sign in both.
    constexpr uint16_t altGrX11 = KMOD_RALT | KMOD_MODE;
    constexpr uint16_t altGrCtrl = KMOD_LCTRL | KMOD_RALT; // AltGr reported with Ctrl
    const Case cases[] = {
        {"ö", SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6", 0, 0x94, scan::semicolon},
        {"ä", SDL_SCANCODE_APOSTROPHE, KMOD_NONE, "\xC3\xA4", 0, 0x84, scan::quote},
        {"ü", SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, "\xC3\xBC", 0, 0x81, scan::leftBracket},
        {"ß", SDL_SCANCODE_MINUS, KMOD_NONE, "\xC3\x9F", 0, 0xE1, scan::minus},
        {"Ö", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, "\xC3\x96", SDL_SCANCODE_LSHIFT, 0x99,
         scan::semicolon},
        {"Ä", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, "\xC3\x84", SDL_SCANCODE_LSHIFT, 0x8E,
         scan::quote},
        {"Ü", SDL_SCANCODE_LEFTBRACKET, KMOD_RSHIFT, "\xC3\x9C", SDL_SCANCODE_RSHIFT, 0x9A,
         scan::leftBracket},
        {"§", SDL_SCANCODE_3, KMOD_LSHIFT, "\xC2\xA7", SDL_SCANCODE_LSHIFT, 0x15, 4},
        {"z on the Y key", SDL_SCANCODE_Y, KMOD_NONE, "z", 0, 'z', 21},
        {"<", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, "<", 0, '<', scan::iso102},
        {"|", SDL_SCANCODE_NONUSBACKSLASH, altGrX11, "|", SDL_SCANCODE_RALT, '|', scan::iso102},
        {"@", SDL_SCANCODE_Q, altGrX11, "@", SDL_SCANCODE_RALT, '@', 16},
        {"µ", SDL_SCANCODE_M, altGrX11, "\xC2\xB5", SDL_SCANCODE_RALT, 0xE6, 50},
        {"\\ with Ctrl", SDL_SCANCODE_MINUS, altGrCtrl, "\\", SDL_SCANCODE_RALT, '\\', scan::minus},
        {"{ with Ctrl", SDL_SCANCODE_7, altGrCtrl, "{", SDL_SCANCODE_RALT, '{', 8},
        // Caps Lock on the sharp s: X gives the capital sharp s, which the PC lacks; the PC's
        // German keyboard left the sharp s as it was.
        {"\u1E9E", SDL_SCANCODE_MINUS, KMOD_CAPS, "\xE1\xBA\x9E", 0, 0xE1, scan::minus},
        {"\u1E9E with Shift", SDL_SCANCODE_MINUS, KMOD_CAPS | KMOD_LSHIFT, "\xE1\xBA\x9E",
         SDL_SCANCODE_LSHIFT, 0xE1, scan::minus},
        {"€", SDL_SCANCODE_E, altGrX11, "\xE2\x82\xAC", SDL_SCANCODE_RALT, -1, 0},
        {"€ with Ctrl", SDL_SCANCODE_E, altGrCtrl, "\xE2\x82\xAC", SDL_SCANCODE_RALT, -1, 0},
    };
    // Each case gets a new PC, handler and translator, so held modifiers, lock states and buffered
    // keys cannot leak into the next one.
    for (const Case& c : cases) {
        platform::Pc pc;
        components::KeyboardHandler handler(pc);
        InputTranslator t = synced();
        // Modifiers go down before the key and up after it, as on a real keyboard. For AltGr
        // reported with Ctrl both right Alt and left Ctrl are pressed.
        if (c.modifier != 0) t.keyDown(c.modifier, c.mods, false, "");
        if (c.mods & KMOD_LCTRL) t.keyDown(SDL_SCANCODE_LCTRL, c.mods, false, "");
        t.keyDown(c.scancode, c.mods, false, c.text);
        t.keyUp(c.scancode);
        if (c.modifier != 0) t.keyUp(c.modifier);
        if (c.mods & KMOD_LCTRL) t.keyUp(SDL_SCANCODE_LCTRL);
        for (const KeyEvent& e : t.takeEvents())
            handler.keyEvent(e);
        // A Shift press also leaves its own extra key, which the editing practice watches.
        std::vector<uint16_t> typed;
        // A buffer word has the scan code in its high byte and the character in its low byte, so
        // the section sign on scan code 4 is 0x0415. The loop skips only words that are a Shift
        // scan code with character 0.
        for (uint16_t word = 0; pc.bios.keyBuffer.pop(word);)
            if (word != scan::leftShift << 8 && word != scan::rightShift << 8)
                typed.push_back(word);
        if (c.expected < 0) {
            // The message is built only when the check fails, that is when typed has an entry, so
            // front() is not called on an empty vector.
            EXPECT_TRUE(typed.empty()) << c.name << ": typed " << (typed.front() & 0xFF);
            continue;
        }
        // Guards the typed[0] reads below and also catches a key that types twice.
        ASSERT_EQ(typed.size(), 1u) << c.name;
        EXPECT_EQ(typed[0] & 0xFF, c.expected) << c.name;
        EXPECT_EQ(typed[0] >> 8, c.expectedScan) << c.name;
    }
}

// Ctrl+] c switches the course's Caps Lock where the desktop's stays as it was: the text SDL
// sends for a letter then changes case, umlauts too; keys without a case stay.
TEST(InputTranslator, TheStandInCapsLockAppliesToTheDesktopsText) {
    platform::Pc pc;
    components::KeyboardHandler handler(pc);
    InputTranslator t = synced();
    // Sends the press with its text and the release into the shared translator; nothing reaches
    // the handler until the queue is replayed at the end.
    const auto typeKey = [&](int scancode, uint16_t mods, const char* text) {
        t.keyDown(scancode, mods, false, text);
        t.keyUp(scancode);
    };
    typeKey(SDL_SCANCODE_A, KMOD_NONE, "a");
    t.keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, false, "");
    t.keyDown(SDL_SCANCODE_C, KMOD_NONE, false, "c");
    typeKey(SDL_SCANCODE_A, KMOD_NONE, "a");
    typeKey(SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6");
    typeKey(SDL_SCANCODE_MINUS, KMOD_NONE, "\xC3\x9F");
    typeKey(SDL_SCANCODE_1, KMOD_NONE, "1");
    typeKey(SDL_SCANCODE_B, KMOD_LSHIFT, "B"); // Shift with Caps Lock: small, as on the PC
    t.text("\xC3\xBC");                       // an input method's text
    // The desktop's own Caps Lock switched on as well: the two cancel out.
    typeKey(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, "");
    typeKey(SDL_SCANCODE_A, KMOD_CAPS, "A");
    for (const KeyEvent& e : t.takeEvents())
        handler.keyEvent(e);
    // With both locks on, the PC's flag must end up clear, in step with the small letter typed
    // last.
    EXPECT_EQ(pc.bios.keyboardFlags & platform::kbflag::capsLock, 0);
    std::string typed;
    for (uint16_t word = 0; pc.bios.keyBuffer.pop(word);)
        if ((word & 0xFF) != 0) typed += static_cast<char>(word & 0xFF);
    // In order: a before the switch, then A, 0x99 for the capital o-umlaut, 0xE1 for the unchanged
    // sharp s, 1, b from the shifted B, 0x9A for the capital u-umlaut, and a once the locks
    // cancel. The literal is split because a hex escape takes in every hex digit after it, so \x9a
    // followed directly by a would be read as one number.
    EXPECT_EQ(typed, "aA\x99\xe1" "1b\x9a" "a");
}

} // namespace
} // namespace pcp::sdl
