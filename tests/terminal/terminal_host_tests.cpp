// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_session.h"

namespace pcp::terminal {
namespace {

// Runs a TerminalHost against a pseudo-terminal: tests type bytes on the master side, call poll(),
// and check the key events recorded here, the host's state or the output read back from the
// master. The host works only when polled, so helpers repeat the poll until a condition holds or a
// limit is reached, which keeps a failure from hanging the run. start() takes the terminal over
// and stop() gives it back, and quitting arrives as a QuitRequested exception out of poll(). Tests
// that stop the process run the host in a forked child and steer it with signals.
class RecordingSink : public platform::KeyEventSink {
  public:
    void keyEvent(const platform::KeyEvent& event) override { events.push_back(event); }
    std::vector<platform::KeyEvent> events;
};

// A pseudo-terminal standing in for the user's terminal.
class PseudoTerminal {
  public:
    // The size is set when the pair is opened, so a host started on the slave side finds it at
    // once.
    PseudoTerminal(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ok = openpty(&master, &slave, nullptr, nullptr, &ws) == 0;
    }
    ~PseudoTerminal() {
        // The descriptors are closed only if openpty() succeeded; otherwise both are still -1.
        if (ok) {
            close(master);
            close(slave);
        }
    }
    // Bytes written to the master are what the host reads from the slave as keyboard input. A
    // short write fails the test, as half an escape sequence would mean something else.
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the program has written so far.
    std::string output() const {
        std::string out;
        char buffer[4096];
        pollfd fd{master, POLLIN, 0};
        // Reading ends after 50 ms of silence, so a call costs at least that long and may return
        // only part of what the host is about to send.
        while (::poll(&fd, 1, 50) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            // An error or end of file must leave the loop, since poll() would go on reporting the
            // descriptor as ready.
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    bool ok = false;
    int master = -1;
    int slave = -1;
};

// Exceptions pass through, which is what lets tests expect QuitRequested from a series of polls.
void pollFor(TerminalHost& host, platform::Pc& pc, int times) {
    for (int i = 0; i < times; ++i)
        host.poll(pc);
}

TEST(TerminalHost, RefusesToStartWithoutATerminal) {
    // A pipe has working descriptors but is no terminal, so the refusal must come from start() and
    // before any terminal state is changed.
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
    // The settings are read before the host exists and are the reference for both ways of giving
    // the terminal back, stop() and the destructor.
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    RecordingSink sink;
    {
        TerminalHost host(sink, pty.slave, pty.slave);
        ASSERT_TRUE(host.start()) << host.startError();
        EXPECT_NE(pty.output().find(session::enterSequence), std::string::npos);
        termios raw{};
        ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
        // With these off, keys arrive at once, are not echoed, and Ctrl+C comes in as a byte
        // instead of a signal.
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        // IXON would let the terminal driver swallow Ctrl+S and Ctrl+Q, which are the host's sound
        // and quit keys; ICRNL would turn the Enter key's carriage return into a line feed.
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);

        host.stop();
        EXPECT_NE(pty.output().find(session::leaveSequence), std::string::npos);
        termios after{};
        ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        host.stop(); // twice is harmless
        // Started again and left running, so that the end of the block has something to restore.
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

    // The sequence of the PgDn key. It says nothing about letting the key go, so the host has to
    // add the release itself, and two events are expected.
    pty.type("\x1b[6~");
    for (int i = 0; i < 100 && sink.events.size() < 2; ++i)
        host.poll(pc);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].type, platform::KeyEvent::Type::press);
    EXPECT_EQ(sink.events[0].scan, platform::scan::pgDn);
    EXPECT_TRUE(sink.events[0].extended);
    EXPECT_EQ(sink.events[1].type, platform::KeyEvent::Type::release);

