// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "hosts/sdl/window_geometry.h"
#include "hosts/sdl/window_title.h"

namespace pcp::sdl {

namespace {
constexpr int imageWidth = 640 + 2 * SdlHost::borderPixels;
constexpr int imageHeight = 400 + 2 * SdlHost::borderPixels;
} // namespace

SdlHost::SdlHost(platform::KeyEventSink& keyboard, const render::Font* font, audio::AudioOut* audio)
    : keyboard_(keyboard), font_(font), audio_(audio),
      startTime_(std::chrono::steady_clock::now()) {}

SdlHost::~SdlHost() {
    stop();
}

void SdlHost::keepHelperProcessesAway() {
    // Where a session bus runs, SDL uses it (its address is in the environment, or the user's
    // bus is at $XDG_RUNTIME_DIR/bus). Where none runs, SDL is told there is none: libdbus
    // takes the address "disabled:" as no bus at all and starts nothing.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat info {};
        const bool userBus = runtime != nullptr && runtime[0] == '/' &&
                             ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 &&
                             S_ISSOCK(info.st_mode);
        if (!userBus) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

bool SdlHost::start(std::string& error) {
    if (window_ != nullptr) return true;
    keepHelperProcessesAway();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    videoInitialised_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // whole-number scaling stays sharp
    // A 640 x 400 picture needs no graphics card: drawing it in software keeps the GL
    // drivers (tens of megabytes) out of the process and the window quick to open.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // As large as the desktop comfortably holds, at a whole-number scale.
    SDL_Rect usable{0, 0, imageWidth, imageHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = openingScale(usable.w, usable.h, borderPixels);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               imageWidth * scale, imageHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ != nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ != nullptr)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     imageWidth, imageHeight);
    if (texture_ == nullptr) {
        error = std::string("no window: ") + SDL_GetError();
        stop();
        return false;
    }
    setWindowTitle(window_, title_);
    SDL_SetWindowMinimumSize(window_, imageWidth / 4, imageHeight / 4);
    SDL_StartTextInput();
    input_.locks(static_cast<uint16_t>(SDL_GetModState()));
    redrawDue_ = true;
    return true;
}

void SdlHost::stop() {
    if (smallTexture_ != nullptr) SDL_DestroyTexture(smallTexture_);
    smallTexture_ = nullptr;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
}

int64_t SdlHost::elapsedUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 startTime_)
        .count();
}

void SdlHost::poll(platform::Pc& pc) {
    // The course made its sounds at the course time it last saw: they are scheduled from it.
    if (audio_ != nullptr) audio_->feed(pc);
    pc.speaker.takeCommands();
    pc.speaker.takeBells();
    pc.speaker.takeEvents();
    const int64_t now = elapsedUs();
    pc.setNowUs(idle_.courseTimeAt(now));
    if (window_ == nullptr) return;

    if (noticeUntilUs_ >= 0 && now >= noticeUntilUs_) {
        setWindowTitle(window_, title_);
        noticeUntilUs_ = -1;
    }
    // Asking the display for events costs system calls: a course that polls in a tight loop
    // asks at most every pumpIntervalUs, and at once after a wait that an event ended.
    bool activity = false;
    if (eventsWaiting_ || now - lastPumpUs_ >= pumpIntervalUs) {
        activity = pumpEvents();
        lastPumpUs_ = now;
        eventsWaiting_ = false;
    }
    if (input_.takePasteRequest()) paste(false);
    for (const hosts::OriginKey& k : input_.takeKeys())
        feeder_.key(k.event, k.origin, now);
    feeder_.poll(pc);
    // Both are asked (each says a cut once), so neither is left to say it later.
    const bool inputCut = input_.takePasteCut();
    const bool feederCut = feeder_.takePasteCut();
    if (inputCut || feederCut) notice(std::string(texts_->pasteCut));
    if (input_.takeQuit()) throw platform::QuitRequested();
    if (input_.takeFullScreenToggle()) toggleFullScreen();
    const bool quiet = idle_.quiet(pc, activity);
    present(pc, now);
    if (quiet) waitForEvents(pc);
}

void SdlHost::notice(const std::string& line) {
    if (window_ == nullptr) return;
    setWindowTitle(window_, "pcprimer \u2014 " + line);
    noticeUntilUs_ = elapsedUs() + noticeUs;
}

void SdlHost::toggleFullScreen() {
    fullScreen_ = !fullScreen_;
    if (fullScreen_) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Back as it was: without a window manager nobody else would put it there.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    redrawDue_ = true;
}

