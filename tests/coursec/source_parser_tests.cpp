// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursec/source_parser.h"

using namespace std::string_literals;
using pcp::coursec::Diagnostics;
using pcp::coursec::formatDiagnostic;
using pcp::coursec::parseModuleSource;

namespace {

// Feeds small course sources, held as strings, to parseModuleSource and checks either the printed
// diagnostics or the units, records and pages that come back. Two helpers turn a parse into its
// list of printed errors, one for a lone source and one that also supplies included files from
// memory. The fault table pins the first error of each bad source, while later tests pin whole
// lists, so there the order and number of errors matter too. Every parse gets a new Diagnostics,
// so no case depends on the one before it.
std::vector<std::string> errorsOf(const std::string& source) {
    Diagnostics errors;
    // This name becomes the prefix of the diagnostics, which is why the expected strings begin
    // with t.course. The parse result is dropped, since callers look only at the errors.
    parseModuleSource("t.course", source, errors);
    std::vector<std::string> out;
    for (const auto& d : errors)
        out.push_back(formatDiagnostic(d));
    return out;
}

// One row of the table below. Several rows sit just past a limit: a unit at column 41 with width
// 41 would end at 41 + 41 - 1 = 81, one past column 80, and the place given is that of the width,
// not of the column.
struct FaultCase {
    // A std::string rather than a char pointer, because one case holds a zero byte in the middle.
    // That literal needs its s suffix: converted from a plain literal, the string would end at the
    // zero and the parser would never meet it.
    std::string source;
    // Lines and columns count from 1, and columns count characters, not bytes. Where a box
    // character is followed by the byte FF, the bar is column 1, the three-byte box character
    // column 2 and the bad byte column 3. Text that is too wide is reported at the first character
    // over: with width 3, |abcd fills columns 2 to 4 and the d is named at column 5.
    std::string expected;
};

// The first error each faulty source gives, exactly as printed.
const FaultCase faultCases[] = {
    {"", "t.course:1:1: missing \"module N\" statement"},
    {"unit 1 at 1,1 size 1x1 colour 7 on 0 blank\n",
     "t.course:1:1: the first statement must be \"module N\""},
    {"module 10\n", "t.course:1:8: module 10 is out of range 1..9"},
    {"module 99999999999999\n", "t.course:1:8: module 99999999999999 is out of range 1..9"},
    {"module 1\nmodule 1\n", "t.course:2:1: module is already given at line 1"},
    {"module 1;\n", "t.course:1:9: unexpected character \";\" (U+003B)"},
    {"module 1\nunits 1\n", "t.course:2:1: unknown statement \"units\""},
    {"module 1\nUnit 1\n", "t.course:2:1: unknown statement \"Unit\""},
    {"module 1\nunit 1 1,1\n", "t.course:2:8: expected \"at\" but found \"1\""},
    {"module 1\nunit 1 at 1,1 size 1x5\n",
     "t.course:2:23: expected \"colour\" at the end of the line"},
    {"module 1\nunit 221 at 1,1 size 1x1 colour 7 on 0 blank\n",
     "t.course:2:6: unit 221 is out of range 1..220"},
    {"module 1\nunit 1 at 26,1 size 1x1 colour 7 on 0 blank\n",
     "t.course:2:11: row 26 is out of range 1..25"},
    {"module 1\nunit 1 at 1,0 size 1x1 colour 7 on 0 blank\n",
     "t.course:2:13: column 0 is out of range 1..80"},
    {"module 1\nunit 1 at 20,1 size 10x5 colour 7 on 0 blank\n",
     "t.course:2:21: unit runs past row 25 (row 20, height 10)"},
    {"module 1\nunit 1 at 1,41 size 1x41 colour 7 on 0 blank\n",
     "t.course:2:23: unit runs past column 80 (column 41, width 41)"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 32 on 0 blank\n",
     "t.course:2:31: foreground 32 is out of range 0..31"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 16 blank\n",
     "t.course:2:36: background 16 is out of range 0..15"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 mono 7 on 0 mono 7 on 0 blank\n",
     "t.course:2:50: \"mono\" is given twice"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 flash\n",
     "t.course:2:38: expected \"mono\", \"link\" or \"blank\" but found \"flash\""},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 link 254\n",
     "t.course:2:43: link 254 is a screen writer code, not a record"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 link 2 blank\ntext 2 size 1x1\n",
     "t.course:2:1: a linked unit shows its link's text and cannot be blank"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n",
     "t.course:2:1: unit 1 has no text lines (mark it \"blank\" if that is meant)"},
    {"module 1\nunit 1 at 1,1 size 1x3 colour 7 on 0\n|abcd\n",
     "t.course:3:5: text is 4 characters wide; the unit is 3"},
    {"module 1\ntext 5 size 1x2\n|abc\n",
     "t.course:3:4: text is 3 characters wide; the record is 2"},
    {"module 1\nunit 1 at 1,1 size 1x3 colour 7 on 0\n|abc\n|d\n",
     "t.course:4:1: more text lines than the unit's height 1"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0 link 9\n|x\ntext 9 size 1x5\n",
     "t.course:3:1: unit 1 is linked and takes no text lines"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0 blank\n|x\n",
     "t.course:3:1: unit 1 is blank and takes no text lines"},
    {"module 1\n|x\n", "t.course:2:1: text line outside a unit or text block"},
    {"module 1\ntext 1 size 1x3\n |ab\n",
     "t.course:3:2: text lines begin with \"|\" in the first column"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n\n|x\n",
     "t.course:2:1: unit 1 has no text lines (mark it \"blank\" if that is meant)"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|a\xe2\x82\xac\n",
     "t.course:3:3: character \"\xe2\x82\xac\" (U+20AC) is not in code page 437"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|a\tb\n",
     "t.course:3:3: character U+0009 is not in code page 437"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|a\0b\n"s,
     "t.course:3:3: the zero byte cannot be written"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|\xe2\x94\x80\xff\n",
     "t.course:3:3: invalid UTF-8 byte"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|ab\xc0\xaf\n",
     "t.course:3:4: invalid UTF-8 sequence"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|\xed\xa0\x80\n",
     "t.course:3:2: invalid UTF-8 sequence"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0\n|a\xe2\x94",
     "t.course:3:3: invalid UTF-8 sequence"},
    {"module 1 \xc3\xa9\n", "t.course:1:10: unexpected character \"\xc3\xa9\" (U+00E9)"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 blank\nunit 1 at 2,1 size 1x1 colour 7 on 0 "
     "blank\n",
     "t.course:3:6: unit 1 is already given at line 2"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 blank\ntext 1 size 1x1\n",
     "t.course:3:6: record 1 is already given at line 2"},
    {"module 1\ntext 3 size 1x1\nunit 3 at 1,1 size 1x1 colour 7 on 0 blank\n",
     "t.course:3:6: record 3 is already given at line 2"},
    {"module 1\ntext 1025 size 1x1\n", "t.course:2:6: record 1025 is out of range 1..1024"},
    {"module 1\npage 1:\npage 1:\n", "t.course:3:6: page 1 is already given at line 2"},
    {"module 1\npage 126: \n", "t.course:2:6: page 126 is out of range 1..125"},
    {"module 1\npage 1 1\n", "t.course:2:8: expected \":\" but found \"1\""},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 blank\npage 1: 1 1 1 1 1 1 1 1 1 1 1\n",
     "t.course:3:29: a page has at most 10 units"},
    {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0 blank\npage 1: 1 2\n",
     "t.course:3:11: page 1 names unit 2, which does not exist"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0 link 9\n",
     "t.course:2:43: link 9: record 9 does not exist"},
    {"module 1\nunit 1 at 1,1 size 1x5 colour 7 on 0 link 9\ntext 9 size 1x4\n|abcd\n",
     "t.course:2:43: link 9: record 9 has width 4, unit 1 has width 5"},
    {"module 1\nunit 1 at 1,1 size 2x5 colour 7 on 0 link 9\ntext 9 size 1x5\n|abcde\n",
     "t.course:2:43: link 9: record 9 has height 1, unit 1 needs at least 2"},
    // A title's underline as long as the title and under it, whatever its mark.
    {"module 1\nunit 1 at 1,1 size 3x20 colour 7 on 0\n|  Files\n|  \xe2\x95\x90\xe2\x95\x90"
     "\xe2\x95\x90\xe2\x95\x90\n",
     "t.course:4:4: the underline is 4 characters long from column 3; the title above it is 5 "
     "from column 3"},
    {"module 1\nunit 1 at 1,1 size 3x20 colour 7 on 0\n|Files\n|\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n",
     "t.course:4:2: the underline is 6 characters long from column 1; the title above it is 5 "
     "from column 1"},
    {"module 1\nunit 1 at 1,1 size 3x20 colour 7 on 0\n| Files\n|=====  \n",
     "t.course:4:2: the underline is 5 characters long from column 1; the title above it is 5 "
     "from column 2"},
    {"module 1\nunit 1 at 1,1 size 3x20 colour 7 on 0\n|Disk drives\n|---\n",
     "t.course:4:2: the underline is 3 characters long from column 1; the title above it is 11 "
     "from column 1"},
};

