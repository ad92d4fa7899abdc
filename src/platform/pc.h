// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC as one object: the pieces the course and the components use, and the one
// host hook through which every polling primitive passes.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/course_clock.h"
#include "platform/file_store.h"
#include "platform/music.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace pcp::platform {

class Pc;

// Raised from poll() when the user ends the program (window closed, quit key, a signal, the
// end of a script); it unwinds the course to main.
class QuitRequested : public std::exception {
  public:
    const char* what() const noexcept override { return "quit requested"; }
};

// Raised when the course must stop for faulty course data and cannot even show its own stop
// message; main reports the data errors and exits 1.
class CourseDataFailure : public std::exception {
  public:
    const char* what() const noexcept override { return "course data failure"; }
};

class HostHooks {
  public:
    virtual ~HostHooks() = default;
    // Delivers pending input, presents the screen, advances or sleeps; may throw QuitRequested.
    virtual void poll(Pc& pc) = 0;
};

struct TimerSnapshot {
    uint32_t ticks = 0;  // 0040:006C..006E
    uint8_t midnight = 0; // 0040:0070
};

class Pc {
  public:
    Video video;
    BiosData bios;
    Speaker speaker;
    PrinterPort printer;
    CourseClock clock;
    FileStore* files = nullptr;
    // F1 to F10: a non-empty string is delivered as typed characters instead of the key.
    std::array<std::string, 10> functionKeys{};

    void setHost(HostHooks* host) { host_ = host; }
    // The one host hook. Re-entry from inside the host is ignored.
    void poll();

    // Course time in microseconds since the start; only hosts move it.
    int64_t nowUs() const { return nowUs_; }
    void setNowUs(int64_t us) { nowUs_ = us; }

    // The next course time at which something the course waits for changes without input:
    // the timer's next tick (or the tick a wake hint names, below), the end of the queued
    // tones, or room in a full music queue. A host with nothing to do may sleep until then,
    // or until input comes.
    int64_t nextChangeUs() const;

    // Wake hints: the course's word, for the one poll that follows, on when it can next act
    // without input. A waiting loop that can do nothing before the timer shows a certain
    // reading, or nothing at all until input comes, says so just before each of its polls;
    // a host that finds the course quiet in that poll may then sleep until that tick rather
    // than the next one. Every poll clears the hint, so a poll no hint was given for (a loop
    // that gives none, or a poll its loop did not foresee) keeps the next tick, and a hint
    // can never outlive the loop that gave it.
    //
    // Nothing the loop does without input before the timer reads `reading`.
    void hintWakeAt(const TimerSnapshot& reading) {
        hint_ = Hint::reading;
        hintReading_ = reading;
    }
    // Nothing the loop does without input at all.
    void hintWakeOnInput() { hint_ = Hint::input; }
    // How many keys readKey() has handed out: a key taken is a change the course sees (the
    // next may be waiting behind it), though no input came.
    uint64_t keysRead() const { return keysRead_; }

    // Polling primitives: each passes through poll() first.
    TimerSnapshot readTimer();
    uint8_t readKeyboardFlags();
    // One key without waiting: "" when none, one character, or two characters (0, scan code)
    // for an extended key. Function keys with a string deliver it character by character.
    std::string readKey();

    // A tone of frequencyHz for durationTicks: in foreground mode it waits until the tones
    // queued before it have finished and returns once it starts; in background mode it waits
    // only while the queue is full. A duration of 0 stops the sound and empties the queue.
    void sound(double frequencyHz, double durationTicks);

    // Plays a string of the music language (notes, pauses, T, L, O, N, <, >, MN, ML, MS, MF,
    // MB): in foreground mode each note waits for the one before it, in background mode the
    // notes go to the queue of 32 and only a full queue waits. Tempo, length, octave and the
    // modes carry from one string to the next. A malformed string plays nothing past the
    // fault and returns false.
    bool playMusic(std::string_view music);
    MusicState music;

    // Faults found in the course data, one line each naming the file ("C8DUTBL.COL: ...");
    // main writes them on standard error once the host has given the screen back.
    void reportDataError(std::string line) { dataErrors_.push_back(std::move(line)); }
    std::vector<std::string> takeDataErrors() { return std::exchange(dataErrors_, {}); }
    bool dataErrorsReported() const { return !dataErrors_.empty(); }

    // Notes and pauses a music string would queue (up to a fault); changes nothing.
    int musicEntries(std::string_view text) const;
    // Background queue entries still free now: what can be queued without waiting.
    int backgroundRoom() const { return Speaker::backgroundQueueLimit - speaker.pending(nowUs_); }
    // True while background music is queued or sounding: a tone now would have to wait
    // behind it.
    bool musicQueued() const { return speaker.background && speaker.pending(nowUs_) > 0; }

  private:
    enum class Hint { none, reading, input };
    // The course time of the tick a hint names; -1 when there is none or it is due already.
    int64_t hintedTickUs() const;

    HostHooks* host_ = nullptr;
    int64_t nowUs_ = 0;
    Hint hint_ = Hint::none;
    TimerSnapshot hintReading_{};
    bool polling_ = false;
    std::vector<std::string> dataErrors_;
    std::string expansion_;
    std::size_t expansionPos_ = 0;
    uint64_t keysRead_ = 0;
};

} // namespace pcp::platform
