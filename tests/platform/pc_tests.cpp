// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pcp::platform {
namespace {

// Exercises the simulated PC as a running program meets it: sound, timer, keys, printer, files,
// and the hints that tell a host how long it may sleep. Course time moves here through polls or
// setNowUs, so waits can be measured in microseconds. Speaker commands and events collect until a
// test takes them, and printer bytes go to whatever destination is attached. A host attached to
// the Pc moves time on in its own poll.
constexpr double oneSecondTicks = ticksPerSecond;
constexpr int64_t second = 1'000'000;

TEST(PcSound, ForegroundTonesChainAndReturnWhenTheyStart) {
    Pc pc; // no host: each poll moves course time on by a millisecond
    pc.sound(440, oneSecondTicks);
    EXPECT_EQ(pc.nowUs(), 0) << "the first tone starts at once";
    pc.sound(880, oneSecondTicks / 2);
    // The second call polls until the first tone ends at 1,000,000 us. Polls step by 1,000 us, so
    // the upper bound leaves room for less than two steps of overshoot.
    EXPECT_GE(pc.nowUs(), second) << "waits for the tone before it";
    EXPECT_LT(pc.nowUs(), second + 2000) << "and no longer";
    const std::vector<SpeakerCommand> commands = pc.speaker.takeCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].segment.startUs, 0);
    EXPECT_EQ(commands[0].segment.frequencyHz, 440);
    EXPECT_EQ(commands[1].segment.startUs, commands[0].segment.endUs()) << "no gap";
    EXPECT_EQ(commands[1].segment.durationUs, second / 2);
    const std::vector<SoundEvent> events = pc.speaker.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, SoundEvent::Kind::tone);
    EXPECT_EQ(events[1].frequencyHz, 880);
}

TEST(PcSound, BackgroundWaitsOnlyWhenTheQueueIsFull) {
    Pc pc;
    pc.speaker.background = true;
    for (int k = 0; k < Speaker::backgroundQueueLimit; ++k)
        pc.sound(440, oneSecondTicks);
    EXPECT_EQ(pc.nowUs(), 0);
    EXPECT_EQ(pc.speaker.pending(0), Speaker::backgroundQueueLimit);
    pc.sound(440, oneSecondTicks);
    EXPECT_GE(pc.nowUs(), second) << "the 33rd waits for the first to end";
    EXPECT_LT(pc.nowUs(), second + 2000);
    EXPECT_EQ(pc.speaker.queueEndUs(), 33 * second);
}

TEST(PcSound, ZeroDurationStopsEverything) {
    Pc pc;
    pc.speaker.background = true;
    for (int k = 0; k < 5; ++k)
        pc.sound(440, oneSecondTicks);
    // 1.5 s falls inside the second of the five tones, so the stop has to cut a sounding tone as
    // well as drop the three still waiting.
    pc.setNowUs(1500 * 1000);
    pc.sound(37, 0);
    EXPECT_EQ(pc.speaker.pending(pc.nowUs()), 0);
    EXPECT_EQ(pc.speaker.queueEndUs(), pc.nowUs());
    const std::vector<SoundEvent> events = pc.speaker.takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, SoundEvent::Kind::stop);
    EXPECT_EQ(pc.speaker.takeCommands().back().kind, SpeakerCommand::Kind::stopAll);
    pc.speaker.background = false;
    pc.sound(440, 1);
    EXPECT_EQ(pc.nowUs(), 1500 * 1000) << "a new tone starts at once after a stop";
}

TEST(PcSound, InaudibleFrequenciesAreSilence) {
    Speaker speaker;
    speaker.append(0, silentFrequencyHz, 1000);
    speaker.append(0, 36, 1000);
    speaker.append(0, 37, 1000);
    const std::vector<SpeakerCommand> commands = speaker.takeCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].segment.frequencyHz, 0);
    EXPECT_EQ(commands[1].segment.frequencyHz, 0);
    EXPECT_EQ(commands[2].segment.frequencyHz, 37);
    // The two silent segments still take their 1000 us each, so the audible one starts at 2000
    // although its append was given time 0.
    EXPECT_EQ(commands[2].segment.startUs, 2000);
}

