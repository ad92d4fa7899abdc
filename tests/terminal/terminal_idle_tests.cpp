// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host on the real clock: a course waiting in a loop that sets the cursor and
// reads the timer on every pass lets the process sleep, and a key ends the sleep at once; the
// course's own waits let it sleep until their key or their tick.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "components/components.h"
#include "course/course.h"
#include "hosts/terminal/terminal_host.h"

namespace pcp::terminal {
namespace {

using Clock = std::chrono::steady_clock;

class TimedSink : public platform::KeyEventSink {
  public:
    void keyEvent(const platform::KeyEvent&) override {
        if (first == Clock::time_point{}) first = Clock::now();
    }
    Clock::time_point first{};
};

struct Pty {
    Pty() {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ok = openpty(&master, &slave, nullptr, nullptr, &ws) == 0;
    }
    ~Pty() {
        if (ok) {
            close(master);
            close(slave);
        }
    }
    // Reads what the host writes, so it never blocks on a full terminal.
    void drainInBackground() {
        reader = std::thread([fd = master] {
            char buffer[4096];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        });
        reader.detach();
    }
    bool ok = false;
    int master = -1;
    int slave = -1;
    std::thread reader;
};

// How often this thread has gone to sleep of its own accord.
long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The line editor's pass at a prompt: the cursor put where it is, the prompt drawn again, the
// timer read.
int passesOfAWaitingPrompt(platform::Pc& pc, double seconds, uint32_t& ticksSeen) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const uint32_t firstTick = pc.readTimer().ticks;
    int passes = 0;
    while (Clock::now() < end) {
        pc.video.writeText(1, 1, "A>", 0x07);
        pc.video.setCursorPosition(1, 3);
        ticksSeen = pc.readTimer().ticks - firstTick;
        ++passes;
    }
    return passes;
}

// A started host on a pseudo-terminal whose output is drained, and a PC polling through it.
class TerminalHostIdle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok);
        ASSERT_TRUE(host.start()) << host.startError();
        pty.drainInBackground();
        pc.setHost(&host);
    }

    Pty pty;
    TimedSink sink;
    TerminalHost host{sink, pty.slave, pty.slave};
    platform::Pc pc;
};

TEST_F(TerminalHostIdle, AWaitingPromptWakesTheHostAboutOnceATick) {
    pc.video.setCursorVisible(true);
    uint32_t ticks = 0;
    passesOfAWaitingPrompt(pc, 0.2, ticks); // the first frame and the start-up queries
    const long sleepsBefore = voluntarySwitches();
    const int passes = passesOfAWaitingPrompt(pc, 1.0, ticks);
    const long sleeps = voluntarySwitches() - sleepsBefore;
    host.stop();
    // 18.2 ticks a second, each seen by a few passes before the host sleeps again; a busy
    // host makes hundreds of thousands and never sleeps.
    EXPECT_GE(ticks, 16u) << "the course still sees every tick";
    EXPECT_LE(passes, 25 * (hosts::IdleRule::quietLooksBeforeSleep + 4)) << "the host hardly slept";
    EXPECT_GE(sleeps, 15) << "the host slept through ticks";
    EXPECT_LE(sleeps, 30) << "the host woke more than once a tick";
}

TEST_F(TerminalHostIdle, AKeyEndsTheSleepAtOnce) {
    uint32_t ticks = 0;
    passesOfAWaitingPrompt(pc, 0.3, ticks);
    Clock::time_point typed{};
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(230));
        typed = Clock::now();
        ASSERT_EQ(write(pty.master, "x", 1), 1);
    });
    passesOfAWaitingPrompt(pc, 0.5, ticks);
    typist.join();
    host.stop();
    ASSERT_NE(sink.first, Clock::time_point{}) << "the key never came";
    const auto latency = std::chrono::duration_cast<std::chrono::microseconds>(sink.first - typed);
    EXPECT_LT(latency.count(), 10'000) << "the key waited for the next tick";
}

