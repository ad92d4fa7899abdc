// SPDX-License-Identifier: GPL-2.0-or-later
// pcprimer in a browser: the page passes its options (from the address) as arguments; the
// course data is built into the program.
#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "components/components.h"
#include "course/course.h"
#include "hosts/common/directory_file_store.h"
#include "hosts/common/file_printer.h"
#include "hosts/common/machine.h"
#include "hosts/common/run_course.h"
#include "hosts/web/web_host.h"
#include "platform/pc.h"

namespace {

// The editions built into the program, each in /data/EDITION.
constexpr const char* editions[] = {"us", "de"};

// What the course gets when the page passes no arguments: the US edition in colour, with sound and
// printing on, in real time.
struct WebOptions {
    std::string edition = "us";
    bool mono = false;
    bool sound = true;
    bool printer = true;
    bool virtualTime = false;
    // Stays empty unless a --clock value parses, so a bad clock is handed to setUpPc just as a
    // missing one is.
    std::optional<pcp::platform::DateTime> clock;
    int64_t localMicros = 0;
};

// The page's arguments: --edition=us|de, --mono, --no-sound, --printer=none, --virtual-time,
// --clock=YYYY-MM-DDTHH:MM:SS (or with a space), --local-time=MICROSECONDS.
WebOptions parseArguments(const std::vector<std::string>& args) {
    // Arguments are taken in order, so a repeated option's last usable value wins. A value that
    // cannot be used is reported and leaves the earlier one in place; an argument that matches no
    // option is passed over silently.
    WebOptions o;
    for (const std::string& arg : args) {
        if (arg.rfind("--edition=", 0) == 0) {
            const std::string edition = arg.substr(10);
            bool known = false;
            // The name becomes part of the data path in main, so only a listed edition is
            // accepted.
            for (const char* e : editions) known = known || edition == e;
            if (known) o.edition = edition;
            else std::fprintf(stderr, "pcprimer: no edition %s; the US one it is\n",
                              edition.c_str());
        } else if (arg == "--mono") o.mono = true;
        else if (arg == "--no-sound") o.sound = false;
        else if (arg == "--printer=none") o.printer = false;
        else if (arg == "--virtual-time") o.virtualTime = true;
        else if (arg.rfind("--clock=", 0) == 0) {
            std::string text = arg.substr(8);
            // The date fills indexes 0 to 9, so 1990-05-01T08:30:00 has its T at index 10 and is
            // parsed as 1990-05-01 08:30:00. The size check keeps a shorter text from being
            // indexed past its end.
            if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
            pcp::platform::DateTime t;
            if (pcp::app::parseClock(text, t)) {
                o.clock = t;
            } else {
                std::fprintf(stderr, "pcprimer: clock %s is not YYYY-MM-DDTHH:MM:SS\n",
                             arg.c_str() + 8);
                pcp::web::notice("clock", arg.substr(8));
            }
        } else if (arg.rfind("--local-time=", 0) == 0) {
            const std::string text = arg.substr(13);
            int64_t micros = 0;
            const auto [end, fault] =
                std::from_chars(text.data(), text.data() + text.size(), micros);
            // from_chars stops at the first character that is no digit and still reports success:
            // 12x gives 12 with end at the x. Only an end at the end of the text proves that all
            // of it was the number. A number too big for int64_t comes back as a fault.
            if (fault == std::errc{} && end == text.data() + text.size() && !text.empty())
                o.localMicros = micros;
            else std::fprintf(stderr, "pcprimer: local time %s is not a number of microseconds\n",
                              text.c_str());
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const WebOptions options = parseArguments(std::vector<std::string>(argv + 1, argv + argc));

    pcp::hosts::DirectoryFileStore files("/data/" + options.edition);
    pcp::platform::Pc pc;
    pcp::hosts::setUpPc(pc, files,
                        {.mono = options.mono, .clock = options.clock,
                         .localMicros = options.localMicros});

    pcp::components::Components components(pc);
    std::string error;
    if (!pcp::components::loadComponentImages(components, error)) {
        std::fprintf(stderr, "pcprimer: course data: %s\n", error.c_str());
        pcp::web::notice("stopped", error);
        return 1;
    }
    pcp::web::PagePrinter pagePrinter;
    pcp::web::NoPagePrinter absentPrinter;
    // Both printers live until main returns, whichever is attached. The cast gives the two
    // branches a common pointer type, which the conditional needs.
    pc.printer.attach(options.printer
                          ? static_cast<pcp::platform::PrinterDestination*>(&pagePrinter)
                          : &absentPrinter);

    pcp::course::Course course(pc, components);
    pcp::web::WebHost host(components.keyboard, options.sound, options.virtualTime);
    // Set before the course runs, since the browser gets its turns through the host's poll().
    pc.setHost(&host);
    // The course ends only when it is left (Ctrl+Q) or its data cannot be used; the page says
    // what that means in a browser.
    const bool ran = pcp::hosts::runCourse(course);
    const int status = pcp::hosts::finishRun(pc, ran);
    pcp::web::notice("stopped", ran ? "left" : "ended");
    return status;
}
