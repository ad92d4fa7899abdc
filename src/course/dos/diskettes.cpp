// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/dos/diskettes.h"

namespace pcp::course::dos {

namespace {

// Keeps each diskette's directory as one string of 160 characters, five slots of 32, and finds,
// reads and writes files by their place in it. A typed file specification first becomes a
// 12-character pattern, which findMatch compares with the start of one slot after another.
// Positions count from 1, so slots begin at 1, 33, 65, 97 and 129, and access to the string
// subtracts 1. A search leaves its result in foundPosition and foundSlot, and the next search
// overwrites both, so callers copy what they still need.
std::string padded(std::string text, std::size_t width, char fill) {
    text.resize(width, fill);
    return text;
}

// A name or extension part: the first "*" becomes "?" and the rest of the part is filled
// with "?"; without a star it is filled with spaces.
std::string patternPart(std::string part, std::size_t width, std::size_t starWidth) {
    if (part.size() > width) part.resize(width);
    if (const auto star = part.find('*'); star != std::string::npos) {
        part[star] = '?';
        return padded(part, starWidth, '?');
    }
    return padded(part, width, ' ');
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

// Size, date and time play no part in a match. A pattern that is too short, such as the empty one
// for a missing file name, fits nothing.
bool matchesPattern(const std::string& slot, const std::string& pattern) {
    if (pattern.size() < slotNameLength || slot.size() < slotNameLength) return false;
    for (std::size_t i = 0; i < slotNameLength; ++i)
        if (pattern[i] != '?' && pattern[i] != slot[i]) return false;
    return true;
}

// A pattern that is not empty has 12 characters: "*.*" gives nine "?" for name and separator and
// three for the extension, and "B:FILE.1" gives drive B and FILE, five spaces, 1, two spaces.
std::string fileSpecPattern(const std::string& word, std::string& specDrive) {
    specDrive = "A";
    std::string rest = word;
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
        specDrive = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    const auto dot = rest.find('.');
    if (dot == std::string::npos) {
        const std::string name = rest.substr(0, 8);
        if (name.empty()) return {};
        return patternPart(name, 8, 8) + "    ";
    }
    // With a dot the name takes the separator position too: a star fills it with "?".
    std::string name = rest.substr(0, dot);
    if (name.size() > 8) name.resize(8);
    name =
        name.find('*') != std::string::npos ? patternPart(name, 8, 9) : padded(name, 8, ' ') + " ";
    return name + patternPart(rest.substr(dot + 1, 3), 3, 3);
}

int slotSize(const std::string& slot) {
    int size = 0;
    bool digits = false;
    for (std::size_t i = 12; i < 16 && i < slot.size(); ++i) {
        const char c = slot[i];
        // Spaces before the number are skipped, but one after a digit ends it. Four positions give
        // at most 9999, which fits the 16-bit free count.
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') break;
        size = size * 10 + (c - '0');
        digits = true;
    }
    return size;
}

bool afternoonSlot(const std::string& slot) {
    if (slot.size() < slotLength) return false;
    if (slot[slotLength - 1] == 'p') return true;
    // A 24-hour time: the hours right-aligned in positions 28 and 29, a "." after them.
    if (slot[29] != '.') return false;
    const char tens = slot[27], ones = slot[28];
    if (ones < '0' || ones > '9' || (tens != ' ' && (tens < '0' || tens > '9'))) return false;
    // "12.06" gives 12 and counts as afternoon; " 0.00" has a blank tens position and gives 0.
    return (tens == ' ' ? 0 : tens - '0') * 10 + (ones - '0') >= 12;
}

void Diskettes::resetDiskettes(const std::string& fileName1, const std::string& fileName2,
                               bool dayFirst) {
    const std::string name1 = padded(fileName1.substr(0, 8), 8, ' ');
    const std::string name2 = padded(fileName2.substr(0, 8), 8, ' ');
    // New Year's Eve at six past noon, and Christmas at midnight; the day-first entries are
    // dated after the first of January 1980, which a DOS directory cannot go before.
    const char* const stamp1 = dayFirst ? " 31.12.84  12.06" : " 12-31-79 12:06p";
    const char* const stamp2 = dayFirst ? " 25.12.84   0.00" : " 12-25-79 12:00a";
    // Each entry must be 32 characters: 8 for the name, 8 for extension and size, 16 for the
    // stamp. Three entries and 64 spaces make 160; any other length would shift the slots after
    // it.
    directory('A') = name1 + "    1880" + stamp1 + name2 + " 1  1974" + stamp2 + name2 +
                     " 2  1974" + stamp2 + std::string(64, ' ');
    directory('B') = std::string(directoryLength, ' ');
    // 4412 is 10240 less the 1880 and twice 1974 bytes of the files above.
    freeBytes('A') = initialFreeBytesA;
    freeBytes('B') = emptyDisketteBytes;
}

std::string Diskettes::slotAt(char drive, int position) const {
    const std::string& dir = directory(drive);
    if (position < 1 || position > lastSlotPosition) return std::string(slotLength, ' ');
    return dir.substr(static_cast<std::size_t>(position - 1), slotLength);
}

bool Diskettes::findMatch(char drive, const std::string& pattern, int start) {
    for (int p = start; p < lastSlotPosition + 1; p += slotLength) {
        foundSlot = slotAt(drive, p);
        foundPosition = static_cast<int16_t>(p);
        // A pattern of "?" alone would also fit an empty slot, so slots starting with a space are
        // passed over.
        if (foundSlot[0] != ' ' && matchesPattern(foundSlot, pattern)) return true;
    }
    return false;
}

int16_t Diskettes::findFreeSlot(char drive) const {
    for (int p = 1; p <= lastSlotPosition; p += slotLength)
        if (isBlank(slotAt(drive, p))) return static_cast<int16_t>(p);
    return lastSlotPosition;
}

void Diskettes::writeSlot(char drive, int position, const std::string& text) {
    if (position < 1 || position > lastSlotPosition) return;
    // Cutting or padding to exactly 32 keeps the directory's length, and so the position of the
    // later slots.
    directory(drive).replace(static_cast<std::size_t>(position - 1), slotLength,
                             padded(text.substr(0, slotLength), slotLength, ' '));
}

void Diskettes::emptyDrive(char drive) {
    directory(drive) = std::string(directoryLength, ' ');
    freeBytes(drive) = emptyDisketteBytes;
}

} // namespace pcp::course::dos
