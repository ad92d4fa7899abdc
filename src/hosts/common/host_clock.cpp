// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/host_clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <utility>

namespace pcp::hosts {

namespace {

int setSystemClock(const platform::DateTime& when) {
    tm local{};
    local.tm_year = when.year - 1900;
    local.tm_mon = when.month - 1;
    local.tm_mday = when.day;
    local.tm_hour = when.hour;
    local.tm_min = when.minute;
    local.tm_sec = when.second;
    // A negative value makes mktime work out itself whether daylight saving time applies on that
    // date.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    // mktime need not set errno, so a fixed error stands in for it.
    if (seconds == static_cast<time_t>(-1)) return EINVAL;
    // One hundredth is 10,000,000 ns, so 25 hundredths become 250,000,000.
    const timespec ts{seconds, static_cast<long>(when.hundredths) * 10'000'000L};
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

} // namespace

int64_t hostLocalMicros() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Adding the zone's offset makes the count read as local time: at UTC+1 it runs 3,600,000,000
    // ahead of UTC.
    return (static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff) * 1'000'000 + now.tv_nsec / 1000;
}

SystemClockSetter::SystemClockSetter(std::ostream& report, Settle settle)
    : report_(report), settle_(settle ? std::move(settle) : setSystemClock) {}

bool SystemClockSetter::setHostClock(const platform::DateTime& when) {
    const int error = settle_(when);
    if (error == 0) return true;
    // Later refusals still return false but print nothing more.
    if (!reported_) {
        report_ << "pcprimer: the computer's clock was not set: " << std::strerror(error)
                << "; the course keeps its own time\n";
        reported_ = true;
    }
    return false;
}

} // namespace pcp::hosts
