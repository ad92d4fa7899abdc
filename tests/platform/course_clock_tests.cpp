// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/course_clock.h"

#include <gtest/gtest.h>

namespace pcp::platform {
namespace {

// Checks calendar arithmetic on day numbers, and a clock that derives date, time of day, tick
// count and midnight count from a start moment plus the microseconds elapsed since it. A test sets
// the start and passes elapsed time into each query, so nothing here waits on a real clock. The
// setters take elapsed time too, because a new date or time applies from that instant and the
// clock runs on from there. A stub host at the end answers requests to set the machine's own
// clock.
constexpr int64_t second = 1'000'000;
constexpr int64_t hour = 3600 * second;

DateTime at(int year, int month, int day, int h, int m, int s) {
    DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = h;
    t.minute = m;
    t.second = s;
    return t;
}

TEST(Dates, CivilDaysRoundTrip) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    // The range crosses 2000, a leap year, and reaches February 2100, which has only 28 days.
    // Steps of 17 days land on changing days of the month.
    for (int64_t d = daysFromCivil(1979, 12, 1); d < daysFromCivil(2100, 3, 1); d += 17) {
        int y = 0, m = 0, day = 0;
        civilFromDays(d, y, m, day);
        ASSERT_TRUE(validDate(y, m, day)) << d;
        ASSERT_EQ(daysFromCivil(y, m, day), d) << y << "-" << m << "-" << day;
    }
}

TEST(Dates, DayOfWeek) {
    EXPECT_EQ(dayOfWeek(1985, 6, 3), 1) << "a Monday";
    EXPECT_EQ(dayOfWeek(1970, 1, 1), 4);
    EXPECT_EQ(dayOfWeek(2000, 2, 29), 2);
    EXPECT_EQ(dayOfWeek(1969, 12, 28), 0) << "before 1970";
}

TEST(Dates, Validity) {
    struct Case {
        int y, m, d;
        bool valid;
    };
    const Case cases[] = {{2000, 2, 29, true},  {1900, 2, 29, false}, {2024, 2, 29, true},
                          {2023, 2, 29, false}, {1985, 4, 31, false}, {1985, 12, 31, true},
                          {1985, 13, 1, false}, {1985, 0, 1, false},  {1985, 1, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(validDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

TEST(CourseClock, TicksFollowTheTimeOfDay) {
    CourseClock clock;
    clock.setStart(at(1985, 6, 3, 0, 0, 0));
    EXPECT_EQ(clock.tickCount(0), 0u);
    EXPECT_EQ(clock.tickCount(12 * hour), CourseClock::ticksPerDay / 2);
    EXPECT_EQ(clock.tickCount(second), 18u) << "18.2 ticks a second";
    // One microsecond before midnight still belongs to the day's last tick, so the count runs from
    // 0 to ticksPerDay - 1.
    EXPECT_EQ(clock.tickCount(24 * hour - 1), CourseClock::ticksPerDay - 1);
    EXPECT_EQ(clock.now(90 * 60 * second + 250'000), (DateTime{1985, 6, 3, 1, 30, 0, 25}));
}

TEST(CourseClock, MidnightFlagCountsMidnightsPassed) {
    CourseClock clock;
    clock.setStart(at(1985, 6, 3, 23, 59, 59));
    EXPECT_EQ(clock.midnightFlag(0), 0);
    EXPECT_EQ(clock.tickCount(2 * second), 18u) << "the count restarts after midnight";
    EXPECT_EQ(clock.midnightFlag(2 * second), 1);
    EXPECT_EQ(clock.now(2 * second), (DateTime{1985, 6, 4, 0, 0, 1, 0}));
    EXPECT_EQ(clock.midnightFlag(2 * second + 24 * hour), 2);
    // Counted from 23:59:59, 400 days and 2 seconds pass 401 midnights, more than the flag's top
    // value of 255; it stays there instead of wrapping.
    EXPECT_EQ(clock.midnightFlag(2 * second + 400 * 24 * hour), 255) << "saturates";
    // Seconds built from both keep growing across midnight.
    const auto seconds = [&](int64_t us) {
        return clock.tickCount(us) / 18.2065 + clock.midnightFlag(us) * 86400.0;
    };
    EXPECT_LT(seconds(0), seconds(2 * second));
}

// The instant a tick some ticks ahead begins, within the day and across midnight: a host that
// sleeps until it sees that tick at once, and not a microsecond sooner.
TEST(CourseClock, TheInstantATickAheadBegins) {
    struct Case {
        DateTime start;
        int64_t fromUs;
        int64_t ahead;
    };
    const Case cases[] = {
        {at(1985, 6, 3, 9, 0, 0), 0, 1},
        {at(1985, 6, 3, 9, 0, 0), 123'456, 437},
        {at(1985, 6, 3, 23, 59, 58), 0, 60},            // over midnight
        {at(1985, 6, 3, 23, 59, 58), 3 * 24 * hour, 5}, // days later
        {at(1985, 6, 3, 0, 0, 0), 0, CourseClock::ticksPerDay},
    };
    for (const Case& c : cases) {
        CourseClock clock;
        clock.setStart(c.start);
        // Joins both readings into one number that keeps rising across midnight. The flag is
        // widened to 64 bits before the multiplication, and the sum is usable only while the flag
        // stays below its limit of 255.
        const auto count = [&](int64_t us) {
            return int64_t{clock.midnightFlag(us)} * CourseClock::ticksPerDay + clock.tickCount(us);
        };
        const int64_t due = clock.tickMicros(c.fromUs, c.ahead);
        EXPECT_EQ(count(due), count(c.fromUs) + c.ahead) << c.ahead << " ticks ahead";
        EXPECT_EQ(count(due - 1), count(c.fromUs) + c.ahead - 1) << c.ahead << " ticks ahead";
    }
    CourseClock clock;
    EXPECT_EQ(clock.tickMicros(5'000, 1), clock.nextTickMicros(5'000));
    EXPECT_EQ(clock.tickMicros(5'000, 0), clock.nextTickMicros(5'000)) << "at least the next";
}

TEST(CourseClock, SettingTheDateKeepsTheTimeAndTheOtherWayRound) {
    CourseClock clock;
    clock.setStart(at(1985, 6, 3, 9, 0, 0));
    clock.setDate(10 * second, 1999, 12, 31);
    EXPECT_EQ(clock.now(10 * second), (DateTime{1999, 12, 31, 9, 0, 10, 0}));
    EXPECT_EQ(clock.now(20 * second), (DateTime{1999, 12, 31, 9, 0, 20, 0})) << "keeps running";
    // The clock now stands half a second before midnight, so one second later it reads 00:00:00.50
    // on 1 January 2000 and the flag goes from 0 to 1.
    clock.setTime(20 * second, 23, 59, 59, 50);
    EXPECT_EQ(clock.now(20 * second), (DateTime{1999, 12, 31, 23, 59, 59, 50}));
    EXPECT_EQ(clock.midnightFlag(20 * second), 0) << "counting starts from the new day";
    EXPECT_EQ(clock.now(21 * second), (DateTime{2000, 1, 1, 0, 0, 0, 50}));
    EXPECT_EQ(clock.midnightFlag(21 * second), 1);
}

// Counts the requests and keeps the last one; `answer` is what the clock gets back, false meaning
// a refusal.
struct RefusingHost : HostClockSetter {
    int calls = 0;
    bool answer = false;
    DateTime last;
    bool setHostClock(const DateTime& when) override {
        ++calls;
        last = when;
        return answer;
    }
};

TEST(CourseClock, HostClockRefusalLeavesTheCourseClockSet) {
    CourseClock clock;
    RefusingHost host;
    clock.setStart(at(1985, 6, 3, 9, 0, 0));
    clock.setHostClockSetter(&host);
    clock.setTime(0, 10, 30, 0, 0);
    EXPECT_EQ(host.calls, 1);
    // setTime was given only a time, yet the host receives it joined with the clock's current
    // date.
    EXPECT_EQ(host.last, (DateTime{1985, 6, 3, 10, 30, 0, 0}));
    EXPECT_TRUE(clock.hostRefused());
    EXPECT_EQ(clock.now(0), (DateTime{1985, 6, 3, 10, 30, 0, 0}));
    host.answer = true;
    clock.setDate(0, 1986, 1, 2);
    // The refusal does not stick: hostRefused follows the latest answer.
    EXPECT_FALSE(clock.hostRefused());
}

} // namespace
} // namespace pcp::platform
