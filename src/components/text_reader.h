// SPDX-License-Identifier: GPL-2.0-or-later
// The text reader: opens a module's text archive and hands out numbered text records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_store.h"

namespace pcp::components {

// A bounded view of one text record. Reading past its end gives blanks, never other bytes.
class TextView {
  public:
    TextView() = default;
    explicit TextView(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    uint8_t at(std::size_t index) const { return index < bytes_.size() ? bytes_[index] : ' '; }
    // n characters from index, blank-padded past the end.
    std::string take(std::size_t index, std::size_t n) const;

  private:
    std::span<const uint8_t> bytes_;
};

// A parsed text archive C<d>TEXT.DAT. parse() refuses anything malformed.
class TextArchive {
  public:
    static bool parse(std::span<const uint8_t> bytes, TextArchive& out, std::string& error);
    // Record number - 1 (0-based); an absent record is an empty view.
    TextView record(int index) const;
    int recordCount() const { return static_cast<int>(index_.size()); }

  private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<uint32_t, uint32_t>> index_; // offset, length
};

class TextReader {
  public:
    explicit TextReader(platform::FileStore& files) : files_(files) {}

    static constexpr int16_t openCode = 1;
    static constexpr int16_t fetchCode = 255;

    // Takes its configuration from the payload of the SCOREADU.CIM image: the archive file
    // name pattern (a plain file name with one '#' for the module digit) and the largest
    // archive accepted. A bad payload leaves the reader as it was.
    bool configure(std::span<const uint8_t> payload, std::string& error);

    // Words 1 and 2 of the parameter block.
    std::array<int16_t, 2> block{};
    // word 1 = 1: open the text of module index word 2 (0..9); word 2 = 0 on success, 1 on
    // failure. word 1 = 255: fetch record index word 2; the record is then fetched(), and the
    // caller sets word 1 to 0 when done. Other values of word 1 do nothing.
    void call();
    TextView fetched() const { return fetched_; }

    // The same two operations with their arguments spelt out. Opening replaces the archive
    // open before; a failed open leaves none open. Views stay valid until the next open.
    bool openModuleText(int moduleIndex);
    TextView fetchText(int recordIndex);
    // How many records the open archive's index holds (0 when none is open).
    int recordCount() const { return open_ ? archive_.recordCount() : 0; }
    // The file that holds the texts of module index 0..9.
    std::string archiveName(int moduleIndex) const;
    // Why the last open failed ("C4TEXT.DAT: bad signature"), empty after a good one.
    const std::string& openError() const { return openError_; }

  private:
    platform::FileStore& files_;
    std::string namePattern_ = "C#TEXT.DAT";
    uint32_t maxArchiveBytes_ = 1u << 20;
    TextArchive archive_;
    bool open_ = false;
    TextView fetched_;
    std::string openError_;
};

} // namespace pcp::components
