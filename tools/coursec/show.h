// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures a page of a compiled module for an author.
#pragma once

#include <string>

#include "course/requirements.h"
#include "coursec/data_files.h"
#include "platform/video.h"

namespace pcp::coursec {

// Clears the screen to 7 on 0 and draws the page's units in order, each over what is already
// there, as the course's showPage does: a linked unit shows its link's record in its own
// rectangle and colours. Units and records that are missing draw nothing; a page not given
// leaves the screen blank. With Display::mono the adapter and colours are the mono ones.
void drawPage(const course::ModuleData& data, int page, Display display, platform::Video& video);

// The 25 rows as UTF-8, each exactly 80 characters and a line end.
std::string screenText(const platform::Video& video);

} // namespace pcp::coursec
