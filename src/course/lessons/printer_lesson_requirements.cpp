// SPDX-License-Identifier: GPL-2.0-or-later
// What module 4's code draws and reads of its course data.
#include "course/requirements.h"

namespace pcp::course {

ModuleRequirements printerLessonRequirements() { return {4, {}, {}}; }

} // namespace pcp::course
