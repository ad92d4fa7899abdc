// SPDX-License-Identifier: GPL-2.0-or-later
// Random bytes as a course source: the parser and the compiler must answer with errors or
// data, never crash, hang or read past a buffer. Nothing is written to disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "components/text_reader.h"
#include "coursec/course_build.h"
#include "coursec/data_files.h"
#include "coursec/show.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // An include names no file here: the fuzzer's bytes never reach the file system.
    const pcp::coursec::CompiledCourse course = pcp::coursec::compileSources(
        {{"fuzz.course", text}},
        [](std::string_view, std::string_view, pcp::coursec::IncludedFile&, std::string&) {
            return false;
        });
    for (const auto& d : course.errors)
        (void)pcp::coursec::formatDiagnostic(d);
    if (!course.errors.empty() || course.modules.empty()) return 0;

    const pcp::course::ModuleData& module = course.modules.front().data;
    if (module.module == 0) return 0;
    (void)pcp::coursec::checkCourseRequirements(course);
    for (const auto& [name, bytes] : pcp::coursec::moduleFiles(module)) {
        if (name.ends_with(".DAT")) {
            // What coursec writes, the text reader must accept.
            pcp::components::TextArchive archive;
            std::string error;
            if (!pcp::components::TextArchive::parse(bytes, archive, error)) __builtin_trap();
        }
    }
    pcp::platform::Video video;
    if (!module.pages.empty())
        pcp::coursec::drawPage(module, module.pages.begin()->first, pcp::coursec::Display::mono,
                               video);
    return 0;
}
