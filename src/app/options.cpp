// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <cstdio>

namespace pcp::app {

bool parseClock(const std::string& text, platform::DateTime& out) {
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep) {
            const char want = i == 10 ? ' ' : (i < 10 ? '-' : ':');
            if (c != want) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    const auto num = [&](int at, int n) { return std::stoi(text.substr(at, n)); };
    platform::DateTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    if (!platform::validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return false;
    out = t;
    return true;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        const auto value = [&](std::string& into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        const auto flag = [&](bool& into) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            into = true;
            return true;
        };
        std::string v;
        if (arg == "--window") {
            if (inlineValue) return error = arg + " takes no value", false;
            o.host = HostChoice::window;
        } else if (arg == "--terminal") {
            if (inlineValue) return error = arg + " takes no value", false;
            o.host = HostChoice::terminal;
        } else if (arg == "--headless") {
            if (inlineValue) return error = arg + " takes no value", false;
            o.host = HostChoice::headless;
        } else if (arg == "--script") {
            if (!value(o.script)) return false;
        } else if (arg == "--mono") {
            if (!flag(o.mono)) return false;
        } else if (arg == "--display") {
            if (!value(v)) return false;
            if (v == "40")
                o.display40 = true;
            else if (v != "80")
                return error = "--display takes 40 or 80", false;
        } else if (arg == "--edition") {
            if (!value(v)) return false;
            if (v != "us" && v != "de") return error = "--edition takes us or de", false;
            o.edition = v;
        } else if (arg == "--data") {
            if (!value(v)) return false;
            o.dataDir = v;
        } else if (arg == "--printer") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--printer needs a file, lp or none", false;
            o.printer = v;
        } else if (arg == "--clock") {
            if (!value(v)) return false;
            platform::DateTime t;
            if (!parseClock(v, t))
                return error = "--clock takes \"YYYY-MM-DD HH:MM:SS\", not \"" + v + "\"", false;
            // The years the PC's clock and DOS can hold, and the course's DATE takes.
            if (t.year < minClockYear || t.year > maxClockYear)
                return error = "--clock takes a year from " + std::to_string(minClockYear) +
                               " to " + std::to_string(maxClockYear) + ", not " +
                               std::to_string(t.year),
                       false;
            o.clock = t;
        } else if (arg == "--no-sound") {
            if (!flag(o.noSound)) return false;
        } else if (arg == "--font") {
            if (!value(v)) return false;
            o.font = v;
        } else if (arg == "--set-host-clock") {
            if (!flag(o.setHostClock)) return false;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else {
            error = "unknown option " + args[i];
            return false;
        }
    }
    if (o.host == HostChoice::headless && o.script.empty() && !o.help && !o.version) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!o.script.empty() && o.host != HostChoice::headless) {
        error = "--script goes with --headless";
        return false;
    }
    out = o;
    return true;
}

std::string usageText(const std::string& printerPath) {
    return "Usage: pcprimer [--window | --terminal | --headless --script FILE] [--mono]\n"
           "                [--display 40] [--edition us|de] [--data DIR]\n"
           "                [--printer FILE|lp|none]\n"
           "                [--clock \"YYYY-MM-DD HH:MM:SS\"] [--no-sound] [--font FILE]\n"
           "                [--set-host-clock] [--help] [--version]\n"
           "\n"
           "A self-paced course for newcomers to a DOS personal computer.\n"
           "\n"
           "  --window          show the PC in a desktop window\n"
           "  --terminal        show the PC in this terminal (80 x 25 or larger)\n"
           "  --headless        run without a screen, driven by --script FILE\n"
           "  --mono            a monochrome display adapter instead of colour\n"
           "  --display 40      a 40-column display, which the course cannot use\n"
           "  --edition us|de   the course in US English (us) or in German, on a German\n"
           "                    keyboard (de); by default the one of the locale's language\n"
           "                    (LC_ALL, LC_MESSAGES, LANG), else us\n"
           "  --data DIR        the course data directory (instead of the edition's)\n"
           "  --printer DEST    where printouts go: a file, lp (the print spooler) or none\n"
           "  --clock WHEN      the course clock's starting date and time (1980 to 2099)\n"
           "  --no-sound        keep the PC speaker quiet\n"
           "  --font FILE       a PSF font for the window and pictures\n"
           "  --set-host-clock  let the course's DATE and TIME set this computer's clock\n"
           "\n"
           "Keys: PgDn next page, PgUp previous page, Esc course menu, Ctrl+PgUp first page\n"
           "of the module, Ctrl+S sound on/off, Ctrl+Q quit. In a terminal, Ctrl+] followed\n"
           "by c, n, s (Caps, Num, Scroll Lock), l, r, t, a (Shift, Ctrl, Alt alone),\n"
           "d (Ctrl+Alt+Del), b (Ctrl+Break), p (Shift+PrtSc), z (suspend, as Ctrl+Z does\n"
           "in a shell) or q (quit). On a German keyboard Ctrl+] is Strg+Alt Gr+9.\n"
           "\n"
           "Printouts go to " +
           printerPath + " unless --printer says otherwise.\n";
}

} // namespace pcp::app
