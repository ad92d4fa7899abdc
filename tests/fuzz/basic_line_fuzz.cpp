// SPDX-License-Identifier: GPL-2.0-or-later
// Any keys as one practice BASIC line (or a DOS prompt line on page 5), typed and answered:
// the module's own answer, never a crash, a hang or a write outside the practice area.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/components.h"
#include "course/basic/basic_module.h"
#include "course/course.h"
#include "course/shell/course_tables.h"
#include "coursec/data_files.h"
#include "coursec/source_parser.h"
#include "platform/file_store.h"
#include "platform/pc.h"

namespace {

using namespace pcp;

// Feeds one key word a poll and ends the run after a while of course time.
class FuzzHost : public platform::HostHooks {
  public:
    std::vector<uint16_t> keys;
    std::size_t next = 0;
    int64_t stopUs = 0;
    components::KeyboardHandler* handler = nullptr;
    bool breakAfterKeys = false;
    void poll(platform::Pc& pc) override {
        pc.setNowUs(pc.nowUs() + 1000);
        if (next < keys.size()) {
            if (pc.bios.keyBuffer.push(keys[next])) ++next;
        } else if (breakAfterKeys && handler != nullptr) {
            handler->bytes.breakFlag = 1;
        }
        if (pc.nowUs() >= stopUs) throw platform::QuitRequested();
    }
};

class NullPrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus status = platform::PrinterStatus::ok;
    platform::PrinterStatus write(std::span<const uint8_t>) override { return status; }
};

// The shipped course data, found from this file's place in the source tree.
const std::string& coursePath() {
    static const std::string path = [] {
        const std::string here = __FILE__;
        return here.substr(0, here.rfind("tests/fuzz/")) + "course/us/07-basic.course";
    }();
    return path;
}

const std::string& courseSource() {
    static const std::string source = [] {
        std::ifstream in(coursePath());
        if (!in) std::abort();
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const auto compiled = [] {
        coursec::Diagnostics errors;
        const coursec::ParsedModule parsed =
            coursec::parseModuleSource(coursePath(), courseSource(), errors);
        if (!errors.empty()) std::abort();
        auto out = coursec::moduleFiles(parsed.data);
        for (auto& [name, bytes] : coursec::componentImageFiles())
            out[name] = bytes;
        return out;
    }();
    platform::MemoryFileStore files;
    for (const auto& [name, bytes] : compiled)
        files.put(name, bytes);

    platform::Pc pc;
    pc.files = &files;
    components::Components comp(pc);
    std::string error;
    if (!components::loadComponentImages(comp, error)) std::abort();
    course::Course course(pc, comp);
    FuzzHost host;
    host.handler = &comp.keyboard;
    pc.setHost(&host);
    NullPrinter printer;
    pc.printer.attach(&printer);

    // Byte 0 chooses the page and the circumstances, the rest are keys: 0xE0 then a scan code
    // is an extended key, anything else a character.
    const uint8_t setup = data[0];
    host.breakAfterKeys = (setup & 0x80) != 0;
    printer.status =
        (setup & 0x40) ? platform::PrinterStatus::outOfPaper : platform::PrinterStatus::ok;
    for (std::size_t i = 1; i < size && host.keys.size() < 400; ++i) {
        if (data[i] == 0xE0 && i + 1 < size) {
            host.keys.push_back(static_cast<uint16_t>(data[++i] << 8));
        } else {
            host.keys.push_back(data[i]);
        }
    }
    host.keys.push_back(13);
    host.stopUs = static_cast<int64_t>(host.keys.size()) * 1000 + 4'500'000;

    course.st.currentModule = 7;
    course.st.pageCountTable = course::pageCounts;
    course.openModuleTextCall();
    course.loadModuleTables();
    course::BasicModule basic(course);
    basic.setUpModuleState();
    course.setBasicFunctionKeys();
    course.st.currentPage = static_cast<int16_t>(5 + (setup & 0x0F) % 9);
    basic.bs.programInMemory = static_cast<int16_t>((setup >> 4) % 3);
    course.ed.inputRow = static_cast<int16_t>(15 + (setup >> 2) % 9);
    course.ed.inputColumn = course.st.currentPage == 5 ? 9 : 7;
    const std::vector<platform::Cell> before(pc.video.cells().begin(), pc.video.cells().end());
    try {
        for (int line = 0; line < 3; ++line) {
            if (course.st.currentPage == 5) {
                basic.imitatedDosPrompt();
                if (course.st.currentPage == 6) { // BASIC started: page 6 begins its rows
                    course.ed.inputRow = 19;
                    course.ed.inputColumn = 7;
                }
            } else
                basic.runPracticeLine();
            course.st.pendingAction = 0;
        }
    } catch (const platform::QuitRequested&) {
    }
    // The lines and answers stay on the practice rows, the lesson area and row 25.
    if (course.ed.inputRow < 15 || course.ed.inputRow > 23) std::abort();
    if (course.ed.inputColumn < 7 || course.ed.inputColumn > 76) std::abort();
    for (int r = 13; r <= 25; ++r)
        for (int c : {1, 2, 3, 4, 5, 6, 77, 78, 79, 80}) {
            const auto index = static_cast<std::size_t>((r - 1) * 80 + c - 1);
            if (r != 25 && !(pc.video.cells()[index] == before[index])) std::abort();
        }
    return 0;
}
