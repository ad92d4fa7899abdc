// SPDX-License-Identifier: GPL-2.0-or-later
// The command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/course_clock.h"

namespace pcp::app {

enum class HostChoice { automatic, window, terminal, headless };

struct Options {
    HostChoice host = HostChoice::automatic;
    std::string script;
    bool mono = false;
    bool display40 = false;
    std::optional<std::string> edition; // "us" or "de"; by default the locale's
    std::optional<std::string> dataDir;
    std::optional<std::string> printer; // a file, "lp" or "none"
    std::optional<platform::DateTime> clock;
    bool noSound = false;
    std::optional<std::string> font;
    bool setHostClock = false;
    bool help = false;
    bool version = false;
};

// The years --clock takes: those the PC's clock can hold.
inline constexpr int minClockYear = 1980;
inline constexpr int maxClockYear = 2099;

// Parses argv[1..]; false with a one-line reason on a bad command line.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// "YYYY-MM-DD HH:MM:SS" with a real date and time.
bool parseClock(const std::string& text, platform::DateTime& out);

std::string usageText(const std::string& printerPath);

} // namespace pcp::app
