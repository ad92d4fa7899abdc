// SPDX-License-Identifier: GPL-2.0-or-later
// Background music, phrase by phrase on fixed waits, and the animation drawn from pages.
#include <algorithm>

#include "course/editing/editing_practice.h"
#include "course/editing/marches.h"

namespace pcp::course {

using namespace editing;

namespace {
// The timer can only go back if the clock was set back; treat that as time having come.
bool timeHasCome(float since, float wait) {
    return since >= wait || since < 0;
}
} // namespace

void EditingPractice::stopAllSound() {
    c_.tone(37, 0);
}

// Does not look at musicOn; it tests nothing but whether the wait of the current phrase has
// passed.
void EditingPractice::musicStep() {
    if (!timeHasCome(c_.secondsSinceMidnight(music.musicStamp), music.musicWait)) return;
    playNextPhrase();
}

// Picks the tune and phrase by the same rules as playNextPhrase(), but without changing any state,
// so the two must be altered together. Prelude and phrase are counted together because both go
// into the queue.
bool EditingPractice::nextPhraseFits() {
    const MusicState& m = music;
    const bool tuneA = m.tuneStep > 6 || m.tuneStep < 0 || m.tuneStep % 2 == 1;
    const auto phraseOf = [](const auto& tune, int16_t at) {
        const int i = std::clamp<int>(at, 1, static_cast<int>(tune.size()));
        return std::string_view(tune[static_cast<std::size_t>(i - 1)].music);
    };
    const int entries =
        tuneA ? c_.pc.musicEntries(marches::preludeA) + c_.pc.musicEntries(phraseOf(marches::tuneA, m.phraseA))
              : c_.pc.musicEntries(marches::preludeB) + c_.pc.musicEntries(phraseOf(marches::tuneB, m.phraseB));
    return entries <= c_.pc.backgroundRoom();
}

void EditingPractice::playNextPhrase() {
    MusicState& m = music;
    // The page loop must never wait on the queue: a phrase that does not fit yet is tried
    // again on the next pass, and the wait after it counts from when it was due.
    if (!nextPhraseFits()) {
        // The stamp moves on just once, at the first refusal; repeating it would push the due time
        // further away on each pass. A phrase stamped 100 with a wait of 3.87 makes the next one
        // due at 103.87. If that is played at 104.2, the stamp stays 103.87 and its own wait
        // counts from there.
        if (!m.phraseHeldBack) {
            m.phraseHeldBack = true;
            m.musicStamp += m.musicWait;
            m.musicWait = 0;
        }
        return;
    }
    if (m.phraseHeldBack)
        m.phraseHeldBack = false;
    else
        m.musicStamp = c_.secondsSinceMidnight(0);
    // Steps run from 1 to 6, odd ones for tune A and even ones for tune B, so the tunes alternate
    // and step 7 becomes 1.
    if (m.tuneStep > 6 || m.tuneStep < 0) m.tuneStep = 1;
    c_.setKeyboardMode(components::mode::normal);
    if (m.tuneStep % 2 == 1) {
        m.phraseA = static_cast<int16_t>(std::clamp<int>(m.phraseA, 1, marches::tuneA.size()));
        const marches::Phrase& phrase = marches::tuneA[static_cast<std::size_t>(m.phraseA - 1)];
        c_.pc.playMusic(marches::preludeA);
        c_.pc.playMusic(phrase.music);
        m.musicWait = phrase.waitSeconds;
        // The last phrase also hands over to the other tune, and the pause is added to its own
        // wait: 3.98 + 2.01 = 5.99 seconds after tune A.
        if (++m.phraseA > static_cast<int>(marches::tuneA.size())) {
            ++m.tuneStep;
            m.musicWait += marches::pauseAfterTune;
            m.phraseA = 1;
        }
    } else {
        m.phraseB = static_cast<int16_t>(std::clamp<int>(m.phraseB, 1, marches::tuneB.size()));
        const marches::Phrase& phrase = marches::tuneB[static_cast<std::size_t>(m.phraseB - 1)];
        c_.pc.playMusic(marches::preludeB);
        c_.pc.playMusic(phrase.music);
        m.musicWait = phrase.waitSeconds;
        if (++m.phraseB > static_cast<int>(marches::tuneB.size())) {
            ++m.tuneStep;
            m.musicWait += marches::pauseAfterTune;
            m.phraseB = 1;
        }
    }
    c_.setKeyboardMode(components::mode::editing);
}

// Switching on moves to the next step, so after a stop in the middle of tune A the music starts
// again with tune B, from its first phrase.
void EditingPractice::toggleMusic() {
    MusicState& m = music;
    m.musicOn = !m.musicOn;
    if (!m.musicOn) {
        stopAllSound();
        return;
    }
    // The music needs the sound switch on, which is the value 0; the keyboard's switch and the
    // stored copy are set together so that they agree.
    c_.comp.keyboard.writeSoundSwitch(0);
    c_.st.soundSwitch = 0;
    m.phraseHeldBack = false;
    m.tuneStep = m.tuneStep == 7 ? 1 : static_cast<int16_t>(m.tuneStep + 1);
    m.phraseA = 1;
    m.phraseB = 1;
    playNextPhrase();
}

// Switching the sound back on moves to the next tune step but plays nothing itself; musicStep()
// does that once the wait has passed.
void EditingPractice::soundSwitchChanged() {
    c_.readSoundSwitch();
    if (c_.st.soundSwitch == 0) {
        ++music.tuneStep;
        music.phraseA = 1;
    } else {
        stopAllSound();
    }
}

void EditingPractice::showFrame(int16_t i) {
    // The stamp is taken before the page is drawn, so drawing time counts toward the interval. A
    // frame number out of range restarts the interval as well.
    animation.frameStamp = c_.secondsSinceMidnight(0);
    if (i < 1 || i > frameCount) return;
    c_.showOverlayPage(animation.frameTable[static_cast<std::size_t>(i)]);
}

void EditingPractice::animationStep() {
    if (!animation.animationOn) return;
    if (!timeHasCome(c_.secondsSinceMidnight(animation.frameStamp), animation.frameInterval))
        return;
    runAnimationPhases();
}

// Phase 1 repeats frames 1 to 6, phase 2 shows 7 to 18 once, phase 3 repeats 19 to 25, and phase 4
// shows 25 to 33 once. The tests are separate ifs in this order so that a finished phase passes
// straight on to the next in the same call. From the initial phase 0, the first call just selects
// phase 1.
void EditingPractice::runAnimationPhases() {
    AnimationState& a = animation;
    if (a.animationPhase == 1) {
        a.frameInterval = 0.01f;
        if (a.cycleCount >= 23) {
            a.cycleCount = 0;
            a.animationPhase = 2;
        } else {
            if (a.frameIndex < 1) {
                a.frameIndex = 1;
                a.cycleCount = 1;
            }
            // On return from phase 4 the index is 34, and this brings it back to the first frame.
            if (a.frameIndex > 6) a.frameIndex = 1;
            showFrame(a.frameIndex);
            if (++a.frameIndex > 6) {
                ++a.cycleCount;
                a.frameIndex = 1;
            }
        }
    }
    if (a.animationPhase == 2) {
        a.frameInterval = 0.2f;
        if (a.frameIndex < 7) a.frameIndex = 7;
        if (a.frameIndex >= 19) {
            a.animationPhase = 3;
        } else {
            showFrame(a.frameIndex);
            ++a.frameIndex;
        }
    }
    if (a.animationPhase == 3) {
        a.frameInterval = 0.07f;
        if (a.cycleCount >= 23) {
            a.cycleCount = 0;
            a.animationPhase = 4;
        } else {
            if (a.frameIndex < 19) {
                a.frameIndex = 19;
                a.cycleCount = 1;
            }
            showFrame(a.frameIndex);
            if (++a.frameIndex > 25) {
                ++a.cycleCount;
                a.frameIndex = 19;
            }
        }
    }
    if (a.animationPhase == 4) {
        a.frameInterval = 0.2f;
        if (a.frameIndex < 25) a.frameIndex = 25;
        if (a.frameIndex < 34) {
            showFrame(a.frameIndex);
            ++a.frameIndex;
        } else {
            // Phase 1 has already been tested in this call, so its first frame waits for the next
            // one.
            a.animationPhase = 1;
        }
    }
    // A phase number from nowhere starts the cycle again.
    if (a.animationPhase < 1 || a.animationPhase > 4) a.animationPhase = 1;
}

// Switching off keeps the phase, frame and cycle count, so switching on again continues from the
// same place.
void EditingPractice::toggleAnimation() {
    animation.animationOn = !animation.animationOn;
    if (animation.animationOn) animationStep();
}

} // namespace pcp::course
