// SPDX-License-Identifier: GPL-2.0-or-later
// The text work of the practice DOS prompt that needs no screen: splitting a typed line into
// words, the command table, where a long message is split, numbers as DOS printed them, and
// the accepted forms of a typed date and time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/course_clock.h"

namespace pcp::course::dos {

// Command numbers of the table (fields 1 to 25).
namespace command {
inline constexpr int16_t none = 0, dir = 1, format = 2, copy = 3, diskcopy = 4, date = 5, time = 6,
                         firstNotSimulated = 7, lastNotSimulated = 24, notInTable = 25;
}

inline constexpr int commandFieldWidth = 8;
inline constexpr int commandFieldCount = 26;

// The 208-character table: 26 fields of eight characters, names padded with spaces. Fields 7
// to 24 are commands DOS has and this practice does not carry out (REN, the short form of
// RENAME, the last of them); field 25 is the number of a word that is no command, field 26 is
// never compared.
std::string makeCommandTable();

// Takes the next word of line after the 1-based position parseIndex, in upper case, and
// leaves parseIndex on the last character consumed. Only spaces separate words; an empty
// word means the line is used up.
std::string takeWord(const std::string& line, int16_t& parseIndex);
// Letters a to z become capitals; every other byte stays as it is.
std::string upperCase(std::string text);

// The command number of word: 0 for an empty word, the first equal field of 1 to 25, else 25.
int16_t lookUpCommand(const std::string& table, int16_t tableLength, const std::string& word);

// Messages of 45 characters or more are printed on two window lines: the first ends at the
// rightmost space at or before position 44 (returned, 1-based). A message without such a
// space is cut after position 44. Returns 0 for a message that fits one line.
inline constexpr std::size_t messageSplitLength = 45;
inline constexpr std::size_t messageSplitColumn = 44;
std::size_t messageSplitPoint(const std::string& text);

// A number as DOS printed it: non-negative numbers with one leading space.
std::string dosNumber(int value);

struct DosDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
struct DosTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The typed date: three fields cut at "/" or "-", read month first; in the foreign edition
// read day first, and "." (the German separator) cuts too. Month 1 to 12, a day of that month,
// a year of two digits (19yy) or four, 1980 to 2099. Nothing may follow a two-digit year;
// anything after four digits is ignored.
bool parseDosDate(const std::string& typed, bool foreignEdition, DosDate& out);
// The typed time: h, h:m or h:m:s, parts of one or two digits, "." for ":", hours 0 to 23,
// minutes and seconds 0 to 59; anything after the seconds is ignored.
bool parseDosTime(const std::string& typed, DosTime& out);

// The date and time as the dialogs show them: 06-03-1985 and 09:00:00; in the foreign edition
// as German DOS did, with the weekday, day first and dots, no leading zero on the day or the
// hour: "Mo  3.06.1985" and " 9.00.00".
std::string shownDate(const platform::DateTime& when, bool foreignEdition);
std::string shownTime(const platform::DateTime& when, bool foreignEdition);

} // namespace pcp::course::dos
