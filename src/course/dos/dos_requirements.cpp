// SPDX-License-Identifier: GPL-2.0-or-later
// What module 6's code draws and reads of its course data.
#include "course/requirements.h"

namespace pcp::course {

ModuleRequirements dosRequirements() { return {6, {}, {}}; }

} // namespace pcp::course