    // Byte 0x11 is Ctrl+Q, which ends the course by an exception instead of reaching the sink as a
    // key.
    pty.type("\x11");
    EXPECT_THROW(pollFor(host, pc, 100), platform::QuitRequested);
    host.stop();
}

// A legacy terminal sends only characters: in the German edition z is the key marked Z on the
// German keyboard (where the US keyboard has Y), and the host follows the edition as the
// course sets it.
TEST(TerminalHost, CharactersAreTypedOnTheKeysOfTheEdition) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    bool foreignEdition = false;
    // The host keeps the pointer and looks at the flag as keys come in: the change further down
    // takes effect without another call.
    host.followEdition(&foreignEdition);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    const auto pressOf = [&](const std::string& bytes) {
        sink.events.clear();
        pty.type(bytes);
        for (int i = 0; i < 100 && sink.events.size() < 2; ++i)
            host.poll(pc);
        // A lambda that returns a value cannot use ASSERT, so the test goes on after a failure and
        // the return below has to allow for an empty list.
        EXPECT_EQ(sink.events.size(), 2u);
        return sink.events.empty() ? 0 : sink.events[0].scan;
    };
    EXPECT_EQ(pressOf("z"), 44) << "the US Z key";
    foreignEdition = true;
    EXPECT_EQ(pressOf("z"), 21) << "the German Z key, where the US Y key is";
    // On the German keyboard this character has a key of its own beside the left Shift, which the
    // US keyboard lacks.
    EXPECT_EQ(pressOf("<"), platform::scan::iso102);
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
    // The typed letters are read during these polls and dropped: the user cannot see what they
    // would do.
    pollFor(host, pc, 20);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_NE(pty.output().find("at least 80 x 25"), std::string::npos);
    // Byte 0x1D is Ctrl+], the prefix, and q after it quits. The prefix keys are still understood
    // while ordinary keys are held back.
    pty.type("\x1d"
             "q");
    EXPECT_THROW(pollFor(host, pc, 100), platform::QuitRequested);
}

// Polls until the condition holds, or gives up after a while.
template <typename Condition> bool pollUntil(TerminalHost& host, platform::Pc& pc, Condition done) {
    // With a pause of 1 ms after each poll the wait is at least 200 ms. The condition is tested
    // before polling, so a condition that already holds costs no poll.
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        host.poll(pc);
        usleep(1000);
    }
    // The last poll may have been the one that made the condition true.
    return done();
}

std::size_t find(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle);
}

// What the terminal shows until `what` appears (or about 40 reads have passed).
std::string outputUntil(PseudoTerminal& pty, std::string_view what) {
    std::string seen;
    // A silent terminal costs 50 ms a read, so the wait ends after about two seconds. The text is
    // returned even if the words never came; callers have to search it themselves.
    for (int i = 0; i < 40 && find(seen, what) == std::string::npos; ++i)
        seen += pty.output();
    return seen;
}

// The body of a forked child: a host on the pseudo-terminal polled until it is asked to quit
// (or `polls` have passed), then given back; the child's exit status says how it went.
[[noreturn]] void runHostInChild(PseudoTerminal& pty, int polls) {
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    // Leaving by _exit() keeps the child from running the test program's exit handlers and from
    // flushing output buffers copied from the parent.
    if (!host.start()) _exit(2);
    platform::Pc pc;
    try {
        for (int i = 0; i < polls; ++i) {
            host.poll(pc);
            usleep(1000);
        }
    } catch (const platform::QuitRequested&) {
    }
    // Needed because _exit() runs no destructors, so nothing else would give the terminal back.
    host.stop();
    _exit(0);
}

// 80 x 24 is a common default: the course must not run on unseen until it is enlarged.
TEST(TerminalHost, ATooSmallTerminalHoldsTheCourseClockUntilEnlarged) {
    PseudoTerminal pty(80, 24);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    host.poll(pc);
    EXPECT_TRUE(host.courseHeld());
    const int64_t heldAt = pc.nowUs();
    // At least 150 ms of real time pass here, far more than the 20 ms allowed after enlarging, so
    // time that was only postponed would show up there.
    for (int i = 0; i < 30; ++i) {
        host.poll(pc);
        usleep(5000);
    }
    EXPECT_EQ(pc.nowUs(), heldAt) << "the course clock stands still";

    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &ws), 0);
    // The kernel tells only the terminal's own foreground group about a new size, and this process
    // does not belong to it, so the test sends the signal itself.
    raise(SIGWINCH);
    host.poll(pc);
    EXPECT_FALSE(host.courseHeld());
    // The held time is dropped, not caught up: the clock may have moved only by what passed since
    // the terminal was enlarged.
    EXPECT_LT(pc.nowUs() - heldAt, 20'000) << "it goes on from the same instant";
    usleep(30'000);
    host.poll(pc);
    EXPECT_GE(pc.nowUs() - heldAt, 30'000) << "and runs again";
    pty.type("x");
    EXPECT_TRUE(pollUntil(host, pc, [&] { return !sink.events.empty(); })) << "keys reach it";

    // The height stays at 25, so the width alone has to cause the hold.
    ws.ws_col = 79;
    ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &ws), 0);
    raise(SIGWINCH);
    host.poll(pc);
    EXPECT_TRUE(host.courseHeld()) << "narrower than 80 holds it too";
    host.stop();
}

