// SPDX-License-Identifier: GPL-2.0-or-later
// The window host: the emulated PC's screen in an SDL window, its keys from SDL, its speaker
// through the audio device. It reads the real clock and SDL; the course never does.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/audio/audio_out.h"
#include "hosts/common/host_texts.h"
#include "hosts/common/frame_pacer.h"
#include "hosts/common/idle_rule.h"
#include "hosts/common/key_feeder.h"
#include "hosts/sdl/sdl_input.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "render/screen_image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace pcp::sdl {

class SdlHost : public platform::HostHooks {
  public:
    static constexpr int borderPixels = 16; // as the headless host's pictures

    // font null: the built-in one. audio may be null (no sound).
    SdlHost(platform::KeyEventSink& keyboard, const render::Font* font, audio::AudioOut* audio);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // A message for the user (a lost printout): the title shows it for noticeUs.
    static constexpr int64_t noticeUs = 6'000'000;
    void notice(const std::string& line);

    // The edition's title (by default the US edition's), set before start. The title names
    // the host keys, the Ctrl+] ones included (a desktop may keep Ctrl+Alt+Del and PrtSc).
    void setTexts(const hosts::HostTexts& texts) {
        texts_ = &texts;
        title_ = texts.windowTitle;
    }
    const std::string& title() const { return title_; }

    // Keeps SDL from starting helper processes of its own, before any of SDL starts (the
    // sound too): where no session bus runs, the D-Bus library SDL connects through would
    // start one (dbus-launch --autolaunch), a daemon that outlives the course; and the
    // desktop's screen saver is left alone (a course of pages to read keeps nothing awake).
    static void keepHelperProcessesAway();

    // Opens the window; false with a one-line reason when it cannot.
    bool start(std::string& error);
    void stop();

    void poll(platform::Pc& pc) override;

  private:
    int64_t elapsedUs() const;
    bool pumpEvents(); // true when something came
    void paste(bool primarySelection);
    void toggleFullScreen();
    void present(platform::Pc& pc, int64_t nowUs);
    render::PixelRect updatePicture(const platform::Video& video,
                                    const render::RenderOptions& options, bool blink,
                                    bool cursorPhase);
    void waitForEvents(platform::Pc& pc);

    platform::KeyEventSink& keyboard_;
    const render::Font* font_ = nullptr;
    audio::AudioOut* audio_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* smallTexture_ = nullptr; // the picture shrunk below 1x
    int smallWidth_ = 0, smallHeight_ = 0;
    bool videoInitialised_ = false;
    bool fullScreen_ = false;
    int64_t noticeUntilUs_ = -1;
    const hosts::HostTexts* texts_ = &hosts::hostTexts("us");
    std::string title_{hosts::hostTexts("us").windowTitle};
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    InputTranslator input_;
    hosts::KeyFeeder feeder_{keyboard_};
    std::chrono::steady_clock::time_point startTime_{};
    uint64_t drawnGeneration_ = 0;
    bool drawnBlink_ = true;
    bool drawnCursor_ = true;
    bool redrawDue_ = true;
    hosts::FramePacer pacer_;
    hosts::IdleRule idle_;
    std::vector<SDL_Event> events_;
    // The picture the window shows, kept between frames, and what it was drawn from.
    render::Image picture_;
    bool pictureValid_ = false;
    int softwareRenderer_ = -1; // -1: not asked yet
    static constexpr int64_t pumpIntervalUs = 500;
    int64_t lastPumpUs_ = -pumpIntervalUs;
    bool eventsWaiting_ = true;
    std::array<platform::Cell, platform::Video::rows * platform::Video::columns> drawnCells_{};
    uint64_t pictureGeneration_ = 0; // of the screen drawnCells_ holds
    platform::Cursor drawnCursorState_{};
    bool drawnCursorShown_ = false;
    int drawnBorder_ = -1;
    platform::Adapter drawnAdapter_ = platform::Adapter::colour;
    bool drawnBlinkEnabled_ = true;
};

} // namespace pcp::sdl
