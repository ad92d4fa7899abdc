// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program finds its course data and puts its printouts.
#pragma once

#include <optional>
#include <string>

namespace pcp::hosts {

// The course data directory: the --data option when given (start-up then reports what it
// lacks); else ../share/pcprimer/us beside the executable, then the build tree's data
// directory, whichever holds SCOREADU.CIM first; nothing when neither does.
std::optional<std::string> findDataDirectory(std::optional<std::string> option, const char* argv0,
                                             const char* buildDataDir);

// $XDG_DATA_HOME/pcprimer/printout.txt, else ~/.local/share/pcprimer/printout.txt.
std::string defaultPrinterPath();

} // namespace pcp::hosts
