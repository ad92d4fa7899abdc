// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/lp_printer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace pcp::hosts {

using platform::PrinterStatus;

namespace {

// Runs a spooler program as a child process for each job and pipes the text to its standard input.
// write starts a job when child_ is negative; a form feed, a failed pipe write, an idle gap
// noticed by tick or the destructor ends it through finishJob, which collects the exit status. A
// failure that tick finds has no caller to go to, so it waits in deferred_ for the next write.
int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LpPrinter::LpPrinter(std::string program, std::function<int64_t()> nowUs, int64_t patienceUs)
    : program_(std::move(program)), nowUs_(nowUs ? std::move(nowUs) : steadyMicros),
      patienceUs_(patienceUs) {
    // A spooler that goes away must show up as a failed write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

LpPrinter::~LpPrinter() {
    // Jobs still running are the spooler's; nothing waits for them.
    if (pipe_ >= 0) ::close(pipe_);
}

PrinterStatus LpPrinter::startJob() {
    int data[2] = {-1, -1};
    int report[2] = {-1, -1}; // carries exec's errno back; closes unread when exec works
    if (::pipe2(data, O_CLOEXEC) != 0) return PrinterStatus::notAvailable;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        return PrinterStatus::notAvailable;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        // A session of its own: the job is the spooler's, and a signal meant for the course
        // (a terminal's hang-up or interrupt) does not cut it short.
        ::setsid();
        ::dup2(data[0], 0);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) { // the spooler's "request id" must not land on the course screen
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        char* const argv[] = {program_.data(), nullptr};
        ::execvp(program_.c_str(), argv);
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(data[0]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(data[1]);
        ::close(report[0]);
        return PrinterStatus::notAvailable;
    }
    // Closed at exec, or written by a child that could not exec: either comes at once.
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) { // exec failed: there is no spooler to print with
        ::close(data[1]);
        int status = 0;
        pid_t r = 0;
        do {
            r = ::waitpid(pid, &status, 0); // it has exited already, or is about to
        } while (r < 0 && errno == EINTR);
        return PrinterStatus::notAvailable;
    }
    // Writes wait for a slow reader only as long as writeWaitUs.
    ::fcntl(data[1], F_SETFL, ::fcntl(data[1], F_GETFL) | O_NONBLOCK);
    child_ = pid;
    pipe_ = data[1];
    text_.restart();
    return PrinterStatus::ok;
}

PrinterStatus LpPrinter::writeAll(const std::string& text) {
    const int64_t deadline = steadyMicros() + writeWaitUs;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(pipe_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int64_t left = deadline - steadyMicros();
            if (left <= 0) return PrinterStatus::timeOut;
            pollfd p{pipe_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>((left + 999) / 1000));
            continue;
        }
        return PrinterStatus::deviceFault; // the spooler has gone
    }
    return PrinterStatus::ok;
}

void LpPrinter::closeJob() {
    if (child_ < 0) return;
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    handedOver_.push_back(Job{child_, number_, nowUs_(), false});
    child_ = -1;
}

void LpPrinter::beginPrintout(int number) {
    closeJob();
    number_ = number;
    refused_ = PrinterStatus::ok;
}

void LpPrinter::endPrintout() {
    closeJob();
    refused_ = PrinterStatus::ok;
}

PrinterStatus LpPrinter::write(std::span<const uint8_t> bytes) {
    // The rest of a printout that failed would be a job of its own, half a printout.
    if (refused_ != PrinterStatus::ok) return refused_;
    if (child_ < 0) {
        const PrinterStatus started = startJob();
        if (started != PrinterStatus::ok) return refused_ = started;
    }
    const PrinterStatus status = writeAll(text_.convert(bytes));
    if (status != PrinterStatus::ok) {
        closeJob();
        refused_ = status;
    }
    return status;
}

void LpPrinter::poll() {
    const int64_t now = nowUs_();
    for (auto it = handedOver_.begin(); it != handedOver_.end();) {
        int status = 0;
        pid_t r = 0;
        do {
            r = ::waitpid(it->pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) { // still at work
            if (!it->givenUp && now - it->handedOverUs >= patienceUs_) {
                it->givenUp = true;
                tell(it->number, PrintoutOutcome::unfinished);
            }
            ++it;
            continue;
        }
        // Exited (or gone: then nothing speaks against the job). Once given up on, its
        // outcome is the spooler's business: the user was told so.
        const bool printed = r < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (!it->givenUp)
            tell(it->number, printed ? PrintoutOutcome::printed : PrintoutOutcome::refused);
        it = handedOver_.erase(it);
    }
}

int LpPrinter::jobsRunning() const {
    return static_cast<int>(std::count_if(handedOver_.begin(), handedOver_.end(),
                                          [](const Job& j) { return !j.givenUp; }));
}

void LpPrinter::finish(int64_t graceUs) {
    closeJob();
    const int64_t until = steadyMicros() + graceUs;
    for (;;) {
        poll();
        if (jobsRunning() == 0) break;
        const int64_t left = until - steadyMicros();
        if (left <= 0) break;
        ::poll(nullptr, 0, static_cast<int>(std::min<int64_t>(10'000, left) / 1000 + 1));
    }
    for (Job& job : handedOver_) {
        if (job.givenUp) continue;
        job.givenUp = true;
        tell(job.number, PrintoutOutcome::leftAtEnd);
    }
}

} // namespace pcp::hosts