bool SdlHost::pumpEvents() {
    std::vector<SDL_Event>& events = events_; // kept: no allocation a poll
    events.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        events.push_back(event);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& e = events[i];
        switch (e.type) {
        case SDL_QUIT:
            throw platform::QuitRequested();
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw platform::QuitRequested();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                input_.locks(static_cast<uint16_t>(SDL_GetModState()));
            redrawDue_ = true;
            break;
        case SDL_KEYDOWN: {
            // SDL sends a key's text as the event right after it.
            std::string_view text;
            if (i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) {
                text = events[i + 1].text.text;
                ++i;
            }
            input_.keyDown(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0, text);
            break;
        }
        case SDL_KEYUP:
            input_.keyUp(e.key.keysym.scancode);
            input_.locks(e.key.keysym.mod);
            break;
        case SDL_TEXTINPUT:
            input_.text(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The middle button pastes the selection, as in X11 programs.
            if (e.button.button == SDL_BUTTON_MIDDLE) paste(true);
            break;
        default:
            break;
        }
    }
    return !events.empty();
}

void SdlHost::paste(bool primarySelection) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    char* text = primarySelection ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
#else
    (void)primarySelection;
    char* text = SDL_GetClipboardText();
#endif
    if (text == nullptr) return;
    input_.paste(text);
    SDL_free(text);
}

// Brings the kept picture and the texture up to date: the whole picture when the border,
// the adapter or the blink mode changed, else only the cells whose look changed (a character,
// a blink phase of blinking cells, the cursor's old and new cell). False when nothing did.
render::PixelRect SdlHost::updatePicture(const platform::Video& video,
                                         const render::RenderOptions& options, bool blink,
                                         bool cursorPhase) {
    const int pitch = picture_.width * static_cast<int>(sizeof(uint32_t));
    const bool cursorShown = video.cursor().visible && cursorPhase;
    const bool whole = !pictureValid_ || video.border() != drawnBorder_ ||
                       video.adapter() != drawnAdapter_ ||
                       video.blinkEnabled() != drawnBlinkEnabled_;
    render::PixelRect dirty;
    if (whole) {
        picture_ = render::renderScreen(video, options);
        SDL_UpdateTexture(texture_, nullptr, picture_.pixels.data(),
                          picture_.width * static_cast<int>(sizeof(uint32_t)));
        dirty = render::PixelRect{0, 0, picture_.width, picture_.height};
    } else {
        render::CellSet cells;
        const auto& now = video.cells();
        const bool blinkTurned = blink != drawnBlink_ && video.blinkEnabled();
        // Only the rows whose cells changed since the picture was drawn, unless the blink
        // phase turned.
        for (int row = 1; row <= platform::Video::rows; ++row) {
            if (!blinkTurned && video.rowGeneration(row) <= pictureGeneration_) continue;
            const auto first = static_cast<std::size_t>((row - 1) * platform::Video::columns);
            for (std::size_t i = first; i < first + platform::Video::columns; ++i)
                if (now[i] != drawnCells_[i] || (blinkTurned && (now[i].attr & 0x80) != 0))
                    cells.set(i);
        }
        const platform::Cursor& c = video.cursor();
        if (c != drawnCursorState_ || cursorShown != drawnCursorShown_) {
            const auto mark = [&](const platform::Cursor& at) {
                cells.set(static_cast<std::size_t>((at.row - 1) * platform::Video::columns +
                                                   at.column - 1));
            };
            mark(drawnCursorState_);
            mark(c);
        }
        const render::PixelRect box = render::renderCells(video, options, cells, picture_);
        dirty = box;
        if (box.width > 0) {
            const SDL_Rect rect{box.x, box.y, box.width, box.height};
            SDL_UpdateTexture(texture_, &rect,
                              &picture_.pixels[static_cast<std::size_t>(box.y) * picture_.width +
                                               static_cast<std::size_t>(box.x)],
                              pitch);
        }
    }
    pictureValid_ = true;
    drawnCells_ = video.cells();
    pictureGeneration_ = video.generation();
    drawnCursorState_ = video.cursor();
    drawnCursorShown_ = cursorShown;
    drawnBorder_ = video.border();
    drawnAdapter_ = video.adapter();
    drawnBlinkEnabled_ = video.blinkEnabled();
    drawnBlink_ = blink;
    drawnCursor_ = cursorPhase;
    return dirty;
}

