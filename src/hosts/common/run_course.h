// SPDX-License-Identifier: GPL-2.0-or-later
// Running the course on a host, the same for every host: until it ends or the learner quits,
// then the faults found in the course data named on the console, one line each.
#pragma once

namespace pcp::course {
class Course;
}
namespace pcp::platform {
class Pc;
}

namespace pcp::hosts {

// Runs the course until it ends or the learner quits; false when faulty course data stopped
// it before it could show its own stop message.
bool runCourse(course::Course& course);

// The faults found in the course data, one line each on the standard error, once the host
// has the screen back; the exit status of the run: 1 when the data could not be used,
// whether or not the course could still show its stop message.
int finishRun(platform::Pc& pc, bool ran);

} // namespace pcp::hosts
