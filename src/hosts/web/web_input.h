// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events as the keyboard handler's key events: event.code says which
// physical key (so key practice lights the right one), event.key what the layout types.
// Also the page's buttons for keys a browser keeps for itself, and the Ctrl+] letters the
// other hosts know. Plain values only, so it builds and is tested without a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/common/key_feeder.h"
#include "hosts/common/stand_in_keys.h"
#include "platform/keys.h"

namespace pcp::web {

struct PcKey {
    uint8_t scan = 0;
    bool extended = false;
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The PC key in the place of a DOM KeyboardEvent.code ("KeyA", "Numpad7", "ArrowUp"); none
// for keys the PC keyboard does not have.
std::optional<PcKey> pcKeyForCode(std::string_view code);

struct LockStates {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// What a letter types under the course's Caps Lock when the browser typed `typed` under its
// own and the two differ (a lock button or Ctrl+] c flipped the course's): the other case, as
// Caps Lock gives it, Shift included. Anything else types as it came.
char32_t withCourseCaps(char32_t typed, bool capsDiffers);

class WebInput {
  public:
    // A keydown: event.code, event.key, whether Ctrl, Alt and AltGraph were held, whether it
    // repeats, and the lock states the browser reports with it.
    void keyDown(std::string_view code, std::string_view key, bool ctrl, bool alt, bool altGraph,
                 bool repeat, LockStates locks);
    void keyUp(std::string_view code, LockStates locks);
    // A page button pressed or let go: the key of `code` goes down or up as a real one
    // would; a lock key from a button also flips its lock, which the browser does not see.
    void buttonDown(std::string_view code);
    void buttonUp(std::string_view code);
    // The page lost or got the focus: keys held are let go (their keyup goes elsewhere) and
    // the lock states are the browser's again.
    void focusChanged(LockStates locks);

    // The keys since the last call; those of a Ctrl+] letter are stand-ins, to be held as
    // fingers would hold them (hosts::KeyFeeder).
    std::vector<hosts::OriginKey> takeKeys();

  private:
    void press(PcKey key, int16_t character = platform::KeyEvent::fromLayout, bool repeat = false);
    void release(PcKey key);
    void push(const platform::KeyEvent& event);
    void prefixed(std::string_view code);
    void setLocks(LockStates locks);
    void sendLocks();

    std::vector<hosts::OriginKey> keys_;
    hosts::KeyOrigin origin_ = hosts::KeyOrigin::typed; // of the keys being made
    std::vector<PcKey> held_;        // keys down, so a lost focus lets them go
    std::vector<PcKey> buttonHeld_;  // keys a page button holds down
    bool prefixPending_ = false;
    hosts::LockSender locks_; // the browser's, with those buttons and the prefix flipped
};

} // namespace pcp::web
