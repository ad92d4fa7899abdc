// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/run_course.h"

#include <cstdio>
#include <string>
#include <vector>

#include "course/course.h"
#include "platform/pc.h"

namespace pcp::hosts {

// Quitting is a normal end and gives true; only a course data failure gives false. Other
// exceptions pass through to the caller.
bool runCourse(course::Course& course) {
    try {
        course.startProgram();
    } catch (const platform::QuitRequested&) {
    } catch (const platform::CourseDataFailure&) {
        return false;
    }
    return true;
}

// Any data error makes the exit status 1, even when the course ran to its end.
int finishRun(platform::Pc& pc, bool ran) {
    const std::vector<std::string> faults = pc.takeDataErrors();
    for (const std::string& line : faults)
        std::fprintf(stderr, "pcprimer: course data: %s\n", line.c_str());
    return ran && faults.empty() ? 0 : 1;
}

} // namespace pcp::hosts