TEST(SourceParser, RefusesFaultySourcesWithPlace) {
    for (const FaultCase& c : faultCases) {
        const std::vector<std::string> errors = errorsOf(c.source);
        // Has to stop here when nothing was reported, since front() on an empty vector is
        // undefined. ASSERT leaves the whole test, so later rows are not tried, whereas a wrong
        // message fails its own row and the loop goes on.
        ASSERT_FALSE(errors.empty()) << "no error for source:\n" << c.source;
        // Further errors after the first are ignored. A change that lets another check speak
        // earlier fails here even if the old message still follows.
        EXPECT_EQ(errors.front(), c.expected) << "source:\n" << c.source;
    }
}

// Lines of marks that underline nothing are left alone: a rule under a rule, a short run
// inside a line, a box's edge, a rule after a blank line; an exact underline passes.
TEST(SourceParser, AcceptsExactUnderlinesAndOtherRules) {
    // The nine text lines fill the height of 9 exactly; one more would bring the error about too
    // many text lines. Blanks after an underline do not count towards its length, so the last line
    // measures 7, the same as "A title" above it.
    EXPECT_TRUE(errorsOf("module 1\nunit 1 at 1,1 size 9x20 colour 7 on 0\n"
                         "|  Files\n"
                         "|  \u2550\u2550\u2550\u2550\u2550\n"
                         "|\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n"
                         "|a -- b\n"
                         "|\u250c\u2500\u2500\u2500\u2510\n"
                         "|\n"
                         "|=====\n"
                         "|A title\n"
                         "|=======  \n")
                    .empty());
}

