// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/lp_printer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "hosts/common/file_printer.h"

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

LpPrinter::LpPrinter(std::string program, std::function<int64_t()> nowUs)
    : program_(std::move(program)), nowUs_(nowUs ? std::move(nowUs) : steadyMicros) {
    // A spooler that goes away must show up as a failed write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

LpPrinter::~LpPrinter() {
    finishJob();
}

PrinterStatus LpPrinter::startJob() {
    int data[2] = {-1, -1};
    int report[2] = {-1, -1}; // carries exec's errno back; closes unread when exec works
    // Exec closes the child's copies of these descriptors. If the spooler kept a write end of its
    // own input pipe, it would never see the end of the text. The copies dup2 makes on 0, 1 and 2
    // stay open.
    if (::pipe2(data, O_CLOEXEC) != 0) return PrinterStatus::notAvailable;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        return PrinterStatus::notAvailable;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the constructor's setting would
        // otherwise pass to the spooler.
        std::signal(SIGPIPE, SIG_DFL);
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
    int error = 0;
    ssize_t n = 0;
    // Waits until exec has worked or failed. On success exec closes the last write end and read
    // returns 0; on failure the child's errno arrives and n is positive. The parent must have
    // closed its own report[1] first, or the read would never end.
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) { // exec failed: there is no spooler to print with
        ::close(data[1]);
        // Collects the child that failed to exec, so it does not stay behind as a zombie.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return PrinterStatus::notAvailable;
    }
    child_ = pid;
    pipe_ = data[1];
    return PrinterStatus::ok;
}

bool LpPrinter::writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take just part of the text, so done moves on by what was accepted and the
        // rest is sent in the next round.
        const ssize_t n = ::write(pipe_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

PrinterStatus LpPrinter::finishJob() {
    if (child_ < 0) return PrinterStatus::ok;
    // The pipe must be closed before the wait: a spooler that reads to the end of its input would
    // otherwise not exit, and waitpid would block.
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(child_, &status, 0);
    } while (r < 0 && errno == EINTR);
    child_ = -1;
    const bool printed = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return printed ? PrinterStatus::ok : PrinterStatus::deviceFault;
}

void LpPrinter::tick() {
    if (child_ >= 0 && nowUs_() - lastSendUs_ >= jobIdleUs) {
        const PrinterStatus status = finishJob();
        if (status != PrinterStatus::ok) {
            deferred_ = status;
            if (idleJobFailed_) idleJobFailed_();
        }
    }
}

PrinterStatus LpPrinter::write(std::span<const uint8_t> bytes) {
    tick();
    // Hands over the stored failure once and clears it. The bytes of this send do not reach a job.
    if (deferred_ != PrinterStatus::ok) return std::exchange(deferred_, PrinterStatus::ok);
    if (child_ < 0) {
        const PrinterStatus started = startJob();
        if (started != PrinterStatus::ok) return started;
    }
    lastSendUs_ = nowUs_();
    if (!writeAll(printerTextToUtf8(bytes))) {
        // Closes the pipe and collects the child; its exit status no longer matters, as the send
        // has failed already.
        finishJob();
        return PrinterStatus::deviceFault;
    }
    if (!bytes.empty() && bytes.back() == '\f') return finishJob();
    return PrinterStatus::ok;
}

} // namespace pcp::hosts
