// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/window_title.h"

#if PCPRIMER_WITH_X11
// Must come before SDL_syswm.h, which declares the x11 member of SDL_SysWMinfo only when this is
// defined.
#define SDL_VIDEO_DRIVER_X11 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#include <SDL.h>
#include <SDL_syswm.h>

namespace pcp::sdl {

void setWindowTitle(SDL_Window* window, const std::string& utf8) {
    SDL_SetWindowTitle(window, utf8.c_str());
#if PCPRIMER_WITH_X11
    SDL_SysWMinfo info;
    // SDL checks this version to know the struct's layout, so it has to be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    // Runs after SDL_SetWindowTitle so that these values replace the ones SDL wrote; the length
    // counts bytes, without the terminator.
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"})
        XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8String, 8,
                        PropModeReplace, bytes, length);
    // Xlib buffers requests; without the flush the new title could wait there until later X
    // traffic.
    XFlush(display);
#endif
}

} // namespace pcp::sdl