// Page 1 names unit 4 before any unit has been read, and a unit may legally follow the page that
// uses it, so this fault is settled only at the end and must still be listed first. The text line
// after the failed unit statement brings no error of its own.
TEST(SourceParser, ReportsEveryFaultInFileOrder) {
    // Cross-file checks (pages, links) run last but are reported where they stand.
    const auto errors = errorsOf("module 1\n"
                                 "page 1: 4\n"
                                 "unit 1 at 1,1 size 1x2 colour 7 on 0\n"
                                 "|abc\n"
                                 "unit 2 at 30,1 size 1x1 colour 7 on 0 blank\n"
                                 "|ignored: the statement above failed\n");
    // The columns point at the faulty item: the 4 in "page 1: 4" is character 9, the c in "|abc"
    // is character 4 and the first one past width 2, and the 30 in "unit 2 at 30,1" is character
    // 11.
    const std::vector<std::string> expected = {
        "t.course:2:9: page 1 names unit 4, which does not exist",
        "t.course:4:4: text is 3 characters wide; the unit is 2",
        "t.course:5:11: row 30 is out of range 1..25",
    };
    EXPECT_EQ(errors, expected);
}

// Files that `include` statements find, held in memory: "menu.part" and "bad.part".
bool memoryIncludes(std::string_view, std::string_view name, pcp::coursec::IncludedFile& out,
                    std::string& error) {
    if (name == "menu.part") {
        out = {"us/menu.part", "# shared\n"
                               "unit 218 at 1,1 size 1x5 colour 7 on 1\n"
                               "|Menu\n"
                               "text 40 size 1x3\n"
                               "|abc\n"};
        return true;
    }
    if (name == "bad.part") {
        // Each fault here is of another kind, and the parser is expected to go on after every one.
        // The nested include names a file that can be read, so its error comes from the nesting
        // and not from a failed lookup.
        out = {"us/bad.part", "unit 7 at 1,1 size 1x2 colour 7 on 1\n"
                              "|abc\n"
                              "include menu.part\n"
                              "module 2\n"};
        return true;
    }
    // This text appears word for word after the colon in the "cannot read" diagnostic.
    error = "No such file or directory";
    return false;
}

