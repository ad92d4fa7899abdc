// SPDX-License-Identifier: GPL-2.0-or-later
// The music language of the speaker: state carried from one string to the next.
#pragma once

#include <cstdint>

namespace pcp::platform {

enum class Articulation : uint8_t { normal, legato, staccato }; // MN 7/8, ML 1, MS 3/4

struct MusicState {
    int tempo = 120; // quarter notes a minute, 32..255
    int length = 4;  // 1..64
    int octave = 4;  // 0..6
    Articulation articulation = Articulation::normal;
};

} // namespace pcp::platform
