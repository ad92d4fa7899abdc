// SPDX-License-Identifier: GPL-2.0-or-later
// The course clock: the host's local time plus an offset that the imitated DATE and TIME set.
// It never reads a real clock; the host tells it the local time at course time zero.
#pragma once

#include <cstdint>

namespace pcp::platform {

struct DateTime {
    int year = 1985;
    int month = 6;
    int day = 3;
    int hour = 9;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
// 0 = Sunday.
int dayOfWeek(int year, int month, int day);
bool validDate(int year, int month, int day);

// Something outside the PC that may take a new date and time (the host's clock). The course
// clock keeps its own value whatever the answer.
class HostClockSetter {
  public:
    virtual ~HostClockSetter() = default;
    virtual bool setHostClock(const DateTime& when) = 0;
};

class CourseClock {
  public:
    static constexpr int64_t usPerDay = 86'400'000'000LL;
    static constexpr uint32_t ticksPerDay = 1'573'040;

    // The host's local time, as microseconds since 1970-01-01 00:00 local, at course time 0.
    void setStart(int64_t localMicros);
    void setStart(const DateTime& when);

    DateTime now(int64_t courseMicros) const;
    // Sets the date and keeps the time of day, or sets the time and keeps the date.
    void setDate(int64_t courseMicros, int year, int month, int day);
    void setTime(int64_t courseMicros, int hour, int minute, int second, int hundredths);

    // BIOS timer view: ticks since midnight and midnights passed since the clock was last set
    // (saturating at 255), so seconds derived from both keep growing across midnight.
    uint32_t tickCount(int64_t courseMicros) const;
    uint8_t midnightFlag(int64_t courseMicros) const;
    // The course time of the next tick: until then nothing the timer shows changes.
    int64_t nextTickMicros(int64_t courseMicros) const { return tickMicros(courseMicros, 1); }
    // The course time at which the tick count has moved ticksAhead ticks (at least 1) on from
    // its value at courseMicros, counting on across midnight; at most a day ahead.
    int64_t tickMicros(int64_t courseMicros, int64_t ticksAhead) const;

    void setHostClockSetter(HostClockSetter* setter) { hostSetter_ = setter; }
    // True when the last set was refused by the host (reported once by the host itself).
    bool hostRefused() const { return hostRefused_; }

  private:
    int64_t localMicros(int64_t courseMicros) const { return start_ + offset_ + courseMicros; }
    void setLocal(int64_t courseMicros, int64_t newLocal);

    int64_t start_ = 0;
    int64_t offset_ = 0;
    int64_t referenceDay_ = 0; // the day the midnight count starts from
    HostClockSetter* hostSetter_ = nullptr;
    bool hostRefused_ = false;
};

} // namespace pcp::platform
