// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace pcp::terminal::session {

// Entering: the window title saved (XTWINOPS 22, for the title the host sets), alternate
// screen, autowrap off, cursor hidden, bracketed paste on. Leaving mirrors it, and also puts
// back the cursor shape and the colours we changed.
const char enterSequence[] = "\x1b[22;0t\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
const char leaveSequence[] = "\x1b[?2004l\x1b[0 q\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[23;0t";
// Disambiguate, event types, alternate keys, all keys as escapes and the associated text
// (without it a key typed with AltGr or a dead key would say only which key it was).
const char keyboardPushSequence[] = "\x1b[>31u";
const char keyboardPopSequence[] = "\x1b[<u";

namespace {

// Signal handlers can reach only globals; everything here is written before they are
// installed, and they touch it with async-signal-safe calls only.
struct State {
    int inputFd = -1;
    int outputFd = -1;
    termios saved{};
    termios raw{};
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t quitSignal = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    // Whether the terminal was given back by a suspend and not yet taken again: only then does
    // a SIGCONT enter the alternate screen and push the keyboard flags again.
    volatile sig_atomic_t givenBack = 0;
    // The keyboard flags are wanted while the terminal is ours; pushes counts those sent and
    // not yet popped, so that every way out pops exactly as many.
    volatile sig_atomic_t keyboardWanted = 0;
    volatile sig_atomic_t keyboardPushes = 0;
    bool atexitInstalled = false;
};
State state;

constexpr int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int fatalSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int otherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int signalCount = 12;
struct sigaction previous[signalCount];

void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: write() and tcsetattr() only.
void popKeyboardFlags() {
    while (state.keyboardPushes > 0) {
        writeAll(state.outputFd, keyboardPopSequence, sizeof keyboardPopSequence - 1);
        state.keyboardPushes = state.keyboardPushes - 1;
    }
}

void restoreTerminal() {
    popKeyboardFlags();
    writeAll(state.outputFd, leaveSequence, sizeof leaveSequence - 1);
    tcsetattr(state.inputFd, TCSANOW, &state.saved);
}

void reenterTerminal() {
    tcsetattr(state.inputFd, TCSANOW, &state.raw);
    writeAll(state.outputFd, enterSequence, sizeof enterSequence - 1);
    if (state.keyboardWanted && state.keyboardPushes == 0) {
        writeAll(state.outputFd, keyboardPushSequence, sizeof keyboardPushSequence - 1);
        state.keyboardPushes = 1;
    }
}

void resignal(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void onQuitSignal(int sig) {
    const int savedErrno = errno;
    if (state.quitSignal != 0 && state.active) {
        // A second one: the course is not polling, so end here.
        restoreTerminal();
        resignal(sig);
    }
    state.quitSignal = sig;
    errno = savedErrno;
}

void onFatalSignal(int sig) {
    if (state.active) restoreTerminal();
    state.active = 0;
    resignal(sig);
}

void onSignal(int sig);

void install(int sig, void (*handler)(int), struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, old);
}

void onSignal(int sig) {
    const int savedErrno = errno;
    if (sig == SIGWINCH) {
        state.resized = 1;
    } else if (sig == SIGCONT) {
        if (state.active && state.givenBack) {
            reenterTerminal();
            state.givenBack = 0;
        } else if (state.active) {
            // Continued without our suspend before it (a plain SIGCONT, or SIGSTOP and then
            // SIGCONT): the terminal is still ours, but the shell may have set its own modes
            // meanwhile. Raw mode again, and a whole redraw; nothing is entered or pushed twice.
            tcsetattr(state.inputFd, TCSANOW, &state.raw);
        }
        state.resumed = 1;
    } else if (sig == SIGTSTP) {
        // Give the shell its terminal back, stop, and carry on here when continued; the
        // SIGCONT handler has put raw mode back by then. In a process group no shell
        // controls, the kernel discards the stop: then nothing continues us, and the
        // terminal is taken back here.
        if (state.active) {
            restoreTerminal();
            state.givenBack = 1;
        }
        resignal(SIGTSTP);
        install(SIGTSTP, onSignal, nullptr);
        if (state.active && state.givenBack) {
            reenterTerminal();
            state.givenBack = 0;
            state.resumed = 1;
        }
    }
    errno = savedErrno;
}

int slotOf(int sig) {
    int i = 0;
    for (int s : quitSignals) {
        if (s == sig) return i;
        ++i;
    }
    for (int s : fatalSignals) {
        if (s == sig) return i;
        ++i;
    }
    for (int s : otherSignals) {
        if (s == sig) return i;
        ++i;
    }
    return -1;
}

void installHandlers() {
    for (int sig : quitSignals)
        install(sig, onQuitSignal, &previous[slotOf(sig)]);
    for (int sig : fatalSignals)
        install(sig, onFatalSignal, &previous[slotOf(sig)]);
    for (int sig : otherSignals)
        install(sig, onSignal, &previous[slotOf(sig)]);
}

void removeHandlers() {
    for (int sig : otherSignals)
        sigaction(sig, &previous[slotOf(sig)], nullptr);
    for (int sig : fatalSignals)
        sigaction(sig, &previous[slotOf(sig)], nullptr);
    for (int sig : quitSignals)
        sigaction(sig, &previous[slotOf(sig)], nullptr);
}

void leaveAtExit() {
    leave();
}

bool take(volatile sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
}

} // namespace

