// SPDX-License-Identifier: GPL-2.0-or-later
// The two editions of the course data: the first one, marked "USA", and the foreign ones,
// marked with anything else.
#pragma once

#include <string_view>

namespace pcp::course {

// The marker of the start screens' data, read as wide as its unit.
constexpr bool isForeignEditionMarker(std::string_view marker) {
    return marker != "USA" && marker != "usa";
}

} // namespace pcp::course
