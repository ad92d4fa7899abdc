// SPDX-License-Identifier: GPL-2.0-or-later
// The binary files of the data directory, made from compiled modules.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "course/requirements.h"

namespace pcp::coursec {

enum class Display : uint8_t { colour, mono };

// 10 int16 words per page, pages 1 to the highest page given; pages not given are zero.
std::vector<uint8_t> pageTableFile(const course::ModuleData& data);
// 7 int16 words per unit (row, column, height, width, foreground, background, textLink),
// units 1 to the highest unit; the colours are the mono ones for Display::mono.
std::vector<uint8_t> unitTableFile(const course::ModuleData& data, Display display);
// The module's text records by number.
std::vector<uint8_t> textArchiveFile(const course::ModuleData& data);

// File name of a module's data file: "C" + (module - 1) + stem + "." + extension.
std::string moduleFileName(int module, const char* stem, const char* extension);

// The five files of one module, by file name.
std::map<std::string, std::vector<uint8_t>> moduleFiles(const course::ModuleData& data);

// SCOREADU.CIM and PTSCNMRI.CIM, by file name.
std::map<std::string, std::vector<uint8_t>> componentImageFiles();

inline constexpr const char* textArchivePattern = "C#TEXT.DAT";
inline constexpr uint32_t textArchiveLimitBytes = 1u << 20;

} // namespace pcp::coursec