TEST(PcTimer, ReadsTheCourseClock) {
    Pc pc;
    DateTime start;
    start.hour = 0;
    pc.clock.setStart(start);
    // The poll inside readTimer brings time to exactly 10 s, and 10 x 18.2065 = 182.065 gives 182
    // whole ticks.
    pc.setNowUs(10 * second - 1000);
    const TimerSnapshot t = pc.readTimer(); // the poll moves time on by 1 ms
    EXPECT_EQ(t.ticks, 182u);
    EXPECT_EQ(t.midnight, 0);
}

TEST(PcKeys, ReadKeyGivesCharactersExtendedKeysAndFunctionKeyStrings) {
    Pc pc;
    pc.functionKeys[1] = "LIST";
    // Each word holds the scan code in its high byte and the character in its low byte: 0x1E61 is
    // "a" (0x61), while 0x3B00 has no character and reads as an extended key. functionKeys counts
    // from 0, so index 1 belongs to F2 (0x3C00).
    for (uint16_t w :
         {uint16_t{0x1E61}, uint16_t{0x3B00}, uint16_t{0x3C00}, uint16_t{0x0300}, uint16_t{0x4800}})
        pc.bios.keyBuffer.push(w);
    EXPECT_EQ(pc.readKey(), "a");
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    EXPECT_EQ(pc.readKey(), std::string("\0\x3B", 2)) << "F1 has no string";
    std::string expanded;
    for (int k = 0; k < 4; ++k)
        expanded += pc.readKey();
    EXPECT_EQ(expanded, "LIST") << "F2 types its string";
    EXPECT_EQ(pc.readKey(), std::string("\0\x03", 2)) << "Ctrl+2, the NUL key";
    EXPECT_EQ(pc.readKey(), std::string("\0\x48", 2));
    EXPECT_EQ(pc.readKey(), "");
}

TEST(Printer, WithoutADestinationNothingIsAvailable) {
    PrinterPort port;
    EXPECT_EQ(port.send("HELLO\r\n"), PrinterStatus::notAvailable);
    EXPECT_EQ(port.send(std::span<const uint8_t>{}), PrinterStatus::notAvailable);
    EXPECT_STREQ(printerStatusName(PrinterStatus::notAvailable), "not available");
}

struct PaperTray : PrinterDestination {
    std::string received;
    PrinterStatus answer = PrinterStatus::ok;
    PrinterStatus write(std::span<const uint8_t> bytes) override {
        // Bytes are kept only when the write succeeds, so the final text can show that "CD" was
        // not stored.
        if (answer == PrinterStatus::ok) received.append(bytes.begin(), bytes.end());
        return answer;
    }
};

TEST(Printer, PassesBytesAndFailuresThrough) {
    PrinterPort port;
    PaperTray tray;
    port.attach(&tray);
    EXPECT_EQ(port.send("AB\xB0"), PrinterStatus::ok);
    tray.answer = PrinterStatus::outOfPaper;
    EXPECT_EQ(port.send("CD"), PrinterStatus::outOfPaper);
    EXPECT_EQ(tray.received, "AB\xB0");
}

