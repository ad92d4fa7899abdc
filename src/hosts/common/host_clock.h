// SPDX-License-Identifier: GPL-2.0-or-later
// The host's clock: its local time for the course clock's start, and (--set-host-clock only)
// a setter that lets the imitated DATE and TIME change it.
#pragma once

#include <functional>
#include <iosfwd>

#include "platform/course_clock.h"

namespace pcp::hosts {

// The host's local time as microseconds since 1970-01-01 00:00 local.
int64_t hostLocalMicros();

// Sets this computer's clock. A refusal (most users may not) is said once on `report`; the
// course clock keeps the new value either way.
class SystemClockSetter final : public platform::HostClockSetter {
  public:
    // settle does the setting and answers 0 or an errno value (clock_settime by default;
    // tests give their own).
    using Settle = std::function<int(const platform::DateTime&)>;
    explicit SystemClockSetter(std::ostream& report, Settle settle = {});

    bool setHostClock(const platform::DateTime& when) override;

  private:
    std::ostream& report_;
    Settle settle_;
    bool reported_ = false;
};

} // namespace pcp::hosts
