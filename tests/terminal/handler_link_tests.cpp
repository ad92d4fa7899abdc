// SPDX-License-Identifier: GPL-2.0-or-later
// Decoded terminal input through the real keyboard handler: what reaches the BIOS key
// buffer and the handler's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/keyboard_handler.h"
#include "hosts/terminal/input_decoder.h"

namespace pcp::terminal {
namespace {

// Feeds terminal bytes through a decoder into a keyboard handler on a new Pc, with no key feeder
// between them, so even a chord is pressed and released at once. The constructor does all the
// work; the tests then read the outcome from the key buffer, the handler's bytes or the BIOS
// keyboard flags. Each input gets its own Linked, so no lock or key state carries over.
struct Linked {
    explicit Linked(const std::string& bytes) {
        handler.writeMode(components::mode::normal);
        InputDecoder decoder;
        decoder.feed(bytes, 0);
        // One second is past the escape timeout; without this a lone Esc would still be waiting
        // and take() would not return it.
        decoder.expire(1'000'000);
        for (const DecodedInput& in : decoder.take())
            if (in.kind == DecodedInput::Kind::key) handler.keyEvent(in.event);
    }
    std::vector<uint16_t> keys() {
        std::vector<uint16_t> out;
        uint16_t word = 0;
        while (pc.bios.keyBuffer.pop(word))
            out.push_back(word);
        return out;
    }
    // Declared before handler, which is initialised from it.
    platform::Pc pc;
    components::KeyboardHandler handler{pc};
};

TEST(HandlerLink, TypedInputReachesTheKeyBuffer) {
    struct Case {
        std::string input;
        // Scan code in the high byte, character in the low: 0x1E61 is scan code 1E with 'a' (61).
        std::vector<uint16_t> words;
    };
    for (const Case& c : std::vector<Case>{
             {"aZ", {0x1E61, 0x2C5A}},
             {"\r", {0x1C0D}},
             {"\x7f", {0x0E08}},
             {"\xc3\xa9", {0x0082}}, // é typed with no key of its own
             {"\x1b[200~x\xc3\xa9\x1b[201~", {0x2D78, 0x0082}},
             {"\x1b[1;5D", {0x7300}},          // Ctrl+Left
             {"\x1bOP", {0x3B00}},             // F1
             {"\x1b[21;2~", {0x2A00, 0x5D00}}, // Shift (the handler reports it), Shift+F10
         }) {
        Linked l(c.input);
        EXPECT_EQ(l.keys(), c.words) << "input of " << c.input.size() << " bytes: " << c.input;
    }
}

TEST(HandlerLink, NavigationAndHandlerKeys) {
    EXPECT_EQ(Linked("\x1b[6~").handler.bytes.action, 1);
    EXPECT_EQ(Linked("\x1b[5~").handler.bytes.action, 3);
    EXPECT_EQ(Linked("\x1b").handler.bytes.action, 2);
    EXPECT_EQ(Linked("\x1b[5;5~").handler.bytes.action, 4);
    EXPECT_EQ(Linked("\x13").handler.bytes.soundSwitch, 1);
    EXPECT_EQ(Linked("\x03").handler.bytes.breakFlag, 1);
    // The literal is split because b is a hex digit and would be read into the \x1d escape.
    EXPECT_EQ(Linked("\x1d"
                     "b")
                  .handler.bytes.breakFlag,
              1);
    Linked caps("\x1d"
                "c");
    EXPECT_EQ(caps.pc.bios.keyboardFlags & platform::kbflag::capsLock, platform::kbflag::capsLock);
    Linked twice("\x1d"
                 "c\x1d"
                 "c");
    EXPECT_EQ(twice.pc.bios.keyboardFlags & platform::kbflag::capsLock, 0);
    // Parameter 8 is 1 plus Shift 1, Alt 2 and Ctrl 4.
    Linked modifiers("\x1b[1;8A"); // every modifier pressed and released again
    EXPECT_EQ(modifiers.pc.bios.keyboardFlags & 0x0F, 0);
}

} // namespace
} // namespace pcp::terminal
