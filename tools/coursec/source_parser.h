// SPDX-License-Identifier: GPL-2.0-or-later
// Reads one course source file (docs/course-format.md) into a module's data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "course/requirements.h"
#include "coursec/diagnostic.h"

namespace pcp::coursec {

struct ParsedModule {
    std::string file;
    // Where the file's "module N" statement stands (line 0 when it has none).
    int moduleLine = 0;
    int moduleColumn = 0;
    course::ModuleData data; // data.module is 0 when the file names no module
};

// A file named by an `include` statement: the path that messages name, and its text.
struct IncludedFile {
    std::string path;
    std::string text;
};
// Finds the file `name` that `includingFile` includes; false with the reason when it cannot.
using IncludeReader = std::function<bool(std::string_view includingFile, std::string_view name,
                                         IncludedFile& out, std::string& error)>;
// The reader coursec uses: the file of that name in the including file's directory.
bool readIncludeBeside(std::string_view includingFile, std::string_view name, IncludedFile& out,
                       std::string& error);

// Parses and checks one file and the files it includes: statements, ranges, rectangles, text
// sizes, CP437 characters, duplicates, pages naming absent units and links to unfit records.
// Errors are appended in reading order; the data holds what could be read.
ParsedModule parseModuleSource(std::string_view file, std::string_view text, Diagnostics& errors,
                               const IncludeReader& reader = readIncludeBeside);
// The same for a file read from disk (a file that cannot be read is an error at line 0).
ParsedModule parseModuleFile(const std::string& path, Diagnostics& errors);

} // namespace pcp::coursec
