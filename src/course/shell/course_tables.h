// SPDX-License-Identifier: GPL-2.0-or-later
// The numbers about every module's table that the start-up, the data checks and the tests
// share: one list each, so that what the checks accept is what the course shows.
#pragma once

#include <array>
#include <cstdint>

#include "course/shell/course_state.h"

namespace pcp::course {

// The page of each module's own table that holds the course menu screen (module k at k - 1).
inline constexpr std::array<int16_t, moduleCount> menuPages = {3, 9, 115, 46, 39, 44, 19, 2};
// The foreign edition's keyboard lesson has a key more, so its menu comes a page later.
inline constexpr int16_t foreignKeyboardMenuPage = menuPages[2] + 1;
// The lesson pages of each module: the page keys go no further than its last.
inline constexpr std::array<int16_t, moduleCount> pageCounts = {2, 8, 15, 9, 32, 23, 14, 1};

} // namespace pcp::course
