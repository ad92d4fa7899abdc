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

class AudioOut {
  public:
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the default audio device. False with a one-line reason when there is none; the
    // program then runs silent.
    bool open(std::string& error);
    void close();
    bool isOpen() const { return device_ != 0; }

    // Takes the speaker's new segments, stops and bells at the PC's course time. Call it on
    // every poll, before the course time moves on.
    void feed(platform::Pc& pc);
    // While the course is held (its clock standing still) the device stands still too, and
    // plays on from the same sample.
    void hold(bool held);

  private:
    static void callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0; // SDL_AudioDeviceID
    bool held_ = false;
    bool initialised_ = false;
    Synth synth_; // the callback's: touched only with the device locked
};

// Plays sound for another host: feeds the audio, then polls the host it wraps.
class SoundingHost final : public platform::HostHooks {
  public:
    SoundingHost(platform::HostHooks& inner, AudioOut& audio) : inner_(inner), audio_(audio) {}
    void poll(platform::Pc& pc) override {
        audio_.feed(pc);
        inner_.poll(pc);
    }

  private:
    platform::HostHooks& inner_;
    AudioOut& audio_;
};

} // namespace pcp::audio
