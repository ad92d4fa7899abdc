// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program finds its course data and puts its printouts.
#pragma once

#include <optional>
#include <string>

namespace pcp::hosts {

// The course data directory of an edition ("us", "de"): the --data option when given
// (start-up then reports what it lacks); else ../share/pcprimer/EDITION beside the
// executable, then EDITION in the build tree's data directory, whichever holds SCOREADU.CIM
// first; nothing when neither does.
std::optional<std::string> findDataDirectory(std::optional<std::string> option, const char* argv0,
                                             const char* buildDataRoot,
                                             const std::string& edition);

// The data of the edition asked for (--edition), else of the locale's edition, which gives
// way to the US one when it is not there; --data wins over both. edition, when given, gets
// the edition in effect: the one whose data was found (with --data, the one asked for or the
// locale's), so the hosts speak the learner's language around the course.
std::optional<std::string> findEditionData(std::optional<std::string> dataOption,
                                           std::optional<std::string> askedEdition,
                                           const std::string& localeEdition, const char* argv0,
                                           const char* buildDataRoot,
                                           std::string* edition = nullptr);

// The edition whose language the locale names: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides; "de" for German (de, de_DE.UTF-8, de_AT, ...), else
// "us".
std::string editionOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
std::string editionOfEnvironment();

// $XDG_DATA_HOME/pcprimer/printout.txt, else ~/.local/share/pcprimer/printout.txt.
std::string defaultPrinterPath();

} // namespace pcp::hosts
