// SPDX-License-Identifier: GPL-2.0-or-later
// pcprimer: options, the data directory, the emulated PC, the course, and the host it runs on.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <functional>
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
#include "hosts/common/host_clock.h"
#include "hosts/common/lp_printer.h"
#include "hosts/common/machine.h"
#include "hosts/common/printer_report.h"
#include "hosts/common/run_course.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/pc.h"
#include "render/screen_image.h"
#if PCPRIMER_WITH_SDL
#include "hosts/audio/audio_out.h"
#include "hosts/sdl/sdl_host.h"
#endif

namespace {

using pcp::app::HostChoice;
using pcp::app::Options;

// The extras every host gets around its own poll: sound (when the host plays none itself)
// and the printers' own looking after (printouts ended by a pause, spooler jobs handed over).
class ExtrasHost final : public pcp::platform::HostHooks {
  public:
    ExtrasHost(pcp::platform::HostHooks& inner, std::function<void()> pollPrinters)
        : inner_(inner), pollPrinters_(std::move(pollPrinters)) {}
#if PCPRIMER_WITH_SDL
    void setAudio(pcp::audio::AudioOut* audio) {
        audio_ = audio;
    }
#endif
    // Whether the host holds the course (its clock standing still): the sound holds too.
    void setHeld(std::function<bool()> held) { held_ = std::move(held); }
    void poll(pcp::platform::Pc& pc) override {
#if PCPRIMER_WITH_SDL
        if (audio_ != nullptr) audio_->feed(pc);
#endif
        if (pollPrinters_) pollPrinters_();
        inner_.poll(pc);
#if PCPRIMER_WITH_SDL
        if (audio_ != nullptr && held_) audio_->hold(held_());
#endif
    }

