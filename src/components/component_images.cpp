// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/components.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "components/formats.h"

namespace pcp::components {

namespace {

// Reads and checks one image; on success payload holds its configuration bytes.
bool readImage(platform::FileStore& files, const char* name, uint8_t kind, std::size_t limit,
               std::vector<uint8_t>& image, std::span<const uint8_t>& payload, std::string& error) {
    using namespace format;
    // Puts the image's name before the reason and returns false, so a failed check can leave in
    // one statement.
    const auto fail = [&](const std::string& why) {
        error = std::string(name) + ": " + why;
        return false;
    };
    const platform::FileError result = files.read(name, limit, image);
    if (result != platform::FileError::none) return fail(platform::fileErrorName(result));
    // This has to precede the checks below, which read fixed positions 0 to 11 and then a
    // four-byte CRC. The smallest image that passes is 16 bytes, with an empty payload.
    if (image.size() < imageOverheadBytes) return fail("too short");
    if (std::memcmp(image.data(), imageSignature, sizeof imageSignature) != 0)
        return fail("bad signature");
    if (image[8] != kind) return fail("wrong kind");
    if (image[9] != imageVersion) return fail("unsupported version " + std::to_string(image[9]));
    const std::size_t length = readU16(image, 10);
    // An exact match keeps the CRC read below inside the buffer. A 256-byte payload needs 272
    // bytes in all, with its CRC at 268.
    if (image.size() != imageOverheadBytes + length) return fail("size does not match its header");
    const std::span<const uint8_t> bytes(image);
    if (readU32(bytes, imageHeaderBytes + length) != crc32(bytes.first(imageHeaderBytes + length)))
        return fail("bad checksum");
    // A view into image, not a copy, so it holds only until that vector is next changed.
    payload = bytes.subspan(imageHeaderBytes, length);
    return true;
}

} // namespace

bool loadComponentImages(Components& components, std::string& error) {
    CheckedFileStore& files = components.files;
    if (!files.loadChecksumList(error) || !files.verifyListedFiles(error)) return false;
    std::vector<uint8_t> image;
    std::span<const uint8_t> payload;
    std::string why;
    if (!readImage(files, screenWriterImageName, format::screenWriterKind, screenWriterImageLimit,
                   image, payload, error))
        return false;
    // Must run before the next readImage call, which reuses the buffer behind payload. If the text
    // reader's image then fails, the screen writer keeps the table it took here.
    if (!components.screenWriter.configure(payload, why)) {
        error = std::string(screenWriterImageName) + ": " + why;
        return false;
    }
    if (!readImage(files, textReaderImageName, format::textReaderKind, textReaderImageLimit, image,
                   payload, error))
        return false;
    if (!components.textReader.configure(payload, why)) {
        error = std::string(textReaderImageName) + ": " + why;
        return false;
    }
    error.clear();
    return true;
}

std::vector<uint8_t> makeTextReaderImage(std::string pattern, uint32_t maxArchiveBytes) {
    // The length is stored in one byte, so 255 is the most it can state.
    if (pattern.size() > 255) throw std::invalid_argument("text file pattern too long");
    // Sized first: growing a one-byte vector by insert() trips GCC's -Warray-bounds.
    std::vector<uint8_t> payload(1 + pattern.size());
    payload[0] = static_cast<uint8_t>(pattern.size());
    std::copy(pattern.begin(), pattern.end(), payload.begin() + 1);
    // The ten characters of C#TEXT.DAT give a payload of 1 + 10 + 4 = 15 bytes, and so an image of
    // 31.
    format::appendU32(payload, maxArchiveBytes);
    return format::makeImage(format::textReaderKind, payload);
}

std::vector<uint8_t> makeScreenWriterImage(const std::array<uint8_t, 256>& translation) {
    return format::makeImage(format::screenWriterKind, translation);
}

} // namespace pcp::components
