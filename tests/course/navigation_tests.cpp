// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

struct NavigationCase {
    int module, page, action;
    int expectModule, expectPage;
    bool expectLeave;
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, MovesBetweenPagesAndModules) {
    const NavigationCase& c = GetParam();
    testing::CourseRig rig;
    auto& st = rig.course.st;
    st.pageCountTable = pageCounts;
    st.currentModule = static_cast<int16_t>(c.module);
    st.currentPage = static_cast<int16_t>(c.page);
    st.pendingAction = static_cast<int16_t>(c.action);
    st.leavePageLoop = false;
    rig.course.runNavigation();
    EXPECT_EQ(st.currentModule, c.expectModule)
        << "module " << c.module << " page " << c.page << " action " << c.action;
    EXPECT_EQ(st.currentPage, c.expectPage)
        << "module " << c.module << " page " << c.page << " action " << c.action;
    EXPECT_EQ(st.leavePageLoop, c.expectLeave)
        << "module " << c.module << " page " << c.page << " action " << c.action;
}

INSTANTIATE_TEST_SUITE_P(
    StateTable, Navigation,
    ::testing::Values(
        NavigationCase{1, 1, 1, 1, 2, false},  // next page within a module
        NavigationCase{1, 2, 1, 2, 1, true},   // last page: the next module
        NavigationCase{7, 14, 1, 8, 1, true},  // into the closing module
        NavigationCase{8, 1, 1, 8, 1, false},  // the closing page is drawn again
        NavigationCase{3, 5, 3, 3, 4, false},  // previous page
        NavigationCase{4, 1, 3, 3, 14, true},  // back into module 3 lands on page 14
        NavigationCase{6, 1, 3, 5, 32, true},  // back into module 5 lands on its last page
        NavigationCase{2, 1, 3, 1, 2, true},   // back from module 2 to module 1 page 2
        NavigationCase{1, 1, 3, 1, 1, false},  // nothing before the first page
        NavigationCase{1, 1, 4, 1, 1, false},  // nor before the first module
        NavigationCase{2, 5, 4, 2, 1, false},  // module start within the module
        NavigationCase{2, 1, 4, 1, 1, true},   // on page 1: the previous module's first page
        NavigationCase{5, 7, 0, 5, 7, false},  // no action
        NavigationCase{5, 7, 9, 5, 7, false})); // unknown actions are ignored

TEST(SecondsSinceMidnight, KeepsGrowingAcrossMidnight) {
    testing::CourseRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 23, 59, 58, 0});
    const float before = rig.course.secondsSinceMidnight(0);
    rig.pc.setNowUs(rig.pc.nowUs() + 4'000'000);
    const float after = rig.course.secondsSinceMidnight(0);
    EXPECT_GT(after, before);
    EXPECT_NEAR(after - before, 4.0, 0.2);
}

TEST(SecondsSinceMidnight, IsTicksTimesTheTickLength) {
    testing::CourseRig rig;
    rig.pc.clock.setStart(platform::DateTime{1985, 6, 3, 1, 0, 0, 0});
    // 3600 s is 65543 ticks; the seconds come back through 0.0549254 s a tick.
    EXPECT_NEAR(rig.course.secondsSinceMidnight(0), 65543 * 0.0549254, 0.1);
    EXPECT_NEAR(rig.course.secondsSinceMidnight(3600), 65543 * 0.0549254 - 3600, 0.1);
}

} // namespace
} // namespace pcp::course