// Works as errorsOf does, but with the in-memory files and a main source named us/m.course, so
// that errors from the module and from an included file can be told apart.
std::vector<std::string> includeErrorsOf(const std::string& source) {
    Diagnostics errors;
    parseModuleSource("us/m.course", source, errors, memoryIncludes);
    std::vector<std::string> out;
    for (const auto& d : errors)
        out.push_back(formatDiagnostic(d));
    return out;
}

TEST(SourceParser, AnIncludedFileReadsAsIfItStoodInPlace) {
    Diagnostics errors;
    // The page after the include uses a unit that only the included file defines, so the test
    // passes only if both files feed the same module.
    const auto parsed = parseModuleSource("us/m.course",
                                          "module 3\n"
                                          "include menu.part   # the course menu\n"
                                          "page 115: 218\n",
                                          errors, memoryIncludes);
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list. Stopping here keeps the lookups below from running on a parse that failed.
    ASSERT_TRUE(errors.empty()) << formatDiagnostic(errors.front());
    EXPECT_EQ(parsed.data.units.at(218).row, 1);
    // Four characters in a unit five wide: the record is padded with a blank to the full width.
    EXPECT_EQ(parsed.data.records.at(218).text, "Menu ");
    EXPECT_EQ(parsed.data.records.at(40).text, "abc");
    EXPECT_EQ(parsed.data.pages.at(115), std::vector<int>{218});
}

