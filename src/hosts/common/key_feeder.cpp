// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/key_feeder.h"

namespace pcp::hosts {

namespace {

using platform::KeyEvent;

// Only the scan code counts here, so a modifier's press and its release both match.
bool isModifier(const KeyEvent& e) {
    namespace scan = platform::scan;
    return e.scan == scan::ctrl || e.scan == scan::alt || e.scan == scan::leftShift ||
           e.scan == scan::rightShift;
}

} // namespace

void KeyFeeder::key(const KeyEvent& event, KeyOrigin origin, int64_t nowUs) {
    switch (origin) {
    case KeyOrigin::standIn:
        // Each further release restarts the hold for the whole chord: releases at 0 and 30,000 us
        // both go out no earlier than 130,000 us.
        if (event.type == KeyEvent::Type::release) {
            heldReleases_.push_back(event);
            holdUntilUs_ = nowUs + chordHoldUs;
            pollsHeld_ = 0;
        } else {
            // The earlier chord's releases go out before this press. Sent later, they could lift a
            // key that the new chord also holds down.
            if (event.type == KeyEvent::Type::press && !heldReleases_.empty()) releaseHeld();
            keyboard_.keyEvent(event);
        }
        return;
    case KeyOrigin::pasted:
        if (event.type == KeyEvent::Type::press) {
            // Decided afresh at each press, and kept for the events that follow it up to the next
            // press. Once poll() has typed some of the waiting keys, later ones are taken again.
            droppingPaste_ = pastePresses_ >= maxPasteCharacters;
            if (droppingPaste_) {
                pasteCut_ = true;
                return;
            }
            ++pastePresses_;
        } else if (droppingPaste_) {
            return;
        }
        paste_.push_back(event);
        return;
    case KeyOrigin::typed:
        // Another key pressed: the chord's fingers have moved on. (A release, such as the
        // prefix letter's own, changes nothing.)
        if (event.type == KeyEvent::Type::press) releaseHeld();
        if (event.type == KeyEvent::Type::press && !isModifier(event)) forgetPaste();
        keyboard_.keyEvent(event);
        return;
    }
}

void KeyFeeder::poll(platform::Pc& pc) {
    // Both limits must be met. The count goes up before it is compared, so with chordHoldPolls at
    // 2 the third poll after the last release is the first that can let go, and only if the time
    // is up too.
    if (!heldReleases_.empty() && ++pollsHeld_ > chordHoldPolls && pc.nowUs() >= holdUntilUs_)
        releaseHeld();
    // One pasted key at a time: its press and whatever follows it up to the next press.
    while (!paste_.empty() && pc.bios.keyBuffer.count() < pasteFillLimit) {
        if (paste_.front().type == KeyEvent::Type::press && pastePresses_ > 0) --pastePresses_;
        keyboard_.keyEvent(paste_.front());
        paste_.pop_front();
        // The buffer is checked between keys, not within one, so a pasted key's release never
        // waits for room after its press.
        while (!paste_.empty() && paste_.front().type != KeyEvent::Type::press) {
            keyboard_.keyEvent(paste_.front());
            paste_.pop_front();
        }
    }
}

int64_t KeyFeeder::deadlineUs() const {
    // This is the time limit alone. The poll count can hold the chord a little longer, so the
    // result may already lie in the past.
    return heldReleases_.empty() ? -1 : holdUntilUs_;
}

void KeyFeeder::releaseHeld() {
    // Let go in the order the chord's keys came up.
    std::vector<KeyEvent> releases;
    // The member is empty before the first event goes out, so the same releases cannot be sent
    // twice.
    releases.swap(heldReleases_);
    for (const KeyEvent& e : releases)
        keyboard_.keyEvent(e);
}

void KeyFeeder::reset() {
    releaseHeld();
    forgetPaste();
}

// Leaves pasteCut_ alone, so the host can still report a cut after the paste is dropped.
void KeyFeeder::forgetPaste() {
    paste_.clear();
    pastePresses_ = 0;
    droppingPaste_ = false;
}

bool KeyFeeder::takePasteCut() {
    const bool cut = pasteCut_;
    pasteCut_ = false;
    return cut;
}

} // namespace pcp::hosts
