// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key and text events as the keyboard handler's key events, with the window's own keys
// (Ctrl+Q, Alt+Enter, the Ctrl+] prefix). Takes plain values, so it runs without a display.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/key_feeder.h"
#include "hosts/common/stand_in_keys.h"
#include "platform/keys.h"

namespace pcp::sdl {

class InputTranslator {
  public:
    // A key went down; followingText is the text SDL sent for it (empty when none). mods are
    // SDL's KMOD_* bits at the time.
    void keyDown(int scancode, uint16_t mods, bool repeat, std::string_view followingText);
    void keyUp(int scancode);
    // Text that came without a key of its own (an input method).
    void text(std::string_view utf8);
    // SDL's lock states; a locks event goes out when they (or the prefix's locks) change.
    void locks(uint16_t mods);

    // Text pasted into the window: typed as the key buffer drains (see KeyFeeder).
    void paste(std::string_view utf8);

    // The key events since the last take, with where each came from.
    std::vector<hosts::OriginKey> takeKeys();
    // The same without their origins.
    std::vector<platform::KeyEvent> takeEvents();
    bool takeQuit();
    bool takeFullScreenToggle();
    // Shift+Insert asked for the clipboard's text to be pasted.
    bool takePasteRequest();
    // Whether a paste was longer than a paste may hold (see KeyFeeder), since the last call.
    bool takePasteCut();

  private:
    void press(uint8_t scan, bool extended, int16_t character = platform::KeyEvent::fromLayout,
               bool repeat = false);
    void release(uint8_t scan, bool extended);
    void typeText(std::string_view utf8, bool first, bool typedWithCapsLock);
    void prefixed(int scancode);
    void sendLocks();

    std::vector<hosts::OriginKey> events_;
    hosts::KeyOrigin origin_ = hosts::KeyOrigin::typed; // of the events being made
    bool quit_ = false;
    bool pasteRequest_ = false;
    bool pasteCut_ = false;
    bool fullScreen_ = false;
    bool prefixPending_ = false;
    hosts::LockSender locks_; // SDL's, with those the prefix flipped
};

// The first code point of UTF-8 text and how many bytes it took (0 for none or a bad one).
char32_t decodeUtf8(std::string_view text, std::size_t& length);

} // namespace pcp::sdl
