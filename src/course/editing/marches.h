// SPDX-License-Identifier: GPL-2.0-or-later
// The two marches of the editing practice, phrase by phrase in the PC's music language, with
// the seconds to let pass after each phrase starts. The waits are fixed per phrase, not
// computed from the strings.
#pragma once

#include <array>
#include <string_view>

namespace pcp::course::marches {

struct Phrase {
    std::string_view music;
    float waitSeconds;
};

// Played before every phrase of its tune: background mode, tempo and octave.
inline constexpr std::string_view preludeA = "MB T120 O2";
inline constexpr std::string_view preludeB = "MB O1 T180 ";
// Added to the wait after a tune's last phrase, before the other tune begins.
inline constexpr float pauseAfterTune = 2.01f;

// Tune A, in the order played. Phrases 6 to 8 repeat 1 to 3 with waits of their own; several
// phrases start with notes that take the length the phrase before left.
inline constexpr std::string_view a1 = "L8 DDGGGGA L4 B. L8 B P8 L16 GA L8 BBB L4";
inline constexpr std::string_view a2 = "O3 C O2 L8 B L4 A. L8 A P8 L16 AF# L8 DDF#AA L16 BB L4";
inline constexpr std::string_view a3 = "O3 C. L8 C P8 L16 CD L8 EE L16 DD L8 C O2 BA L4 G. L8 G P8";
inline constexpr std::array<Phrase, 8> tuneA{{
    {a1, 3.87f},
    {a2, 3.74f},
    {a3, 3.95f},
    {"L16 GF# L4 E L16 F#F# L4 G L8 A L4 B. L8 B P8 L16 GF# L4 E L16 F#F# L4 G L8", 4.38f},
    {"A L4 B. L8 B P8 L16 BB L8 BBB L4 B L8 B L4 B. L8 B P8 BBBBBBB L4 O3 C. O2 D", 5.56f},
    {a1, 3.84f},
    {a2, 3.32f},
    {a3, 3.98f},
}};

// Tune B, in the order played.
inline constexpr std::array<Phrase, 12> tuneB{{
    {"L8 B O2 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E O1 L8 B", 2.55f},
    {"O2 C#DEF#DF#BAF#DF# L2 A L8 B O3 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E", 3.45f},
    {"O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A O2 L8 B", 2.88f},
    {"O3 C#DEF#D L4 F# L8 EC# L4 E L8EC L4 E", 2.61f},
    {"O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A L8", 2.7f},
    {"O2 B O3 C#DEF#D L4 F# L8 EC# L4 E L8EC L4 E", 2.62f},
    {" O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A L8 F#G#A#B O4 C# O3 A#", 3.13f},
    {"O4 L4 C# L8 D O3 A# O4 L4 D L8 C#", 1.56f},
    {"O3 A# L4 O4 C# O3 L8 F#G#A#B O4 C#", 1.71f},
    {"O3 A# O4 L4 C# L8 D O3 A# O4 L4 D L2 C#", 2.2f},
    {"O1 L8 B O2 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E O1 L8 B", 2.83f},
    {"O2 C#DEF#DF#BAF#DF# L1 A", 3.07f},
}};

} // namespace pcp::course::marches
