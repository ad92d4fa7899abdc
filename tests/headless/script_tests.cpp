// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "hosts/headless/script.h"
#include "platform/keys.h"

namespace pcp::hosts {
namespace {

using Kind = ScriptCommand::Kind;
namespace scan = platform::scan;

// Pins how the headless host turns script text into input: parseScript splits the lines into
// commands, keyByName finds the scan code for a key name, and usLayoutKey and germanLayoutKey find
// the keystroke for a character. The parser tests go through whole scripts, checking commands on
// success and exact error text on failure. The later tests call the three lookups directly with
// tables of literal scan codes, so a wrong table entry shows there without the parser in between.
// Each test builds its own Script and error string, so they can run in any order.
TEST(ParseScript, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    // The key line ends in CR LF and starts with blanks; a parser that kept the carriage return
    // would look up a key name ending in it and fail.
    const std::string text = "# a test\n"
                             "\n"
                             "wait 2.5   # seconds\n"
                             "   key Ctrl+Alt+Del\r\n"
                             "down LShift\n"
                             "up LShift\n"
                             "type a#b  \n"
                             "screen\nattrs\ncursor\nstate\nsounds\nprinter\nclock\n"
                             "png out dir/shot 1.png  # picture\n";
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript(text, script, error)) << error;
    const std::vector<Kind> kinds = {Kind::wait,  Kind::key,    Kind::down,    Kind::up,
                                     Kind::type,  Kind::screen, Kind::attrs,   Kind::cursor,
                                     Kind::state, Kind::sounds, Kind::printer, Kind::clock,
                                     Kind::png};
    // Stops the test on a mismatch, because the loop and the fixed indexes below would otherwise
    // read past the end of the commands.
    ASSERT_EQ(script.commands.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(script.commands[i].kind, kinds[i]) << "command " << i;
    EXPECT_EQ(script.commands[0].line, 3);
    // Seconds become whole microseconds: 2.5 * 1,000,000 = 2,500,000.
    EXPECT_EQ(script.commands[0].waitUs, 2'500'000);
    // A chord keeps its keys in the order written. The flag is the extended bit, which Del needs
    // to differ from the keypad's decimal point.
    EXPECT_EQ(script.commands[1].keys,
              (std::vector<ScriptKey>{{scan::ctrl, false}, {scan::alt, false}, {scan::del, true}}));
    // type keeps '#' and the trailing spaces: a, Shift+3, b, space, space.
    ASSERT_EQ(script.commands[4].typed.size(), 5u);
    EXPECT_TRUE(script.commands[4].typed[1].shift);
    // The digit keys have consecutive codes from digit1, so the 3 key that bears '#' is two
    // further on: 2 + 2 = 4.
    EXPECT_EQ(script.commands[4].typed[1].key.scan, scan::digit1 + 2);
    EXPECT_EQ(script.commands[4].typed[4].key.scan, scan::space);
    // The blank inside the file name stays, while those before the trailing comment go.
    EXPECT_EQ(script.commands[12].path, "out dir/shot 1.png");
}

// Messages are compared whole, so rewording one in the parser means changing it here too.
TEST(ParseScript, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Numbers may only be plain decimals, so a sign, an exponent and inf are refused. There is an
    // upper limit as well: 99999999999 is well formed but still a bad number. A character that
    // cannot be typed is quoted, except that a control character is given by its code point.
    const Case cases[] = {
        {"screen\nfrobnicate\n", "script line 2: unknown command 'frobnicate'"},
        {"Wait 1\n", "script line 1: unknown command 'Wait'"},
        {"\n\nwait x\n", "script line 3: bad number 'x'"},
        {"wait -1\n", "script line 1: bad number '-1'"},
        {"wait 1e3\n", "script line 1: bad number '1e3'"},
        {"wait inf\n", "script line 1: bad number 'inf'"},
        {"wait 1.2.3\n", "script line 1: bad number '1.2.3'"},
        {"wait 99999999999\n", "script line 1: bad number '99999999999'"},
        {"wait\n", "script line 1: wait needs one number of seconds"},
        {"wait 1 2\n", "script line 1: wait needs one number of seconds"},
        {"# c\nkey Foo\n", "script line 2: unknown key 'Foo'"},
        {"key Ctrl+\n", "script line 1: empty key name in 'Ctrl+'"},
        {"key Ctrl+Blah\n", "script line 1: unknown key 'Blah'"},
        {"key F11\n", "script line 1: unknown key 'F11'"},
        {"key\n", "script line 1: key needs one key name"},
        {"down Ctrl+C\n", "script line 1: down takes one key, not a chord"},
        {"type caf\xC3\xA9\n", "script line 1: cannot type '\xC3\xA9' on a US keyboard"},
        {"type a\x01\n", "script line 1: cannot type U+0001 on a US keyboard"},
        {"type \xFF\n", "script line 1: type text is not valid UTF-8"},
        {"type\n", "script line 1: type needs one space and then the text to type"},
        {"screen now\n", "script line 1: screen takes no arguments"},
        {"png   # no file\n", "script line 1: png needs a file name"},
    };
    for (const Case& c : cases) {
        Script script;
        // One command is put in beforehand to show that a failed parse leaves the script alone.
        // Appending during the parse would make it 2 after the valid screen line of the first
        // case, and clearing first would make it 0 where no valid line comes before the bad one.
        script.commands.resize(1);
        std::string error;
        EXPECT_FALSE(parseScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(script.commands.size(), 1u) << c.text << ": script left as it was";
    }
}

TEST(ParseScript, EmptyTypeTextAndEmptyScriptAreFine) {
    Script script;
    std::string error;
    // The single space after type is the separator, so this is a valid command with no keystrokes;
    // without the space it is an error.
    ASSERT_TRUE(parseScript("type \n", script, error)) << error;
    ASSERT_EQ(script.commands.size(), 1u);
    EXPECT_TRUE(script.commands[0].typed.empty());
    // The script still holds the command parsed above, so an empty result also shows that a
    // successful parse replaces the old contents and does not append.
    ASSERT_TRUE(parseScript("# nothing\n\n", script, error)) << error;
    EXPECT_TRUE(script.commands.empty());
}

TEST(KeyNames, MapToTheirScanCodes) {
    struct Case {
        const char* name;
        uint8_t scan;
        bool extended;
    };
    // The codes are literals, not scan constants, so a wrong constant is caught too. Case does not
    // matter, as z and pgdn show. Several keys share a code and differ only in the extended flag:
    // 73 is KP9 without it and PgUp with it, and 0x45 (69) is NumLock or Break.
    const Case cases[] = {
        {"A", 30, false},         {"z", 44, false},           {"Q", 16, false},
        {"M", 50, false},         {"I", 23, false},           {"1", 2, false},
        {"0", 11, false},         {"F1", 59, false},          {"F10", 68, false},
        {"Esc", 1, false},        {"Backspace", 14, false},   {"Tab", 15, false},
        {"Enter", 28, false},     {"Space", 57, false},       {"Minus", 12, false},
        {"Equals", 13, false},    {"LeftBracket", 26, false}, {"RightBracket", 27, false},
        {"Semicolon", 39, false}, {"Quote", 40, false},       {"Backquote", 41, false},
        {"Backslash", 43, false}, {"Comma", 51, false},       {"Period", 52, false},
        {"Slash", 53, false},     {"LShift", 42, false},      {"RShift", 54, false},
        {"Shift", 42, false},     {"Ctrl", 29, false},        {"Alt", 56, false},
        {"CapsLock", 58, false},  {"NumLock", 69, false},     {"ScrollLock", 70, false},
        {"PrtSc", 0x37, true},    {"Break", 0x45, true},      {"Home", 71, true},
        {"End", 79, true},        {"PgUp", 73, true},         {"PgDn", 81, true},
        {"Up", 72, true},         {"Down", 80, true},         {"Left", 75, true},
        {"Right", 77, true},      {"Ins", 82, true},          {"Del", 83, true},
        {"KP0", 82, false},       {"KP5", 76, false},         {"KP9", 73, false},
        {"KPDot", 83, false},     {"KPPlus", 78, false},      {"KPMinus", 74, false},
        {"KPStar", 55, false},    {"pgdn", 81, true},
        // The extra key of 102-key keyboards, between left Shift and Z (Y on a German one).
        {"IntlBackslash", 86, false},
    };
    for (const Case& c : cases) {
        const auto key = keyByName(c.name);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->scan, c.scan) << c.name;
        EXPECT_EQ(key->extended, c.extended) << c.name;
    }
    // Near misses: numbers out of range or with a leading zero, a bare prefix, and a chord, which
    // has to be split before its names are looked up.
    for (const char* bad : {"", "F0", "F01", "KP", "KP10", "AB", "Shift+A", "+"})
        EXPECT_FALSE(keyByName(bad).has_value()) << bad;
}

TEST(UsLayout, ShiftOnlyWhereTheLayoutNeedsIt) {
    struct Case {
        char32_t c;
        uint8_t scan;
        bool shift;
    };
    // Pairs on one key differ only in Shift: '1' and '!' are both scan code 2, 'a' and 'A' both
    // 30.
    const Case cases[] = {
        {'a', 30, false}, {'A', 30, true},  {'1', 2, false},  {'!', 2, true},    {'@', 3, true},
        {')', 11, true},  {'-', 12, false}, {'_', 12, true},  {'+', 13, true},   {'{', 26, true},
        {':', 39, true},  {'"', 40, true},  {'~', 41, true},  {'|', 43, true},   {'<', 51, true},
        {'.', 52, false}, {'?', 53, true},  {' ', 57, false}, {'\'', 40, false}, {'\\', 43, false},
    };
    for (const Case& c : cases) {
        const auto typed = usLayoutKey(c.c);
        ASSERT_TRUE(typed.has_value()) << char(c.c);
        EXPECT_EQ(typed->key.scan, c.scan) << char(c.c);
        EXPECT_FALSE(typed->key.extended) << char(c.c);
        EXPECT_EQ(typed->shift, c.shift) << char(c.c);
    }
    // A newline has no keystroke here even though Enter has a scan code; a script presses Enter
    // with the key command.
    for (char32_t c : {char32_t(0xE9), char32_t(0x7F), char32_t('\n'), char32_t(0x20AC)})
        EXPECT_FALSE(usLayoutKey(c).has_value()) << unsigned(c);
}

TEST(GermanLayout, EachCharacterOnTheKeyThatBearsIt) {
    struct Case {
        char32_t c;
        uint8_t scan;
        bool shift;
        bool altGr;
        int character; // CP437
    };
    // Y and Z trade places against the US layout, so 'z' is on 21 and 'Y' on 44. One key can bear
    // several characters: 8 gives '/' with Shift and '{' with AltGr.
    const Case cases[] = {
        {'z', 21, false, false, 'z'},   {'Y', 44, true, false, 'Y'},   {'-', 53, false, false, '-'},
        {'_', 53, true, false, '_'},    {'/', 8, true, false, '/'},    {'@', 16, false, true, '@'},
        {'\\', 12, false, true, '\\'}, {'{', 8, false, true, '{'},    {']', 10, false, true, ']'},
        {'|', 86, false, true, '|'},    {'<', 86, false, false, '<'},  {'>', 86, true, false, '>'},
        {'#', 43, false, false, '#'},   {'\'', 43, true, false, '\''}, {'+', 27, false, false, '+'},
        {'~', 27, false, true, '~'},    {'"', 3, true, false, '"'},    {'=', 11, true, false, '='},
        {0xFC, 26, false, false, 0x81}, {0xDC, 26, true, false, 0x9A}, {0xF6, 39, false, false, 0x94},
        {0xC4, 40, true, false, 0x8E},  {0xDF, 12, false, false, 0xE1}, {0xA7, 4, true, false, 0x15},
        {0xB5, 50, false, true, 0xE6},  {' ', 57, false, false, ' '},
    };
    for (const Case& c : cases) {
        const auto typed = germanLayoutKey(c.c);
        ASSERT_TRUE(typed.has_value()) << unsigned(c.c);
        EXPECT_EQ(typed->key.scan, c.scan) << unsigned(c.c);
        EXPECT_EQ(typed->shift, c.shift) << unsigned(c.c);
        EXPECT_EQ(typed->altGr, c.altGr) << unsigned(c.c);
        // The scan code does not tell which character is meant: 26 is the left bracket on a US
        // keyboard but ü here, so the keystroke carries the CP437 byte, 0x81 for U+00FC.
        EXPECT_EQ(typed->character, c.character) << unsigned(c.c);
    }
    // CP437 has no euro sign, and é has no key of its own on a German keyboard.
    for (char32_t c : {char32_t(0xE9), char32_t(0x7F), char32_t('\n'), char32_t(0x20AC)})
        EXPECT_FALSE(germanLayoutKey(c).has_value()) << unsigned(c);
    // The script says which keyboard a character is missing from.
    Script script;
    std::string error;
    EXPECT_TRUE(parseScript("type Gr\u00fc\u00dfe\n", script, error, ScriptLayout::german)) << error;
    // The same text fails on the US layout, and the message names the first character that is
    // missing, ü, not the later ß.
    EXPECT_FALSE(parseScript("type Gr\u00fc\u00dfe\n", script, error, ScriptLayout::us));
    EXPECT_EQ(error, "script line 1: cannot type '\u00fc' on a US keyboard");
    EXPECT_FALSE(parseScript("type caf\u00e9\n", script, error, ScriptLayout::german));
    EXPECT_EQ(error, "script line 1: cannot type '\u00e9' on a German keyboard");
}

} // namespace
} // namespace pcp::hosts
