// SPDX-License-Identifier: GPL-2.0-or-later
// The keys a desktop, a terminal or a browser keeps for itself, given by a letter after
// Ctrl+] : one table for every host. Each host maps its own key names onto the letters
// (an SDL scancode, a byte, a DOM code) and says which entries it cannot offer; how a host
// makes the key events of an entry is its own (a terminal sends no releases). Also the
// lock states a host sends: its own, with those the stand-ins flipped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/bios.h"
#include "platform/keys.h"

namespace pcp::hosts {

struct StandIn {
    enum class Kind : uint8_t {
        lock,      // press the lock key; the host's lock state of it flips
        tap,       // press and let go one key alone (a Shift, Ctrl or Alt)
        chord,     // hold the modifiers, press the key, let all go: held as fingers would
        quit,      // end the course
        suspend,   // stop the program as the shell's Ctrl+Z does
        prefixKey, // Ctrl+] itself
    };
    char letter;
    Kind kind;
    uint8_t scan = 0;
    bool extended = false;
    uint8_t lockFlag = 0; // for a lock: its platform::kbflag bit
    // For a chord: the modifiers held, pressed in this order (Ctrl, Alt, Shift).
    bool ctrl = false, alt = false, shift = false;
};

inline constexpr std::array<StandIn, 13> standInKeys{{
    {'c', StandIn::Kind::lock, platform::scan::capsLock, false, platform::kbflag::capsLock},
    {'n', StandIn::Kind::lock, platform::scan::numLock, false, platform::kbflag::numLock},
    {'s', StandIn::Kind::lock, platform::scan::scrollLock, false, platform::kbflag::scrollLock},
    {'l', StandIn::Kind::tap, platform::scan::leftShift},
    {'r', StandIn::Kind::tap, platform::scan::rightShift},
    {'t', StandIn::Kind::tap, platform::scan::ctrl},
    {'a', StandIn::Kind::tap, platform::scan::alt},
    {'d', StandIn::Kind::chord, platform::scan::del, true, 0, true, true, false},
    {'b', StandIn::Kind::chord, platform::scan::pauseBreak, true, 0, true, false, false},
    {'p', StandIn::Kind::chord, platform::scan::printScreen, true, 0, false, false, true},
    {'q', StandIn::Kind::quit},
    {'z', StandIn::Kind::suspend},
    {']', StandIn::Kind::prefixKey, platform::scan::rightBracket},
}};

// The entry of a letter (either case; ']' for the prefix key itself); none for a letter
// with no meaning, which the host drops.
constexpr const StandIn* standInFor(char letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + ('a' - 'A'));
    for (const StandIn& s : standInKeys)
        if (s.letter == letter) return &s;
    return nullptr;
}

// The entries a host cannot offer: it treats their letters as letters with no meaning.
struct StandInsOffered {
    bool quit = true;
    bool suspend = true;
    constexpr bool offers(const StandIn& s) const {
        return (s.kind != StandIn::Kind::quit || quit) &&
               (s.kind != StandIn::Kind::suspend || suspend);
    }
    // The entry of a letter, when this host offers it.
    constexpr const StandIn* find(char letter) const {
        const StandIn* s = standInFor(letter);
        return s && offers(*s) ? s : nullptr;
    }
};

// The window has no shell to return to; the browser neither, and its page is left by
// closing it.
inline constexpr StandInsOffered terminalStandIns{};
inline constexpr StandInsOffered windowStandIns{.quit = true, .suspend = false};
inline constexpr StandInsOffered browserStandIns{.quit = false, .suspend = false};

// The lock states a host sends to the keyboard handler: the host's own (as the desktop or
// browser reports them) with the bits the stand-ins and buttons flipped; a change only
// once.
class LockSender {
  public:
    void setHost(uint8_t bits) { host_ = bits; }
    void flip(uint8_t bit) { extra_ ^= bit; }
    uint8_t host() const { return host_; }
    uint8_t extra() const { return extra_; }
    // The bits to send, when they differ from those sent last.
    std::optional<uint8_t> change() {
        const auto bits = static_cast<uint8_t>(host_ ^ extra_);
        if (bits == sent_) return std::nullopt;
        sent_ = bits;
        return bits;
    }

  private:
    uint8_t host_ = 0;  // BIOS lock bits as the host reports them
    uint8_t extra_ = 0; // bits flipped where the host cannot see
    int sent_ = -1;
};

} // namespace pcp::hosts