TEST(TerminalHost, CtrlRightBracketZSuspends) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child gets its own process group with its parent outside it; otherwise the kernel
        // could ignore the stop.
        setpgid(0, 0);
        runHostInChild(pty, std::numeric_limits<int>::max());
    }
    // Once the queries are out the host has taken the terminal over, so the keys below reach it in
    // raw mode.
    outputUntil(pty, TerminalHost::startQueries);
    pty.type("\x1d"
             "z");
    int status = 0;
    pid_t got = 0;
    for (int i = 0; i < 200 && got == 0; ++i) {
        // WUNTRACED reports a child that has stopped, not only one that has ended, and WNOHANG
        // with the 10 ms pauses limits the wait to about two seconds if it never stops.
        got = waitpid(child, &status, WUNTRACED | WNOHANG);
        if (got == 0) usleep(10'000);
    }
    EXPECT_EQ(got, child);
    EXPECT_TRUE(got == child && WIFSTOPPED(status)) << "the host stopped itself";
    // The child has to be continued first: a stopped process does not act on SIGTERM until it runs
    // again.
    kill(child, SIGCONT);
    kill(child, SIGTERM);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminalHost, ANoticeTakesTheHintLineForAWhile) {
    PseudoTerminal pty(100, 30);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    pollFor(host, pc, 3);
    // Throws away what has been drawn so far, so that the text found below can only come from the
    // notice.
    pty.output();
    host.notice("printout lost: cannot write to /x/p.txt");
    std::string out;
    // The output is collected over several reads because the notice may arrive in pieces.
    pollUntil(host, pc, [&] {
        out += pty.output();
        return find(out, "printout lost") != std::string::npos;
    });
    EXPECT_NE(find(out, "printout lost: cannot write to /x/p.txt"), std::string::npos);
    host.stop();
}

