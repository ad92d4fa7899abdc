// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music.h"

#include <cmath>

#include "platform/pc.h"

namespace pcp::platform {
namespace {

// Reads a music string and turns it into timed tones for the speaker. MusicReader::next() applies
// commands to the caller's state until it meets a note or pause, then hands that back with its
// time already split into tone and rest. readMusic() collects the notes of a string without
// waiting, and musicEntries() counts them on copies of the PC's state. playMusic() works on the
// live state instead and polls between notes, so course time can move while it waits. A fault ends
// the walk, but state changes made before it remain.
constexpr int minTempo = 32, maxTempo = 255;
constexpr int minLength = 1, maxLength = 64;
constexpr int maxOctave = 6;
constexpr int maxNoteNumber = 84;
// Far more than any string means: beyond it a number is simply out of range.
constexpr int numberCap = 1'000'000;
// A note longer than a day is a fault rather than a wait nobody means (many dots).
constexpr int64_t longestNoteUs = 86'400'000'000LL;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Half tones above C of each note letter A..G.
int letterHalfTones(char letter) {
    // Indexed without a check, so only A to G may come in. A and B stand at 9 and 11 because an
    // octave starts at C.
    static constexpr int halfTones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    return halfTones[letter - 'A'];
}

// Integer division rounds down and sounding() gives the remainder to the rest, so both parts add
// up to the total: 500000 us in normal articulation is 437500 sounding and 62500 silent.
int64_t soundingPartUs(int64_t totalUs, Articulation articulation) {
    switch (articulation) {
    case Articulation::legato:
        return totalUs;
    case Articulation::staccato:
        return totalUs * 3 / 4;
    case Articulation::normal:
        break;
    }
    return totalUs * 7 / 8;
}

} // namespace

double noteFrequencyHz(int octave, int k) {
    // The 33 places 440 Hz at octave 2, k 9: 24 + 9 - 33 is 0, so the power is 1.
    return 440.0 * std::pow(2.0, (12.0 * octave + k - 33.0) / 12.0);
}

int64_t noteDurationUs(int tempo, int length, int dots) {
    // Tempo 120 and length 4 give 240 / 480 = 0.5 seconds; one dot makes it 0.75.
    const double seconds = 240.0 * std::pow(1.5, dots) / (static_cast<double>(tempo) * length);
    const double us = seconds * 1'000'000.0;
    // Tested before rounding so that a huge value never reaches the integer conversion. A full day
    // or more comes back as one past the limit, which sounding() takes as a fault.
    if (!(us < static_cast<double>(longestNoteUs))) return longestNoteUs + 1;
    return static_cast<int64_t>(std::llround(us));
}

bool MusicReader::atEnd() {
    while (pos_ < text_.size() && text_[pos_] == ' ')
        ++pos_;
    return pos_ >= text_.size();
}

char MusicReader::peek() {
    return atEnd() ? '\0' : upper(text_[pos_]);
}

// An unsigned decimal number, spaces before it allowed; false when there is none.
bool MusicReader::number(int& out) {
    const char c = peek();
    if (c < '0' || c > '9') return false;
    int value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        // Stops growing once it reaches the cap, so it cannot overflow, while the remaining digits
        // are still consumed. A capped value is above every range next() checks.
        if (value < numberCap) value = value * 10 + (text_[pos_] - '0');
        ++pos_;
    }
    out = value;
    return true;
}

int MusicReader::dots() {
    int count = 0;
    while (peek() == '.') {
        ++pos_;
        ++count;
        if (count > 64) return count; // noteDurationUs turns this into a fault
    }
    return count;
}

MusicReader::Step MusicReader::fault() {
    // next() has already stored the command's start in faultAt_, so T999 is reported at the T, not
    // at the number.
    faulted_ = true;
    return Step::fault;
}

MusicReader::Step MusicReader::sounding(double frequencyHz, int length, int dotCount,
                                        const MusicState& state, MusicNote& note) const {
    const int64_t total = noteDurationUs(state.tempo, length, dotCount);
    if (total > longestNoteUs) return Step::fault;
    // Clears what the previous note left, since callers pass the same object again; a pause relies
    // on frequencyHz and restUs being 0.
    note = MusicNote{};
    if (frequencyHz == 0) {
        note.soundingUs = total; // a pause
        return Step::note;
    }
    note.frequencyHz = frequencyHz;
    note.soundingUs = soundingPartUs(total, state.articulation);
    note.restUs = total - note.soundingUs;
    return Step::note;
}

