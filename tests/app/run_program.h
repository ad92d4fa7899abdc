// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the built program as a user would from a shell: arguments, an environment, and what
// it wrote to standard output and standard error with its exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pcp::testing {

struct ProgramRun {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// env: the whole environment ("NAME=value"); stdin is /dev/null. A program still running
// after timeoutMs is killed (status -1).
inline ProgramRun runProgram(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, int timeoutMs = 20'000) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv{const_cast<char*>(PCPRIMER_EXECUTABLE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(PCPRIMER_EXECUTABLE, argv.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0 && ::poll(fds, 2, timeoutMs) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    if (open > 0) kill(child, SIGKILL); // it hangs
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// The environment a test runs the program in: only what it needs.
inline std::vector<std::string> baseEnvironment() {
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
    return env;
}

} // namespace pcp::testing
