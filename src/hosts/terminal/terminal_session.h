// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's modes while the course runs, and their restoration on every way out: a
// normal stop, exit(), the quit signals, crashes, job control. Process-wide, because signal
// handlers must reach it; at most one session is active at a time.
#pragma once

#include <string>

namespace pcp::terminal::session {

// Raw mode (no ICANON, ECHO, ISIG, IEXTEN, IXON, ICRNL), then the alternate screen, a hidden
// cursor, no autowrap and bracketed paste; installs the signal handlers and an atexit hook.
// False with a one-line reason when the descriptors are not a terminal or already in use.
bool enter(int inputFd, int outputFd, std::string& error);
// Undoes enter() in mirrored order; does nothing when no session is active.
void leave();
bool active();

// The kitty keyboard protocol's flags pushed now (CSI > flags u); from then on every way out
// pops them (CSI < u) before leaving the alternate screen, as many times as they were pushed,
// and a resume after a suspend of ours pushes them again (a SIGCONT without one pushes nothing).
inline constexpr int pushedKeyboardFlags = 31; // keyboardPushSequence's flags
void pushKeyboardFlags();
bool keyboardFlagsPushed();

// What the signal handlers saw since the last call.
bool takeQuitSignal(); // SIGINT, SIGTERM or SIGHUP
bool takeResized();    // SIGWINCH
bool takeResumed();    // SIGCONT: raw mode is back, the screen must be redrawn whole

// The sequences enter() and leave() send, for tests.
extern const char enterSequence[];
extern const char leaveSequence[];
extern const char keyboardPushSequence[];
extern const char keyboardPopSequence[];

} // namespace pcp::terminal::session
