// SPDX-License-Identifier: GPL-2.0-or-later
// Course sources and the files they include, read from disk.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "coursec/source_parser.h"

namespace pcp::coursec {

// Reads whole files in binary mode, so the parser sees the bytes as stored and deals with line
// ends itself. readIncludeBeside finds a name in the directory of the including file;
// parseModuleFile hands a module's text to parseModuleSource and turns a failed read into a
// diagnostic.
bool readIncludeBeside(std::string_view includingFile, std::string_view name, IncludedFile& out,
                       std::string& error) {
    const std::filesystem::path path =
        std::filesystem::path(includingFile).parent_path() / std::string(name);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "it is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // The test is on in, not on text: inserting an empty buffer sets failbit on text, and an empty
    // file would then count as unreadable.
    if (!in || in.bad()) {
        error = std::strerror(errno);
        return false;
    }
    out.path = path.string();
    out.text = text.str();
    return true;
}

ParsedModule parseModuleFile(const std::string& path, Diagnostics& errors) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        errors.push_back({path, 0, 0, std::string("cannot read it: ") + std::strerror(errno)});
        return ParsedModule{path, 0, 0, {}};
    }
    return parseModuleSource(path, text.str(), errors);
}

} // namespace pcp::coursec
