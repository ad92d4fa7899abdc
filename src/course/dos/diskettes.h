// SPDX-License-Identifier: GPL-2.0-or-later
// The two imaginary diskettes: a directory string of five 32-character slots and a free-space
// count per drive, file specifications turned into 12-character patterns, and the slot
// look-ups the practice DIR, COPY and FORMAT work with. Nothing here touches a real disk.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcp::course::dos {

inline constexpr int slotLength = 32;
inline constexpr int slotCount = 5;
inline constexpr int directoryLength = slotLength * slotCount;
inline constexpr int slotNameLength = 12; // name, a space, extension
inline constexpr int lastSlotPosition = 129;
inline constexpr int16_t emptyDisketteBytes = 10240;
inline constexpr int16_t initialFreeBytesA = 4412;

// True when the 32-character slot fits the 12-character pattern ("?" fits any character).
bool matchesPattern(const std::string& slot, const std::string& pattern);

// Turns an upper-cased file specification into its pattern and the drive before the first
// ":" ("A" without one). The pattern is empty when no file is named.
std::string fileSpecPattern(const std::string& word, std::string& specDrive);

// The size in positions 13 to 16 of a slot, read as a number as far as it is one.
int slotSize(const std::string& slot);

// Whether the slot's time is in the afternoon: a time ending in "p", or a 24-hour time
// (positions 27 to 29, hours) from 12 on. The diskette pictures draw such a file's contents
// with other glyphs than a morning file's.
bool afternoonSlot(const std::string& slot);

class Diskettes {
  public:
    // Drive A: fileName1 (1880 bytes) and fileName2 with extensions 1 and 2 (1974 bytes
    // each); drive B empty. Names are padded or cut to eight characters. The entries' dates
    // and times are written as DIR shows them: 12-31-79 12:06p in the first edition, day
    // first with a 24-hour time (31.12.84  12.06) when dayFirst is set.
    void resetDiskettes(const std::string& fileName1, const std::string& fileName2,
                        bool dayFirst = false);
    // The first used slot at or after position start that fits pattern; foundPosition is the
    // last position looked at and foundSlot its 32 characters.
    bool findMatch(char drive, const std::string& pattern, int start);
    // The first all-blank slot, or the fifth when every slot is used.
    int16_t findFreeSlot(char drive) const;
    void writeSlot(char drive, int position, const std::string& text);
    // A freshly formatted diskette: no files, 10240 bytes free.
    void emptyDrive(char drive);

    std::string& directory(char drive) { return diskDirectory[index(drive)]; }
    const std::string& directory(char drive) const { return diskDirectory[index(drive)]; }
    int16_t& freeBytes(char drive) { return freeCount[index(drive)]; }
    // The slot at a position 1, 33, 65, 97 or 129.
    std::string slotAt(char drive, int position) const;

    std::array<std::string, 2> diskDirectory{std::string(directoryLength, ' '),
                                             std::string(directoryLength, ' ')};
    std::array<int16_t, 2> freeCount{};
    int16_t foundPosition = 0;
    std::string foundSlot;

  private:
    static std::size_t index(char drive) { return drive == 'B' ? 1 : 0; }
};

} // namespace pcp::course::dos
