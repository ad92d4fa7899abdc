// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/audio/audio_out.h"

#include <SDL.h>

namespace pcp::audio {

AudioOut::~AudioOut() {
    close();
}

bool AudioOut::open(std::string& error) {
    if (device_ != 0) return true;
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        initialised_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = Synth::sampleRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512; // about 11 ms, well inside the synthesiser's latency
    want.callback = &AudioOut::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        if (error.empty()) error = "no audio device";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
}

void AudioOut::feed(platform::Pc& pc) {
    const auto commands = pc.speaker.takeCommands();
    const int bells = pc.speaker.takeBells();
    if (device_ == 0) return;
    if (commands.empty() && bells == 0) return;
    SDL_LockAudioDevice(device_);
    synth_.take(commands, bells, pc.nowUs());
    SDL_UnlockAudioDevice(device_);
}

void AudioOut::hold(bool held) {
    if (device_ == 0 || held == held_) return;
    held_ = held;
    SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void AudioOut::callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    // SDL holds the device lock while it calls us.
    out->synth_.render(reinterpret_cast<int16_t*>(stream),
                       static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

} // namespace pcp::audio