// A paste past what a paste may hold tells the user, on the line under the screen, that the
// rest was left out.
TEST(TerminalHost, APasteCutAtItsCapIsTold) {
    PseudoTerminal pty(100, 30);
    ASSERT_TRUE(pty.ok);
    platform::Pc pc;
    // Keys go into the key buffer, which nobody reads: the paste waits there as at a page
    // that takes no keys.
    struct BufferSink : platform::KeyEventSink {
        explicit BufferSink(platform::Pc& pc) : pc(pc) {}
        void keyEvent(const platform::KeyEvent& e) override {
            if (e.type == platform::KeyEvent::Type::press) pc.bios.keyBuffer.push(0x2D78);
        }
        platform::Pc& pc;
    } sink(pc);
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    pty.type("\x1b[?62c");
    pollFor(host, pc, 3);
    std::string out = pty.output();
    const auto drain = [&] {
        char buffer[8192];
        pollfd fd{pty.master, POLLIN, 0};
        while (::poll(&fd, 1, 0) > 0) {
            const ssize_t n = read(pty.master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    };
    const int flags = fcntl(pty.master, F_GETFL);
    fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
    const std::string paste = "\x1b[200~" +
                              std::string(hosts::KeyFeeder::maxPasteCharacters + 1000, 'x') +
                              "\x1b[201~";
    std::size_t sent = 0;
    for (int i = 0; i < 100'000 && sent < paste.size(); ++i) {
        const ssize_t n = write(pty.master, paste.data() + sent,
                                std::min<std::size_t>(4096, paste.size() - sent));
        if (n > 0) sent += static_cast<std::size_t>(n);
        host.poll(pc);
        drain();
    }
    fcntl(pty.master, F_SETFL, flags);
    ASSERT_EQ(sent, paste.size());
    const std::string told(hosts::hostTexts("us").pasteCut);
    pollUntil(host, pc, [&] {
        drain();
        return find(out, told) != std::string::npos;
    });
    EXPECT_NE(find(out, told), std::string::npos);
    host.stop();
}

// The line under the screen and the request to enlarge speak the edition's language: the
// long hint where it fits, the short one's lines on an 80-column terminal (as many as there
// are rows under the screen), and together they name every Ctrl+] letter with the key it
// stands for, in the names the lessons use.
TEST(TerminalHost, TheHintLineAndTheEnlargeRequestFollowTheEdition) {
    struct Case {
        const char* edition;
        int columns, rows;
        std::vector<std::string> shown;
        std::string notShown;
    };
    const std::string us1 =
        "Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock, l/r Shift, t Ctrl, a Alt";
    const std::string us2 = "Ctrl+] then d Ctrl+Alt+Del, b Ctrl+Break, p Shift+PrtSc, z suspend";
    const std::string de1 =
        "Strg+] (Strg+Alt Gr+9), dann c Feststelltaste, n Num, s Rollen, t Strg, a Alt";
    const std::string de2 =
        "Strg+], dann l/r Umschalttaste, d Strg+Alt+Entf, b Untbr, p Druck, z anhalten";
    const Case cases[] = {
        {"us", 80, 26, {us1}, us2},
        {"de", 80, 26, {de1}, "Ctrl"},
        {"us", 80, 27, {us1, us2}, "Strg"},
        {"de", 80, 28, {de1, de2}, "Ctrl"},
        {"us", 160, 26, {us1 + "   " + us2}, "Strg"},
        {"us", 200, 30, {"PgDn next  PgUp back  Esc menu  Ctrl+S sound  Ctrl+Q quit  Ctrl+] then"},
         "Strg"},
        {"de", 240, 30,
         {"Bild\u2193 weiter  Bild\u2191 zur\u00fcck  Esc Men\u00fc  Strg+S Ton  Strg+Q Ende  "
          "Strg+] (Strg+Alt Gr+9), dann c Feststelltaste, n Num, s Rollen, l/r Umschalttaste, "
          "t Strg, a Alt, d Strg+Alt+Entf, b Untbr, p Druck, z anhalten"},
         "Ctrl"},
        {"us", 60, 20, {"Please make the terminal at least 80 x 25."}, "Bitte"},
        {"de", 60, 20, {"Bitte das Terminal auf mindestens 80 x 25 vergr\u00f6\u00dfern."}, "Please"},
        {"de", 60, 20, {"Jetzt ist es 60 x 20 gro\u00df."}, "It is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.columns) + "x" +
                     std::to_string(c.rows));
        PseudoTerminal pty(c.columns, c.rows);
        ASSERT_TRUE(pty.ok);
        RecordingSink sink;
        TerminalHost host(sink, pty.slave, pty.slave);
        host.setTexts(hosts::hostTexts(c.edition));
        ASSERT_TRUE(host.start()) << host.startError();
        platform::Pc pc;
        // What the screen shows, without the title (which names every key anyway).
        const std::string title = "\x1b]2;" + host.title() + "\x07";
        std::string out;
        pollUntil(host, pc, [&] {
            out += pty.output();
            for (std::size_t at = find(out, title); at != std::string::npos; at = find(out, title))
                out.erase(at, title.size());
            return find(out, c.shown.back()) != std::string::npos;
        });
        for (const std::string& line : c.shown)
            EXPECT_NE(find(out, line), std::string::npos) << line << " in " << out;
        EXPECT_EQ(find(out, c.notShown), std::string::npos);
        host.stop();
    }
    for (const char* edition : {"us", "de"}) {
        const hosts::HostTexts& texts = hosts::hostTexts(edition);
        std::string_view rest = texts.shortKeyHint;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            EXPECT_LE(hosts::textColumns(rest.substr(0, end)), 80) << edition;
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        for (const std::string_view hint : {texts.shortKeyHint, texts.keyHint, texts.terminalTitle})
            for (const char* letter : {" c ", " n ", " s ", " l/r ", " t ", " a ", " d ", " b ",
                                       " p ", " z "})
                EXPECT_NE(hint.find(letter), std::string_view::npos) << edition << letter;
    }
    for (const std::string_view german :
         {hosts::hostTexts("de").shortKeyHint, hosts::hostTexts("de").keyHint,
          hosts::hostTexts("de").terminalTitle, hosts::hostTexts("de").windowTitle}) {
        for (const char* name : {"Strg+Alt Gr+9", "Feststelltaste", "Umschalttaste"})
            EXPECT_NE(german.find(name), std::string_view::npos) << name << " in " << german;
    }
}

// The terminal's title names the keys too: a terminal of 25 rows has no line for the hint
// under the screen, and there a notice shows in the title instead. The title the user had is
// saved on the way in and put back on the way out.
TEST(TerminalHost, TheTitleNamesTheKeysAndTakesTheNoticeWhereNoHintRowIs) {
    for (const int rows : {25, 30}) {
        SCOPED_TRACE(rows);
        PseudoTerminal pty(80, rows);
        ASSERT_TRUE(pty.ok);
        RecordingSink sink;
        TerminalHost host(sink, pty.slave, pty.slave);
        host.setTexts(hosts::hostTexts("de"));
        ASSERT_TRUE(host.start()) << host.startError();
        platform::Pc pc;
        const std::string keys =
            "\x1b]2;" + std::string(hosts::hostTexts("de").terminalTitle) + "\x07";
        std::string out = outputUntil(pty, keys);
        EXPECT_NE(find(out, keys), std::string::npos);
        EXPECT_LT(find(out, "\x1b[22;0t"), find(out, keys)) << "the old title saved first";
        pollFor(host, pc, 3);
        host.notice("Ausdruck verloren: /x/\x1b]2;p.txt");
        std::string after;
        pollUntil(host, pc, [&] {
            after += pty.output();
            return find(after, "Ausdruck verloren") != std::string::npos;
        });
        const std::string noticeTitle = "\x1b]2;pcprimer \u2014 Ausdruck verloren: /x/?]2;p.txt\x07";
        EXPECT_EQ(find(after, noticeTitle) != std::string::npos, rows == 25) << after;
        host.stop();
        EXPECT_NE(find(pty.output(), "\x1b[23;0t"), std::string::npos) << "the old title back";
    }
}

TEST(TerminalHost, QuitSignalsBecomeQuitRequested) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    platform::Pc pc;
    // Raised only after start(): by default this signal would end the test program. The host notes
    // it, and the next poll() throws.
    raise(SIGTERM);
    EXPECT_THROW(host.poll(pc), platform::QuitRequested);
    // The request is cleared when it is thrown, so a further poll must return normally.
    host.poll(pc); // taken once
    host.stop();
}

TEST(TerminalHost, AsksTheTerminalWhatItHasAfterEnteringTheAlternateScreen) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    const std::string out = pty.output();
    const auto entered = find(out, session::enterSequence);
    const auto asked = find(out, TerminalHost::startQueries);
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(asked, std::string::npos);
    // The order matters because terminals with the kitty keyboard protocol keep separate flags for
    // the main and the alternate screen, so the question has to be put to the screen that will be
    // used.
    EXPECT_LT(entered, asked);
    host.stop();
}

