// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/audio/audio_out.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>

namespace pcp::audio {

AudioOut::~AudioOut() {
    close();
}

namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library reports its own troubles on standard error ("ALSA lib ...", eight lines
// on a machine without a sound card) before SDL tells us the same in one line. Its handler
// is set to one that says nothing, in the library SDL is about to load (when there is one).
void quietAlsaLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&ignoreAlsaMessage);
    // The library stays loaded: SDL's own dlopen finds this one.
}

} // namespace

bool AudioOut::open(std::string& error) {
    quietAlsaLibrary();
    if (available_) return true;
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        initialised_ = true;
    }
    if (!openDevice(error)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
        return false;
    }
    available_ = true;
    return true;
}

bool AudioOut::openDevice(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = Synth::sampleRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 512 samples, 10.7 ms: the largest power of two whose buffer lasts less than one 60 Hz
    // frame, so a click placed on a frame is heard within that frame, and two buffers stay
    // inside the synthesiser's latency. The device runs only while something sounds, so its
    // 94 wake-ups a second come only then; 1024 would halve them but let a click slip past
    // its frame and past the latency.
    want.samples = 512;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        if (error.empty()) error = "no audio device";
        return false;
    }
    synth_.restart();
    SDL_PauseAudioDevice(device_, held_ ? 1 : 0);
    return true;
}

void AudioOut::closeDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioOut::close() {
    closeDevice();
    available_ = false;
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
}

void AudioOut::feed(platform::Pc& pc) {
    const auto commands = pc.speaker.takeCommands();
    const int bells = pc.speaker.takeBells();
    if (!available_) return;
    int64_t nowUs = pc.nowUs();
    if (commands.empty() && bells == 0) {
        if (device_ == 0 || held_) return;
        SDL_LockAudioDevice(device_);
        const bool busy = synth_.busy();
        SDL_UnlockAudioDevice(device_);
        if (busy || nowUs < lastSoundUs_)
            lastSoundUs_ = nowUs;
        else if (nowUs - lastSoundUs_ >= closeAfterSilenceUs)
            closeDevice();
        return;
    }
    lastSoundUs_ = nowUs;
    if (device_ == 0) {
        // The time the device takes to open passes in course time too: the tones are placed
        // after it, so they keep their places while it is shorter than the latency.
        const auto before = std::chrono::steady_clock::now();
        std::string error;
        if (!openDevice(error)) return; // gone meanwhile: silent until it comes back
        nowUs += std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - before)
                     .count();
    }
    SDL_LockAudioDevice(device_);
    synth_.take(commands, bells, nowUs);
    SDL_UnlockAudioDevice(device_);
}

void AudioOut::hold(bool held) {
    if (held == held_) return;
    held_ = held;
    if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void AudioOut::callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    // SDL holds the device lock while it calls us.
    out->synth_.render(reinterpret_cast<int16_t*>(stream),
                       static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

} // namespace pcp::audio