// Each tick is seen at its own course time, however late the process is woken for it, so
// what the course starts on a tick (a click, a frame) keeps the tick's spacing.
TEST_F(TerminalHostIdle, EachTickIsSeenAtItsOwnCourseTime) {
    uint32_t ticks = 0;
    passesOfAWaitingPrompt(pc, 0.2, ticks);
    int seen = 0, onTime = 0;
    uint32_t lastTick = pc.readTimer().ticks;
    int64_t due = pc.clock.nextTickMicros(pc.nowUs());
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
        const uint32_t tick = pc.readTimer().ticks;
        if (tick == lastTick) continue;
        ++seen;
        if (tick == lastTick + 1 && pc.nowUs() - due < 1'000) ++onTime;
        lastTick = tick;
        due = pc.clock.nextTickMicros(pc.nowUs());
    }
    host.stop();
    EXPECT_GE(seen, 16);
    EXPECT_GE(onTime, seen - 2) << "ticks seen late in course time";
}

// The course's own waits on the host: they tell it when they can act, so it sleeps until
// then (at most the longest wait at a time) rather than waking at every tick.
class TerminalCourseIdle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok);
        ASSERT_TRUE(host.start()) << host.startError();
        pty.drainInBackground();
        pc.setHost(&host);
        course.st.waitLength = 0.3f; // the first frame and the start-up queries
        course.waitSeconds();
    }
    void TearDown() override {
        host.stop();
        pc.setHost(nullptr);
    }

    Pty pty;
    platform::MemoryFileStore files; // the waits read no course data
    platform::Pc pc;
    components::Components components{(pc.files = &files, pc)};
    course::Course course{pc, components};
    TerminalHost host{components.keyboard, pty.slave, pty.slave};
};

TEST_F(TerminalCourseIdle, APageThatWaitsForAKeySleepsUntilTheKey) {
    constexpr auto typeAfter = std::chrono::milliseconds(3000);
    Clock::time_point typed{};
    std::thread typist([&] {
        std::this_thread::sleep_for(typeAfter);
        typed = Clock::now();
        ASSERT_EQ(write(pty.master, "\x1b[6~", 4), 4); // PgDn
    });
    const long sleepsBefore = voluntarySwitches();
    course.waitForAction();
    const auto returned = Clock::now();
    const long sleeps = voluntarySwitches() - sleepsBefore;
    typist.join();
    EXPECT_EQ(course.st.pendingAction, 1);
    const auto latency = std::chrono::duration_cast<std::chrono::microseconds>(returned - typed);
    EXPECT_LT(latency.count(), 10'000) << "the key waited";
    // Once every longest wait, and once more for the key; a host that woke at every tick
    // would have slept some 55 times.
    const long most = typeAfter.count() * 1000 / hosts::IdleRule::maxWaitUs + 3;
    EXPECT_LE(sleeps, most) << "wake-ups while the page waited";
    EXPECT_GE(sleeps, 1) << "the host never slept";
}

TEST_F(TerminalCourseIdle, ATimedPageSleepsToItsTickAndTurnsOnIt) {
    course.st.waitLength = 1.5f;
    const long sleepsBefore = voluntarySwitches();
    const auto start = Clock::now();
    course.waitSecondsOrAction();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long sleeps = voluntarySwitches() - sleepsBefore;
    EXPECT_EQ(course.st.pendingAction, 0);
    EXPECT_GE(course.st.elapsedSeconds, 1.5f);
    // The timer counts whole ticks: the wait ends on the first tick past its length.
    EXPECT_NEAR(seconds, 1.5, 0.075) << "the wait ended off its tick";
    // The course saw that tick at the tick's own course time.
    const int64_t now = pc.nowUs();
    EXPECT_EQ(pc.clock.tickCount(now - 3'000) + 1, pc.clock.tickCount(now))
        << "the tick was seen late";
    EXPECT_LE(sleeps, 3) << "wake-ups while the page waited";
}

} // namespace
} // namespace pcp::terminal