void SdlHost::present(platform::Pc& pc, int64_t nowUs) {
    const bool blink = hosts::FramePacer::blinkPhase(nowUs);
    const bool cursor = hosts::FramePacer::cursorPhase(nowUs);
    const bool changed = pc.video.generation() != drawnGeneration_;
    const bool blinkDue = blink != drawnBlink_ && hosts::FramePacer::blinkingCells(pc.video);
    const bool cursorDue = cursor != drawnCursor_ && pc.video.cursor().visible;
    if (!changed && !blinkDue && !cursorDue && !redrawDue_) return;
    if (!pacer_.frameDue(nowUs)) return;

    render::RenderOptions options;
    options.font = font_;
    options.borderPixels = borderPixels;
    options.blinkVisible = blink;
    options.cursorVisible = cursor;
    const render::PixelRect dirty = updatePicture(pc.video, options, blink, cursor);
    if (dirty.width == 0 && !redrawDue_) {
        drawnGeneration_ = pc.video.generation();
        return; // nothing the window shows has changed
    }
    const render::Image& image = picture_;
    if (softwareRenderer_ < 0) {
        SDL_RendererInfo info{};
        softwareRenderer_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }

    // The screen at the largest whole-number scale that fits, centred; the border colour
    // fills the rest. Below 1x it is scaled down smoothly rather than cropped.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Placement place = placePicture(outW, outH, borderPixels);
    SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_Texture* shown = texture_;
    if (place.smooth) {
        // Shrunk here by averaging: the renderer's own filtering is not to be had everywhere.
        const render::Image small = render::shrinkImage(image, place.width, place.height);
        if (smallTexture_ == nullptr || smallWidth_ != small.width || smallHeight_ != small.height) {
            if (smallTexture_ != nullptr) SDL_DestroyTexture(smallTexture_);
            smallTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                              SDL_TEXTUREACCESS_STREAMING, small.width, small.height);
            smallWidth_ = small.width;
            smallHeight_ = small.height;
        }
        if (smallTexture_ != nullptr) {
            SDL_UpdateTexture(smallTexture_, nullptr, small.pixels.data(),
                              small.width * static_cast<int>(sizeof(uint32_t)));
            shown = smallTexture_;
        }
    }
    // A few cells changed (a character typed, the cursor's blink): the software renderer
    // draws straight into the window's surface, which keeps its picture, so only their
    // rectangle is scaled and sent to the display.
    const int scale = place.smooth || place.width % image.width != 0 ? 0 : place.width / image.width;
    if (!redrawDue_ && softwareRenderer_ == 1 && scale > 0 && place.height == image.height * scale &&
        dirty.width < image.width) {
        const SDL_Rect from{dirty.x, dirty.y, dirty.width, dirty.height};
        const SDL_Rect to{place.x + dirty.x * scale, place.y + dirty.y * scale, dirty.width * scale,
                          dirty.height * scale};
        SDL_RenderCopy(renderer_, texture_, &from, &to);
        SDL_RenderFlush(renderer_);
        SDL_UpdateWindowSurfaceRects(window_, &to, 1);
        drawnGeneration_ = pc.video.generation();
        pacer_.shown(nowUs);
        return;
    }
    const uint32_t borderColour = image.pixels.empty() ? 0 : image.pixels.front();
    SDL_SetRenderDrawColor(renderer_, (borderColour >> 16) & 0xFF, (borderColour >> 8) & 0xFF,
                           borderColour & 0xFF, 0xFF);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
    SDL_RenderPresent(renderer_);

    drawnGeneration_ = pc.video.generation();
    drawnBlink_ = blink;
    drawnCursor_ = cursor;
    redrawDue_ = false;
    pacer_.shown(nowUs);
}

void SdlHost::waitForEvents(platform::Pc& pc) {
    // Nothing the course sees changes before its next deadline (the end of its wait, the
    // timer's next tick where it named none) or the end of the queued tones; the window
    // changes by itself at the cursor's and the blinking cells' next phase. A frame still
    // due comes sooner.
    const int64_t courseWakeUs = hosts::IdleRule::wakeUs(pc);
    int64_t wakeUs = pacer_.wakeUs(
        courseWakeUs, elapsedUs(),
        {.blinkingCells = hosts::FramePacer::blinkingCells(pc.video),
         .cursor = pc.video.cursor().visible,
         .frame = pc.video.generation() != drawnGeneration_ || redrawDue_});
    wakeUs = hosts::earliest(wakeUs, feeder_.deadlineUs());
    wakeUs = hosts::earliest(wakeUs, noticeUntilUs_);
    // Measured after presenting: the time that took is not slept again.
    const int timeoutMs = hosts::IdleRule::timeoutMs(elapsedUs(), wakeUs);
    if (timeoutMs == 0) return;
    // An event that ends the wait stays queued for the next poll.
    SDL_PumpEvents();
    eventsWaiting_ = true;
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    eventsWaiting_ = SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
    // The course goes on at the time it woke, not at the time it fell asleep; at its own
    // deadline's instant when it woke for that (a cursor phase pins nothing).
    pc.setNowUs(idle_.resume(courseWakeUs, elapsedUs()));
}

} // namespace pcp::sdl
