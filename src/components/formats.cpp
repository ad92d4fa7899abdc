// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace pcp::components::format {

namespace {
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        // Entry n is the effect of shifting byte n through the CRC one bit at a time, lowest bit
        // first. For n = 128, seven plain shifts leave 1 and the eighth gives 0xEDB88320.
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> crcTable = makeCrcTable();
} // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
    // Starting from all ones makes leading zero bytes change the result. The final inversion
    // brings an empty input to 0.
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

std::vector<uint8_t> makeTextArchive(const std::map<int, std::string>& recordsByNumber) {
    int count = 0;
    std::size_t textBytes = 0;
    for (const auto& [number, text] : recordsByNumber) {
        if (number < 1 || number > maxTextRecords)
            throw std::invalid_argument("text record number " + std::to_string(number) +
                                        " is outside 1.." + std::to_string(maxTextRecords));
        // The index runs to the highest number, not the number of records, so gaps take entries
        // too. Records 1 "AB" and 3 "C" give a count of 3 and text starting at 12 + 3 * 8 = 36.
        count = std::max(count, number);
        textBytes += text.size();
    }
    const std::size_t dataStart =
        textHeaderBytes + static_cast<std::size_t>(count) * textIndexEntryBytes;
    // Checked before any narrowing to 32 bits. The running offset below ends at exactly this sum,
    // so it cannot wrap.
    if (dataStart + textBytes > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("text archive too large");

    std::vector<uint8_t> out(textSignature, textSignature + sizeof textSignature);
    appendU16(out, textVersion);
    appendU16(out, static_cast<uint16_t>(count));
    auto offset = static_cast<uint32_t>(dataStart);
    for (int number = 1; number <= count; ++number) {
        const auto it = recordsByNumber.find(number);
        const std::size_t length = it == recordsByNumber.end() ? 0 : it->second.size();
        // An empty text is written just like a gap. In the example above the entries are (36, 2),
        // (0, 0) and (38, 1).
        appendU32(out, length == 0 ? 0 : offset);
        appendU32(out, static_cast<uint32_t>(length));
        offset += static_cast<uint32_t>(length);
    }
    out.reserve(offset);
    // The map iterates in rising number order, the same order in which the index loop handed out
    // offsets, so each text lands where its entry points.
    for (const auto& entry : recordsByNumber)
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

std::vector<uint8_t> makeImage(uint8_t kind, std::span<const uint8_t> payload) {
    // The header's length field has 16 bits; a longer payload would be cut silently by the cast
    // below.
    if (payload.size() > std::numeric_limits<uint16_t>::max())
        throw std::invalid_argument("component image payload too large");
    std::vector<uint8_t> out(imageSignature, imageSignature + sizeof imageSignature);
    out.push_back(kind);
    out.push_back(imageVersion);
    appendU16(out, static_cast<uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The CRC is computed before the append begins, so it covers the header and payload but not
    // itself.
    appendU32(out, crc32(out));
    return out;
}

namespace {

constexpr std::string_view checksumListHeader = "PCPRIMER CHECKSUMS 1\n";

std::string hex8(uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // Fills from the right, lowest digit first, and leaves the leading zeros in place: 0x1F
    // becomes 0000001F.
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

bool readHex8(std::string_view text, uint32_t& out) {
    if (text.size() != 8) return false;
    // from_chars would also accept lower-case digits, so they are refused here and each CRC has
    // just one spelling.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + 8, out, 16);
    return ec == std::errc() && end == text.data() + 8;
}

bool readSize(std::string_view text, std::size_t& out) {
    // Nine digits always fit in 32 bits. Leading zeros are refused, so "0" passes but "007" does
    // not.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end test catches trailing characters: in "12x" the conversion succeeds but stops at the
    // x.
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string makeChecksumList(const std::map<std::string, std::vector<uint8_t>>& files) {
    std::string out(checksumListHeader);
    for (const auto& [name, bytes] : files) {
        // Spaces separate the fields of a row, so a name containing one would be split in the
        // wrong place when read back.
        if (!platform::isPlainFileName(name) || name.find(' ') != std::string::npos)
            throw std::invalid_argument("\"" + name + "\" cannot stand in a checksum list");
        out += name + " " + std::to_string(bytes.size()) + " " + hex8(crc32(bytes)) + "\n";
    }
    // Taken before the END line is added, so the CRC covers the header and all rows. The view is
    // used up before out grows and may move its buffer.
    const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    out += "END " + hex8(crc32(body)) + "\n";
    return out;
}

bool parseChecksumList(std::span<const uint8_t> bytes, ChecksumList& out, std::string& error) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!text.starts_with(checksumListHeader)) {
        error = "not a checksum list";
        return false;
    }
    // Rows collect here and reach out only once the END line has passed its checks, so a failure
    // leaves the caller's list unchanged.
    ChecksumList list;
    std::size_t at = checksumListHeader.size();
    int line = 1;
    for (;;) {
        ++line;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            error = "cut short at line " + std::to_string(line);
            return false;
        }
        const std::string_view row = text.substr(at, end - at);
        const auto bad = [&] {
            error = "line " + std::to_string(line) + " is damaged";
            return false;
        };
        if (row.starts_with("END ")) {
            uint32_t crc = 0;
            if (!readHex8(row.substr(4), crc)) return bad();
            // at still marks the start of the END row, so the CRC is taken over everything before
            // it.
            if (crc != crc32(bytes.first(at))) {
                error = "bad checksum";
                return false;
            }
            if (end + 1 != text.size()) {
                error = "text after its end";
                return false;
            }
            out = std::move(list);
            return true;
        }
        const std::size_t space1 = row.find(' ');
        // A missing first space carries through as npos, so one test covers both. In "A.DAT 5
        // 0000001F" the spaces are at 5 and 7; a third space would fall into the CRC field and
        // fail its length check.
        const std::size_t space2 =
            space1 == std::string_view::npos ? space1 : row.find(' ', space1 + 1);
        if (space2 == std::string_view::npos) return bad();
        const std::string_view name = row.substr(0, space1);
        ChecksumEntry entry;
        if (!platform::isPlainFileName(name) ||
            !readSize(row.substr(space1 + 1, space2 - space1 - 1), entry.size) ||
            !readHex8(row.substr(space2 + 1), entry.crc))
            return bad();
        // emplace keeps the first entry and reports the duplicate, which ends the parse.
        if (!list.emplace(std::string(name), entry).second) {
            error = "line " + std::to_string(line) + " names " + std::string(name) + " again";
            return false;
        }
        at = end + 1;
    }
}

} // namespace pcp::components::format