  private:
    pcp::platform::HostHooks& inner_;
    std::function<void()> pollPrinters_;
    std::function<bool()> held_;
#if PCPRIMER_WITH_SDL
    pcp::audio::AudioOut* audio_ = nullptr;
#endif
};

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Files named on the command line are read whole, up to a limit, as the data folder's files
// are: opened without waiting, and read only while bytes keep coming. A regular file is read
// to its end; a pipe (`--script /dev/stdin`, a process substitution, a named pipe) is read
// until its writer closes it, but a pipe no writer has opened, a device, or a file far larger
// than any font or script is refused rather than waited on or read into memory.
constexpr std::size_t maxFontBytes = 1024 * 1024;      // 512 glyphs of 32 x 32 take 64 KB
constexpr std::size_t maxScriptBytes = 4 * 1024 * 1024; // far beyond any script a person writes
constexpr int pipeQuietLimitMs = 5000; // a pipe that gives nothing for this long is given up

bool readCommandLineFile(const std::string& path, std::size_t maxBytes, std::string& out,
                         std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT ? "there is no such file" : "cannot read it";
        return false;
    }
    struct stat info {};
    bool ok = true;
    bool pipe = false;
    if (::fstat(fd, &info) != 0) {
        error = "cannot read it";
        ok = false;
    } else if (S_ISDIR(info.st_mode)) {
        error = "is a directory";
        ok = false;
    } else if (S_ISFIFO(info.st_mode)) {
        pipe = true;
    } else if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file or a pipe";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        error = "larger than " + std::to_string(maxBytes / 1024) + " KB";
        ok = false;
    }
    out.clear();
    char chunk[64 * 1024];
    int quietMs = 0;
    constexpr int pollStepMs = 100;
    while (ok) {
        short events = 0;
        if (pipe) {
            // A pipe whose writer has not come yet reads as empty without a hang-up; one
            // whose writer has closed it reports the hang-up. Only the second is its end.
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, pollStepMs);
            if (ready < 0 && errno == EINTR) continue;
            events = ready > 0 ? p.revents : 0;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        const bool nothingYet = (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ||
                                (n == 0 && pipe && (events & POLLHUP) == 0);
        if (pipe && nothingYet) {
            quietMs += pollStepMs;
            if (quietMs >= pipeQuietLimitMs) {
                error = "a pipe that gave nothing for " + std::to_string(pipeQuietLimitMs / 1000) +
                        " s (no writer?)";
                ok = false;
            }
        } else if (n < 0) {
            error = "cannot read it";
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            quietMs = 0;
            out.append(chunk, static_cast<std::size_t>(n));
            if (out.size() > maxBytes) { // it grew since, or it is a pipe
                error = "larger than " + std::to_string(maxBytes / 1024) + " KB";
                ok = false;
            }
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    const std::string printerPath = pcp::hosts::defaultPrinterPath();
    if (!pcp::app::parseOptions(args, options, error)) {
        // One line, as every other fault the program reports.
        std::cerr << "pcprimer: " << error << " (see pcprimer --help)\n";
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

    std::unique_ptr<pcp::render::Font> font;
    if (options.font) {
        std::string bytes;
        font = std::make_unique<pcp::render::Font>();
        if (!readCommandLineFile(*options.font, maxFontBytes, bytes, error)) {
            std::cerr << "pcprimer: font " << *options.font << ": " << error << "\n";
            return 2;
        }
        if (!pcp::render::loadPsfFont(std::vector<uint8_t>(bytes.begin(), bytes.end()), *font,
                                      error)) {
            std::cerr << "pcprimer: font " << *options.font << ": " << error << "\n";
            return 2;
        }
    }

    // A data folder named on the command line must be there: named, like the other options'
    // faults, before anything starts.
    if (options.dataDir) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(*options.dataDir, ec);
        if (!exists || !std::filesystem::is_directory(*options.dataDir, ec)) {
            std::cerr << "pcprimer: --data " << *options.dataDir << ": "
                      << (exists ? "is not a folder" : "there is no such folder") << "\n";
            return 2;
        }
    }

    // The edition asked for, else the locale's; a locale's edition that is not installed
    // gives way to the US one.
    const std::string localeEdition = pcp::hosts::editionOfEnvironment();
    const std::string edition = options.edition.value_or(localeEdition);
    // The hosts' own texts follow the edition in effect (with --data, the one asked for or the
    // locale's: the course only tells US from foreign data, not the language).
    std::string hostEdition;
    const std::optional<std::string> dataDir =
        pcp::hosts::findEditionData(options.dataDir, options.edition, localeEdition, argv[0],
                                    PCPRIMER_BUILD_DATA_ROOT, &hostEdition);
    const pcp::hosts::HostTexts& hostTexts = pcp::hosts::hostTexts(hostEdition);
    if (!dataDir) {
        std::cerr << "pcprimer: no course data found"
                  << (options.dataDir ? " in " + *options.dataDir
                                      : " for the " + edition + " edition")
                  << "\n";
        return 1;
    }
    // A script is read and checked before anything starts.
    pcp::hosts::Script script;
    if (options.host == HostChoice::headless) {
        std::string text;
        if (!readCommandLineFile(options.script, maxScriptBytes, text, error)) {
            std::cerr << "pcprimer: script " << options.script << ": " << error << "\n";
            return 2;
        }
        // Typed on the keyboard of the edition in effect, as the terminal types.
        const pcp::hosts::ScriptLayout layout = hostEdition == "de"
                                                    ? pcp::hosts::ScriptLayout::german
                                                    : pcp::hosts::ScriptLayout::us;
        if (!pcp::hosts::parseScript(text, script, error, layout)) {
            std::cerr << "pcprimer: " << options.script << ": " << error << "\n";
            return 2;
        }
    }

    pcp::hosts::DirectoryFileStore files(*dataDir);

    pcp::platform::Pc pc;
    pcp::hosts::MachineOptions machine{.mono = options.mono, .display40 = options.display40};
    if (options.clock)
        machine.clock = *options.clock;
    else if (options.host == HostChoice::headless)
        machine.clock = pcp::platform::DateTime{1985, 6, 3, 9, 0, 0, 0};
    else
        machine.localMicros = pcp::hosts::hostLocalMicros();
    pcp::hosts::setUpPc(pc, files, machine);
    pcp::hosts::SystemClockSetter clockSetter(std::cerr);
    if (options.setHostClock) pc.clock.setHostClockSetter(&clockSetter);

    pcp::components::Components components(pc);
    if (!pcp::components::loadComponentImages(components, error)) {
        std::cerr << "pcprimer: course data: " << error << " (in " << *dataDir << ")\n";
        return 1;
    }

    // Printouts: a file (by default in the user's data directory), the spooler, or none. The
    // headless host also keeps what was printed for its `printer` command.
    // What became of them is told where the user looks, and summed up at the end.
    std::unique_ptr<pcp::hosts::FilePrinter> filePrinter;
    std::unique_ptr<pcp::hosts::LpPrinter> lpPrinter;
    pcp::hosts::AbsentPrinter absentPrinter;
    std::unique_ptr<pcp::hosts::PrinterReport> report;
    const auto courseNow = [&pc] { return pc.nowUs(); };
    const std::string printer = options.printer.value_or(printerPath);
    if (printer == "none") {
        report = std::make_unique<pcp::hosts::PrinterReport>(
            absentPrinter, pcp::hosts::PrinterReport::Kind::none, "", courseNow);
    } else if (printer == "lp") {
        // Printouts (one job each) are told apart by course time, as the course prints; the
        // spooler's jobs are looked after in real time.
        lpPrinter = std::make_unique<pcp::hosts::LpPrinter>("lp");
        report = std::make_unique<pcp::hosts::PrinterReport>(
            *lpPrinter, pcp::hosts::PrinterReport::Kind::spooler, "", courseNow);
        lpPrinter->onOutcome([&report](int number, pcp::hosts::PrintoutOutcome outcome) {
            report->settle(number, outcome);
        });
    } else if (options.host != HostChoice::headless || options.printer) {
        // Only the default folder is made; a folder the user named must be there.
        const bool defaultPlace = !options.printer;
        const std::filesystem::path folder = std::filesystem::path(printer).parent_path();
        std::error_code ec;
        if (!defaultPlace && !folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::cerr << "pcprimer: --printer " << printer << ": there is no folder " << folder.string()
                      << "\n";
            return 2;
        }
        filePrinter = std::make_unique<pcp::hosts::FilePrinter>(printer, defaultPlace);
        report = std::make_unique<pcp::hosts::PrinterReport>(
            *filePrinter, pcp::hosts::PrinterReport::Kind::file, printer, courseNow);
    }
    if (report) report->setTexts(hostTexts);
    pcp::platform::PrinterDestination* destination = report.get();
    pc.printer.attach(destination);
    const auto tellOnStandardError = [](const std::string& line) {
        std::cerr << "pcprimer: " << line << "\n";
    };
    const auto pollPrinters = [&] {
        if (report) report->poll();
        if (lpPrinter) lpPrinter->poll();
    };
    // At the end (the host has given the screen back): the last printout is handed over,
    // the spooler gets graceUs to finish its jobs and is left the ones it has not, then one
    // line says where the printouts went. A quit is not kept waiting for a slow spooler.
    const auto sumUp = [&](int64_t graceUs) {
        if (!report) return;
        report->onNotice(tellOnStandardError);
        report->endPrintout();
        if (lpPrinter) lpPrinter->finish(graceUs);
        if (const std::string left = report->leftAtEndLine(); !left.empty())
            tellOnStandardError(left);
        if (!report->summary().empty()) std::cerr << "pcprimer: " << report->summary() << "\n";
    };
    constexpr int64_t quitGraceUs = 300'000;
    // A script's virtual time runs far ahead of the spooler's: its jobs get longer, so what
    // it printed last is told for what it became.
    constexpr int64_t scriptEndGraceUs = 3'000'000;

    pcp::course::Course course(pc, components);

    if (options.host == HostChoice::headless) {
        pcp::hosts::HeadlessHost host(std::move(script), std::cout, components.keyboard, &course.st,
                                      &components.keyboard, font.get());
        host.setPrinterDestination(destination);
        if (report) report->onNotice(tellOnStandardError);
        ExtrasHost extras(host, pollPrinters);
        pc.setHost(&extras);
        const bool ran = pcp::hosts::runCourse(course);
        pc.setHost(nullptr);
        std::cout.flush();
        sumUp(scriptEndGraceUs);
        return pcp::hosts::finishRun(pc, ran);
    }

    // A terminal that cannot show the course is told so before anything else starts.
    if (options.host == HostChoice::terminal ||
        (options.host == HostChoice::automatic && !displayAvailable())) {
        if (const std::string why =
                pcp::terminal::TerminalHost::unusableTerminal(std::getenv("TERM"));
            !why.empty()) {
            std::cerr << "pcprimer: " << why << "\n";
            return 2;
        }
    }

#if PCPRIMER_WITH_SDL
    // Before any of SDL starts, the sound included.
    pcp::sdl::SdlHost::keepHelperProcessesAway();
    pcp::audio::AudioOut audio;
    if (!options.noSound) {
        std::string why;
        if (!audio.open(why)) std::cerr << "pcprimer: no sound (" << why << "); going on silent\n";
    }
    pcp::audio::AudioOut* sound = audio.isOpen() ? &audio : nullptr;

    const bool tryWindow = options.host == HostChoice::window ||
                           (options.host == HostChoice::automatic && displayAvailable());
    if (tryWindow) {
        pcp::sdl::SdlHost window(components.keyboard, font.get(), sound);
        window.setTexts(hostTexts);
        std::string why;
        if (window.start(why)) {
            // A lost printout shows in the title for a while, and on standard error.
            if (report)
                report->onNotice([&window, &tellOnStandardError](const std::string& line) {
                    window.notice(line);
                    tellOnStandardError(line);
                });
            ExtrasHost host(window, pollPrinters);
            pc.setHost(&host);
            const bool ran = pcp::hosts::runCourse(course);
            pc.setHost(nullptr);
            window.stop();
            sumUp(quitGraceUs);
            return pcp::hosts::finishRun(pc, ran);
        }
        std::cerr << "pcprimer: " << why << "; using the terminal\n";
    }
#else
    if (options.host == HostChoice::window)
        std::cerr << "pcprimer: this program was built without the window host; using the "
                     "terminal\n";
#endif
    if (const std::string why = pcp::terminal::TerminalHost::unusableTerminal(std::getenv("TERM"));
        !why.empty()) {
        std::cerr << "pcprimer: " << why << "\n";
        return 2;
    }
    pcp::terminal::TerminalHost terminal(components.keyboard);
    terminal.followEdition(&course.st.foreignEdition);
    terminal.setTexts(hostTexts);
    if (!terminal.start()) {
        std::cerr << "pcprimer: " << terminal.startError() << "\n";
        return 1;
    }
    // A lost printout shows on the hint line while the course runs, and on standard error
    // once the terminal is given back.
    std::vector<std::string> told;
    if (report)
        report->onNotice([&terminal, &told](const std::string& line) {
            terminal.notice(line);
            told.push_back(line);
        });
    ExtrasHost host(terminal, pollPrinters);
#if PCPRIMER_WITH_SDL
    host.setAudio(sound);
#endif
    host.setHeld([&terminal] { return terminal.courseHeld(); });
    pc.setHost(&host);
    const bool ran = pcp::hosts::runCourse(course);
    pc.setHost(nullptr);
    terminal.stop();
    for (const std::string& line : told)
        tellOnStandardError(line);
    sumUp(quitGraceUs);
    return pcp::hosts::finishRun(pc, ran);
}
