// SPDX-License-Identifier: GPL-2.0-or-later
// What module 7's code draws and reads of its course data.
#include "course/requirements.h"

namespace pcp::course {

ModuleRequirements basicRequirements() { return {7, {}, {}}; }

} // namespace pcp::course
