// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker through the computer's audio device (SDL). Without a device, or with sound
// off, it only drains what the speaker records, so nothing piles up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/audio/synth.h"
#include "platform/pc.h"

namespace pcp::audio {

// The device runs only while something sounds: a running device wakes the process for every
// buffer even when it plays silence, so it is closed once the last tone has faded and stayed
// silent for a while, and opened again for the next tone, which the synthesiser's latency
// covers.
class AudioOut {
  public:
    // Silence this long (course time) closes the device; a course that sounds again soon
    // (clicks, music, a page sound) keeps it.
    static constexpr int64_t closeAfterSilenceUs = 1'000'000;

    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the default audio device. False with a one-line reason when there is none; the
    // program then runs silent.
    bool open(std::string& error);
    void close();
    // Whether there is sound at all (the device may be closed for silence).
    bool isOpen() const { return available_; }
    // Whether the device runs now.
    bool running() const { return device_ != 0; }

    // Takes the speaker's new segments, stops and bells at the PC's course time. Call it on
    // every poll, before the course time moves on.
    void feed(platform::Pc& pc);
    // While the course is held (its clock standing still) the device stands still too, and
    // plays on from the same sample.
    void hold(bool held);

  private:
    static void callback(void* self, uint8_t* stream, int bytes);
    bool openDevice(std::string& error);
    void closeDevice();

    uint32_t device_ = 0; // SDL_AudioDeviceID; 0 while closed
    bool held_ = false;
    bool initialised_ = false;
    bool available_ = false;
    int64_t lastSoundUs_ = 0; // course time the synthesiser was last found busy
    Synth synth_; // the callback's: touched only with the device locked (or closed)
};

} // namespace pcp::audio
