// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/text_reader.h"

#include <algorithm>
#include <cstring>

#include "components/formats.h"

namespace pcp::components {

// The result is always n characters long, padded with blanks: for a record of 5 bytes, take(3, 4)
// gives its last 2 bytes and 2 blanks. The index is compared first because the unsigned
// subtraction would wrap for an index past the end.
std::string TextView::take(std::size_t index, std::size_t n) const {
    std::string out(n, ' ');
    if (index < bytes_.size()) {
        const std::size_t available = std::min(n, bytes_.size() - index);
        std::memcpy(out.data(), bytes_.data() + index, available);
    }
    return out;
}

// Checks the whole header and index before changing out, so a refused file leaves out as it was.
// Each size is tested before the reads that depend on it.
bool TextArchive::parse(std::span<const uint8_t> bytes, TextArchive& out, std::string& error) {
    using namespace format;
    if (bytes.size() < textHeaderBytes) {
        error = "too short for a text archive";
        return false;
    }
    if (std::memcmp(bytes.data(), textSignature, sizeof textSignature) != 0) {
        error = "bad signature";
        return false;
    }
    const uint16_t version = readU16(bytes, 8);
    if (version != textVersion) {
        error = "unsupported version " + std::to_string(version);
        return false;
    }
    const uint16_t count = readU16(bytes, 10);
    if (count > maxTextRecords) {
        error = "too many records (" + std::to_string(count) + ")";
        return false;
    }
    const std::size_t indexEnd = textHeaderBytes + std::size_t{count} * textIndexEntryBytes;
    if (indexEnd > bytes.size()) {
        error = "record index runs past the end of the file";
        return false;
    }

    std::vector<std::pair<uint32_t, uint32_t>> index;
    index.reserve(count);
    // Records must come in order after the index; 64-bit sums so that no offset wraps.
    uint64_t previousEnd = indexEnd;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = textHeaderBytes + k * textIndexEntryBytes;
        const uint32_t offset = readU32(bytes, at);
        const uint32_t length = readU32(bytes, at + 4);
        // Messages count records from 1, while record() takes an index from 0.
        const std::string which = "record " + std::to_string(k + 1);
        if (length == 0) {
            if (offset != 0) {
                error = which + ": offset without length";
                return false;
            }
            // An empty record keeps its place in the index, so later records keep their numbers,
            // and previousEnd does not move.
            index.emplace_back(0, 0);
            continue;
        }
        const uint64_t end = uint64_t{offset} + length;
        if (offset < indexEnd) {
            error = which + ": starts inside the header or index";
            return false;
        }
        if (end > bytes.size()) {
            error = which + ": runs past the end of the file";
            return false;
        }
        // Records may touch or leave gaps: after one that ends at 100, offset 100 is accepted and
        // 99 is refused.
        if (offset < previousEnd) {
            error = which + ": overlaps or comes before the record before it";
            return false;
        }
        previousEnd = end;
        index.emplace_back(offset, length);
    }

    out.bytes_.assign(bytes.begin(), bytes.end());
    out.index_ = std::move(index);
    return true;
}

// An index out of range and an empty record look the same to the caller: both give an empty view.
// Other views point into the archive's own bytes and must not outlive them; parse has already
// checked that the range fits.
TextView TextArchive::record(int index) const {
    if (index < 0 || index >= recordCount()) return TextView{};
    const auto [offset, length] = index_[static_cast<std::size_t>(index)];
    if (length == 0) return TextView{};
    return TextView(std::span<const uint8_t>(bytes_).subspan(offset, length));
}

// The payload is a length byte n, n bytes of file name pattern and a 4-byte size limit, with
// nothing after them: a pattern of 12 characters needs exactly 17 bytes. Both settings change only
// when everything is valid.
bool TextReader::configure(std::span<const uint8_t> payload, std::string& error) {
    if (payload.empty()) {
        error = "empty configuration";
        return false;
    }
    const std::size_t n = payload[0];
    if (payload.size() != 1 + n + 4) {
        error = "configuration of the wrong size";
        return false;
    }
    const std::string pattern(payload.begin() + 1, payload.begin() + 1 + static_cast<long>(n));
    if (!platform::isPlainFileName(pattern) ||
        std::count(pattern.begin(), pattern.end(), '#') != 1) {
        error = "text file pattern \"" + pattern + "\" is not a plain file name with one '#'";
        return false;
    }
    const uint32_t limit = format::readU32(payload, 1 + n);
    if (limit < format::textHeaderBytes) {
        error = "text file size limit too small";
        return false;
    }
    namePattern_ = pattern;
    maxArchiveBytes_ = limit;
    return true;
}

// Word 0 of the block selects the operation. For opening, word 1 carries the module index in and
// the result out, 0 for success; for fetching, it is the record index. Other codes leave the block
// alone.
void TextReader::call() {
    switch (block[0]) {
    case openCode:
        block[1] = openModuleText(block[1]) ? 0 : 1;
        break;
    case fetchCode:
        fetchText(block[1]);
        break;
    default:
        break;
    }
}

std::string TextReader::archiveName(int moduleIndex) const {
    std::string name = namePattern_;
    // The clamp keeps the replacement a single digit. configure accepts only patterns with exactly
    // one '#', which this search needs.
    name[name.find('#')] = static_cast<char>('0' + std::clamp(moduleIndex, 0, 9));
    return name;
}

bool TextReader::openModuleText(int moduleIndex) {
    // Whatever happens, the archive open before is gone, and views into it with it.
    open_ = false;
    archive_ = TextArchive{};
    fetched_ = TextView{};
    if (moduleIndex < 0 || moduleIndex > 9) {
        openError_ = "module index " + std::to_string(moduleIndex) + " out of range";
        return false;
    }
    const std::string name = archiveName(moduleIndex);
    std::vector<uint8_t> bytes;
    const platform::FileError result = files_.read(name, maxArchiveBytes_, bytes);
    if (result != platform::FileError::none) {
        openError_ = name + ": " + platform::fileErrorName(result);
        return false;
    }
    std::string why;
    // A failed parse leaves archive_ empty, as it was reset above, and open_ still false, so later
    // fetches give empty text.
    if (!TextArchive::parse(bytes, archive_, why)) {
        openError_ = name + ": " + why;
        return false;
    }
    openError_.clear();
    open_ = true;
    return true;
}

// Without an open archive the result is an empty view, not an error. The view is also kept in
// fetched_, which is how a fetch made through call() leaves its result.
TextView TextReader::fetchText(int recordIndex) {
    fetched_ = open_ ? archive_.record(recordIndex) : TextView{};
    return fetched_;
}

} // namespace pcp::components
