// SPDX-License-Identifier: GPL-2.0-or-later
// Reads one course source file (docs/course-format.md) into a module's data.
#pragma once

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

// Parses and checks one file: statements, ranges, rectangles, text sizes, CP437 characters,
// duplicates, pages naming absent units and links to unfit records. Errors are appended in
// file order; the data holds what could be read.
ParsedModule parseModuleSource(std::string_view file, std::string_view text, Diagnostics& errors);

} // namespace pcp::coursec
