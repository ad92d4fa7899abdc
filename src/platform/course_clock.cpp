// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/course_clock.h"

#include <algorithm>

namespace pcp::platform {

namespace {
// Turns course time, a count of microseconds, into a date, a time of day and timer ticks. Local
// time is the sum of start_, offset_ and course time; setting the date or the time goes through
// setLocal, which shifts offset_ and restarts the midnight count. Days are split off with
// floorDiv, which rounds down, so moments before 1970 still get a time of day of zero or more:
// floorDiv(-1, 7) is -1, where plain division gives 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

// Years run from March, so the leap day falls at the end and month lengths follow one formula. For
// 1970-01-01, y is 1969, era 4, yoe 369 and doy 306; doe is then 135080, and 4 * 146097 + 135080 -
// 719468 gives 0.
int64_t daysFromCivil(int year, int month, int day) {
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The correction terms take the leap days out before dividing by 365. On the last day of an
    // era, doe 146096, they leave 145999 and so year 399; dividing uncorrected would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int dayOfWeek(int year, int month, int day) {
    const int64_t d = daysFromCivil(year, month, day);
    // The remainder is negative for days before 1970, and adding 11 lifts it above zero: day -1
    // gives 10 % 7 = 3, a Wednesday.
    return static_cast<int>(((d % 7) + 11) % 7); // 1970-01-01 was a Thursday
}

bool validDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

void CourseClock::setStart(int64_t localMicros) {
    start_ = localMicros;
    offset_ = 0;
    referenceDay_ = floorDiv(start_, usPerDay);
}

void CourseClock::setStart(const DateTime& w) {
    setStart(daysFromCivil(w.year, w.month, w.day) * usPerDay +
             ((w.hour * 60LL + w.minute) * 60 + w.second) * 1'000'000 + w.hundredths * 10'000LL);
}

DateTime CourseClock::now(int64_t courseMicros) const {
    const int64_t local = localMicros(courseMicros);
    const int64_t days = floorDiv(local, usPerDay);
    int64_t rest = local - days * usPerDay;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3'600'000'000LL);
    rest %= 3'600'000'000LL;
    t.minute = static_cast<int>(rest / 60'000'000);
    rest %= 60'000'000;
    t.second = static_cast<int>(rest / 1'000'000);
    rest %= 1'000'000;
    t.hundredths = static_cast<int>(rest / 10'000);
    return t;
}

void CourseClock::setLocal(int64_t courseMicros, int64_t newLocal) {
    // Solves localMicros(courseMicros) == newLocal for the offset. This must come before now()
    // below, which reads the offset to tell the host the new time.
    offset_ = newLocal - start_ - courseMicros;
    referenceDay_ = floorDiv(newLocal, usPerDay);
    if (hostSetter_ != nullptr) hostRefused_ = !hostSetter_->setHostClock(now(courseMicros));
}

void CourseClock::setDate(int64_t courseMicros, int year, int month, int day) {
    const int64_t local = localMicros(courseMicros);
    const int64_t timeOfDay = local - floorDiv(local, usPerDay) * usPerDay;
    setLocal(courseMicros, daysFromCivil(year, month, day) * usPerDay + timeOfDay);
}

void CourseClock::setTime(int64_t courseMicros, int hour, int minute, int second,
                          int hundredths) {
    const int64_t local = localMicros(courseMicros);
    const int64_t day = floorDiv(local, usPerDay) * usPerDay;
    setLocal(courseMicros, day + ((hour * 60LL + minute) * 60 + second) * 1'000'000 +
                               hundredths * 10'000LL);
}

uint32_t CourseClock::tickCount(int64_t courseMicros) const {
    const int64_t local = localMicros(courseMicros);
    const int64_t timeOfDay = local - floorDiv(local, usPerDay) * usPerDay;
    // ticks = time of day x 1573040 / 86400 s, computed exactly in integers
    return static_cast<uint32_t>(
        std::min<int64_t>(timeOfDay * ticksPerDay / usPerDay, ticksPerDay - 1));
}

int64_t CourseClock::tickMicros(int64_t courseMicros, int64_t ticksAhead) const {
    const int64_t local = localMicros(courseMicros);
    const int64_t timeOfDay = local - floorDiv(local, usPerDay) * usPerDay;
    const int64_t tick = timeOfDay * ticksPerDay / usPerDay;
    // The first microsecond at which the tick count is tick + ticksAhead, counted from this
    // midnight: tick ticksPerDay is the next midnight, and the day after goes on alike.
    const int64_t ahead = std::clamp<int64_t>(ticksAhead, 1, ticksPerDay);
    // Rounds up, since rounding down could land just before the tick changes: from midnight, one
    // tick ahead is 54925.49 microseconds, so the answer is 54926. The products stay below 3e17,
    // well within 64 bits.
    const int64_t next = ((tick + ahead) * usPerDay + ticksPerDay - 1) / ticksPerDay;
    return courseMicros + std::max<int64_t>(next - timeOfDay, 1);
}

uint8_t CourseClock::midnightFlag(int64_t courseMicros) const {
    const int64_t days = floorDiv(localMicros(courseMicros), usPerDay) - referenceDay_;
    // A day before the reference day reads as 0, and a count past 255 stays there instead of
    // wrapping in the byte.
    return static_cast<uint8_t>(std::clamp<int64_t>(days, 0, 255));
}

} // namespace pcp::platform
