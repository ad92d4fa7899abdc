// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace pcp::app {

// Turns command-line arguments into an Options value, led by one table that pairs each option with
// how it takes a value and a small function that stores it. parseOptions finds the table entry for
// an argument, fetches its value and runs that function on a local Options; rules that span two
// options wait until the loop is done, and the caller's object is written last. parseClock serves
// the --clock entry: it insists on the exact 19-character shape before converting digits, and
// leaves its output alone on failure. The help text draws its option list from the same table.
bool parseClock(const std::string& text, platform::DateTime& out) {
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // In "1985-06-03 09:00:00" positions 4 and 7 hold dashes, 10 the space, 13 and 16 colons;
        // the other places must be digits.
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep) {
            const char want = i == 10 ? ' ' : (i < 10 ? '-' : ':');
            if (c != want) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // The shape check has left digits in each slot read here, so stoi cannot throw: num(5, 2) on
    // "1985-06-03 09:00:00" reads "06" and gives 6.
    const auto num = [&](int at, int n) { return std::stoi(text.substr(at, n)); };
    platform::DateTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    // No lower bounds are needed for the time, since a slot of bare digits cannot be negative. A
    // leap second, 60, is refused.
    if (!platform::validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return false;
    out = t;
    return true;
}

namespace {

// What an option does with its value (the empty string for one that takes none); false with
// a one-line reason.
using Apply = bool (*)(Options&, const std::string& value, std::string& error);

// A row with shown set must have help set too: optionList builds a string_view from help without
// testing it for null.
struct OptionSpec {
    const char* name;
    // With nothing, an attached "=value" is an error; with value, it may be attached or be the
    // next argument; with anything, an attached value is dropped and the next argument is left for
    // its own turn.
    enum class Takes { nothing, value, anything } takes; // anything: a value is ignored
    Apply apply;
    const char* shown = nullptr; // as the help lists it; not listed without
    const char* help = nullptr;  // its lines, '\n' between
};

// Returning false lets a caller set the reason and leave in one return statement, or use the call
// as the last operand of an ||.
bool fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

// The command line: parsing and the help's list of options both come from it.
const OptionSpec optionTable[] = {
    {"--window", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) { return o.host = HostChoice::window, true; },
     "--window", "show the PC in a desktop window"},
    {"--terminal", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) {
         // The comma operator stores the choice, then yields true. The host options share one
         // field, so the last given wins: "--window --terminal" ends as terminal.
         return o.host = HostChoice::terminal, true;
     },
     "--terminal", "show the PC in this terminal (80 x 25 or larger)"},
    {"--headless", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) {
         return o.host = HostChoice::headless, true;
     },
     "--headless", "run without a screen, driven by --script FILE"},
    {"--script", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string&) { return o.script = v, true; }},
    {"--mono", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) { return o.mono = true; }, "--mono",
     "a monochrome display adapter instead of colour"},
    {"--display", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string& error) {
         // The assignment's own value, true, is the success result.
         if (v == "40") return o.display40 = true;
         return v == "80" || fail(error, "--display takes 40 or 80");
     },
     "--display 40", "a 40-column display, which the course cannot use"},
    {"--edition", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string& error) {
         if (v != "us" && v != "de") return fail(error, "--edition takes us or de");
         return o.edition = v, true;
     },
     "--edition us|de",
     "the course in US English (us) or in German, on a German\n"
     "keyboard (de); by default the one of the locale's language\n"
     "(LC_ALL, LC_MESSAGES, LANG), else us"},
    {"--data", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string&) { return o.dataDir = v, true; },
     "--data DIR", "the course data directory (instead of the edition's)"},
    {"--printer", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string& error) {
         // "--printer=" arrives here as an empty string, which would otherwise be taken as a file
         // name.
         if (v.empty()) return fail(error, "--printer needs a file, lp or none");
         return o.printer = v, true;
     },
     "--printer DEST", "where printouts go: a file, lp (the print spooler) or none"},
    {"--clock", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string& error) {
         platform::DateTime t;
         // Shape and calendar faults get one message, a year out of range another, so the range is
         // tested only on a time that parsed. Both limits are themselves accepted.
         if (!parseClock(v, t))
             return fail(error, "--clock takes \"YYYY-MM-DD HH:MM:SS\", not \"" + v + "\"");
         // The years the PC's clock and DOS can hold, and the course's DATE takes.
         if (t.year < minClockYear || t.year > maxClockYear)
             return fail(error, "--clock takes a year from " + std::to_string(minClockYear) +
                                    " to " + std::to_string(maxClockYear) + ", not " +
                                    std::to_string(t.year));
         return o.clock = t, true;
     },
     "--clock WHEN", "the course clock's starting date and time (1980 to 2099)"},
    {"--no-sound", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) { return o.noSound = true; }, "--no-sound",
     "keep the PC speaker quiet"},
    {"--font", OptionSpec::Takes::value,
     [](Options& o, const std::string& v, std::string&) { return o.font = v, true; },
     "--font FILE", "a PSF font for the window and pictures"},
    {"--set-host-clock", OptionSpec::Takes::nothing,
     [](Options& o, const std::string&, std::string&) { return o.setHostClock = true; },
     "--set-host-clock", "let the course's DATE and TIME set this computer's clock"},
    {"--help", OptionSpec::Takes::anything,
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
    {"-h", OptionSpec::Takes::anything,
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
    {"--version", OptionSpec::Takes::anything,
     [](Options& o, const std::string&, std::string&) { return o.version = true; }},
};

// The help's list of options: each name in a column of its own, its lines beside it.
std::string optionList() {
    constexpr std::size_t column = 18;
    std::string out;
    for (const OptionSpec& spec : optionTable) {
        if (spec.shown == nullptr) continue;
        std::string name = spec.shown;
        // Pads to 18 characters, yet keeps at least one space after a longer name:
        // "--set-host-clock" has 16 and gains two, while a name of 18 would become 19 wide.
        name.resize(std::max(column, name.size() + 1), ' ');
        std::string_view help = spec.help;
        bool first = true;
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            // Later lines of an entry get blanks in place of the name, so the three lines for
            // --edition align.
            out += "  " + (first ? name : std::string(column, ' '));
            out += help.substr(0, end);
            out += '\n';
            first = false;
            // The last line needs its own case: npos + 1 wraps to 0, which would return the same
            // text and never end the loop.
            help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
        }
    }
    return out;
}

} // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Kept optional so that "--data=" (an empty value) differs from "--data" (value still to
        // come).
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            // Only the first '=' splits, so "--data=a=b" gives the value "a=b".
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : optionTable)
            if (arg == s.name) spec = &s;
        if (spec == nullptr) return fail(error, "unknown option " + args[i]);
        std::string v;
        switch (spec->takes) {
        case OptionSpec::Takes::nothing:
            if (inlineValue) return fail(error, arg + " takes no value");
            break;
        case OptionSpec::Takes::value:
            // An attached value wins; otherwise the next argument is taken as it stands, even one
            // starting with dashes, and stepping i keeps the loop from reading it as an option.
            if (inlineValue) v = *inlineValue;
            else if (i + 1 >= args.size()) return fail(error, arg + " needs a value");
            else v = args[++i];
            break;
        case OptionSpec::Takes::anything:
            break;
        }
        // The entry's function has already filled in the reason.
        if (!spec->apply(o, v, error)) return false;
    }
    // Checked after the loop so that --script may come before or after --headless. Help and
    // version are let through because main prints them and exits before it needs a script.
    if (o.host == HostChoice::headless && o.script.empty() && !o.help && !o.version)
        return fail(error, "--headless needs --script FILE");
    if (!o.script.empty() && o.host != HostChoice::headless)
        return fail(error, "--script goes with --headless");
    out = o;
    return true;
}

// The synopsis at the top is written by hand, while the list below comes from optionTable; a new
// option has to be added to both.
std::string usageText(const std::string& printerPath) {
    return "Usage: pcprimer [--window | --terminal | --headless --script FILE] [--mono]\n"
           "                [--display 40] [--edition us|de] [--data DIR]\n"
           "                [--printer FILE|lp|none]\n"
           "                [--clock \"YYYY-MM-DD HH:MM:SS\"] [--no-sound] [--font FILE]\n"
           "                [--set-host-clock] [--help] [--version]\n"
           "\n"
           "A self-paced course for newcomers to a DOS personal computer.\n"
           "\n" +
           optionList() +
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
