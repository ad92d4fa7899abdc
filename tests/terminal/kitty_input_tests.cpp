// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty keyboard protocol's key events as the decoder turns them into PC key events.
#include "hosts/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/decoded_text.h"

namespace pcp::terminal {
namespace {

using namespace testing;

// The flags the host pushes: the terminal sends releases itself.
constexpr int on = 31;

TEST(KittyInput, PressRepeatAndReleaseAreTheTerminalsOwn) {
    checkTable(
        {
            {"\x1b[97u", "+A"},
            {"\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u", "+A +A* -A"},
            {"\x1b[97;:3u", "-A"}, // an empty modifier field is no modifiers
            {"\x1b[1;1:3A", "-Up"},
            {"\x1b[6;1:2~", "+PgDn*"},
            {"\x1b[1;1:3P", "-F1"},
            {"\x1b[13~", "+F3"},
            {"\x1b[E", "+KP5"},
            {"\x1b[27u", "+Esc"},
            {"\x1b[13u", "+Enter"},
            {"\x1b[127u", "+Backspace"},
            {"\x1b[32u", "+Space"},
        },
        on);
}

TEST(KittyInput, WithoutEventTypesEachKeyIsPressedAndReleased) {
    // A terminal that took only some flags, or CSI u keys before any were pushed.
    for (const int flags : {0, 1, 1 | 8}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        checkTable(
            {
                {"\x1b[97u", "+A -A"},
                {"\x1b[97;5u", "+Ctrl +A -A -Ctrl"},
                {"\x1b[27u", "+Esc -Esc"},
                {"\x1b[57399u", "+KP0 -KP0"},
            },
            flags);
    }
}

TEST(KittyInput, ModifiersAloneAndAroundKeys) {
    checkTable(
        {
            // reported modifier keys are held, not pressed again around the key
            {"\x1b[57441u\x1b[97:65;2u\x1b[97:65;2:3u\x1b[57441;1:3u", "+LShift +A'A' -A -LShift"},
            {"\x1b[57442;5u\x1b[99;5u\x1b[99;5:3u\x1b[57442;1:3u", "+Ctrl +C -C -Ctrl"},
            {"\x1b[57443u\x1b[57443;3:3u", "+Alt -Alt"},
            {"\x1b[57447u\x1b[57447;2:3u", "+RShift -RShift"},
            {"\x1b[57448u\x1b[57448;5:3u", "+RCtrl -RCtrl"},
            {"\x1b[57449u\x1b[57449;3:3u", "+RAlt -RAlt"},
            {"\x1b[57441u\x1b[57441;2:2u", "+LShift +LShift*"},
            // a modifier the terminal did not report held is pressed around the key
            {"\x1b[97;5u", "+Ctrl +A -Ctrl"},
            {"\x1b[1;6C", "+LShift +Ctrl +Right -Ctrl -LShift"},
            // a held modifier whose release never came is released by the next key without it
            {"\x1b[57441u\x1b[98u", "+LShift -LShift +B"},
            {"\x1b[57448u\x1b[98;5u", "+RCtrl +B"},
            // Super, Hyper, Meta and the level shifts are no PC keys
            {"\x1b[57444u\x1b[57446u\x1b[57453u\x1b[57454u", ""},
            {"\x1b[97;9u", "+A"},
        },
        on);
}

TEST(KittyInput, LockKeysAndLockStates) {
    checkTable(
        {
            // a terminal that reports the state after the press, and one that reports it before
            {"\x1b[57358;65u\x1b[57358;65:3u", "+CapsLock L40 -CapsLock"},
            {"\x1b[57358u\x1b[57358;65:3u", "+CapsLock L40 -CapsLock"},
            {"\x1b[57360;129u\x1b[57360;129:3u", "+NumLock L20 -NumLock"},
            {"\x1b[57359u\x1b[57359;1:3u", "+ScrollLock L10 -ScrollLock"},
            {"\x1b[57358;1:2u", "+CapsLock*"},                // a held lock switches nothing
            {"\x1b[57359;5u", "+Ctrl +ScrollLock -Ctrl L00"}, // Ctrl+Scroll Lock is Break
                                                              // states that change without a press
                                                              // (Num Lock on from the start)
            {"\x1b[97;129u", "L20 +A"},
            {"\x1b[97;193u\x1b[98;129u\x1b[99u", "L60 +A L20 +B L00 +C"},
            {"\x1b[1;129A", "L20 +Up"},
            {"\x1b[57441;65u", "L40 +LShift"},
            // a terminal that never sets the bits: the presses are counted
            {"\x1b[57358u\x1b[57358;1:3u\x1b[97u", "+CapsLock L40 -CapsLock +A"},
            // once bits have been seen they count, and the prefix no longer switches them
            {"\x1b[97;65u\x1b[93;5u\x1b[99;65u", "L40 +A +CapsLock -CapsLock L40"},
            {"\x1b[93;5u\x1b[99u", "+CapsLock -CapsLock L40"},
        },
        on);
}

TEST(KittyInput, KeypadAndSystemKeys) {
    checkTable(
        {
            {"\x1b[57399u", "+KP0"},
            {"\x1b[57404u", "+KP5"},
            {"\x1b[57408u", "+KP9"},
            {"\x1b[57409u", "+KPDot"},
            {"\x1b[57410u", "+KPSlash"},
            {"\x1b[57411u", "+KPStar"},
            {"\x1b[57412u", "+KPMinus"},
            {"\x1b[57413u", "+KPPlus"},
            {"\x1b[57414u", "+KPEnter"},
            // with Num Lock off the keypad is still the keypad; the handler reads Num Lock
            {"\x1b[57417u", "+KP4"},
            {"\x1b[57420u", "+KP2"},
            {"\x1b[57425u", "+KP0"},
            {"\x1b[57426u", "+KPDot"},
            {"\x1b[57427u", "+KP5"},
            {"\x1b[57427~", "+KP5"},
            {"\x1b[57361u", "+PrtSc"},
            {"\x1b[57362;5u", "+Ctrl +Break -Ctrl"},
            {"\x1b[57376u\x1b[57363u\x1b[57428u", ""}, // F13, Menu, media keys
        },
        on);
}

TEST(KittyInput, TextOfTheTerminalsLayout) {
    checkTable(
        {
            // US keys: the handler applies Shift and Caps Lock itself
            {"\x1b[97u", "+A"},
            {"\x1b[49u", "+s2"},
            {"\x1b[97:65;2u", "+LShift +A'A' -LShift"},
            {"\x1b[97:65;66u", "L40 +LShift +A'a' -LShift"}, // Shift with Caps Lock
            {"\x1b[49:33;2u", "+LShift +s2'!' -LShift"},
            // associated text wins: AltGr+Q on a German keyboard, Option+a
            {"\x1b[113;;64u", "+Q'@'"},
            {"\x1b[97;2;65u", "+LShift +A'A' -LShift"},
            {"\x1b[0;;233u", "+s0#82"},
            {"\x1b[101;;8364u", "+E!"}, // the euro sign is not in the code page
            {"\x1b[97;;97:98u", "+A'a' +s0'b' -s0"},
            // German: the keys of y and z trade places; letters follow their labels
            {"\x1b[122::121u", "+Z"},
            {"\x1b[121::122u", "+Y"},
            {"\x1b[228::39u", "+s40#84"},
            {"\x1b[228:196:39;2u", "+LShift +s40#8E -LShift"},
            {"\x1b[228::39;2u", "+LShift +s40#8E -LShift"},
            {"\x1b[228::39;65u", "L40 +s40#8E"},
            {"\x1b[246u", "+s39#94"}, // a terminal that sends no base layout key
            {"\x1b[223u", "+Minus#E1"},
            // the extra key beside the left Shift: < and >, | with AltGr
            {"\x1b[60u", "+s86'<'"},
            {"\x1b[60:62;2u", "+LShift +s86'>' -LShift"},
            {"\x1b[60;;124u", "+s86'|'"},
            // French: the digit row types symbols, Shift the digits
            {"\x1b[38::49u", "+s2'&'"},
            {"\x1b[38:49:49;2u", "+LShift +s2'1' -LShift"},
            {"\x1b[59::44u", "+s51';'"}, // ; where the US , is: not the US key's character
                                         // Ctrl and Alt give the PC's combinations of the key
                                         // (Cyrillic Ctrl+с is Ctrl+C)
            {"\x1b[1089::99;5u", "+Ctrl +C -Ctrl"},
            {"\x1b[97;3;229u", "+Alt +A -Alt"},
            {"\x1b[1089::99u", "+C!"},
        },
        on);
}

// In the German edition a letter is the key of its German label, as the picture shows it.
TEST(KittyInput, LettersFollowTheGermanLabelsInTheGermanEdition) {
    checkTable(
        {
            {"\x1b[122::121u", "+Y'z'"}, // a German keyboard's z: where the US y is
            {"\x1b[122u", "+Y'z'"},      // a terminal that sends no base layout key
            {"\x1b[121::122u", "+Z'y'"},
            {"\x1b[122:90;2u", "+LShift +Y'Z' -LShift"},
            {"\x1b[97u", "+A"},
            {"\x1b[45::47u", "+s53'-'"}, // - on its own key: the base layout key tells the place
            {"\x1b[45u", "+s53'-'"},  // without it, the German key that types it
        },
        on, TextLayout::german);
}

TEST(KittyInput, HostKeysInKittyForm) {
    checkTable(
        {
            {"\x1b[113;5u", "Q"},
            {"\x1b[113;7u", "+Ctrl +Alt +Q -Alt -Ctrl"}, // Ctrl+Alt+Q is the course's
            {"\x1b[93;5u\x1b[100u", "^+Ctrl ^+Alt ^+Del ^-Del ^-Alt ^-Ctrl"},
            {"\x1b[93;5u\x1b[93;5:3u\x1b[100;1:1u",
             "-RightBracket ^+Ctrl ^+Alt ^+Del ^-Del ^-Alt ^-Ctrl"},
            {"\x1b[57442;5u\x1b[93;5u\x1b[112;5u", "+Ctrl ^+LShift ^+PrtSc ^-PrtSc ^-LShift"},
            {"\x1b[93;5u\x1b[93;5:2u\x1b[115u", "+ScrollLock -ScrollLock L10"},
            {"\x1b[93;5u\x1b[93;5u", "+Ctrl +RightBracket#1D -RightBracket -Ctrl"},
            {"\x1b[93;5u\x1b[113u", "Q"},
            {"\x1b[93;5u\x1b[121u\x1b[120u", "+X"}, // a letter with no meaning is dropped
            {"\x1b[93;5u\x1b[6~", "+PgDn"},         // any other key cancels the prefix
            {"\x1b[93;5u\x1b[57441u\x1b[108u", "+LShift +LShift -LShift"},
        },
        on);
}

TEST(KittyInput, MalformedEventsAreDroppedWhole) {
    checkTable(
        {
            {"\x1b[97;1:4ux", "+X'x' -X"},   // no event type 4
            {"\x1b[97;1:0ux", "+X'x' -X"},   // nor 0
            {"\x1b[97;0ux", "+X'x' -X"},     // modifiers start at 1
            {"\x1b[97;300ux", "+X'x' -X"},   // past every bit
            {"\x1b[97:1:2:3ux", "+X'x' -X"}, // one alternate key too many
            {"\x1b[97;1:1:1ux", "+X'x' -X"},
            {"\x1b[ux", "+X'x' -X"},
            {"\x1b[;5ux", "+X'x' -X"},       // no key and no text
            {"\x1b[>97ux", "+X'x' -X"},      // a private marker
            {"\x1b[97;1;2;3ux", "+X'x' -X"}, // too many fields
            {"\x1b[5ux", "+X'x' -X"},        // a control code is no key
            {"\x1b[2;1:3Ax", "+X'x' -X"},    // cursor keys take 1 only
            {"\x1b[1:2;1:3Ax", "+X'x' -X"},  // alternate keys on a legacy form
            {"\x1b[1;1:3Hx", "-Home +X'x' -X"},
            {"\x1b[1:2;1:3Ax", "+X'x' -X"},
            {"\x1b[57400;2:3", ""}, // cut short: dropped after the timeout
        },
        on);
}

// The longest forms a terminal sends (alternate keys, modifiers, event type and several
// characters of text) fit the look-ahead buffer, whole or byte by byte.
TEST(KittyInput, LongestFormsFitTheBuffer) {
    checkTable(
        {
            {"\x1b[1089:1057:99;6:3;1057u", "-C"},
            {"\x1b[228:196:39;194:2;196u", "L60 +LShift +s40*#8E -LShift"},
            {"\x1b[97:65:97;194:1;65:66:67:68:69u",
             "L60 +LShift +A'A' -LShift +s0'B' -s0 +s0'C' -s0 +s0'D' -s0 +s0'E' -s0"},
        },
        on);
}

} // namespace
} // namespace pcp::terminal
