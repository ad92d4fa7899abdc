// SPDX-License-Identifier: GPL-2.0-or-later
// pcprimer: options, the data directory, the emulated PC, the course, and the host it runs on.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "components/components.h"
#include "course/course.h"
#include "hosts/common/data_directory.h"
#include "hosts/common/directory_file_store.h"
#include "hosts/common/file_printer.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/pc.h"
#include "render/screen_image.h"

namespace {

using pcp::app::HostChoice;
using pcp::app::Options;

int64_t hostLocalMicros() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff) * 1'000'000 + now.tv_nsec / 1000;
}

// Lets the imitated DATE and TIME set this computer's clock (--set-host-clock only). A refusal
// is said once; the course clock keeps the new value either way.
class SystemClockSetter final : public pcp::platform::HostClockSetter {
  public:
    bool setHostClock(const pcp::platform::DateTime& when) override {
        tm local{};
        local.tm_year = when.year - 1900;
        local.tm_mon = when.month - 1;
        local.tm_mday = when.day;
        local.tm_hour = when.hour;
        local.tm_min = when.minute;
        local.tm_sec = when.second;
        local.tm_isdst = -1;
        const time_t seconds = mktime(&local);
        timespec ts{seconds, static_cast<long>(when.hundredths) * 10'000'000L};
        if (seconds != static_cast<time_t>(-1) && clock_settime(CLOCK_REALTIME, &ts) == 0)
            return true;
        if (!reported_) {
            std::perror("pcprimer: the computer's clock was not set");
            reported_ = true;
        }
        return false;
    }

  private:
    bool reported_ = false;
};

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    const std::string printerPath = pcp::hosts::defaultPrinterPath();
    if (!pcp::app::parseOptions(args, options, error)) {
        std::cerr << "pcprimer: " << error << "\n" << "Try 'pcprimer --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << pcp::app::usageText(printerPath);
        return 0;
    }
    if (options.version) {
        std::cout << "pcprimer " << PCPRIMER_VERSION << "\n";
        return 0;
    }

    // A script is read and checked before anything starts.
    pcp::hosts::Script script;
    if (options.host == HostChoice::headless) {
        std::string text;
        if (!readWholeFile(options.script, text)) {
            std::cerr << "pcprimer: cannot read script " << options.script << "\n";
            return 2;
        }
        if (!pcp::hosts::parseScript(text, script, error)) {
            std::cerr << "pcprimer: " << options.script << ": " << error << "\n";
            return 2;
        }
    }

    std::unique_ptr<pcp::render::Font> font;
    if (options.font) {
        std::string bytes;
        font = std::make_unique<pcp::render::Font>();
        if (!readWholeFile(*options.font, bytes) ||
            !pcp::render::loadPsfFont(std::vector<uint8_t>(bytes.begin(), bytes.end()), *font,
                                      error)) {
            std::cerr << "pcprimer: font " << *options.font << ": "
                      << (error.empty() ? "cannot read it" : error) << "\n";
            return 1;
        }
    }

    const std::optional<std::string> dataDir =
        pcp::hosts::findDataDirectory(options.dataDir, argv[0], PCPRIMER_BUILD_DATA_DIR);
    if (!dataDir) {
        std::cerr << "pcprimer: no course data found"
                  << (options.dataDir ? " in " + *options.dataDir : std::string()) << "\n";
        return 1;
    }
    pcp::hosts::DirectoryFileStore files(*dataDir);

    pcp::platform::Pc pc;
    pc.files = &files;
    if (options.display40)
        pc.bios.equipmentByte = (pc.bios.equipmentByte & ~0x30) | pcp::platform::equipment::colour40;
    else if (options.mono)
        pc.bios.equipmentByte = (pc.bios.equipmentByte & ~0x30) | pcp::platform::equipment::mono80;
    pc.video.setAdapter(options.mono ? pcp::platform::Adapter::mono : pcp::platform::Adapter::colour);

    if (options.clock)
        pc.clock.setStart(*options.clock);
    else if (options.host == HostChoice::headless)
        pc.clock.setStart(pcp::platform::DateTime{1985, 6, 3, 9, 0, 0, 0});
    else
        pc.clock.setStart(hostLocalMicros());
    SystemClockSetter clockSetter;
    if (options.setHostClock) pc.clock.setHostClockSetter(&clockSetter);

    pcp::components::Components components(pc);
    if (!pcp::components::loadComponentImages(files, components, error)) {
        std::cerr << "pcprimer: " << error << " (course data in " << *dataDir << ")\n";
        return 1;
    }

    // Printouts: a file (by default in the user's data directory), or none. The headless host
    // also keeps what was printed for its `printer` command.
    std::unique_ptr<pcp::hosts::FilePrinter> filePrinter;
    pcp::hosts::AbsentPrinter absentPrinter;
    pcp::platform::PrinterDestination* destination = nullptr;
    const std::string printer = options.printer.value_or(printerPath);
    if (printer == "none" || printer == "lp") {
        destination = &absentPrinter;
    } else if (options.host != HostChoice::headless || options.printer) {
        filePrinter = std::make_unique<pcp::hosts::FilePrinter>(printer);
        destination = filePrinter.get();
    }
    pc.printer.attach(destination);

    pcp::course::Course course(pc, components);

    if (options.host == HostChoice::headless) {
        pcp::hosts::HeadlessHost host(std::move(script), std::cout, components.keyboard,
                                      &course.st, &components.keyboard, font.get());
        host.setPrinterDestination(destination);
        pc.setHost(&host);
        try {
            course.startProgram();
        } catch (const pcp::platform::QuitRequested&) {
        }
        std::cout.flush();
        return 0;
    }

    if (options.host == HostChoice::window)
        std::cerr << "pcprimer: the window host is not built into this program yet; using the "
                     "terminal\n";
    pcp::terminal::TerminalHost host(components.keyboard);
    if (!host.start()) {
        std::cerr << "pcprimer: " << host.startError() << "\n";
        return 1;
    }
    pc.setHost(&host);
    try {
        course.startProgram();
    } catch (const pcp::platform::QuitRequested&) {
    }
    host.stop();
    return 0;
}
