// SPDX-License-Identifier: GPL-2.0-or-later
// A host for tests: virtual time (1 ms a poll), key events at set times, and an end time at
// which poll() raises QuitRequested so a course that never returns can be run and inspected.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/keys.h"
#include "platform/pc.h"

namespace pcp::testing {

class VirtualHost : public platform::HostHooks {
  public:
    explicit VirtualHost(platform::KeyEventSink& keys) : keys_(keys) {}

    static int64_t us(double seconds) { return static_cast<int64_t>(seconds * 1e6 + 0.5); }

    void at(double seconds, std::function<void(platform::Pc&)> action) {
        actions_.emplace(us(seconds), std::move(action));
    }
    void keyAt(double seconds, uint8_t scan, bool extended = false) {
        at(seconds, [this, scan, extended](platform::Pc&) { tap(scan, extended); });
    }
    // A chord: modifiers pressed first, released last.
    void chordAt(double seconds, uint8_t modifier, uint8_t scan, bool extended = false) {
        at(seconds, [this, modifier, scan, extended](platform::Pc&) {
            send(platform::KeyEvent::Type::press, modifier, false);
            tap(scan, extended);
            send(platform::KeyEvent::Type::release, modifier, false);
        });
    }
    void stopAt(double seconds) { stopUs_ = us(seconds); }
    // Runs on every poll, after the actions due (a host's own per-poll work).
    void everyPoll(std::function<void(platform::Pc&)> work) { everyPoll_ = std::move(work); }

    void poll(platform::Pc& pc) override {
        pc.setNowUs(pc.nowUs() + 1000);
        ++polls_;
        while (!actions_.empty() && actions_.begin()->first <= pc.nowUs()) {
            auto action = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            action(pc);
        }
        if (everyPoll_) everyPoll_(pc);
        if (pc.nowUs() >= stopUs_) throw platform::QuitRequested();
    }

    int64_t polls() const { return polls_; }

  private:
    void send(platform::KeyEvent::Type type, uint8_t scan, bool extended) {
        platform::KeyEvent e;
        e.type = type;
        e.scan = scan;
        e.extended = extended;
        keys_.keyEvent(e);
    }
    void tap(uint8_t scan, bool extended) {
        send(platform::KeyEvent::Type::press, scan, extended);
        send(platform::KeyEvent::Type::release, scan, extended);
    }

    platform::KeyEventSink& keys_;
    std::multimap<int64_t, std::function<void(platform::Pc&)>> actions_;
    std::function<void(platform::Pc&)> everyPoll_;
    int64_t stopUs_ = INT64_MAX;
    int64_t polls_ = 0;
};

} // namespace pcp::testing
