// SPDX-License-Identifier: GPL-2.0-or-later
// An error found in a course source, placed at a file, line and column.
#pragma once

#include <string>
#include <vector>

namespace pcp::coursec {

struct Diagnostic {
    std::string file;
    int line = 0;   // 1-based
    int column = 0; // 1-based, in characters
    std::string message;
};

// "file:line:column: message"
inline std::string formatDiagnostic(const Diagnostic& d) {
    return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
           d.message;
}

using Diagnostics = std::vector<Diagnostic>;

} // namespace pcp::coursec