TEST(FileStore, PlainNamesOnly) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {{"C0PGTBL.COL", true}, {"", false},     {".", false},   {"..", false},
                          {"a/b", false},        {"a\\b", false}, {"C:X", false}, {"a..b", false},
                          {"tab\tname", false},  {"x.y", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
    EXPECT_FALSE(isPlainFileName(std::string(65, 'a')));
    MemoryFileStore store;
    store.put("A.DAT", std::string_view("12345"));
    std::vector<uint8_t> out;
    // The limit is inclusive: five bytes fail with a limit of 4 and pass with 5.
    EXPECT_EQ(store.read("A.DAT", 4, out), FileError::tooLarge);
    EXPECT_EQ(store.read("A.DAT", 5, out), FileError::none);
    EXPECT_EQ(store.read("B.DAT", 5, out), FileError::missing);
    EXPECT_EQ(store.read("../A.DAT", 5, out), FileError::badName);
}

// What a host sees of the course's next change in the poll it is called for.
class LookingHost : public HostHooks {
  public:
    // Time moves on first and the next change is read afterwards, so `seen` belongs to the time
    // that pc.nowUs() still returns once the poll is over. The tests rely on this when they
    // compare the two.
    void poll(Pc& pc) override {
        pc.setNowUs(pc.nowUs() + 1000);
        seen = pc.nextChangeUs();
    }
    int64_t seen = 0;
};

// Asks the clock directly, because readTimer would poll, and a poll moves time and uses up the
// hint.
TimerSnapshot readingAt(const Pc& pc, int64_t us) {
    return TimerSnapshot{pc.clock.tickCount(us), pc.clock.midnightFlag(us)};
}

// A waiting loop names the tick it acts on, or none; the host sees it in that one poll and in
// no later one, and a hint that names a tick already shown says nothing.
TEST(PcWakeHint, HoldsForThePollThatFollowsIt) {
    Pc pc;
    pc.clock.setStart(DateTime{1985, 6, 3, 23, 59, 58, 0});
    LookingHost host;
    pc.setHost(&host);
    pc.setNowUs(500'000);
    const auto nextTick = [&] { return pc.clock.nextTickMicros(pc.nowUs()); };

    pc.poll();
    EXPECT_EQ(host.seen, nextTick()) << "no hint: the next tick";

    const int64_t endUs = 3 * second; // after midnight
    // With a start at 23:59:58, course time 3 s is 00:00:01, so the named tick is reached only
    // with the midnight flag at 1.
    pc.hintWakeAt(readingAt(pc, endUs));
    pc.poll();
    EXPECT_LE(host.seen, endUs) << "never after the tick named";
    EXPECT_EQ(readingAt(pc, host.seen).ticks, readingAt(pc, endUs).ticks) << "that very tick";
    EXPECT_EQ(readingAt(pc, host.seen).midnight, 1);
    // One microsecond earlier the count is lower, so `seen` is the very start of the tick.
    EXPECT_LT(readingAt(pc, host.seen - 1).ticks, readingAt(pc, endUs).ticks);

    pc.poll();
    EXPECT_EQ(host.seen, nextTick()) << "the hint was for one poll only";

    pc.hintWakeAt(readingAt(pc, pc.nowUs()));
    pc.poll();
    EXPECT_EQ(host.seen, nextTick()) << "a reading shown already says nothing";

    pc.hintWakeOnInput();
    pc.poll();
    EXPECT_EQ(host.seen, INT64_MAX) << "only input";
    pc.hintWakeOnInput();
    // The tone ends 200,000 us from now, well after the next tick, which is at most about 55,000
    // us away. Seeing toneEnd therefore shows that the input hint silences the ticks but not the
    // speaker.
    pc.speaker.append(pc.nowUs(), 440, 200'000);
    const int64_t toneEnd = pc.speaker.queueEndUs();
    pc.poll();
    EXPECT_EQ(host.seen, toneEnd) << "the tones still count";
    pc.poll();
    EXPECT_EQ(host.seen, nextTick());
    // The host is declared after pc and so destroyed before it; detaching it here leaves pc no
    // pointer to a dead object.
    pc.setHost(nullptr);
}

TEST(PcWakeHint, APollThatEndsInAnExceptionClearsItToo) {
    class QuittingHost : public HostHooks {
      public:
        void poll(Pc&) override { throw QuitRequested(); }
    } quitting;
    LookingHost looking;
    Pc pc;
    pc.setHost(&quitting);
    pc.hintWakeOnInput();
    EXPECT_THROW(pc.poll(), QuitRequested);
    pc.setHost(&looking);
    pc.poll();
    // Had the hint survived the exception, this poll would report INT64_MAX, as nothing is
    // playing.
    EXPECT_EQ(looking.seen, pc.clock.nextTickMicros(pc.nowUs()));
    pc.setHost(nullptr);
}

} // namespace
} // namespace pcp::platform
