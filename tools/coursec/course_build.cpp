// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/course_build.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "components/formats.h"
#include "coursec/data_files.h"

namespace pcp::coursec {

namespace {
// The module whose data settles the edition flag for the whole course.
constexpr int startScreensModule = 9;
}

// The pointer leads into modules and is valid only until that vector grows, so compileSources
// calls this after its last push_back.
const ParsedModule* CompiledCourse::find(int module) const {
    for (const ParsedModule& m : modules)
        if (m.data.module == module) return &m;
    return nullptr;
}

// Faults are gathered in course.errors and don't stop the run, so a returned course may be
// incomplete and the caller has to look there. The edition is set after the loop because the start
// screens may come anywhere among the sources.
CompiledCourse compileSources(const std::vector<SourceText>& sources,
                              const IncludeReader& reader) {
    CompiledCourse course;
    std::map<int, std::string> fileOfModule;
    for (const SourceText& source : sources) {
        ParsedModule parsed = parseModuleSource(source.path, source.text, course.errors, reader);
        const int module = parsed.data.module;
        // Modules numbered 0 are kept without a duplicate check; the requirement checks and the
        // data writer pass over them.
        if (module != 0) {
            // emplace leaves an existing entry alone, so the first file to give a number keeps it.
            // A second file with module 3 gets an error naming the first and is left out.
            const auto [it, fresh] = fileOfModule.emplace(module, source.path);
            if (!fresh) {
                course.errors.push_back(
                    {source.path, parsed.moduleLine, parsed.moduleColumn,
                     "module " + std::to_string(module) + " is also given in " + it->second});
                continue;
            }
        }
        course.modules.push_back(std::move(parsed));
    }
    // The start screens say which edition the sources are; every module is checked for it.
    if (const ParsedModule* start = course.find(startScreensModule))
        if (const std::optional<bool> foreign = course::foreignEditionOf(start->data))
            for (ParsedModule& m : course.modules)
                m.data.foreignEdition = *foreign;
    return course;
}

std::vector<std::string> checkCourseRequirements(const CompiledCourse& course) {
    std::vector<std::string> messages;
    for (const ParsedModule& m : course.modules) {
        if (m.data.module == 0) continue;
        for (std::string& message : course::checkModuleShape(m.data))
            messages.push_back(std::move(message));
        for (std::string& message : course::checkRequirements(m.data))
            messages.push_back(std::move(message));
    }
    return messages;
}

namespace {

// Writes beside the target and then renames, so a failed write leaves the previous file as it was.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, and a failure there is caught by the next test;
        // left to the destructor it would go unnoticed.
        if (out) out.close();
        if (!out) {
            error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        // Reuses ec, so the message has to be built first.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

bool writeDataDirectory(const std::filesystem::path& dir, const CompiledCourse& course,
                        std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        error = "cannot create " + dir.string() + ": " +
                (ec ? ec.message() : std::string("not a directory"));
        return false;
    }
    std::map<std::string, std::vector<uint8_t>> files = componentImageFiles();
    for (const ParsedModule& m : course.modules) {
        if (m.data.module == 0) continue;
        // merge keeps the entry already in the map when two names are equal, so a component image
        // wins over a module file.
        files.merge(moduleFiles(m.data));
    }
    // The checksum list goes last: a build that fails halfway leaves none behind to
    // contradict the files it did write.
    const std::filesystem::path list = dir / components::format::checksumListName;
    // Removing a list that doesn't exist is no error, so a first build into an empty directory
    // passes.
    std::filesystem::remove(list, ec);
    if (ec) {
        error = "cannot remove " + list.string() + ": " + ec.message();
        return false;
    }
    for (const auto& [name, bytes] : files)
        if (!writeFileAtomically(dir / name, bytes, error)) return false;
    const std::string sums = components::format::makeChecksumList(files);
    return writeFileAtomically(list, std::vector<uint8_t>(sums.begin(), sums.end()), error);
}

} // namespace pcp::coursec
