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

    // Takes its configuration from the SCOREADU.CIM image (the archive file name pattern).
    bool configure(std::span<const uint8_t> image, std::string& error);

    // Words 1 and 2 of the parameter block.
    std::array<int16_t, 2> block{};
    // word 1 = 1: open the text of module index word 2 (0..8); word 2 = 0 on success.
    // word 1 = 255: fetch record index word 2; the record is then fetched().
    void call();
    TextView fetched() const { return fetched_; }

    // The same two operations with their arguments spelt out.
    bool openModuleText(int moduleIndex);
    TextView fetchText(int recordIndex);

  private:
    platform::FileStore& files_;
    std::string namePattern_ = "C#TEXT.DAT";
    uint32_t maxArchiveBytes_ = 1u << 20;
    TextArchive archive_;
    bool open_ = false;
    TextView fetched_;
};

} // namespace pcp::components
