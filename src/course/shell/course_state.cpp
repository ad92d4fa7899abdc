// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/shell/course_state.h"

namespace pcp::course {

// Maps 1-based page, entry and unit numbers to table positions. A number out of range gets a
// scratch value cleared on that call, so a write through it never reaches the tables.
int16_t& CourseState::pageTable(int page, int entry) {
    if (page < 1 || page > pageTablePages || entry < 1 || entry > pageTableEntries) {
        scratchWord_ = 0;
        return scratchWord_;
    }
    // Page 6, entry 3 is word 5 * 10 + 2 = 52.
    return pageTableWords[(page - 1) * pageTableEntries + (entry - 1)];
}

UnitRecord& CourseState::unitTable(int unit) {
    if (unit < 1 || unit > unitTableUnits) {
        scratchUnit_ = UnitRecord{};
        return scratchUnit_;
    }
    return unitTableRecords[unit - 1];
}

} // namespace pcp::course
