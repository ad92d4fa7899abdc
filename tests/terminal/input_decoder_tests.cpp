// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/input_decoder.h"
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/decoded_text.h"

namespace pcp::terminal {
namespace {

using namespace testing;
using platform::KeyEvent;

TEST(InputDecoder, PrintableAsciiTypesItsByteOnTheUsKey) {
    checkTable({
        {"a", "+A'a' -A"},
        {"A", "+A'A' -A"},
        {" ", "+Space' ' -Space"},
        {"1!", "+s2'1' -s2 +s2'!' -s2"},
        {"~`", "+s41'~' -s41 +s41'`' -s41"},
        {"[]{}", "+LeftBracket'[' -LeftBracket +RightBracket']' -RightBracket "
                 "+LeftBracket'{' -LeftBracket +RightBracket'}' -RightBracket"},
        {"?", "+s53'?' -s53"},
    });
}

// In the German edition a character is the key of the German keyboard that types it, so that
// the key practice lights the key the learner pressed: z and y trade places, < > | are the
// extra key beside the left Shift, and the symbols lie where the German labels show them.
TEST(InputDecoder, PrintableAsciiOnTheGermanKeyInTheGermanEdition) {
    checkTable(
        {
            {"zZyY", "+Y'z' -Y +Y'Z' -Y +Z'y' -Z +Z'Y' -Z"},
            {"a1!", "+A'a' -A +s2'1' -s2 +s2'!' -s2"},
            {"<>|", "+s86'<' -s86 +s86'>' -s86 +s86'|' -s86"},
            {"-_", "+s53'-' -s53 +s53'_' -s53"},
            {"#'", "+Backslash'#' -Backslash +Backslash''' -Backslash"},
            {"+*~", "+RightBracket'+' -RightBracket +RightBracket'*' -RightBracket "
                    "+RightBracket'~' -RightBracket"},
            {"?\\", "+Minus'?' -Minus +Minus'\\' -Minus"},
            {"/{[]}=", "+s8'/' -s8 +s8'{' -s8 +s9'[' -s9 +s10']' -s10 +s11'}' -s11 "
                       "+s11'=' -s11"},
            {"@^`;:", "+Q'@' -Q +s41'^' -s41 +s13'`' -s13 +s51';' -s51 +s52':' -s52"},
            {"\x1a", "+Ctrl +Y#1A -Y -Ctrl"}, // Ctrl+Z on the key marked Z
            {"\x1bz", "+Alt +Y -Y -Alt"},
        },
        0, TextLayout::german);
}

TEST(InputDecoder, ControlBytesAreLegacyKeys) {
    checkTable({
        {"\x7f", "+Backspace#08 -Backspace"},
        {"\x08", "+Backspace#08 -Backspace"},
        {"\t", "+Tab#09 -Tab"},
        {"\r", "+Enter#0D -Enter"},
        {"\n", "+Enter#0D -Enter"},
        {"\x03", "+Ctrl +C#03 -C -Ctrl"}, // ISIG is off: Ctrl+C is a key
        {"\x13", "+Ctrl +S#13 -S -Ctrl"},
        {"\x10", "+Ctrl +P#10 -P -Ctrl"},
        {"\x1a", "+Ctrl +Z#1A -Z -Ctrl"},
        {std::string(1, '\0'), "+Ctrl +2#00 -2 -Ctrl"},
        {"\x1c", "+Ctrl +Backslash#1C -Backslash -Ctrl"},
        {"\x11", "Q"},
    });
}

TEST(InputDecoder, CursorAndEditingKeysInEveryForm) {
    checkTable({
        // xterm ctlseqs normal and application cursor keys
        {"\x1b[A", "+Up -Up"},
        {"\x1b[B", "+Down -Down"},
        {"\x1b[C", "+Right -Right"},
        {"\x1b[D", "+Left -Left"},
        {"\x1bOA", "+Up -Up"},
        {"\x1b[H", "+Home -Home"},
        {"\x1b[F", "+End -End"},
        {"\x1bOH", "+Home -Home"},
        {"\x1bOF", "+End -End"},
        {"\x1b[E", "+KP5 -KP5"},
        // VT220 CSI n ~, with the linux console and rxvt Home/End numbers
        {"\x1b[1~", "+Home -Home"},
        {"\x1b[2~", "+Ins -Ins"},
        {"\x1b[3~", "+Del -Del"},
        {"\x1b[4~", "+End -End"},
        {"\x1b[5~", "+PgUp -PgUp"},
        {"\x1b[6~", "+PgDn -PgDn"},
        {"\x1b[7~", "+Home -Home"},
        {"\x1b[8~", "+End -End"},
        {"\x1b[Z", "+LShift +Tab -Tab -LShift"},
    });
}

TEST(InputDecoder, XtermModifierParameterWrapsTheKey) {
    checkTable({
        {"\x1b[1;2A", "+LShift +Up -Up -LShift"},
        {"\x1b[1;3B", "+Alt +Down -Down -Alt"},
        {"\x1b[1;5C", "+Ctrl +Right -Right -Ctrl"},
        {"\x1b[1;8D", "+LShift +Ctrl +Alt +Left -Left -Alt -Ctrl -LShift"},
        {"\x1b[5;5~", "+Ctrl +PgUp -PgUp -Ctrl"},
        {"\x1b[3;2~", "+LShift +Del -Del -LShift"},
        {"\x1b[1;9A", "+Up -Up"}, // Meta is no PC key
        {"\x1b[;5H", "+Ctrl +Home -Home -Ctrl"},
        {"\x1bO5P", "+Ctrl +F1 -F1 -Ctrl"}, // old xterm: modifier alone after SS3
        {"\x1bO1;2Q", "+LShift +F2 -F2 -LShift"},
    });
}

TEST(InputDecoder, FunctionKeysInEveryForm) {
    checkTable({
        {"\x1bOP", "+F1 -F1"},
        {"\x1bOQ", "+F2 -F2"},
        {"\x1bOR", "+F3 -F3"},
        {"\x1bOS", "+F4 -F4"},
        {"\x1b[1;2P", "+LShift +F1 -F1 -LShift"},
        {"\x1b[11~", "+F1 -F1"}, // VT220
        {"\x1b[15~", "+F5 -F5"},
        {"\x1b[17~", "+F6 -F6"},
        {"\x1b[21~", "+F10 -F10"},
        {"\x1b[21;2~", "+LShift +F10 -F10 -LShift"},
        {"\x1b[23~", "+F11 -F11"},
        {"\x1b[24~", "+F12 -F12"},
        {"\x1b[[A", "+F1 -F1"}, // linux console
        {"\x1b[[E", "+F5 -F5"},
        {"\x1b[25~", "+LShift +F3 -F3 -LShift"}, // rxvt and linux console shifted keys
        {"\x1b[34~", "+LShift +F10 -F10 -LShift"},
    });
}

TEST(InputDecoder, RxvtForms) {
    checkTable({
        {"\x1b[2$", "+LShift +Ins -Ins -LShift"},
        {"\x1b[5^", "+Ctrl +PgUp -PgUp -Ctrl"},
        {"\x1b[3@", "+LShift +Ctrl +Del -Del -Ctrl -LShift"},
        {"\x1b[11^", "+Ctrl +F1 -F1 -Ctrl"},
        {"\x1b[a", "+LShift +Up -Up -LShift"},
        {"\x1b[d", "+LShift +Left -Left -LShift"},
        {"\x1bOc", "+Ctrl +Right -Right -Ctrl"},
        {"\x1b\x1b[A", "+Alt +Up -Up -Alt"}, // Alt as an ESC before the sequence
        {"\x1b\x1b[6~", "+Alt +PgDn -PgDn -Alt"},
        {"\x1bOp", "+KP0 -KP0"},
        {"\x1bOM", "+KPEnter -KPEnter"},
    });
}

TEST(InputDecoder, EscapeAloneAltPrefixAndTimeout) {
    checkTable({
        {"\x1b", "+Esc -Esc"},
        {"\x1b\x1b", "+Esc -Esc +Esc -Esc"},
        {"\x1b\x1b\x1b", "+Esc -Esc +Esc -Esc +Esc -Esc"},
        {"\x1bx", "+Alt +X -X -Alt"},
        {"\x1b\x1bx", "+Esc -Esc +Alt +X -X -Alt"},
        {"\x1b\r", "+Esc -Esc +Enter#0D -Enter"},
        {"\x1b[", "+Alt +LeftBracket -LeftBracket -Alt"},
        {"\x1bO", "+Alt +O -O -Alt"},
    });
}

TEST(InputDecoder, LoneEscapeIsToldFromASequenceByTime) {
    struct TimedCase {
        int64_t gapUs;
        std::string expected;
    };
    for (const TimedCase& c : std::vector<TimedCase>{
             {10'000, "+Up -Up"},
             {49'000, "+Up -Up"},
             {50'000, "+Esc -Esc +LeftBracket'[' -LeftBracket +A'A' -A"},
             {200'000, "+Esc -Esc +LeftBracket'[' -LeftBracket +A'A' -A"},
         }) {
        InputDecoder d;
        d.feed("\x1b", 0);
        EXPECT_EQ(d.deadlineUs(), InputDecoder::escapeTimeoutUs);
        d.feed("[A", c.gapUs);
        EXPECT_EQ(describe(d.take()), c.expected) << "gap " << c.gapUs << " us";
        EXPECT_EQ(d.deadlineUs(), -1);
    }
    // expire() alone resolves a waiting Esc, but not before its time.
    InputDecoder d;
    d.feed("\x1b", 0);
    d.expire(InputDecoder::escapeTimeoutUs - 1);
    EXPECT_EQ(describe(d.take()), "");
    d.expire(InputDecoder::escapeTimeoutUs);
    EXPECT_EQ(describe(d.take()), "+Esc -Esc");
}

TEST(InputDecoder, BracketedPasteIsTypedNeverRead) {
    checkTable({
        {"\x1b[200~ab\x1b[201~", "~+A'a' ~-A ~+B'b' ~-B"},
        // sequences, Ctrl+Q and the prefix inside a paste are text or dropped, not keys
        {"\x1b[200~\x1b[A\x11\x1dq\x1b[201~", "~+LeftBracket'[' ~-LeftBracket ~+A'A' ~-A ~+Q'q' ~-Q"},
        {"\x1b[200~a\r\nb\nc\rd\x1b[201~",
         "~+A'a' ~-A ~+Enter#0D ~-Enter ~+B'b' ~-B ~+Enter#0D ~-Enter ~+C'c' ~-C ~+Enter#0D ~-Enter "
         "~+D'd' ~-D"},
        {"\x1b[200~\t\xc3\xa9\x1b[201~", "~+Tab#09 ~-Tab ~+s0#82 ~-s0"},
        // an end marker that breaks off is pasted text too
        {"\x1b[200~\x1b[201x\x1b[201~", "~+LeftBracket'[' ~-LeftBracket ~+2'2' ~-2 ~+s11'0' "
                                        "~-s11 ~+s2'1' ~-s2 ~+X'x' ~-X"},
        // after the paste, keys are keys again
        {"\x1b[200~a\x1b[201~\x1b[A", "~+A'a' ~-A +Up -Up"},
        {"\x1b[201~", ""},
    });
}

TEST(InputDecoder, PasteWithoutEndStopsAfterSilence) {
    InputDecoder d;
    d.feed("\x1b[200~a", 0);
    d.expire(InputDecoder::pasteTimeoutUs);
    d.feed("\x11", InputDecoder::pasteTimeoutUs + 1);
    EXPECT_EQ(describe(d.take()), "~+A'a' ~-A Q");
}

// A character cut off inside a paste times out as a broken character; the paste's own
// silence limit then still ends the paste, and nothing is left waiting.
TEST(InputDecoder, CutOffCharacterInAPasteLeavesNoDeadlineOnceThePasteTimesOut) {
    InputDecoder d;
    d.setKeyboardProtocol(0x10);
    d.feed("\x1b[200~\xea", 84'000);
    d.expire(84'000 + InputDecoder::pasteTimeoutUs);
    EXPECT_EQ(d.deadlineUs(), -1);
    d.feed("\x11", 84'000 + InputDecoder::pasteTimeoutUs + 1);
    EXPECT_EQ(describe(d.take()), "Q") << "keys are keys again";

    // A short pause inside the character only drops the character; the paste goes on.
    InputDecoder p;
    p.feed("\x1b[200~\xc3", 0);
    p.expire(InputDecoder::escapeTimeoutUs);
    EXPECT_EQ(p.deadlineUs(), InputDecoder::pasteTimeoutUs);
    p.feed("a\x11\x1b[201~", InputDecoder::escapeTimeoutUs + 1);
    EXPECT_EQ(describe(p.take()), "~+A'a' ~-A");
}

TEST(InputDecoder, Utf8BecomesCp437OrIsDropped) {
    checkTable({
        {"\xc3\xa9", "+s0#82 -s0"},        // é
        {"\xe2\x95\x94", "+s0#C9 -s0"},    // ╔
        {"\xe2\x98\xba", "+s0#01 -s0"},    // ☺
        {"\xc3\x9f", "+Minus#E1 -Minus"},  // ß, on the key a German layout has it
        {"\xc3\xb6\xc3\x84\xc3\xbc\xc2\xa7",
         "+s39#94 -s39 +s40#8E -s40 +LeftBracket#81 -LeftBracket +s4#15 -s4"}, // ö Ä ü §
        {"\xe2\x82\xac", ""},              // € is not in the code page
        {"\xf0\x9f\x98\x80x", "+X'x' -X"}, // nor are emoji
        {"\xff\xfe", ""},                  // never valid in UTF-8
        {"\xc0\x80", ""},                  // overlong
        {"\xed\xa0\x80", ""},              // a surrogate
        {"\xf4\x90\x80\x80", ""},          // past U+10FFFF
        {"\xe2\x95y", "+Y'y' -Y"},         // broken off: the breaking byte still counts
        {"\x80", ""},
    });
}

TEST(InputDecoder, PrefixKeyGivesKeysALegacyTerminalCannotSend) {
    checkTable({
        {"\x1d"
         "c",
         "+CapsLock -CapsLock L40"},
        {"\x1d"
         "C",
         "+CapsLock -CapsLock L40"},
        {"\x1d"
         "n",
         "+NumLock -NumLock L20"},
        {"\x1d"
         "s",
         "+ScrollLock -ScrollLock L10"},
        {"\x1d"
         "c\x1d"
         "n\x1d"
         "c",
         "+CapsLock -CapsLock L40 +NumLock -NumLock L60 "
         "+CapsLock -CapsLock L20"},
        {"\x1d"
         "l",
         "+LShift -LShift"},
        {"\x1d"
         "r",
         "+RShift -RShift"},
        {"\x1d"
         "t",
         "+Ctrl -Ctrl"},
        {"\x1d"
         "a",
         "+Alt -Alt"},
        {"\x1d"
         "d",
         "^+Ctrl ^+Alt ^+Del ^-Del ^-Alt ^-Ctrl"}, // held by the host, see KeyFeeder
        {"\x1d"
         "b",
         "^+Ctrl ^+Break ^-Break ^-Ctrl"},
        {"\x1d"
         "p",
         "^+LShift ^+PrtSc ^-PrtSc ^-LShift"},
        {"\x1d"
         "q",
         "Q"},
        {"\x1d\x1d", "+Ctrl +RightBracket#1D -RightBracket -Ctrl"},
        {"\x1d"
         "z",
         "Z"},
        {"\x1d"
         "yx",
         "+X'x' -X"},                   // a letter with no meaning is dropped
        {"\x1d\x1b[6~", "+PgDn -PgDn"}, // anything else cancels the prefix
    });
}

TEST(InputDecoder, LockCountIsKept) {
    InputDecoder d;
    d.feed("\x1d"
           "c\x1d"
           "s",
           0);
    EXPECT_EQ(d.locks(), platform::kbflag::capsLock | platform::kbflag::scrollLock);
    d.feed("\x1d"
           "c",
           0);
    EXPECT_EQ(d.locks(), platform::kbflag::scrollLock);
}

TEST(InputDecoder, RepliesToQueries) {
    checkTable({
        {"\x1b[?15u", "F15"},
        {"\x1b[?0u", "F0"},
        {"\x1b[?62;22c", "DA"},
        {"\x1b[?1u\x1b[?64;1;9c", "F1 DA"},
        {"\x1b[?2026;2$y", "M2026:2"},
        {"\x1b[?2026;0$y", "M2026:0"},
        {"\x1b[?2026$y", ""}, // a report without its state
        {"\x1b[?u", "F0"},
    });
}

TEST(InputDecoder, MalformedAndUnknownSequencesAreDroppedWhole) {
    checkTable({
        {"\x1b[99~x", "+X'x' -X"},
        {"\x1b[1;2;3;4;5;6;7;8;9Ax", "+X'x' -X"}, // too many parameters
        {"\x1b[?5Ax", "+X'x' -X"},                // a private marker on a key
        {"\x1b[1?Ax", "+X'x' -X"},                // a marker after digits
        {"\x1b[2Ax", "+X'x' -X"},                 // cursor keys take 1 only
        {"\x1b[1;5!~x", "+X'x' -X"},              // an intermediate byte
        {"\x1b[Mx", "+X'x' -X"},                  // mouse reports are not enabled
        {"\x1b[[Zx", "+X'x' -X"},                 // linux console has F1..F5 only
        {"\x1b[1;5\x03", "+Ctrl +C#03 -C -Ctrl"}, // a control byte breaks it off
        {"\x1b[12;3\x1b[A", "+Up -Up"},           // a new ESC starts again
        {"\x1bO5", ""},                           // cut short, then the timeout
        {"\x1b[65536;65536;99999999~", ""},
    });
}

TEST(InputDecoder, OverlongSequenceIsDroppedAndTheBufferStaysBounded) {
    InputDecoder d;
    d.feed("\x1b[", 0);
    for (int i = 0; i < 1000; ++i) {
        d.feed("1;", i);
        ASSERT_LE(d.bufferedBytes(), InputDecoder::maxSequenceBytes);
    }
    d.feed("~x", 1000);
    EXPECT_EQ(describe(d.take()), "+X'x' -X");
}

} // namespace
} // namespace pcp::terminal