TEST(TerminalHost, DetectionOfTheKeyboardProtocolAndSynchronizedOutput) {
    struct Answer {
        std::string replies;
        bool protocol;
        bool synchronized;
    };
    // A reply ending in u reports the keyboard protocol, and mode 2026 with state 1 or 2
    // synchronized output; states 0 and 4 mean it cannot be used. The device attributes, ending in
    // c, close the detection, so what comes after them no longer counts.
    const std::vector<Answer> answers = {
        {"\x1b[?0u\x1b[?62;22c", true, false},
        {"\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c", true, true},
        {"\x1b[?2026;1$y\x1b[?64;1c", false, true},
        {"\x1b[?62;22c", false, false},            // device attributes only
        {"\x1b[?62c\x1b[?0u", false, false},       // flags after the attributes are late
        {"\x1b[?2026;0$y\x1b[?62c", false, false}, // mode not recognised
        {"\x1b[?2026;4$y\x1b[?62c", false, false}, // permanently reset
        {"\x1b[?1;2$y\x1b[>0u\x1b[?1$u\x1b[5!q\x1b[?62c", false, false}, // garbage
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE("replies " + a.replies.substr(1));
        PseudoTerminal pty(80, 25);
        ASSERT_TRUE(pty.ok);
        RecordingSink sink;
        platform::Pc pc;
        TerminalHost host(sink, pty.slave, pty.slave);
        ASSERT_TRUE(host.start()) << host.startError();
        // Empties the output of start(), so that a push found later is the host's answer to the
        // replies.
        pty.output();
        pty.type(a.replies);
        pollUntil(host, pc, [&] {
            pollfd fd{pty.slave, POLLIN, 0};
            return ::poll(&fd, 1, 0) == 0; // every reply read
        });
        // Two more polls give the host the chance to act on the last bytes it has read.
        pollFor(host, pc, 2);
        const std::string out = pty.output();
        EXPECT_EQ(find(out, session::keyboardPushSequence) != std::string::npos, a.protocol);
        EXPECT_EQ(host.keyboardProtocol() != 0, a.protocol);
        EXPECT_EQ(session::keyboardFlagsPushed(), a.protocol);
        EXPECT_EQ(host.synchronizedOutput(), a.synchronized);
        EXPECT_TRUE(sink.events.empty()) << "replies are no keys";

        pc.video.writeText(1, 1, "frame", 0x07);
        std::string frame;
        pollUntil(host, pc, [&] {
            frame += pty.output();
            return find(frame, "frame") != std::string::npos;
        });
        // Where the mode is supported, the sequence that switches it on comes with the frame, so
        // that the terminal shows the frame in one piece.
        EXPECT_EQ(find(frame, "\x1b[?2026h") != std::string::npos, a.synchronized);

        host.stop();
        const std::string last = pty.output();
        // The pop must match a push: a terminal that never confirmed the protocol must not get
        // one.
        const auto popped = find(last, session::keyboardPopSequence);
        EXPECT_EQ(popped != std::string::npos, a.protocol);
        if (popped != std::string::npos) {
            EXPECT_LT(popped, find(last, session::leaveSequence)) << "pop before leaving";
        }
    }
}

