// SPDX-License-Identifier: GPL-2.0-or-later
// What module 3's code draws and reads of its course data.
#include "course/requirements.h"

namespace pcp::course {

ModuleRequirements keyboardExplorerRequirements() { return {3, {}, {}}; }

} // namespace pcp::course
