// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's input through the key feeder into module 6 as the learner meets it: the
// Ctrl+Alt+Del page taking Ctrl+] d, and a long paste at the practice prompt.
#include "hosts/common/key_feeder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "dos/dos_rig.h"
#include "hosts/terminal/input_decoder.h"
#include "hosts/terminal/terminal_host.h"

namespace pcp::terminal {
namespace {

using testing::DosRig;
namespace scan = platform::scan;
namespace keystate = components::keystate;

// Runs one page routine of module 6 for at most `seconds` of course time; true when it
// returned by itself.
bool pageReturnsWithin(DosRig& rig, double seconds) {
    rig.host.stopAt(rig.pc.nowUs() / 1e6 + seconds);
    try {
        rig.dos->runPage();
    } catch (const platform::QuitRequested&) {
        rig.host.stopAt(1e12);
        return false;
    }
    rig.host.stopAt(1e12);
    return true;
}

// Terminal bytes decoded and fed as the terminal host does, at a course time.
struct DecodedFeed {
    explicit DecodedFeed(DosRig& rig) : rig(rig), feeder(rig.comp.keyboard) {
        rig.host.everyPoll([this](platform::Pc& pc) { feeder.poll(pc); });
    }
    void at(double seconds, std::string bytes) {
        rig.host.at(seconds, [this, bytes](platform::Pc& pc) {
            decoder.feed(bytes, pc.nowUs());
            decoder.expire(pc.nowUs() + InputDecoder::escapeTimeoutUs);
            for (const DecodedInput& in : decoder.take())
                if (in.kind == DecodedInput::Kind::key) feeder.key(in.event, in.origin, pc.nowUs());
        });
    }
    DosRig& rig;
    InputDecoder decoder;
    hosts::KeyFeeder feeder;
};

TEST(StandInChords, CtrlRightBracketDTurnsTheCtrlAltDelPage) {
    DosRig rig;
    rig.course.st.currentPage = 15;
    DecodedFeed feed(rig);
    feed.at(0.5, "\x1d"
                 "d");
    ASSERT_TRUE(pageReturnsWithin(rig, 2)) << "the page did not see Ctrl+Alt+Del";
    EXPECT_EQ(rig.course.st.pendingAction, course::action::nextPage);
}

TEST(StandInChords, HeldAcrossPollsThenReleasedInOrder) {
    struct Case {
        std::string letter;
        uint8_t heldState; // the handler's key-state bits while the chord is down
    };
    for (const Case& c : {Case{"d", keystate::ctrl | keystate::alt}, Case{"b", keystate::ctrl},
                          Case{"p", keystate::shift}}) {
        SCOPED_TRACE("Ctrl+] " + c.letter);
        DosRig rig;
        DecodedFeed feed(rig);
        feed.at(0.010, "\x1d" + c.letter);
        rig.host.stopAt(0.011);
        try {
            for (;;) rig.pc.readTimer();
        } catch (const platform::QuitRequested&) {
        }
        // Two more polls right away, as a page reading the key and then the key state does.
        rig.host.stopAt(1e12);
        rig.pc.poll();
        EXPECT_EQ(rig.comp.keyboard.readKeyState() & c.heldState, c.heldState);
        // Let go after the hold.
        const int64_t until = rig.pc.nowUs() + hosts::KeyFeeder::chordHoldUs + 5000;
        while (rig.pc.nowUs() < until) rig.pc.poll();
        EXPECT_EQ(rig.comp.keyboard.readKeyState() & 0xE0, 0);
        EXPECT_FALSE(feed.feeder.holding());
    }
}

TEST(StandInChords, AKeyTypedMeanwhileLetsGoOfTheChordFirst) {
    DosRig rig;
    DecodedFeed feed(rig);
    feed.at(0.010, "\x1d"
                   "da");
    rig.host.stopAt(0.012);
    try {
        for (;;) rig.pc.readTimer();
    } catch (const platform::QuitRequested&) {
    }
    EXPECT_EQ(rig.comp.keyboard.bytes.keyState & 0xE0, 0) << "Ctrl and Alt are up";
    EXPECT_FALSE(feed.feeder.holding());
    uint16_t word = 0;
    std::vector<uint16_t> keys;
    while (rig.pc.bios.keyBuffer.pop(word)) keys.push_back(word);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 0x1E61) << "a plain a, not Ctrl+Alt+A";
}

// The DOS prompt's line as typed: every character of a 34-character paste arrives.
TEST(Paste, ALongPasteAtThePromptKeepsEveryCharacter) {
    DosRig rig;
    rig.course.st.currentPage = 18; // the prompt opens
    DecodedFeed feed(rig);
    const std::string text = "copy a:letter b:letter.bak /v xyzw";
    ASSERT_EQ(text.size(), 34u);
    feed.at(0.3, "\x1b[200~" + text + "\x1b[201~");
    pageReturnsWithin(rig, 3);
    bool found = false;
    for (int r = 1; r <= 25; ++r)
        found = found || rig.line(r).find("A>" + text) != std::string::npos;
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += rig.line(r) + "\n";
    EXPECT_TRUE(found) << screen;
    EXPECT_FALSE(feed.feeder.pasting());
}

TEST(Paste, WaitsForRoomAndEndsWhenTheLearnerTypes) {
    DosRig rig;
    hosts::KeyFeeder feeder(rig.comp.keyboard);
    InputDecoder decoder;
    decoder.feed("\x1b[200~abcdefghijklmnopqrstuvwxyz\x1b[201~", 0);
    for (const DecodedInput& in : decoder.take()) feeder.key(in.event, in.origin, 0);
    feeder.poll(rig.pc);
    EXPECT_EQ(rig.pc.bios.keyBuffer.count(), hosts::KeyFeeder::pasteFillLimit)
        << "room is left for typing";
    uint16_t word = 0;
    std::string got;
    for (int i = 0; i < 5 && rig.pc.bios.keyBuffer.pop(word); ++i)
        got += static_cast<char>(word & 0xFF);
    feeder.poll(rig.pc);
    while (rig.pc.bios.keyBuffer.pop(word)) got += static_cast<char>(word & 0xFF);
    EXPECT_EQ(got, "abcdefghijklm");
    // A key the learner types ends the paste; it is typed itself.
    decoder.feed("1", 1000);
    for (const DecodedInput& in : decoder.take()) feeder.key(in.event, in.origin, 1000);
    feeder.poll(rig.pc);
    EXPECT_FALSE(feeder.pasting());
    ASSERT_TRUE(rig.pc.bios.keyBuffer.pop(word));
    EXPECT_EQ(word & 0xFF, '1');
    EXPECT_FALSE(rig.pc.bios.keyBuffer.pop(word));
}

// A paste far longer than any a learner makes is held only up to its cap: the first
// maxPasteCharacters are typed, in order, the rest is left out and the host is told once.
TEST(Paste, AnEndlessPasteIsCutAtItsCap) {
    DosRig rig;
    hosts::KeyFeeder feeder(rig.comp.keyboard);
    InputDecoder decoder;
    const std::size_t cap = hosts::KeyFeeder::maxPasteCharacters;
    const std::size_t pasted = cap + 50'000;
    decoder.feed("\x1b[200~", 0);
    const std::string chunk(1000, 'x');
    for (std::size_t sent = 0; sent < pasted; sent += chunk.size()) {
        // The last character of the cap and the first one past it tell where the cut is.
        std::string bytes = chunk;
        if (sent + chunk.size() == cap) bytes.back() = 'y';
        if (sent == cap) bytes.front() = 'z';
        decoder.feed(bytes, 0);
        for (const DecodedInput& in : decoder.take()) feeder.key(in.event, in.origin, 0);
    }
    decoder.feed("\x1b[201~", 0);
    EXPECT_TRUE(feeder.takePasteCut());
    EXPECT_FALSE(feeder.takePasteCut()) << "told once";
    std::size_t typed = 0;
    char last = 0;
    uint16_t word = 0;
    while (feeder.pasting()) {
        feeder.poll(rig.pc);
        while (rig.pc.bios.keyBuffer.pop(word)) {
            ++typed;
            last = static_cast<char>(word & 0xFF);
        }
    }
    EXPECT_EQ(typed, cap);
    EXPECT_EQ(last, 'y');
    EXPECT_FALSE(feeder.takePasteCut());
    // A paste after it is typed again.
    decoder.feed("\x1b[200~ab\x1b[201~", 0);
    for (const DecodedInput& in : decoder.take()) feeder.key(in.event, in.origin, 0);
    feeder.poll(rig.pc);
    EXPECT_EQ(rig.pc.bios.keyBuffer.count(), 2);
    EXPECT_FALSE(feeder.takePasteCut());
}

// The same page with the real terminal host reading a pseudo-terminal in real time. The
// input is typed by a second thread at its moment, as a person at the terminal would: the
// host sleeps while the course waits for a key, so nothing the host itself polls for could
// come on time.
class RealTimeHost : public platform::HostHooks {
  public:
    explicit RealTimeHost(TerminalHost& terminal) : terminal_(terminal) {}
    ~RealTimeHost() override {
        if (typist_.joinable()) typist_.join();
    }
    void poll(platform::Pc& pc) override {
        terminal_.poll(pc);
        if (input && !typist_.joinable()) {
            const int64_t delayUs = std::max<int64_t>(0, inputUs - pc.nowUs());
            typist_ = std::thread([delayUs, typed = std::exchange(input, nullptr)] {
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                typed();
            });
        }
        if (pc.nowUs() >= stopUs) throw platform::QuitRequested();
    }
    int64_t stopUs = INT64_MAX;
    std::function<void()> input;
    int64_t inputUs = 0;

