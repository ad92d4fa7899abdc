// SPDX-License-Identifier: GPL-2.0-or-later
// The music language of the speaker: the state carried from one string to the next, and a
// reader that walks a string note by note so the PC can wait between notes as the music asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pcp::platform {

enum class Articulation : uint8_t { normal, legato, staccato }; // MN 7/8, ML 1, MS 3/4

struct MusicState {
    int tempo = 120; // quarter notes a minute, 32..255
    int length = 4;  // 1..64
    int octave = 4;  // 0..6
    Articulation articulation = Articulation::normal;
};

// One note or pause: the sounding part and the silent rest after it (articulation). A pause
// has frequencyHz 0, all of its time in soundingUs and no rest.
struct MusicNote {
    double frequencyHz = 0;
    int64_t soundingUs = 0;
    int64_t restUs = 0;
    friend bool operator==(const MusicNote&, const MusicNote&) = default;
};

// f = 440 x 2^((12 * octave + k - 33) / 12), k = 0 for C .. 11 for B; k may step one below
// or above the octave by a flat or a sharp.
double noteFrequencyHz(int octave, int k);
// 240 x 1.5^dots / (tempo x length) seconds, in microseconds.
int64_t noteDurationUs(int tempo, int length, int dots);

class MusicReader {
  public:
    enum class Step : uint8_t { note, done, fault };

    explicit MusicReader(std::string_view text) : text_(text) {}

    // Carries out the commands up to the next note or pause and returns it in note. state and
    // background (the speaker's MB/MF mode) change as the commands say. After a fault every
    // further call reports the fault again.
    Step next(MusicState& state, bool& background, MusicNote& note);

    // Where the fault is (an index into the text), once next() has reported one.
    std::size_t faultAt() const { return faultAt_; }

  private:
    bool atEnd();
    char peek();
    bool number(int& out);
    int dots();
    Step fault();
    // frequencyHz 0 is a pause.
    Step sounding(double frequencyHz, int length, int dotCount, const MusicState& state,
                  MusicNote& note) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t faultAt_ = 0;
    bool faulted_ = false;
};

// The whole string at once (tests, tools): the notes up to a fault, and false on a fault.
bool readMusic(std::string_view text, MusicState& state, bool& background,
               std::vector<MusicNote>& notes);

} // namespace pcp::platform
