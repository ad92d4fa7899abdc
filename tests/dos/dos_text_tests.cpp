// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/dos/dos_text.h"

namespace pcp::course::dos {
namespace {

// Checks the text helpers of the DOS module with tables of inputs and expected results, without a
// simulated PC. They follow a typed line: it is cut into upper-case words, and a word is looked up
// in the command table to get a number. Other helpers find where a long message breaks, print
// numbers, parse typed dates and times, and format the clock for the two editions. The parsers
// report success and write their result through an output argument, which is therefore filled with
// recognisable values before each call.
TEST(DosWords, ALineIsTakenWordByWordInUpperCase) {
    struct Case {
        std::string line;
        std::vector<std::string> words; // then the empty word
    };
    const std::vector<Case> cases = {
        {"dir", {"DIR"}},
        {"  Dir  ", {"DIR"}},
        {"copy a:*.* b:", {"COPY", "A:*.*", "B:"}},
        {"DIR/W", {"DIR/W"}},
        {"copy,a b", {"COPY,A", "B"}},
        {"   ", {}},
        {"x", {"X"}},
        {" x", {"X"}},
        {"a  b", {"A", "B"}},
        {"\xe9t\xe9 \x01z", {"\xe9T\xe9", "\x01Z"}}, // only a to z change
        {"{|}~`", {"{|}~`"}},
    };
    for (const Case& c : cases) {
        // takeWord advances this index itself, so each call goes on where the one before stopped.
        int16_t index = 0;
        for (const std::string& want : c.words)
            EXPECT_EQ(takeWord(c.line, index), want) << c.line;
        EXPECT_EQ(takeWord(c.line, index), "") << "after the words of '" << c.line << "'";
        // Asked again after the end, it must keep giving the empty word.
        EXPECT_EQ(takeWord(c.line, index), "") << "used up '" << c.line << "'";
        // The index may pass the end by two at most, however often it is called: for "dir" it
        // stays at 5 or below.
        EXPECT_LE(index, static_cast<int>(c.line.size()) + 2) << c.line;
    }
}

TEST(DosWords, TheTableKnowsTwentyFourCommandsByExactName) {
    const std::string table = makeCommandTable();
    ASSERT_EQ(table.size(), 208u);
    const auto length = static_cast<int16_t>(table.size());
    struct Case {
        std::string word;
        int16_t number;
    };
    // Numbers 1 to 24 are commands, 0 is the empty word and 25 is a word that is not in the table.
    // Matching is on the whole name, so RE and RENA both miss REN, while VER and VERIFY are told
    // apart. Lower case misses too, which is why takeWord has to raise the letters first.
    const std::vector<Case> cases = {
        {"DIR", 1},        {"FORMAT", 2}, {"COPY", 3},    {"DISKCOPY", 4}, {"DATE", 5},
        {"TIME", 6},       {"RENAME", 7}, {"CLS", 8},     {"VERIFY", 23},  {"VER", 22},
        {"RECOVER", 20},   {"REN", 24},   {"", 0},        {"DIR/W", 25},   {"DIRECTORY", 25},
        {"B:", 25},        {"BASIC", 25}, {"ZORBLE", 25}, {"COPY,", 25},   {"dir", 25},
        {"DISKCOPYX", 25}, {"DI", 25},    {" ", 25},      {"RE", 25},      {"RENA", 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookUpCommand(table, length, c.word), c.number) << "'" << c.word << "'";
    // A table too short for its fields is never read past its end.
    EXPECT_EQ(lookUpCommand("DIR", 3, "DIR"), 25);
}

TEST(DosMessages, LongMessagesSplitOnceAtTheirLastSpaceBeforeColumn45) {
    struct Case {
        std::string text;
        // Length of the first line including the space it ends with, or 0 when the text fits on
        // one line.
        std::size_t split;
    };
    const std::string fortyFour(44, 'x');
    // With 40 letters and " bcde" the text has 45 characters and its space is the 41st, so 41
    // characters stay on the first line. The 200 letters are cut once at 44, and the remaining 156
    // are not divided further.
    const std::vector<Case> cases = {
        {"", 0},
        {fortyFour, 0},                       // 44 characters: one line
        {std::string(40, 'a') + " bcd", 0},   // 44 with a space
        {std::string(40, 'a') + " bcde", 41}, // 45: split after the space
        {std::string(43, 'a') + " b", 44},    // the space at 44 itself
        {std::string(44, 'a') + " b", 44},    // no space in 1..44: cut at 44
        {"one two " + std::string(50, 'z'), 8},
        {std::string(200, 'q'), 44},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageSplitPoint(c.text), c.split) << "length " << c.text.size();
}

TEST(DosMessages, NumbersHaveALeadingSpaceAsDosPrintedThem) {
    EXPECT_EQ(dosNumber(0), " 0");
    // The first place belongs to the sign: a blank for zero and above, the minus for negative
    // numbers.
    EXPECT_EQ(dosNumber(4412), " 4412");
    EXPECT_EQ(dosNumber(-3), "-3");
}

TEST(DosDate, OnlyTheAcceptedFormsAndRangesSetADate) {
    struct Case {
        std::string typed;
        bool foreign;
        bool valid;
        DosDate date;
    };
    // A two-digit year counts from 1900 and the result must lie in 1980 to 2099, so 79 and 00 are
    // refused as 1979 and 1900. Day and month take one or two digits, which rules out 012. The day
    // is checked against its month and leap year: 2-29-84 passes and 2-29-85 does not.
    const std::vector<Case> cases = {
        {"12-25-85", false, true, {1985, 12, 25}},
        {"12/25/1985", false, true, {1985, 12, 25}},
        {"1-2-80", false, true, {1980, 1, 2}},
        {"01/02/2099", false, true, {2099, 1, 2}},
        {"2-29-84", false, true, {1984, 2, 29}},
        {"12-25-1985xyz", false, true, {1985, 12, 25}}, // after four digits: ignored
        {"12-25-19851", false, true, {1985, 12, 25}},
        {"12/25-85/99", false, true, {1985, 12, 25}}, // a third separator ends it
        {"25-12-85", true, true, {1985, 12, 25}},     // day first in the foreign edition
        {"24.12.86", true, true, {1986, 12, 24}},     // with the German dot
        {"1.1.80", true, true, {1980, 1, 1}},
        {"24.12.1986", true, true, {1986, 12, 24}},
        {"3.6-85", true, true, {1985, 6, 3}},
        {"29.2.84", true, true, {1984, 2, 29}},
        {"12-25-85", true, false, {}},
        {"12.25.85", true, false, {}},
        {"30.2.86", true, false, {}},
        {"31.12.79", true, false, {}},
        {"24.12.", true, false, {}},
        {"24..86", true, false, {}},
        {"24.12.86.", true, true, {1986, 12, 24}}, // a third separator ends it
        {"6.3.85", false, false, {}},              // the dot is no separator in the first
        {"2-30-85", false, false, {}},
        {"2-29-85", false, false, {}},
        {"12-25-79", false, false, {}},
        {"12-25-1979", false, false, {}},
        {"12-25-2100", false, false, {}},
        {"12-25-00", false, false, {}},
        {"13-1-85", false, false, {}},
        {"0-1-85", false, false, {}},
        {"1-0-85", false, false, {}},
        {"12-25-85x", false, false, {}}, // nothing after a two-digit year
        {"12-25-985", false, false, {}},
        {"12-25-5", false, false, {}},
        {"12-25", false, false, {}},
        {"12", false, false, {}},
        {"", false, false, {}},
        {"--", false, false, {}},
        {"///", false, false, {}},
        {" 12-25-85", false, false, {}},
        {"12 -25-85", false, false, {}},
        {"012-25-85", false, false, {}},
        {"a-b-c", false, false, {}},
        {"12.25.85", false, false, {}},
        {"\xff\x80-\x01-\x7f", false, false, {}},
    };
    for (const Case& c : cases) {
        // Year 1 is outside the accepted range, so it shows whether the parser wrote to its
        // output.
        DosDate out{1, 1, 1};
        EXPECT_EQ(parseDosDate(c.typed, c.foreign, out), c.valid) << "'" << c.typed << "'";
        if (c.valid) {
            EXPECT_EQ(out.year, c.date.year) << c.typed;
            EXPECT_EQ(out.month, c.date.month) << c.typed;
            EXPECT_EQ(out.day, c.date.day) << c.typed;
        } else {
            EXPECT_EQ(out.year, 1) << "a refused date leaves its output alone: " << c.typed;
        }
    }
}

TEST(DosTime, OnlyTheAcceptedFormsAndRangesSetATime) {
    struct Case {
        std::string typed;
        bool valid;
        DosTime time;
    };
    // Only the hour is required, and missing minutes or seconds become 0. Each field has one or
    // two digits, separated by a colon or a dot. Text after two digits of seconds is ignored, so
    // 12:30:159 gives second 15, but 12:345 is refused because the extra digit follows the
    // minutes.
    const std::vector<Case> cases = {
        {"9", true, {9, 0, 0}},
        {"09", true, {9, 0, 0}},
        {"14:30", true, {14, 30, 0}},
        {"12.30.15", true, {12, 30, 15}},
        {"0:0:0", true, {0, 0, 0}},
        {"23:59:59", true, {23, 59, 59}},
        {"12:30:15.99", true, {12, 30, 15}}, // hundredths are dropped
        {"12:30:15 pm", true, {12, 30, 15}}, // after the seconds: ignored
        {"12:30:159", true, {12, 30, 15}},
        {"24:00", false, {}},
        {"12:60", false, {}},
        {"12:30:60", false, {}},
        {"123", false, {}},
        {"12:345", false, {}},
        {"12:", false, {}},
        {"12::30", false, {}},
        {":30", false, {}},
        {"", false, {}},
        {" 9", false, {}},
        {"9 ", false, {}},
        {"9a", false, {}},
        {"12-30", false, {}},
        {"12:3x", false, {}},
        {"\x80", false, {}},
    };
    for (const Case& c : cases) {
        // 99 is no valid hour, minute or second, so a field the parser leaves unwritten shows up:
        // for "9" it must store the two zeros itself.
        DosTime out{99, 99, 99};
        EXPECT_EQ(parseDosTime(c.typed, out), c.valid) << "'" << c.typed << "'";
        if (c.valid) {
            EXPECT_EQ(out.hour, c.time.hour) << c.typed;
            EXPECT_EQ(out.minute, c.time.minute) << c.typed;
            EXPECT_EQ(out.second, c.time.second) << c.typed;
        }
    }
}

TEST(DosDate, TheShownDateAndTimeHaveFixedWidths) {
    struct Case {
        platform::DateTime when;
        const char* usDate;
        const char* deDate;
        const char* usTime;
        const char* deTime;
    };
    // The US forms pad with zeros. The German ones pad day and hour with a blank but month, minute
    // and second with a zero, so 3 June 1985, a Monday, has two blanks after Mo. The widths stay
    // 10 and 13 characters for the date and 8 for the time, so a new text covers an older one
    // completely.
    const std::vector<Case> cases = {
        {{1985, 6, 3, 9, 5, 7, 50}, "06-03-1985", "Mo  3.06.1985", "09:05:07", " 9.05.07"},
        {{1986, 12, 24, 23, 59, 59, 0}, "12-24-1986", "Mi 24.12.1986", "23:59:59", "23.59.59"},
        {{1980, 1, 1, 0, 0, 0, 0}, "01-01-1980", "Di  1.01.1980", "00:00:00", " 0.00.00"},
        {{2026, 12, 31, 12, 6, 0, 0}, "12-31-2026", "Do 31.12.2026", "12:06:00", "12.06.00"},
        {{1985, 6, 9, 10, 0, 0, 0}, "06-09-1985", "So  9.06.1985", "10:00:00", "10.00.00"},
    };
    for (const Case& c : cases) {
        // The flag selects the edition, and both forms are made from the same moment, so a row
        // also compares the two layouts.
        EXPECT_EQ(shownDate(c.when, false), c.usDate);
        EXPECT_EQ(shownDate(c.when, true), c.deDate);
        EXPECT_EQ(shownTime(c.when, false), c.usTime);
        EXPECT_EQ(shownTime(c.when, true), c.deTime);
    }
}

} // namespace
} // namespace pcp::course::dos
