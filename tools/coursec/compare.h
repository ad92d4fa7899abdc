// SPDX-License-Identifier: GPL-2.0-or-later
// Two editions of the course side by side, for a translator: what one has that the other
// lacks.
#pragma once

#include <string>
#include <vector>

#include "coursec/course_build.h"

namespace pcp::coursec {

// One line per difference, module by module: a module, page, unit or text record (a `text`
// block) given in one edition only. nameA and nameB name the editions in the lines.
std::vector<std::string> compareEditions(const CompiledCourse& a, const std::string& nameA,
                                         const CompiledCourse& b, const std::string& nameB);

} // namespace pcp::coursec
