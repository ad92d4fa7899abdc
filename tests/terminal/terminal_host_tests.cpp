// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hosts/terminal/terminal_session.h"

namespace pcp::terminal {
namespace {

class RecordingSink : public platform::KeyEventSink {
  public:
    void keyEvent(const platform::KeyEvent& event) override { events.push_back(event); }
    std::vector<platform::KeyEvent> events;
};

// A pseudo-terminal standing in for the user's terminal.
class PseudoTerminal {
  public:
    PseudoTerminal(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ok = openpty(&master, &slave, nullptr, nullptr, &ws) == 0;
    }
    ~PseudoTerminal() {
        if (ok) {
            close(master);
            close(slave);
        }
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the program has written so far.
    std::string output() const {
        std::string out;
        char buffer[4096];
        pollfd fd{master, POLLIN, 0};
        while (::poll(&fd, 1, 50) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    bool ok = false;
    int master = -1;
    int slave = -1;
};

void pollFor(TerminalHost& host, platform::Pc& pc, int times) {
    for (int i = 0; i < times; ++i)
        host.poll(pc);
}

TEST(TerminalHost, RefusesToStartWithoutATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    RecordingSink sink;
    TerminalHost host(sink, fds[0], fds[1]);
    EXPECT_FALSE(host.start());
    EXPECT_NE(host.startError().find("needs a terminal"), std::string::npos) << host.startError();
    EXPECT_EQ(host.startError().find('\n'), std::string::npos);
    EXPECT_FALSE(session::active());
    close(fds[0]);
    close(fds[1]);
}

TEST(TerminalHost, TakesOverTheTerminalAndGivesItBackAsItWas) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    RecordingSink sink;
    {
        TerminalHost host(sink, pty.slave, pty.slave);
        ASSERT_TRUE(host.start()) << host.startError();
        EXPECT_NE(pty.output().find(session::enterSequence), std::string::npos);
        termios raw{};
        ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);

        host.stop();
        EXPECT_NE(pty.output().find(session::leaveSequence), std::string::npos);
        termios after{};
        ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        host.stop(); // twice is harmless
        EXPECT_TRUE(host.start()) << "a stopped host can start again";
    } // the destructor gives the terminal back too
    EXPECT_FALSE(session::active());
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(TerminalHost, DrawsTheScreenAndDeliversKeys) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    pc.video.writeText(1, 1, "Welcome", 0x07);
    pollFor(host, pc, 3);
    EXPECT_NE(pty.output().find("Welcome"), std::string::npos);
    EXPECT_GT(pc.nowUs(), 0) << "the host moves course time from its clock";

    pty.type("\x1b[6~");
    for (int i = 0; i < 100 && sink.events.size() < 2; ++i)
        host.poll(pc);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].type, platform::KeyEvent::Type::press);
    EXPECT_EQ(sink.events[0].scan, platform::scan::pgDn);
    EXPECT_TRUE(sink.events[0].extended);
    EXPECT_EQ(sink.events[1].type, platform::KeyEvent::Type::release);

    pty.type("\x11");
    EXPECT_THROW(pollFor(host, pc, 100), platform::QuitRequested);
    host.stop();
}

TEST(TerminalHost, SmallTerminalHoldsKeysBackButStillQuits) {
    PseudoTerminal pty(60, 20);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    pty.type("abc");
    pollFor(host, pc, 20);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_NE(pty.output().find("at least 80 x 25"), std::string::npos);
    pty.type("\x1d"
             "q");
    EXPECT_THROW(pollFor(host, pc, 100), platform::QuitRequested);
}

TEST(TerminalHost, QuitSignalsBecomeQuitRequested) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    raise(SIGTERM);
    EXPECT_THROW(host.poll(pc), platform::QuitRequested);
    host.poll(pc); // taken once
    host.stop();
}

TEST(TerminalHost, SpeakerRecordsDoNotPileUp) {
    RecordingSink sink;
    TerminalHost host(sink, -1, -1); // never started: polls still keep time and drain
    platform::Pc pc;
    pc.speaker.bell();
    pc.speaker.append(0, 440, 1000);
    host.poll(pc);
    EXPECT_EQ(pc.speaker.takeBells(), 0);
    EXPECT_TRUE(pc.speaker.takeCommands().empty());
}

} // namespace
} // namespace pcp::terminal