MusicReader::Step MusicReader::next(MusicState& state, bool& background, MusicNote& note) {
    if (faulted_) return Step::fault;
    while (!atEnd()) {
        const std::size_t at = pos_;
        faultAt_ = at;
        const char c = upper(text_[pos_++]);
        int value = 0;
        switch (c) {
        case 'T':
            if (!number(value) || value < minTempo || value > maxTempo) return fault();
            state.tempo = value;
            break;
        case 'L':
            if (!number(value) || value < minLength || value > maxLength) return fault();
            state.length = value;
            break;
        case 'O':
            if (!number(value) || value > maxOctave) return fault();
            state.octave = value;
            break;
        case '<':
            if (state.octave > 0) --state.octave;
            break;
        case '>':
            if (state.octave < maxOctave) ++state.octave;
            break;
        case 'M': {
            const char mode = peek();
            ++pos_;
            if (mode == 'N')
                state.articulation = Articulation::normal;
            else if (mode == 'L')
                state.articulation = Articulation::legato;
            else if (mode == 'S')
                state.articulation = Articulation::staccato;
            else if (mode == 'F')
                background = false;
            else if (mode == 'B')
                background = true;
            else
                return fault();
            break;
        }
        case 'N': {
            // N 34 becomes 33 / 12 = octave 2 and 33 % 12 = 9, the A at 440 Hz. The current octave
            // is neither used nor changed.
            if (!number(value) || value > maxNoteNumber) return fault();
            const int dotCount = dots();
            // N 1 is C of octave 0; N 0 is a pause of the current length.
            const double frequency =
                value == 0 ? 0.0 : noteFrequencyHz((value - 1) / 12, (value - 1) % 12);
            const Step step = sounding(frequency, state.length, dotCount, state, note);
            return step == Step::fault ? fault() : step;
        }
        case 'P': {
            if (!number(value) || value < minLength || value > maxLength) return fault();
            const Step step = sounding(0.0, value, dots(), state, note);
            return step == Step::fault ? fault() : step;
        }
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': {
            int k = letterHalfTones(c);
            const char accidental = peek();
            if (accidental == '#' || accidental == '+') {
                ++k;
                ++pos_;
            } else if (accidental == '-') {
                --k;
                ++pos_;
            }
            // number() leaves length alone when no digits follow, so the current length stands. A
            // length given here holds for this note only.
            int length = state.length;
            if (number(length) && (length < minLength || length > maxLength)) return fault();
            const int dotCount = dots();
            // A flat C or a sharp B reaches into the next octave; the formula carries it.
            const Step step =
                sounding(noteFrequencyHz(state.octave, k), length, dotCount, state, note);
            return step == Step::fault ? fault() : step;
        }
        default:
            return fault();
        }
    }
    faultAt_ = text_.size();
    return Step::done;
}

bool readMusic(std::string_view text, MusicState& state, bool& background,
               std::vector<MusicNote>& notes) {
    MusicReader reader(text);
    MusicNote note;
    for (;;) {
        switch (reader.next(state, background, note)) {
        case MusicReader::Step::note:
            notes.push_back(note);
            break;
        case MusicReader::Step::done:
            return true;
        case MusicReader::Step::fault:
            return false;
        }
    }
}

int Pc::musicEntries(std::string_view text) const {
    MusicState state = music;
    bool background = speaker.background;
    std::vector<MusicNote> notes;
    readMusic(text, state, background, notes);
    return static_cast<int>(notes.size());
}

bool Pc::playMusic(std::string_view text) {
    SoundEvent event;
    event.kind = SoundEvent::Kind::music;
    event.music = std::string(text);
    event.atUs = nowUs_;
    // Recorded before any reading or waiting, so the event has the starting time and is there even
    // when the string proves faulty.
    speaker.recordEvent(event);

    MusicReader reader(text);
    MusicNote note;
    for (;;) {
        // The live state goes in by reference, so an MB or MF inside the string already governs
        // the wait before the next note.
        const MusicReader::Step step = reader.next(music, speaker.background, note);
        if (step == MusicReader::Step::done) return true;
        if (step == MusicReader::Step::fault) return false;
        // Foreground: a note starts once everything before it has finished, so the program
        // goes on while the last one sounds. Background: only a full queue waits.
        if (speaker.background) {
            while (speaker.pending(nowUs_) >= Speaker::backgroundQueueLimit)
                poll();
        } else {
            while (speaker.queueEndUs() > nowUs_)
                poll();
        }
        speaker.append(nowUs_, note.frequencyHz, note.soundingUs);
        // Marked as part of the note before it, so tone and rest take one place in the queue;
        // legato has no rest and adds no second segment.
        if (note.restUs > 0) speaker.append(nowUs_, 0.0, note.restUs, Speaker::Part::restOfNote);
    }
}

} // namespace pcp::platform
