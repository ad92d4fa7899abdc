// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/dos/dos_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pcp::course::dos {

namespace {

// Turns typed DOS lines into words, command numbers, dates and times, and formats numbers, dates
// and times for display. takeWord walks a line through a position the caller keeps. lookUpCommand
// matches a capitalised word against the string makeCommandTable builds, so a name's place in this
// list, counted from 1, is its command number and must agree with the constants in the header.
// Both parsers write their result only after every check has passed.
constexpr std::array<std::string_view, 24> commandNames = {
    "DIR",   "FORMAT", "COPY",  "DISKCOPY", "DATE",   "TIME", "RENAME",   "CLS",
    "ERASE", "CHKDSK", "DEL",   "TYPE",     "ASSIGN", "COMP", "DISKCOMP", "GRAPHICS",
    "MODE",  "PAUSE",  "PRINT", "RECOVER",  "SYS",    "VER",  "VERIFY",   "REN"};

// The 1-based character at position, or 0 outside the line (which is not a space).
char charAt(const std::string& line, int position) {
    if (position < 1 || position > static_cast<int>(line.size())) return '\0';
    return line[static_cast<std::size_t>(position - 1)];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one or two digits at pos; false when there is none.
bool readSmallNumber(std::string_view text, std::size_t& pos, int& value) {
    // A third digit stays unread at pos: "123" gives 12 and leaves pos on the 3, which a caller
    // expecting a separator then refuses.
    std::size_t digits = 0;
    value = 0;
    while (pos < text.size() && isDigit(text[pos]) && digits < 2) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool isDateSeparator(char c, bool foreignEdition) {
    return c == '/' || c == '-' || (foreignEdition && c == '.');
}
bool isTimeSeparator(char c) {
    return c == ':' || c == '.';
}

// The date handed to the clock, month-day-year joined by "-", read as the clock reads it.
bool readMonthDayYear(std::string_view text, DosDate& out) {
    std::size_t pos = 0;
    int month = 0, day = 0;
    if (!readSmallNumber(text, pos, month) || pos >= text.size() || text[pos] != '-') return false;
    ++pos;
    if (!readSmallNumber(text, pos, day) || pos >= text.size() || text[pos] != '-') return false;
    ++pos;
    std::size_t digits = 0;
    int year = 0;
    while (pos + digits < text.size() && isDigit(text[pos + digits]) && digits < 4) {
        year = year * 10 + (text[pos + digits] - '0');
        ++digits;
    }
    // pos still marks the start of the year, so pos + digits is where reading stopped. A final
    // "85" becomes 1985, while "05" becomes 1905 and fails the range check below.
    if (digits == 2 && pos + digits == text.size())
        year += 1900;
    else if (digits != 4)
        return false;
    if (year < 1980 || year > 2099 || !platform::validDate(year, month, day)) return false;
    out = DosDate{year, month, day};
    return true;
}

std::string twoDigits(int value) {
    // The double remainder brings any value into 0 to 99, so both characters are digits even for a
    // negative one: -3 gives 97.
    const int n = ((value % 100) + 100) % 100;
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Two places, a blank in place of a leading zero: " 3", "12".
std::string spaced(int value) {
    const std::string digits = twoDigits(value);
    return digits[0] == '0' ? " " + digits.substr(1) : digits;
}

} // namespace

std::string makeCommandTable() {
    std::string table;
    for (std::string_view name : commandNames) {
        std::string field(name);
        field.resize(commandFieldWidth, ' ');
        table += field;
    }
    // The 24 names take 192 characters; this adds fields 25 and 26 as blanks.
    table.resize(commandFieldWidth * commandFieldCount, ' ');
    return table;
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

std::string takeWord(const std::string& line, int16_t& parseIndex) {
    const int length = static_cast<int>(line.size());
    // Past the end the position stays one beyond it, however often the line is asked.
    int index = std::min(std::max(static_cast<int>(parseIndex), 0), length) + 1;
    // Stopping at the last character lets trailing spaces end on a space, so the next loop does
    // not move and the word comes out empty.
    while (charAt(line, index) == ' ' && index < length)
        ++index;
    const int start = index;
    // The length test is what ends the last word, because charAt gives no space beyond the line.
    // For "copy a:" from 0 the first call returns COPY and leaves 5, the second returns A: and
    // leaves 8.
    while (charAt(line, index) != ' ' && index <= length)
        ++index;
    parseIndex = static_cast<int16_t>(index);
    if (start > length || index <= start) return {};
    return upperCase(
        line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(index - start)));
}

int16_t lookUpCommand(const std::string& table, int16_t tableLength, const std::string& word) {
    if (word.empty()) return command::none;
    for (int field = 1;; ++field) {
        const int start = commandFieldWidth * (field - 1) + 1;
        // With a length of 208 the limit is 200: field 25 starts at 193 and is still compared,
        // field 26 starts at 201 and ends the search.
        if (start >= tableLength - commandFieldWidth) break;
        if (static_cast<std::size_t>(start - 1 + commandFieldWidth) > table.size()) break;
        std::string name = table.substr(static_cast<std::size_t>(start - 1), commandFieldWidth);
        // Cutting at the first space compares whole names, so DI does not find DIR. An
        // eight-letter name such as DISKCOPY has no space to cut at.
        if (const auto space = name.find(' '); space != std::string::npos) name.resize(space);
        if (name == word) return static_cast<int16_t>(field);
    }
    return command::notInTable;
}

std::size_t messageSplitPoint(const std::string& text) {
    if (text.size() < messageSplitLength) return 0;
    // rfind counts from 0, so its limit of 43 is position 44; a space found at index 40 is
    // returned as position 41.
    const std::size_t space = text.rfind(' ', messageSplitColumn - 1);
    return space == std::string::npos ? messageSplitColumn : space + 1;
}

std::string dosNumber(int value) {
    return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

bool parseDosDate(const std::string& typed, bool foreignEdition, DosDate& out) {
    std::array<std::string, 3> fields{};
    std::size_t field = 0;
    for (const char c : typed) {
        if (isDateSeparator(c, foreignEdition)) {
            if (++field == fields.size()) break; // a third separator ends the date
            continue;
        }
        fields[field] += c;
    }
    // The reader knows one order and one separator, so "3.6.85" in the foreign edition becomes
    // "6-3-85". A field left out stays empty and is refused there.
    const std::string joined = foreignEdition ? fields[1] + "-" + fields[0] + "-" + fields[2]
                                              : fields[0] + "-" + fields[1] + "-" + fields[2];
    return readMonthDayYear(joined, out);
}

bool parseDosTime(const std::string& typed, DosTime& out) {
    const std::string_view text(typed);
    std::size_t pos = 0;
    DosTime time;
    if (!readSmallNumber(text, pos, time.hour)) return false;
    std::array<int*, 2> later = {&time.minute, &time.second};
    for (int* part : later) {
        // Parts not typed keep their initial 0, so "9" is read as 09:00:00; "9:" is refused
        // because a digit must follow the separator.
        if (pos == text.size()) break;
        if (!isTimeSeparator(text[pos])) return false;
        ++pos;
        if (!readSmallNumber(text, pos, *part)) return false;
    }
    // Whatever follows the seconds (the hundredths) is ignored.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return false;
    out = time;
    return true;
}

std::string shownDate(const platform::DateTime& when, bool foreignEdition) {
    const std::string month = twoDigits(when.month), year = std::to_string(when.year);
    if (!foreignEdition) return month + "-" + twoDigits(when.day) + "-" + year;
    static constexpr std::array<std::string_view, 7> weekdays = {"So", "Mo", "Di", "Mi",
                                                                 "Do", "Fr", "Sa"};
    // The day number is used directly as the index, so it has to run from 0 for Sunday to 6 for
    // Saturday.
    const std::string_view weekday =
        weekdays[static_cast<std::size_t>(platform::dayOfWeek(when.year, when.month, when.day))];
    return std::string(weekday) + " " + spaced(when.day) + "." + month + "." + year;
}

std::string shownTime(const platform::DateTime& when, bool foreignEdition) {
    if (foreignEdition)
        return spaced(when.hour) + "." + twoDigits(when.minute) + "." + twoDigits(when.second);
    return twoDigits(when.hour) + ":" + twoDigits(when.minute) + ":" + twoDigits(when.second);
}

} // namespace pcp::course::dos
