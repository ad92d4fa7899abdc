// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/data_directory.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace pcp::hosts {

namespace fs = std::filesystem;

namespace {

// The kernel's link is asked first because argv0 may be a bare name that the shell found through
// PATH, which says nothing of the directory. An empty result means the place is unknown, and
// findDataDirectory then skips the installed data.
fs::path executableDirectory(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.parent_path();
    // Without /proc: the path the program was started by, when it names one.
    if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
        // A relative argv0 is resolved against the current directory, so this works only while the
        // process has not changed it since it was started.
        const fs::path resolved = fs::weakly_canonical(fs::path(argv0), ec);
        if (!ec) return resolved.parent_path();
    }
    return {};
}

// The empty path must be refused first: joined with the file name it would become a relative path
// and test the current directory. Errors while looking count as no data, since the error code is
// not read.
bool holdsCourseData(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / "SCOREADU.CIM", ec);
}

} // namespace

std::optional<std::string> findDataDirectory(std::optional<std::string> option, const char* argv0,
                                             const char* buildDataRoot,
                                             const std::string& edition) {
    // Returned unchecked and before the edition is looked at, so findEditionData never reaches its
    // fallback when this option is given.
    if (option) return *option;
    // An edition is a plain name; anything else names no directory of ours.
    if (edition.empty() || edition.find_first_of("/.") != std::string::npos) return std::nullopt;
    const fs::path exeDir = executableDirectory(argv0);
    // The ".." is folded away as text, so /usr/bin gives /usr/share/pcprimer/us.
    const fs::path installed =
        exeDir.empty() ? fs::path()
                       : (exeDir / ".." / "share" / "pcprimer" / edition).lexically_normal();
    if (holdsCourseData(installed)) return installed.string();
    const fs::path build =
        buildDataRoot != nullptr ? fs::path(buildDataRoot) / edition : fs::path();
    if (holdsCourseData(build)) return build.string();
    return std::nullopt;
}

std::optional<std::string> findEditionData(std::optional<std::string> dataOption,
                                           std::optional<std::string> askedEdition,
                                           const std::string& localeEdition, const char* argv0,
                                           const char* buildDataRoot, std::string* edition) {
    const std::string wanted = askedEdition.value_or(localeEdition);
    // Set before the search, so the caller learns the edition even when no data turns up.
    if (edition != nullptr) *edition = wanted;
    std::optional<std::string> dir = findDataDirectory(dataOption, argv0, buildDataRoot, wanted);
    // Only a locale's guess may give way; an edition asked for by name and not found stays not
    // found. With "us" wanted, the same search would merely run twice.
    if (!dir && !askedEdition && wanted != "us") {
        dir = findDataDirectory(std::nullopt, argv0, buildDataRoot, "us");
        if (edition != nullptr) *edition = "us";
    }
    return dir;
}

std::string editionOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* locale = nullptr;
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    if (locale == nullptr) return "us";
    // The third character is checked so that a longer code such as "den_CA" does not pass for
    // German; the size test comes first, so a bare "de" is not read past its end.
    const std::string_view name(locale);
    // The language code ends at the territory, the code set or the modifier.
    const bool german = name.starts_with("de") &&
                        (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
    return german ? "de" : "us";
}

std::string editionOfEnvironment() {
    return editionOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string defaultPrinterPath() {
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            // The entry lives in storage the C library may reuse on a later lookup, so its
            // directory is copied into base right away.
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return (base / "pcprimer" / "printout.txt").string();
}

} // namespace pcp::hosts
