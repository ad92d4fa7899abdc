// SPDX-License-Identifier: GPL-2.0-or-later
// What module 5's code draws and reads of its course data.
#include "course/requirements.h"

namespace pcp::course {

ModuleRequirements editingRequirements() { return {5, {}, {}}; }

} // namespace pcp::course
