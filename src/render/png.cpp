// SPDX-License-Identifier: GPL-2.0-or-later
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "render/screen_image.h"

namespace pcp::render {

namespace {

// Turns an Image into the bytes of a PNG and stores them under a path. encodePng checks the size,
// lays the pixels out as unfiltered RGB rows, compresses them in one go and wraps the result in
// chunks that carry their own length and checksum. writePng encodes first, so a bad image or a
// failed compression leaves the disk untouched.
constexpr int maxSide = 16384;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the CRC covers type and data, so typeAt marks where the
// summed bytes start. IEND, with no data, has length 0 and a CRC over its 4 type bytes.
void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    put32(out, static_cast<uint32_t>(crc));
}

// write may take fewer bytes than asked, so the loop goes on from done; a call interrupted by a
// signal is simply repeated.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (image.width <= 0 || image.height <= 0 || image.width > maxSide || image.height > maxSide ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        error = "bad image size";
        return false;
    }
    // Each row: filter type 0, then R G B per pixel.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(image.width) * 3;
    // With both sides at 16384 this is 49153 * 16384 = 805322752 bytes, which still fits zlib's
    // 32-bit counts.
    std::vector<uint8_t> raw(rowBytes * image.height);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = &raw[y * rowBytes];
        row[0] = 0;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            row[1 + x * 3] = static_cast<uint8_t>(p >> 16);
            row[2 + x * 3] = static_cast<uint8_t>(p >> 8);
            row[3 + x * 3] = static_cast<uint8_t>(p);
        }
    }
    // packedSize goes in as the capacity, the worst case for this input, and comes back as the
    // length used, hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        error = "compression failed";
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(image.width));
    put32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter set, no interlace

    out.clear();
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encodePng(image, bytes, error)) return false;
    // A reader never sees a half-written picture: write a temporary file, then rename.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp gives access to the owner alone; the mode is widened before the rename puts the file
    // under path.
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    // close may overwrite errno, so the reason for a failed write is kept first.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = path + ": " + std::strerror(written ? errno : writeErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace pcp::render