TEST(TerminalHost, KeysAfterDetectionAreKittyKeysWithTheConfirmedFlags) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    platform::Pc pc;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    pty.type("\x1b[?0u\x1b[?62c");
    ASSERT_TRUE(pollUntil(host, pc, [&] { return host.keyboardProtocol() != 0; }));
    // Until the terminal answers the second question, the host assumes that the flags it pushed
    // were accepted.
    EXPECT_EQ(host.keyboardProtocol(), session::pushedKeyboardFlags);
    // The flags asked for again after the push: the terminal took only some.
    EXPECT_NE(find(pty.output(), std::string(session::keyboardPushSequence) + "\x1b[?u"),
              std::string::npos);
    pty.type("\x1b[?11u");
    // The terminal's own answer then replaces the assumption.
    ASSERT_TRUE(pollUntil(host, pc, [&] { return host.keyboardProtocol() == 11; }));

    // 57441 is the left Shift key in the kitty protocol. In 2:3 the 2 stands for Shift held and
    // the 3 for a release, so here the release comes from the terminal and is not added by the
    // host.
    pty.type("\x1b[57441u\x1b[57441;2:3u");
    ASSERT_TRUE(pollUntil(host, pc, [&] { return sink.events.size() >= 2; }));
    EXPECT_EQ(sink.events[0].type, platform::KeyEvent::Type::press);
    EXPECT_EQ(sink.events[0].scan, platform::scan::leftShift);
    EXPECT_EQ(sink.events[1].type, platform::KeyEvent::Type::release);
    // 113 is q and the 5 is 1 plus 4 for Ctrl, so this is Ctrl+Q in the new form and has to quit
    // like the plain byte.
    pty.type("\x1b[113;5u");
    // The condition never holds, so the loop can end only by the exception or by running out of
    // polls.
    EXPECT_THROW(pollUntil(host, pc, [] { return false; }), platform::QuitRequested);
    host.stop();
}

