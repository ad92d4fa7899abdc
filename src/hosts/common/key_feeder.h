// SPDX-License-Identifier: GPL-2.0-or-later
// Between a host's input and the keyboard handler. Typed keys go through at once. A chord the
// host stands in for (Ctrl+] d for Ctrl+Alt+Del, b, p) is held down as fingers would hold it,
// so the course's next polls of the key state still see it. Pasted text is typed as the BIOS
// key buffer drains instead of overflowing its 15 places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/keys.h"
#include "platform/pc.h"

namespace pcp::hosts {

enum class KeyOrigin : uint8_t { typed, standIn, pasted };

struct OriginKey {
    platform::KeyEvent event;
    KeyOrigin origin = KeyOrigin::typed;
};

class KeyFeeder {
  public:
    // A stand-in chord's keys stay down at least this long and over this many polls.
    static constexpr int64_t chordHoldUs = 100'000;
    static constexpr int chordHoldPolls = 2;
    // Pasted keys are typed while the key buffer holds fewer keys than this, leaving room
    // for what the learner types meanwhile.
    static constexpr int pasteFillLimit = 8;
    // A paste holds at most this many characters waiting to be typed (far more than any
    // text a learner pastes into the course): the rest is left out, and the host tells the
    // user. So a paste of many megabytes never takes the memory it would as keys.
    static constexpr std::size_t maxPasteCharacters = 250'000;

    explicit KeyFeeder(platform::KeyEventSink& keyboard) : keyboard_(keyboard) {}

    // One key event from the host's input, at course time nowUs. A typed press first lets go
    // of a held chord; a typed key press (other than Shift, Ctrl or Alt) ends a paste still
    // being typed: the learner has moved on.
    void key(const platform::KeyEvent& event, KeyOrigin origin, int64_t nowUs);
    // Once a poll, after the host's input: lets go of a chord held long enough and types
    // pasted keys while the key buffer has room.
    void poll(platform::Pc& pc);
    // When poll() next has something to do by the clock (-1: only when the buffer drains
    // or nothing waits). A host that sleeps wakes by then.
    int64_t deadlineUs() const;
    bool pasting() const { return !paste_.empty(); }
    // Whether pasted characters were left out since the last call (each time once).
    bool takePasteCut();
    bool holding() const { return !heldReleases_.empty(); }
    // Lets go of everything held and forgets the rest of a paste.
    void reset();

  private:
    void releaseHeld();
    void forgetPaste();

    platform::KeyEventSink& keyboard_;
    std::vector<platform::KeyEvent> heldReleases_;
    int64_t holdUntilUs_ = 0;
    int pollsHeld_ = 0;
    std::deque<platform::KeyEvent> paste_;
    std::size_t pastePresses_ = 0; // the characters in paste_
    bool droppingPaste_ = false;   // the key being pasted was left out: so are its releases
    bool pasteCut_ = false;
};

} // namespace pcp::hosts