TEST(SourceParser, IncludeFaultsNameTheFileTheyStandIn) {
    struct Case {
        std::string source;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"module 1\ninclude missing.part\n",
         {"us/m.course:2:9: cannot read \"missing.part\": No such file or directory"}},
        {"module 1\ninclude ../menu.part\n",
         {"us/m.course:2:11: include takes the plain name of a file beside this one (letters, "
          "digits, '.', '-', '_'), not \"/\" (U+002F)"}},
        {"module 1\ninclude .hidden\n",
         {"us/m.course:2:9: include takes the plain name of a file beside this one"}},
        {"module 1\ninclude\n", {"us/m.course:2:8: include needs a file name"}},
        {"module 1\ninclude a b\n", {"us/m.course:2:11: include takes one file name"}},
        {"include menu.part\nmodule 1\n",
         {"us/m.course:1:1: the first statement must be \"module N\""}},
        // Errors inside the included file name it, in reading order with the module's own.
        {"module 1\nunit 1 at 1,1 size 1x1 colour 7 on 0\n|xy\ninclude bad.part\npage 1: 9\n",
         {"us/m.course:3:3: text is 2 characters wide; the unit is 1",
          "us/bad.part:2:4: text is 3 characters wide; the unit is 2",
          "us/bad.part:3:1: an included file cannot include another",
          "us/bad.part:4:1: an included file cannot give the module number",
          "us/m.course:5:9: page 1 names unit 9, which does not exist"}},
        {"module 1\nunit 218 at 2,1 size 1x1 colour 7 on 0 blank\ninclude menu.part\n",
         {"us/menu.part:2:6: unit 218 is already given at line 2 of us/m.course"}},
        {"module 1\ninclude menu.part\ninclude menu.part\n",
         {"us/menu.part:2:6: unit 218 is already given at line 2 of us/menu.part",
          "us/menu.part:4:6: record 40 is already given at line 4 of us/menu.part"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(includeErrorsOf(c.source), c.expected) << c.source;
}

TEST(SourceParser, ReadsUnitsRecordsAndPages) {
    Diagnostics errors;
    // Mixes a byte order mark, CRLF and LF line ends, and comments, none of which may reach the
    // data. A # inside a text line is text, so "| # |" gives the four characters after the first
    // bar. Units 1 and 2 sit exactly on the limits: row 25 with height 1, 25 rows by 80 columns,
    // and colour 31 on 15. Unit 1 links to record 127 before that record is defined.
    const auto parsed = parseModuleSource("t.course",
                                          "\xEF\xBB\xBF# a comment\r\n"
                                          "  # an indented comment\n"
                                          "module 6   # trailing comment\r\n"
                                          "\n"
                                          "unit 3 at 2,10 size 3x4 colour 14 on 1 mono 15 on 0\r\n"
                                          "|ab\r\n"
                                          "| # |\n"
                                          "unit 1 at 25,1 size 1x80 colour 7 on 1 link 127\n"
                                          "unit 2 at 1,1 size 25x80 colour 31 on 15 blank\n"
                                          "text 127 size 2x80\n"
                                          "|Bad command or file name\n"
                                          "page 2: 2 3 1\n"
                                          "page 5:\n",
                                          errors);
    ASSERT_TRUE(errors.empty()) << formatDiagnostic(errors.front());
    const auto& data = parsed.data;
    EXPECT_EQ(data.module, 6);
    EXPECT_EQ(parsed.moduleLine, 3);
    EXPECT_EQ(parsed.moduleColumn, 8);

    ASSERT_EQ(data.units.size(), 3u);
    const auto& u3 = data.units.at(3);
    // Compared as one list so that a failure shows all the values together, and the order must
    // match the list below. The last value, 0, is what a unit without a link holds.
    EXPECT_EQ((std::vector<int>{u3.row, u3.column, u3.height, u3.width, u3.foreground,
                                u3.background, u3.monoForeground, u3.monoBackground, u3.textLink}),
              (std::vector<int>{2, 10, 3, 4, 14, 1, 15, 0, 0}));
    const auto& u1 = data.units.at(1);
    EXPECT_EQ(u1.textLink, 127);
    EXPECT_EQ(u1.monoForeground, 7) << "mono colours default to 7 on 0";
    EXPECT_EQ(u1.monoBackground, 0);

    // Short lines and missing lines are blank; a linked unit has no record of its own.
    EXPECT_EQ(data.records.at(3).text, "ab   # |    ");
    EXPECT_FALSE(data.records.contains(1));
    // A blank unit still gets a full record, here 2000 spaces.
    EXPECT_EQ(data.records.at(2).text, std::string(25 * 80, ' '));
    const auto& r127 = data.records.at(127);
    // The record may be higher than the unit that links to it: unit 1 has height 1. Only a lower
    // record or another width is refused.
    EXPECT_EQ(r127.height, 2);
    EXPECT_EQ(r127.width, 80);
    EXPECT_EQ(r127.text.substr(0, 24), "Bad command or file name");
    // Two rows of 80 are stored end to end without separators, and the row that was not given is
    // filled with blanks.
    EXPECT_EQ(r127.text.size(), 160u);

    // The units keep the order in which the page names them; sorting them would fail here.
    EXPECT_EQ(data.pages.at(2), (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(data.pages.at(5).empty());
}

TEST(SourceParser, MapsUnicodeToCodePage437) {
    Diagnostics errors;
    const auto parsed = parseModuleSource("t.course",
                                          "module 1\n"
                                          "unit 1 at 1,1 size 2x20 colour 7 on 0\n"
                                          "|┌─┐│└┘├┤┬┴┼╔═╗║╚╝╟\n"
                                          "|█▀▄░▒▓■←→↑↓☺♥♪é£π~\n",
                                          errors);
    ASSERT_TRUE(errors.empty()) << formatDiagnostic(errors.front());
    // One byte for each character, in two rows of 18 characters and two blanks of padding. Some
    // symbols land on codes below 20 hex, such as the note on 0D, so a record must not be handled
    // as text with control characters.
    const std::string expected = "\xDA\xC4\xBF\xB3\xC0\xD9\xC3\xB4\xC2\xC1\xC5\xC9\xCD\xBB\xBA"
                                 "\xC8\xBC\xC7  "
                                 "\xDB\xDF\xDC\xB0\xB1\xB2\xFE\x1B\x1A\x18\x19\x01\x03\x0D\x82"
                                 "\x9C\xE3~  ";
    EXPECT_EQ(parsed.data.records.at(1).text, expected);
}

} // namespace
