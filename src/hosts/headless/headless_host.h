// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: runs a script on virtual time (one millisecond a poll), feeding keys
// to the keyboard handler and printing what the script asks to see.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "components/keyboard_handler.h"
#include "course/shell/course_state.h"
#include "hosts/common/idle_rule.h"
#include "hosts/headless/script.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "render/screen_image.h"

namespace pcp::hosts {

// Keeps what the course prints for the `printer` command; with a destination behind it the
// bytes also go there, and only what that destination takes is kept.
class CapturingPrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override;
    platform::PrinterStatus printoutStatus() const override {
        return downstream != nullptr ? downstream->printoutStatus() : platform::PrinterStatus::ok;
    }
    std::vector<uint8_t> takeCaptured();

    platform::PrinterDestination* downstream = nullptr;

  private:
    std::vector<uint8_t> captured_;
};

class HeadlessHost : public platform::HostHooks {
  public:
    static constexpr int64_t pollStepUs = 1000;
    static constexpr int64_t keyPauseUs = 50'000;
    static constexpr int64_t typeStepUs = 100'000;
    // Keys of `key` and `type` are held this long before they are released, so that the
    // course's polling sees a chord as held (Shift+Enter, Ctrl+Alt+Del) as a person's would.
    static constexpr int64_t keyHoldUs = 25'000;
    static constexpr int pngBorderPixels = 16;

    // state and handler feed the `state` command and may be null (then it shows zeros);
    // font is the one pictures are drawn with (null: the built-in one).
    HeadlessHost(Script script, std::ostream& out, platform::KeyEventSink& keys,
                 const course::CourseState* state, const components::KeyboardHandler* handler,
                 const render::Font* font = nullptr);

    // Advances course time by one millisecond, then runs every command whose time has come;
    // after the last one throws QuitRequested.
    void poll(platform::Pc& pc) override;

    // Where prints go besides the capture (a file, or a destination that refuses them);
    // without one every print succeeds.
    void setPrinterDestination(platform::PrinterDestination* destination) {
        printer_.downstream = destination;
    }

    // What a real-time host would have done on these polls by the idle rule, counted on
    // virtual time (nothing sleeps here).
    struct WakeCount {
        int64_t wakeUps = 0;       // sleeps ended
        int64_t busyLooks = 0;     // polls that found something new (the host ran on)
        int64_t screenChanges = 0; // polls that found the screen changed
        int64_t inputs = 0;        // polls that delivered keys
        int64_t toneEnds = 0;      // times the tone queue ran dry
        // Polls inside a sleep at which the course had changed the screen by itself: work a
        // real host would have held up until the sleep ended.
        int64_t workWhileAsleep = 0;
    };
    const WakeCount& wakeCount() const { return wake_; }

  private:
    void run(platform::Pc& pc, const ScriptCommand& command);
    void output(platform::Pc& pc, const ScriptCommand& command);
    void press(const ScriptKey& key, int16_t character = -1);
    void release(const ScriptKey& key);
    void releaseLater(int64_t nowUs, std::vector<ScriptKey> keysInOrder);
    void releaseDue(int64_t nowUs);
    void countWakeUps(const platform::Pc& pc, bool input);

    Script script_;
    std::ostream& out_;
    platform::KeyEventSink& keys_;
    const course::CourseState* state_ = nullptr;
    const components::KeyboardHandler* handler_ = nullptr;
    const render::Font* font_ = nullptr;
    CapturingPrinter printer_;
    bool started_ = false;
    std::size_t next_ = 0;       // the command to run next
    std::size_t typedIndex_ = 0; // progress through a `type` command
    int64_t dueUs_ = 0;          // course time at which the next command runs
    std::vector<ScriptKey> heldKeys_; // released in this order at releaseUs_
    int64_t releaseUs_ = 0;
    bool input_ = false; // keys went to the handler on this poll
    IdleRule idle_;
    WakeCount wake_;
    uint64_t seenGeneration_ = 0;
    struct SeenScreen {
        std::array<platform::Cell, platform::Video::rows * platform::Video::columns> cells{};
        platform::Cursor cursor{};
        int border = -1;
        bool blink = false;
    };
    SeenScreen seen_;
    int64_t asleepUntilUs_ = -1; // -1: awake
    int64_t queueEndUs_ = 0;
};

} // namespace pcp::hosts
