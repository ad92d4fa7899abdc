// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace pcp::platform {
namespace {

struct NoteCase {
    const char* text;
    std::vector<MusicNote> notes;
};

// Frequencies are compared to 0.01 Hz; durations exactly.
void expectNotes(const std::vector<MusicNote>& got, const std::vector<MusicNote>& want,
                 const std::string& text) {
    // In a helper function ASSERT leaves only the helper. It keeps the loop from reading past the
    // shorter list, while the calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << "\"" << text << "\"";
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].frequencyHz, want[i].frequencyHz, 0.01)
            << "\"" << text << "\" note " << i;
        EXPECT_EQ(got[i].soundingUs, want[i].soundingUs) << "\"" << text << "\" note " << i;
        EXPECT_EQ(got[i].restUs, want[i].restUs) << "\"" << text << "\" note " << i;
    }
}

// A note lasts 240 / tempo / length seconds, half a second for T120 L4. Each dot multiplies by
// 1.5, so "A8.." is 250'000 * 2.25 = 562'500 µs. The sounding part is rounded down (492'187) and
// the rest takes what remains (70'313), so the two always add up to the note's length. Pauses and
// N0 are notes of 0 Hz without a rest.
TEST(MusicReader, NotesFromAFreshState) {
    // A fresh state: T120, L4 (half a second), O4, MN (7/8 sounding).
    const std::vector<NoteCase> cases = {
        {"O2 A", {{440.0, 437'500, 62'500}}},
        {"o2a", {{440.0, 437'500, 62'500}}},
        {"  O 2  A 8 ", {{440.0, 218'750, 31'250}}},
        {"O2 A#", {{466.16, 437'500, 62'500}}},
        {"O2 A+", {{466.16, 437'500, 62'500}}},
        {"O2 B-", {{466.16, 437'500, 62'500}}},
        {"L8 C", {{1046.50, 218'750, 31'250}}},
        {"A", {{1760.0, 437'500, 62'500}}},
        {"A.", {{1760.0, 656'250, 93'750}}},
        {"A8..", {{1760.0, 492'187, 70'313}}},
        {"L2 A.", {{1760.0, 1'312'500, 187'500}}},
        {"T255 L64 C", {{1046.50, 12'867, 1'839}}},
        {"T32 L1 P1", {{0.0, 7'500'000, 0}}},
        {"P8.", {{0.0, 375'000, 0}}},
        {"ML A", {{1760.0, 500'000, 0}}},
        {"MS A", {{1760.0, 375'000, 125'000}}},
        {"MS MN A", {{1760.0, 437'500, 62'500}}},
        {"N34", {{440.0, 437'500, 62'500}}},
        {"N1", {{65.41, 437'500, 62'500}}},
        {"N84", {{7902.13, 437'500, 62'500}}},
        {"N0", {{0.0, 500'000, 0}}},
        {"L8 N34.", {{440.0, 328'125, 46'875}}},
        {"O6 > B", {{7902.13, 437'500, 62'500}}},
        {"O0 < C", {{65.41, 437'500, 62'500}}},
        {"O3 > C < < C", {{1046.50, 437'500, 62'500}, {261.63, 437'500, 62'500}}},
        {"O0 C-", {{61.74, 437'500, 62'500}}},
        {"O6 B#", {{8372.02, 437'500, 62'500}}},
        {"O2 A4B8", {{440.0, 437'500, 62'500}, {493.88, 218'750, 31'250}}},
        {"", {}},
        {"   ", {}},
        {"T200 L16 O3", {}},
    };
    // Note numbers count semitones from 1 at the C of octave 0, so A of octave 2 is 2 * 12 + 9 + 1
    // = 34. > and < stop at octaves 6 and 0, yet a sharp or flat may still lead one semitone
    // beyond them.
    for (const NoteCase& c : cases) {
        // A new state for each case keeps a tempo, length or octave from leaking into the next
        // one.
        MusicState state;
        bool background = false;
        std::vector<MusicNote> notes;
        EXPECT_TRUE(readMusic(c.text, state, background, notes)) << "\"" << c.text << "\"";
        expectNotes(notes, c.notes, c.text);
    }
}

TEST(MusicReader, CommandsChangeTheCarriedState) {
    MusicState state;
    bool background = false;
    std::vector<MusicNote> notes;
    ASSERT_TRUE(readMusic("MB T180 O1 L16 MS", state, background, notes));
    EXPECT_TRUE(background);
    EXPECT_EQ(state.tempo, 180);
    EXPECT_EQ(state.octave, 1);
    EXPECT_EQ(state.length, 16);
    EXPECT_EQ(state.articulation, Articulation::staccato);
    // Lower case works too, and MF and ML change only what they name: MF ends the background mode
    // and ML replaces the staccato.
    ASSERT_TRUE(readMusic("mf ml", state, background, notes));
    EXPECT_FALSE(background);
    EXPECT_EQ(state.articulation, Articulation::legato);
    // A length after a note is that note's only.
    ASSERT_TRUE(readMusic("C2", state, background, notes));
    EXPECT_EQ(state.length, 16);
    EXPECT_TRUE(notes.size() == 1);
}

TEST(MusicReader, FaultsStopAtTheFaultAndKeepWhatCameBefore) {
    struct FaultCase {
        const char* text;
        std::size_t notesBefore;
        // Position in the text where the fault lies. For a bad or missing number it is the
        // command's letter, so "T31" gives 0. In "C D##" the D# is already a complete note and the
        // second # is the fault, at 4.
        std::size_t faultAt;
    };
    const std::vector<FaultCase> cases = {
        {"T31", 0, 0},
        {"T256", 0, 0},
        {"T", 0, 0},
        {"L0", 0, 0},
        {"L65", 0, 0},
        {"O7", 0, 0},
        {"O", 0, 0},
        {"N85", 0, 0},
        {"N", 0, 0},
        {"P0", 0, 0},
        {"P", 0, 0},
        {"P65", 0, 0},
        {"X", 0, 0},
        {"M", 0, 0},
        {"MX", 0, 0},
        {"A0", 0, 0},
        {"A65", 0, 0},
        {"CDXE", 2, 2},
        {"CD;E", 2, 2},
        {"C D##", 2, 4},
        {"T99999999999999999999 C", 0, 0},
        {"L8C=X;", 1, 3},
        {"C...................................................................", 0, 0},
    };
    // The cases cover values just outside each range, missing numbers, unknown letters, a number
    // with too many digits and a long run of dots. A note whose own length or dots are bad is not
    // delivered, so "A0" leaves no notes.
    for (const FaultCase& c : cases) {
        MusicState state;
        bool background = false;
        std::vector<MusicNote> notes;
        EXPECT_FALSE(readMusic(c.text, state, background, notes)) << "\"" << c.text << "\"";
        EXPECT_EQ(notes.size(), c.notesBefore) << "\"" << c.text << "\"";
        // readMusic does not tell where it stopped, so the text is read a second time with a
        // reader and a fresh state.
        MusicReader reader(c.text);
        MusicNote note;
        MusicState fresh;
        // The body is empty because the notes were counted above; the loop only moves the reader
        // on to the fault.
        while (reader.next(fresh, background, note) == MusicReader::Step::note) {
        }
        EXPECT_EQ(reader.faultAt(), c.faultAt) << "\"" << c.text << "\"";
        // Asking again must not step over the bad character and play on.
        EXPECT_EQ(reader.next(fresh, background, note), MusicReader::Step::fault)
            << "a fault stays a fault: \"" << c.text << "\"";
    }
}

TEST(MusicReader, AFaultKeepsTheCommandsBeforeIt) {
    MusicState state;
    bool background = false;
    std::vector<MusicNote> notes;
    // The faulty O9 neither changes the octave nor takes back the three commands before it.
    EXPECT_FALSE(readMusic("T200 O3 L8 O9", state, background, notes));
    EXPECT_EQ(state.tempo, 200);
    EXPECT_EQ(state.octave, 3);
    EXPECT_EQ(state.length, 8);
}

// Length in microseconds of a quarter note at the default tempo of 120.
constexpr int64_t quarterUs = 500'000;

std::vector<ToneSegment> segments(Pc& pc) {
    std::vector<ToneSegment> out;
    // Keeps only the commands that play something, so that a stop does not count as a segment.
    for (const SpeakerCommand& c : pc.speaker.takeCommands())
        if (c.kind == SpeakerCommand::Kind::play) out.push_back(c.segment);
    return out;
}

TEST(PcMusic, EachNoteIsItsSoundAndItsRestOnOneTimeline) {
    Pc pc;
    ASSERT_TRUE(pc.playMusic("O2 A P4 ML B"));
    const std::vector<ToneSegment> s = segments(pc);
    // A gives two segments, the pause one and the legato B one. Silence is a segment of 0 Hz with
    // its own duration, which lets the next check demand that each segment starts where the one
    // before it ended.
    ASSERT_EQ(s.size(), 4u) << "A and its rest, the pause, B without a rest (legato)";
    EXPECT_NEAR(s[0].frequencyHz, 440.0, 0.01);
    EXPECT_EQ(s[0].durationUs, 437'500);
    EXPECT_EQ(s[1].frequencyHz, 0.0);
    EXPECT_EQ(s[1].durationUs, 62'500);
    EXPECT_EQ(s[2].frequencyHz, 0.0);
    EXPECT_EQ(s[2].durationUs, quarterUs);
    EXPECT_NEAR(s[3].frequencyHz, 493.88, 0.01);
    EXPECT_EQ(s[3].durationUs, quarterUs);
    for (std::size_t i = 1; i < s.size(); ++i)
        EXPECT_EQ(s[i].startUs, s[i - 1].endUs()) << "segment " << i << " follows without a gap";
    // The whole string is reported as one event with its text, not as an event for each note.
    const std::vector<SoundEvent> events = pc.speaker.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SoundEvent::Kind::music);
    EXPECT_EQ(events[0].music, "O2 A P4 ML B");
}

TEST(PcMusic, ForegroundNotesWaitForTheOnesBefore) {
    Pc pc; // no host: a millisecond a poll
    ASSERT_TRUE(pc.playMusic("O2 A A A"));
    // The third note starts when the second has finished, and the call returns then.
    EXPECT_EQ(pc.nowUs(), 2 * quarterUs);
    // The last note is still to be heard when the call returns, so the queue ends half a second
    // after the current time.
    EXPECT_EQ(pc.speaker.queueEndUs(), 3 * quarterUs);
}

TEST(PcMusic, BackgroundWaitsOnlyWhileThirtyTwoNotesArePending) {
    Pc pc;
    std::string notes32 = "MB O2 L4";
    for (int i = 0; i < Speaker::backgroundQueueLimit; ++i)
        notes32 += " A";
    ASSERT_TRUE(pc.playMusic(notes32));
    EXPECT_EQ(pc.nowUs(), 0) << "32 notes (64 segments) fit in the queue";
    EXPECT_EQ(pc.speaker.pending(0), Speaker::backgroundQueueLimit);
    // Background mode and octave carry over from the string before. The queue is full, so the
    // first A waits for 0.5 s and the second for 1.0 s, when the first two notes have ended.
    ASSERT_TRUE(pc.playMusic("A A"));
    EXPECT_EQ(pc.nowUs(), 2 * quarterUs) << "each further note waits for a place";
    EXPECT_EQ(pc.speaker.pending(pc.nowUs()), Speaker::backgroundQueueLimit);
    // The rest of a note still holds its place.
    EXPECT_EQ(pc.speaker.pending(quarterUs * 7 / 8 + 1), Speaker::backgroundQueueLimit);
}

TEST(PcMusic, StateCarriesFromStringToString) {
    Pc pc;
    ASSERT_TRUE(pc.playMusic("MB T180 O1 "));
    ASSERT_TRUE(pc.playMusic("L8 B"));
    ASSERT_TRUE(pc.playMusic("O2 C#"));
    const std::vector<ToneSegment> s = segments(pc);
    ASSERT_EQ(s.size(), 4u);
    // T180 L8: 240 / 1440 s.
    EXPECT_NEAR(s[0].frequencyHz, noteFrequencyHz(1, 11), 0.01);
    // At T180 an eighth lasts 240 / 180 / 8 s, rounded to 166'667 µs. Sound and rest are added so
    // that only the length is tested and not how it is divided.
    EXPECT_EQ(s[0].durationUs + s[1].durationUs, 166'667);
    // The second argument counts semitones from C as 0, so 11 is B and 1 is C sharp.
    EXPECT_NEAR(s[2].frequencyHz, noteFrequencyHz(2, 1), 0.01);
    EXPECT_EQ(s[2].durationUs + s[3].durationUs, 166'667) << "the length carried over";
    EXPECT_TRUE(pc.speaker.background);
    EXPECT_EQ(pc.nowUs(), 0) << "background: nothing waited";
}

TEST(PcMusic, AMalformedStringPlaysUpToTheFault) {
    Pc pc;
    EXPECT_FALSE(pc.playMusic("MB C D Z E"));
    // Two segments for each of the two notes make four; E is dropped although it is valid itself,
    // because reading ends at the Z.
    EXPECT_EQ(segments(pc).size(), 4u) << "C and D with their rests, nothing after";
    EXPECT_TRUE(pc.playMusic("E")) << "the next string plays as usual";
}

TEST(PcMusic, StoppingTheSoundEmptiesTheMusicQueue) {
    Pc pc;
    ASSERT_TRUE(pc.playMusic("MB L1 CDEFGAB"));
    // A duration of zero stops the sound. Seven whole notes were waiting, and without the stop the
    // next string would have to wait behind them.
    pc.sound(37, 0);
    EXPECT_EQ(pc.speaker.pending(pc.nowUs()), 0);
    // L1 is still in force, so each C lasts 240 / 120 = 2 s. MF makes the call wait until the
    // second C starts, at 2 s.
    ASSERT_TRUE(pc.playMusic("MF C C"));
    EXPECT_EQ(pc.nowUs(), 2'000'000) << "the second whole note waited only for the first";
}

} // namespace
} // namespace pcp::platform
