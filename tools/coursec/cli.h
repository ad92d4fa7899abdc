// SPDX-License-Identifier: GPL-2.0-or-later
// The coursec command line: build, check, show and compare.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace pcp::coursec {

inline constexpr int exitOk = 0;
inline constexpr int exitFailed = 1; // faulty sources, unmet requirements, I/O errors
inline constexpr int exitUsage = 2;

// Runs one command; args excludes the program name.
int runCoursec(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace pcp::coursec
