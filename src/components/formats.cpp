// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/formats.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace pcp::components::format {

namespace {
// Each entry is the remainder left by one byte value after eight shifts, lowest bit first, with
// the polynomial in its bit-reversed form. This lets crc32 take a whole byte per step.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> crcTable = makeCrcTable();
} // namespace

// The register starts with all bits set and is inverted at the end, so empty input gives 0.
uint32_t crc32(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = crcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The count is the highest number given, not how many texts there are: records 1 and 3 make an
// index of three entries, with 2 absent. An empty map gives a bare header.
std::vector<uint8_t> makeTextArchive(const std::map<int, std::string>& recordsByNumber) {
    int count = 0;
    std::size_t textBytes = 0;
    for (const auto& [number, text] : recordsByNumber) {
        if (number < 1 || number > maxTextRecords)
            throw std::invalid_argument("text record number " + std::to_string(number) +
                                        " is outside 1.." + std::to_string(maxTextRecords));
        count = std::max(count, number);
        textBytes += text.size();
    }
    const std::size_t dataStart =
        textHeaderBytes + static_cast<std::size_t>(count) * textIndexEntryBytes;
    // Tested before anything is narrowed, so the 32-bit offsets below cannot wrap.
    if (dataStart + textBytes > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("text archive too large");

    std::vector<uint8_t> out(textSignature, textSignature + sizeof textSignature);
    appendU16(out, textVersion);
    appendU16(out, static_cast<uint16_t>(count));
    auto offset = static_cast<uint32_t>(dataStart);
    // With "ab" as record 1 and "xyz" as record 3, the data starts at 12 + 3 x 8 = 36. The entries
    // are (36, 2), (0, 0) and (38, 3).
    for (int number = 1; number <= count; ++number) {
        const auto it = recordsByNumber.find(number);
        const std::size_t length = it == recordsByNumber.end() ? 0 : it->second.size();
        appendU32(out, length == 0 ? 0 : offset);
        appendU32(out, static_cast<uint32_t>(length));
        offset += static_cast<uint32_t>(length);
    }
    out.reserve(offset);
    // The map iterates in ascending number order, the same order in which the index gave out
    // offsets; the two must stay in step.
    for (const auto& entry : recordsByNumber)
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

std::vector<uint8_t> makeImage(uint8_t kind, std::span<const uint8_t> payload) {
    // The header keeps the length in 16 bits, so a longer payload would be cut there.
    if (payload.size() > std::numeric_limits<uint16_t>::max())
        throw std::invalid_argument("component image payload too large");
    std::vector<uint8_t> out(imageSignature, imageSignature + sizeof imageSignature);
    out.push_back(kind);
    out.push_back(imageVersion);
    appendU16(out, static_cast<uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The checksum is worked out before its own four bytes are added, so it covers the header and
    // payload, just as readImage recomputes it.
    appendU32(out, crc32(out));
    return out;
}

} // namespace pcp::components::format