TEST(TerminalHost, StopWaitsBrieflyForAnswersStillDue) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    RecordingSink sink;
    TerminalHost host(sink, pty.slave, pty.slave);
    ASSERT_TRUE(host.start()) << host.startError();
    pty.type("\x1b[?0u\x1b[?62c");
    // The answers now wait in the input and no poll() has read them, so stop() is left to take
    // them. Otherwise they would turn up as typed text in the shell.
    usleep(20'000);
    host.stop(); // the answers are read, not left for the shell; no push when leaving
    pollfd fd{pty.slave, POLLIN, 0};
    EXPECT_EQ(::poll(&fd, 1, 0), 0) << "answers left unread";
    EXPECT_EQ(find(pty.output(), session::keyboardPushSequence), std::string::npos);
}

// Suspend and resume in a child process (a stop signal would stop the test itself): the
// flags are popped before the terminal is given back and pushed again on resume.
TEST(TerminalHost, SuspendPopsTheKeyboardFlagsAndResumePushesThemAgain) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process group of its own whose parent is outside it: the kernel only stops
        // groups someone could continue.
        setpgid(0, 0);
        runHostInChild(pty, std::numeric_limits<int>::max());
    }
    const auto waitFor = [&](std::string_view what) { return outputUntil(pty, what); };
    ASSERT_NE(find(waitFor(TerminalHost::startQueries), TerminalHost::startQueries),
              std::string::npos);
    pty.type("\x1b[?0u\x1b[?62c");
    ASSERT_NE(find(waitFor(session::keyboardPushSequence), session::keyboardPushSequence),
              std::string::npos);

    // Sent from outside, unlike the prefix key: the host must tidy up when it gets the signal and
    // only then let itself be stopped.
    kill(child, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    const std::string suspended = waitFor(session::leaveSequence);
    // Searching for the two joined together checks the order and that nothing comes between them.
    // The flags belong to the alternate screen, so they must be popped before it is left.
    const auto popped =
        find(suspended, std::string(session::keyboardPopSequence) + session::leaveSequence);
    EXPECT_NE(popped, std::string::npos) << "pop, then leave the alternate screen";

    // After resuming, the push follows at once, without new questions: the host still knows what
    // the terminal confirmed.
    kill(child, SIGCONT);
    const std::string resumed = waitFor(session::keyboardPushSequence);
    EXPECT_NE(find(resumed, std::string(session::enterSequence) + session::keyboardPushSequence),
              std::string::npos)
        << "enter the alternate screen, then push";

    // Quitting after a resume must pop again, as the flags have been pushed a second time.
    kill(child, SIGTERM);
    const std::string ended = waitFor(session::leaveSequence);
    EXPECT_NE(find(ended, std::string(session::keyboardPopSequence) + session::leaveSequence),
              std::string::npos);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The kitty keyboard protocol's stack of flags as a terminal that speaks it keeps it: each
// CSI > flags u pushes, each CSI < n u pops n (1 when n is left out).
struct KittyFlagStack {
    int depth = 0;
    int deepest = 0;
    void feed(const std::string& bytes) {
        for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
             at = bytes.find("\x1b[", at + 2)) {
            const char kind = at + 2 < bytes.size() ? bytes[at + 2] : '\0';
            if (kind != '>' && kind != '<') continue;
            std::size_t end = at + 3;
            while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
            if (end >= bytes.size() || bytes[end] != 'u') continue;
            const std::string number = bytes.substr(at + 3, end - at - 3);
            if (kind == '>') {
                deepest = std::max(deepest, ++depth);
            } else {
                depth = std::max(0, depth - (number.empty() ? 1 : std::stoi(number)));
            }
        }
    }
};