bool enter(int inputFd, int outputFd, std::string& error) {
    static_assert(std::size(quitSignals) + std::size(fatalSignals) + std::size(otherSignals) ==
                  signalCount);
    if (state.active) {
        error = "the terminal is already in use by another display";
        return false;
    }
    if (!isatty(inputFd) || !isatty(outputFd)) {
        error = "the terminal display needs a terminal on standard input and output";
        return false;
    }
    if (tcgetattr(inputFd, &state.saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    state.inputFd = inputFd;
    state.outputFd = outputFd;
    state.raw = state.saved;
    // Every key reaches us as typed: Ctrl+C, Ctrl+Z and Ctrl+\ as keys (no ISIG), Ctrl+S and
    // Ctrl+Q too (no IXON), Enter as CR (no ICRNL). Reads never block (VMIN = VTIME = 0).
    state.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    state.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    state.raw.c_cflag |= CS8;
    state.raw.c_cc[VMIN] = 0;
    state.raw.c_cc[VTIME] = 0;
    if (tcsetattr(inputFd, TCSANOW, &state.raw) != 0) {
        error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    state.quitSignal = 0;
    state.resized = 0;
    state.resumed = 0;
    state.givenBack = 0;
    state.keyboardWanted = 0;
    state.keyboardPushes = 0;
    state.active = 1;
    installHandlers();
    if (!state.atexitInstalled) {
        std::atexit(leaveAtExit);
        state.atexitInstalled = true;
    }
    writeAll(outputFd, enterSequence, sizeof enterSequence - 1);
    return true;
}

void leave() {
    if (!state.active) return;
    // Blocked while the modes are put back, so a suspend cannot come between.
    sigset_t block;
    sigset_t previousMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTSTP);
    sigaddset(&block, SIGCONT);
    sigprocmask(SIG_BLOCK, &block, &previousMask);
    if (!state.givenBack) {
        popKeyboardFlags();
        writeAll(state.outputFd, leaveSequence, sizeof leaveSequence - 1);
    }
    tcsetattr(state.inputFd, TCSADRAIN, &state.saved);
    state.keyboardWanted = 0;
    state.givenBack = 0;
    state.active = 0;
    removeHandlers();
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void pushKeyboardFlags() {
    if (!state.active || state.keyboardWanted) return;
    sigset_t block;
    sigset_t previousMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTSTP);
    sigaddset(&block, SIGCONT);
    sigprocmask(SIG_BLOCK, &block, &previousMask);
    state.keyboardWanted = 1;
    if (!state.givenBack && state.keyboardPushes == 0) {
        writeAll(state.outputFd, keyboardPushSequence, sizeof keyboardPushSequence - 1);
        state.keyboardPushes = 1;
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

bool keyboardFlagsPushed() {
    return state.keyboardWanted != 0;
}

bool active() {
    return state.active != 0;
}
bool takeQuitSignal() {
    return take(state.quitSignal);
}
bool takeResized() {
    return take(state.resized);
}
bool takeResumed() {
    return take(state.resumed);
}

} // namespace pcp::terminal::session
