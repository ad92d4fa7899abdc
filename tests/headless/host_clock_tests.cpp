// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/host_clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <vector>

namespace pcp::hosts {
namespace {

using platform::CourseClock;
using platform::DateTime;

// Checks what happens to the host's clock when the course sets its own date or time. CourseClock
// hands each new DateTime to the attached SystemClockSetter, whose function returns 0 or an errno
// value, and a refusal ends up both in hostRefused() and as text in the report stream. The setter
// is optional, and it must outlive the clock's use of it, since the clock is given only its
// address.
TEST(HostClock, WithoutTheOptionNothingReachesTheHost) {
    CourseClock clock;
    clock.setStart(DateTime{1985, 6, 3, 9, 0, 0, 0});
    clock.setDate(0, 1986, 1, 2);
    clock.setTime(0, 10, 11, 12, 0);
    EXPECT_FALSE(clock.hostRefused());
    EXPECT_EQ(clock.now(0), (DateTime{1986, 1, 2, 10, 11, 12, 0}));
}

TEST(HostClock, ARefusalKeepsTheCourseTimeAndIsSaidOnce) {
    std::ostringstream report;
    std::vector<DateTime> asked;
    SystemClockSetter setter(report, [&](const DateTime& when) {
        asked.push_back(when);
        return EPERM;
    });
    CourseClock clock;
    clock.setStart(DateTime{1985, 6, 3, 9, 0, 0, 0});
    clock.setHostClockSetter(&setter);
    clock.setDate(0, 1986, 1, 2);
    clock.setTime(0, 10, 11, 12, 0);
    ASSERT_EQ(asked.size(), 2u) << "each DATE and TIME asks the host";
    // setDate has already asked once, so only this second request holds both the new date and the
    // new time.
    EXPECT_EQ(asked[1], (DateTime{1986, 1, 2, 10, 11, 12, 0}));
    EXPECT_TRUE(clock.hostRefused());
    EXPECT_EQ(clock.now(0), (DateTime{1986, 1, 2, 10, 11, 12, 0})) << "the course keeps its time";
    const std::string said = report.str();
    // Two refusals but one newline: the second is not reported again.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("not set"), std::string::npos) << said;
}

TEST(HostClock, AnAcceptedSetIsSilent) {
    std::ostringstream report;
    SystemClockSetter setter(report, [](const DateTime&) { return 0; });
    CourseClock clock;
    clock.setHostClockSetter(&setter);
    clock.setTime(0, 12, 0, 0, 0);
    EXPECT_FALSE(clock.hostRefused());
    EXPECT_TRUE(report.str().empty());
}

} // namespace
} // namespace pcp::hosts