// A SIGCONT with no suspend of ours before it (a plain kill -CONT, or SIGSTOP and then
// SIGCONT) finds the terminal still ours: the flags are not pushed again, and what was pushed
// is popped at the end, so the shell gets its keys back as it sent them.
TEST(TerminalHost, AContinueWithoutASuspendPushesNothingTwice) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);
        runHostInChild(pty, std::numeric_limits<int>::max());
    }
    KittyFlagStack stack;
    const auto waitFor = [&](std::string_view what) {
        const std::string seen = outputUntil(pty, what);
        stack.feed(seen);
        return seen;
    };
    ASSERT_NE(find(waitFor(TerminalHost::startQueries), TerminalHost::startQueries),
              std::string::npos);
    pty.type("\x1b[?0u\x1b[?62c");
    ASSERT_NE(find(waitFor(session::keyboardPushSequence), session::keyboardPushSequence),
              std::string::npos);
    EXPECT_EQ(stack.depth, 1);

    kill(child, SIGCONT); // a plain continue
    usleep(100'000);
    waitFor("\x1b[?25l"); // the whole redraw that follows it
    int status = 0;
    kill(child, SIGSTOP); // a stop the host cannot see, then the continue
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    kill(child, SIGCONT);
    usleep(100'000);
    waitFor("\x1b[?25l");
    EXPECT_EQ(stack.deepest, 1) << "pushed a second time";

    kill(child, SIGTERM);
    waitFor(session::leaveSequence);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    stack.feed(pty.output());
    EXPECT_EQ(stack.depth, 0) << "flags left pushed for the shell";
}

TEST(TerminalHost, ASuspendNobodyCouldResumeLeavesTheTerminalRaw) {
    // A process group whose parents are all outside its session is orphaned: the kernel
    // discards its stop signals, so no SIGCONT follows and the host must take the terminal
    // back itself instead of waiting in cooked mode.
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ok);
    // The host is a grandchild whose process id the test cannot get from fork(), so the process in
    // between sends it through this pipe.
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
        setsid(); // a new session: the grandchild's parent ends, leaving its group orphaned
        const pid_t host = fork();
        if (host != 0) {
            (void)!write(pidPipe[1], &host, sizeof host);
            _exit(0);
        }
        // The limit of 20000 polls, at least 20 seconds, ends the host even if the test fails
        // before it can kill it.
        runHostInChild(pty, 20000);
    }
    pid_t host = 0;
    ASSERT_EQ(read(pidPipe[0], &host, sizeof host), static_cast<ssize_t>(sizeof host));
    // Waits until the process in between is gone, because only then is the host's group orphaned
    // and its stop signal discarded.
    waitpid(middle, nullptr, 0);
    const auto waitFor = [&](std::string_view what) { return outputUntil(pty, what); };
    ASSERT_NE(find(waitFor(TerminalHost::startQueries), TerminalHost::startQueries),
              std::string::npos);
    kill(host, SIGTSTP);
    // Waiting for the enter sequence covers both steps, since the leave sequence has to come out
    // before it.
    const std::string after = waitFor(session::enterSequence);
    EXPECT_NE(find(after, std::string(session::leaveSequence)), std::string::npos);
    EXPECT_NE(find(after, std::string(session::enterSequence)), std::string::npos)
        << "the host took the terminal back";
    // Still polling: a key reaches it and a quit signal ends it.
    kill(host, SIGTERM);
    EXPECT_NE(find(waitFor(session::leaveSequence), session::leaveSequence), std::string::npos);
    // The host is not a child of the test, so waitpid() cannot be used. Signal 0 sends nothing and
    // only tells whether the process still exists, for about two seconds at most.
    for (int i = 0; i < 100 && kill(host, 0) == 0; ++i) usleep(20000);
    EXPECT_NE(kill(host, 0), 0) << "the host ended";
    kill(host, SIGKILL); // never left behind, whatever happened above
    close(pidPipe[0]);
    close(pidPipe[1]);
}

TEST(TerminalHost, SpeakerRecordsDoNotPileUp) {
    RecordingSink sink;
    TerminalHost host(sink, -1, -1); // never started: polls still keep time and drain
    platform::Pc pc;
    // One bell and one tone are queued, the two kinds of record, and a single poll has to take
    // both out.
    pc.speaker.bell();
    pc.speaker.append(0, 440, 1000);
    host.poll(pc);
    EXPECT_EQ(pc.speaker.takeBells(), 0);
    EXPECT_TRUE(pc.speaker.takeCommands().empty());
}

} // namespace
} // namespace pcp::terminal
