// SPDX-License-Identifier: GPL-2.0-or-later
// Compiling a set of module sources together and writing the data directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "coursec/diagnostic.h"
#include "coursec/source_parser.h"

namespace pcp::coursec {

struct SourceText {
    std::string path;
    std::string text;
};

struct CompiledCourse {
    std::vector<ParsedModule> modules; // in the order of the sources
    Diagnostics errors;
    // The module with this number, or null.
    const ParsedModule* find(int module) const;
};

// Parses every source; a module given by two files is an error at the second one. When the
// start screens (module 9) are among them, their edition marker sets every module's edition;
// otherwise the sources count as the first edition.
// Included files are found by reader.
CompiledCourse compileSources(const std::vector<SourceText>& sources,
                              const IncludeReader& reader = readIncludeBeside);

// Every module's requirement messages (empty when all are met).
std::vector<std::string> checkCourseRequirements(const CompiledCourse& course);

// Writes every module's files and the two component images into dir, creating it, and last
// CHECKSUM.LST, the size and CRC of each. Each file is written beside its final name and
// renamed into place, so no half file is left.
bool writeDataDirectory(const std::filesystem::path& dir, const CompiledCourse& course,
                        std::string& error);

} // namespace pcp::coursec
