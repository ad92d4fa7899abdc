// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title as UTF-8 for the desktop: SDL alone leaves X11 desktops without the
// UTF-8 name when the C library's locale is not a UTF-8 one.
#pragma once

#include <string>

struct SDL_Window;

namespace pcp::sdl {

void setWindowTitle(SDL_Window* window, const std::string& utf8);

} // namespace pcp::sdl