  private:
    TerminalHost& terminal_;
    std::thread typist_;
};

TEST(StandInChords, TheTerminalHostTurnsTheCtrlAltDelPage) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    {
        DosRig rig;
        rig.course.st.currentPage = 15;
        TerminalHost terminal(rig.comp.keyboard, slave, slave);
        ASSERT_TRUE(terminal.start()) << terminal.startError();
        RealTimeHost host(terminal);
        rig.pc.setHost(&host);
        rig.pc.poll();
        host.stopUs = rig.pc.nowUs() + 3'000'000;
        ASSERT_EQ(write(master, "\x1b[?62c", 6), 6);
        // Typed once the page waits.
        host.inputUs = rig.pc.nowUs() + 300'000;
        host.input = [master] { (void)!write(master, "\x1d""d", 2); };
        bool returned = true;
        try {
            rig.dos->runPage();
        } catch (const platform::QuitRequested&) {
            returned = false;
        }
        rig.pc.setHost(&rig.host);
        terminal.stop();
        EXPECT_TRUE(returned) << "the page did not see Ctrl+Alt+Del";
        EXPECT_EQ(rig.course.st.pendingAction, course::action::nextPage);
    }
    close(master);
    close(slave);
}

// A legacy terminal sends letters as characters and tells no lock state: Ctrl+] c switches the
// course's Caps Lock, and the letters typed after it follow it, umlauts too, in either
// edition's layout; the sharp s, which has no capital on the PC, stays.
TEST(CapsLockStandIn, LettersTypedAsCharactersFollowTheCoursesCapsLock) {
    struct Case {
        bool germanLayout;
        std::string typed;
        std::string shown; // CP437 as the screen holds it
    };
    const Case cases[] = {
        {false, "\x1d" "cab\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f" "1\x1d" "cab",
         "AB\x8e\x99\x9a\xe1" "1ab"},
        {true, "\x1d" "cyz\xc3\xbc\xc3\x9c" "\x1d" "cyz\xc3\xbc", "YZ\x9a\x81yz\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.germanLayout ? "German layout" : "US layout");
        int master = -1, slave = -1;
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        {
            DosRig rig;
            rig.course.st.currentPage = 18; // the prompt opens
            TerminalHost terminal(rig.comp.keyboard, slave, slave);
            const bool german = c.germanLayout;
            terminal.followEdition(&german);
            ASSERT_TRUE(terminal.start()) << terminal.startError();
            RealTimeHost host(terminal);
            rig.pc.setHost(&host);
            rig.pc.poll();
            host.stopUs = rig.pc.nowUs() + 1'500'000;
            ASSERT_EQ(write(master, "\x1b[?62c", 6), 6); // no keyboard protocol
            host.inputUs = rig.pc.nowUs() + 300'000;
            const std::string typed = c.typed;
            host.input = [master, typed] {
                (void)!write(master, typed.data(), typed.size());
            };
            try {
                rig.dos->runPage();
            } catch (const platform::QuitRequested&) {
            }
            rig.pc.setHost(&rig.host);
            terminal.stop();
            std::string screen;
            bool found = false;
            for (int r = 1; r <= 25; ++r) {
                found = found || rig.line(r).find("A>" + c.shown) != std::string::npos;
                screen += rig.line(r) + "\n";
            }
            EXPECT_TRUE(found) << screen;
        }
        close(master);
        close(slave);
    }
}

} // namespace
} // namespace pcp::terminal
