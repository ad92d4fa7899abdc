// SPDX-License-Identifier: GPL-2.0-or-later
// Binary layouts of the course data files: shared by the readers here and by coursec, which
// writes them. All multi-byte numbers are little-endian.
//
// Component image (SCOREADU.CIM, PTSCNMRI.CIM):
//   0  8 bytes  signature "PCPRCIM\x1A"
//   8  u8       kind: 'T' text reader, 'S' screen writer
//   9  u8       version (1)
//  10  u16      payload length L
//  12  L bytes  payload
//  12+L u32     CRC-32 (IEEE 802.3) of bytes 0 .. 12+L-1
//   The file is exactly 16 + L bytes and at most the image's limit.
//   Text reader payload: u8 n, n bytes of the archive name pattern (plain file name with one
//   '#' standing for the module digit), u32 largest archive size accepted.
//   Screen writer payload: 256 bytes, the translation of each text byte to a screen character.
//
// Text archive (C<d>TEXT.DAT):
//   0  8 bytes  signature "PCPTEXT\x1A"
//   8  u16      version (1)
//  10  u16      record count N (at most maxTextRecords)
//  12  N x (u32 offset, u32 length): record k+1; offsets from the start of the file; a length
//               of 0 is an absent record (offset must then be 0)
//   then the record bytes (CP437). Records lie after the index, inside the file, in
//   increasing order of offset, and never overlap.
//
// Page table C<d>PGTBL.COL|MON: int16 words, 10 per page, at most 125 pages.
// Unit table C<d>DUTBL.COL|MON: 7 int16 words per unit (row, column, height, width,
//   foreground, background, textLink), at most 220 units.
//
// Checksum list CHECKSUM.LST (optional; ASCII text, lines ending in LF):
//   PCPRIMER CHECKSUMS 1
//   NAME SIZE CRC        one line per data file, in name order: its plain file name, its
//                        size in bytes (decimal) and the CRC-32 of its bytes (8 upper-case
//                        hex digits)
//   END CRC              the CRC-32 of every byte before this line
//   Nothing may follow the END line. A file the list names must match it; a data directory
//   with a list holds only the files it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pcp::components::format {

inline constexpr char imageSignature[8] = {'P', 'C', 'P', 'R', 'C', 'I', 'M', '\x1A'};
inline constexpr uint8_t imageVersion = 1;
inline constexpr uint8_t textReaderKind = 'T';
inline constexpr uint8_t screenWriterKind = 'S';

inline constexpr char textSignature[8] = {'P', 'C', 'P', 'T', 'E', 'X', 'T', '\x1A'};
inline constexpr uint16_t textVersion = 1;
inline constexpr int maxTextRecords = 1024;

inline constexpr int pageWords = 10;
inline constexpr int maxPages = 125;
inline constexpr int unitWords = 7;
inline constexpr int maxUnits = 220;

inline constexpr std::size_t imageHeaderBytes = 12;
inline constexpr std::size_t imageOverheadBytes = imageHeaderBytes + 4; // header and CRC
inline constexpr std::size_t textHeaderBytes = 12;
inline constexpr std::size_t textIndexEntryBytes = 8;

inline constexpr char checksumListName[] = "CHECKSUM.LST";
inline constexpr std::size_t checksumListLimit = 64 * 1024;

uint32_t crc32(std::span<const uint8_t> bytes);

struct ChecksumEntry {
    std::size_t size = 0;
    uint32_t crc = 0;
};
using ChecksumList = std::map<std::string, ChecksumEntry, std::less<>>;

// The checksum list of the given files (plain file names; throws std::invalid_argument for
// another name).
std::string makeChecksumList(const std::map<std::string, std::vector<uint8_t>>& files);
// Reads a checksum list; false with the reason for anything malformed or damaged.
bool parseChecksumList(std::span<const uint8_t> bytes, ChecksumList& out, std::string& error);

// Little-endian reads; the caller checks that the bytes are there.
inline uint16_t readU16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t readU32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
void appendU16(std::vector<uint8_t>& out, uint16_t value);
void appendU32(std::vector<uint8_t>& out, uint32_t value);

// A text archive holding each record under its number (1 .. maxTextRecords); numbers not
// given, and empty texts, are absent records. Throws std::invalid_argument for a number out
// of range or an archive too large for its 32-bit offsets.
std::vector<uint8_t> makeTextArchive(const std::map<int, std::string>& recordsByNumber);

// A component image of the given kind around payload (signature, version, length, CRC).
// Throws std::invalid_argument for a payload longer than 65535 bytes.
std::vector<uint8_t> makeImage(uint8_t kind, std::span<const uint8_t> payload);

} // namespace pcp::components::format
