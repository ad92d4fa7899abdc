// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as what the learner types at the practice DOS: the DATE and TIME parsers, the
// word splitting and file specifications, and whole typed lines run by the module over the
// shipped course data. Every line must end in the module's own answer, within its time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "components/components.h"
#include "course/course.h"
#include "course/dos/diskettes.h"
#include "course/dos/dos_module.h"
#include "course/dos/dos_text.h"
#include "coursec/data_files.h"
#include "coursec/source_parser.h"
#include "platform/file_store.h"
#include "platform/pc.h"

namespace {

using namespace pcp;

// Virtual time with a deadline no command needs, so a hang shows as an abort. Keys are
// typed one at a time while the buffer is empty; when the input's own keys are used up,
// Enter follows for ever, which ends every line and answers every question with "no".
class FuzzHost : public platform::HostHooks {
  public:
    void poll(platform::Pc& pc) override {
        pc.setNowUs(pc.nowUs() + 1000);
        if (pc.nowUs() > deadlineUs) throw platform::QuitRequested();
        if (pc.nowUs() % 20000 == 0 && pc.bios.keyBuffer.empty()) {
            const char key = keys.empty() ? '\r' : keys.front();
            if (!keys.empty()) keys.erase(0, 1);
            pc.bios.keyBuffer.push(static_cast<uint8_t>(key));
        }
    }
    int64_t deadlineUs = INT64_MAX;
    std::string keys;
};

struct World {
    platform::MemoryFileStore files;
    platform::Pc pc;
    std::unique_ptr<components::Components> comp;
    std::unique_ptr<course::Course> course;
    std::unique_ptr<course::dos::DosModule> dos;
    FuzzHost host;
    bool ready = false;
};

// The shipped module 6, compiled in memory from the repository's course source.
std::string coursePath() {
    const char* path = std::getenv("PCPRIMER_DOS_COURSE");
    std::string file = path ? path : std::string(__FILE__);
    if (!path) file = file.substr(0, file.rfind("/tests/")) + "/course/us/06-dos.course";
    return file;
}

World& world() {
    static World w;
    static bool tried = false;
    if (tried) return w;
    tried = true;
    coursec::Diagnostics errors;
    const coursec::ParsedModule parsed =
        coursec::parseModuleFile(coursePath(), errors);
    if (!errors.empty()) return w;
    for (auto& [name, bytes] : coursec::moduleFiles(parsed.data))
        w.files.put(name, bytes);
    for (auto& [name, bytes] : coursec::componentImageFiles())
        w.files.put(name, bytes);
    w.pc.files = &w.files;
    w.pc.setHost(&w.host);
    w.comp = std::make_unique<components::Components>(w.pc);
    std::string error;
    if (!components::loadComponentImages(*w.comp, error)) return w;
    w.course = std::make_unique<course::Course>(w.pc, *w.comp);
    w.course->st.currentModule = 6;
    w.course->st.currentPage = 19;
    if (!w.comp->textReader.openModuleText(5)) return w;
    w.course->loadModuleTables();
    w.dos = std::make_unique<course::dos::DosModule>(*w.course);
    w.dos->setUpModule();
    w.ready = true;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    course::dos::DosDate date;
    if (course::dos::parseDosDate(text, size % 2 == 1, date) &&
        (date.year < 1980 || date.year > 2099 ||
         !platform::validDate(date.year, date.month, date.day)))
        std::abort();
    course::dos::DosTime time;
    if (course::dos::parseDosTime(text, time) &&
        (time.hour > 23 || time.minute > 59 || time.second > 59))
        std::abort();

    int16_t index = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string word = course::dos::takeWord(text, index);
        std::string drive;
        const std::string pattern = course::dos::fileSpecPattern(word, drive);
        if (!pattern.empty() && pattern.size() != 12) std::abort();
        if (index < 0 || index > static_cast<int>(text.size()) + 1) std::abort();
    }

    World& w = world();
    if (!w.ready) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "dos_line_fuzz: no course data, only the parsers run\n");
        told = true;
        return 0;
    }
    // The line as the line editor could have left it: at most 38 characters, none below 32;
    // what follows it is typed at the questions the command asks.
    std::string line;
    std::size_t pos = 0;
    for (; pos < size && line.size() < 38; ++pos) {
        const auto c = static_cast<uint8_t>(data[pos]);
        if (c == '\n') break;
        if (c >= 32) line += static_cast<char>(c);
    }
    w.host.keys = text.substr(std::min(pos + 1, size), 8);
    w.pc.bios.keyBuffer.head = w.pc.bios.keyBuffer.tail;
    w.course->st.pendingAction = 0;
    w.course->ed.inputResult = line;
    w.host.deadlineUs = w.pc.nowUs() + 150'000'000;
    try {
        w.dos->runDosCommand();
    } catch (const platform::QuitRequested&) {
        std::abort(); // the command did not end
    }
    w.host.deadlineUs = INT64_MAX;
    for (int d = 0; d < 2; ++d)
        if (w.dos->s.disks.diskDirectory[static_cast<std::size_t>(d)].size() != 160) std::abort();
    if (w.course->ed.inputRow < 0 || w.course->ed.inputRow > 8) std::abort();
    // Now and then the diskettes go back to their start, as TIME does.
    if (size % 7 == 0) w.dos->resetDiskettes();
    return 0;
}
