// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "coursec/compare.h"
#include "coursec/course_build.h"
#include "coursec/show.h"
#include "platform/video.h"
#include "render/screen_image.h"

namespace pcp::coursec {

namespace {

constexpr const char* usageText = "usage: coursec build --out DIR FILE...\n"
                                  "       coursec check FILE...\n"
                                  "       coursec show [--mono] [--png FILE] MODULE PAGE FILE...\n"
                                  "       coursec compare DIR DIR\n";

// Returns the exit code so that callers can report a bad command line and leave in one statement.
// Faults in the sources or the output end in exitFailed instead.
int usage(std::ostream& err, const std::string& problem) {
    err << "coursec: " << problem << "\n" << usageText;
    return exitUsage;
}

// The whole text has to be a number from lo to hi, both included: with 1 to 9, "7" is taken, while
// "7x", "", "+7" and "10" are refused, as is a value too big for an int. out is written on success
// only.
bool parseNumber(const std::string& text, int lo, int hi, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        return false;
    out = value;
    return true;
}

bool readSources(std::span<const std::string> paths, std::vector<SourceText>& sources,
                 std::ostream& err) {
    for (const std::string& path : paths) {
        std::error_code ec;
        // Tested first because opening a directory as a file can succeed on some systems. With ec
        // nothing is thrown: a path that doesn't exist gives false here and is reported when the
        // open fails.
        if (std::filesystem::is_directory(path, ec)) {
            err << "coursec: cannot read " << path << ": it is a directory\n";
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        // An empty file is accepted: inserting no characters sets the fail bit on text, not on in,
        // so the source is an empty string.
        if (!in || in.bad()) {
            err << "coursec: cannot read " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
        sources.push_back({path, text.str()});
    }
    return true;
}

// Reads and compiles the sources; prints the errors. False when there were any.
bool compile(std::span<const std::string> paths, CompiledCourse& course, std::ostream& err,
             int& status) {
    std::vector<SourceText> sources;
    if (!readSources(paths, sources, err)) {
        status = exitFailed;
        return false;
    }
    // course is assigned even when there are errors, and all of them are printed before giving up.
    // status is set on failure alone, so callers start it at exitOk.
    course = compileSources(sources);
    for (const Diagnostic& d : course.errors)
        err << formatDiagnostic(d) << "\n";
    if (!course.errors.empty()) {
        status = exitFailed;
        return false;
    }
    return true;
}

// Run by build and check after a compile without errors. show leaves it out, so it can draw a page
// from files that would not meet these requirements.
bool requirementsMet(const CompiledCourse& course, std::ostream& err) {
    const std::vector<std::string> messages = checkCourseRequirements(course);
    for (const std::string& m : messages)
        err << "coursec: " << m << "\n";
    return messages.empty();
}

int build(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size()) return usage(err, "--out needs a directory");
            // Takes the next argument as it stands, even one that starts with --, and the ++i
            // keeps it from being read as a source file. A repeated --out replaces the earlier
            // one.
            dir = args[++i];
        } else if (args[i].starts_with("--")) {
            return usage(err, "unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (dir.empty()) return usage(err, "build needs --out DIR");
    if (files.empty()) return usage(err, "build needs at least one source file");
    CompiledCourse course;
    int status = exitOk;
    // Both checks come before the write, so a course with faults leaves the directory untouched.
    if (!compile(files, course, err, status)) return status;
    if (!requirementsMet(course, err)) return exitFailed;
    std::string error;
    if (!writeDataDirectory(dir, course, error)) {
        err << "coursec: " << error << "\n";
        return exitFailed;
    }
    out << "coursec: wrote " << course.modules.size() << " modules to " << dir << "\n";
    return exitOk;
}

int check(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // args goes to compile() whole as the file list, so options have to be turned away first.
    for (const std::string& a : args)
        if (a.starts_with("--")) return usage(err, "unknown option " + a);
    if (args.empty()) return usage(err, "check needs at least one source file");
    CompiledCourse course;
    int status = exitOk;
    if (!compile(args, course, err, status)) return status;
    if (!requirementsMet(course, err)) return exitFailed;
    out << "coursec: " << course.modules.size() << " modules checked, no errors\n";
    return exitOk;
}

int show(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Display display = Display::colour;
    std::string png;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mono") {
            display = Display::mono;
        } else if (args[i] == "--png") {
            if (i + 1 >= args.size()) return usage(err, "--png needs a file name");
            png = args[++i];
        } else if (args[i].starts_with("--")) {
            return usage(err, "unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    // Options may stand anywhere because they are taken out first; what remains is read by
    // position. "show 2 14 --mono a.course" gives module 2, page 14 and the files from index 2 on.
    // With fewer than three, there would be no file to compile.
    if (positional.size() < 3) return usage(err, "show needs MODULE PAGE FILE...");
    int module = 0, page = 0;
    if (!parseNumber(positional[0], 1, 9, module))
        return usage(err, "MODULE must be 1 to 9, not " + positional[0]);
    if (!parseNumber(positional[1], 1, 125, page))
        return usage(err, "PAGE must be 1 to 125, not " + positional[1]);
    CompiledCourse course;
    int status = exitOk;
    const std::span<const std::string> files(positional.begin() + 2, positional.end());
    if (!compile(files, course, err, status)) return status;
    const ParsedModule* m = course.find(module);
    if (!m) {
        err << "coursec: module " << module << " is not in the given files\n";
        return exitFailed;
    }
    // A note and not a failure: the page is still drawn, and the exit code stays exitOk unless the
    // PNG can't be written.
    if (!m->data.pages.contains(page))
        err << "coursec: page " << page << " of module " << module
            << " is not given; it draws nothing\n";
    platform::Video video;
    drawPage(m->data, page, display, video);
    if (png.empty()) {
        out << screenText(video);
        return exitOk;
    }
    std::string error;
    if (!render::writePng(png, render::renderScreen(video), error)) {
        err << "coursec: cannot write " << png << ": " << error << "\n";
        return exitFailed;
    }
    return exitOk;
}

// The *.course files of an edition's directory, in name order.
bool editionSources(const std::string& dir, std::vector<std::string>& paths, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        err << "coursec: " << dir << " is not a directory of course sources\n";
        return false;
    }
    // If the directory can't be opened, ec is set and the iterator is already at its end, so the
    // loop does nothing and the test after it reports the error. Subdirectories are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".course") paths.push_back(entry.path().string());
    if (ec) {
        err << "coursec: cannot read " << dir << ": " << ec.message() << "\n";
        return false;
    }
    // Directory order is unspecified; sorting fixes the order in which the sources are read and
    // compiled.
    std::sort(paths.begin(), paths.end());
    return true;
}

// Two editions: every fault of each (texts that overflow their units among them), then what
// one has and the other lacks. Exit 0 only when there is nothing to report.
int compare(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    for (const std::string& a : args)
        if (a.starts_with("--")) return usage(err, "unknown option " + a);
    if (args.size() != 2) return usage(err, "compare needs two edition directories");
    CompiledCourse editions[2];
    bool clean = true;
    // Unlike compile(), this prints the errors to out, as part of the report, and goes on to the
    // second edition after faults in the first. A directory or file that can't be read still ends
    // the run.
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> paths;
        if (!editionSources(args[static_cast<std::size_t>(i)], paths, err)) return exitFailed;
        std::vector<SourceText> sources;
        if (!readSources(paths, sources, err)) return exitFailed;
        editions[i] = compileSources(sources);
        for (const Diagnostic& d : editions[i].errors) out << formatDiagnostic(d) << "\n";
        clean = clean && editions[i].errors.empty();
    }
    const std::vector<std::string> lines =
        compareEditions(editions[0], args[0], editions[1], args[1]);
    for (const std::string& line : lines) out << "coursec: " << line << "\n";
    // A fault in either edition counts even when the two match, so editions that share the same
    // fault still give exitFailed.
    if (clean && lines.empty()) {
        out << "coursec: " << args[0] << " and " << args[1] << " have the same pages and units\n";
        return exitOk;
    }
    return exitFailed;
}

} // namespace

int runCoursec(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "no command");
    // front() needs an element, which the test above guarantees. rest may be empty; the commands
    // check for that themselves.
    const std::string& command = args.front();
    const auto rest = args.subspan(1);
    if (command == "build") return build(rest, out, err);
    if (command == "check") return check(rest, out, err);
    if (command == "show") return show(rest, out, err);
    if (command == "compare") return compare(rest, out, err);
    // Help that was asked for goes to out with exitOk, whereas the same text after a mistake goes
    // to err with exitUsage.
    if (command == "--help" || command == "-h" || command == "help") {
        out << usageText;
        return exitOk;
    }
    return usage(err, "unknown command " + command);
}

} // namespace pcp::coursec
