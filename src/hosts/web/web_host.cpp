// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "hosts/common/file_printer.h"
#include "hosts/common/typed_text.h"
#include "platform/cp437.h"
#include "render/screen_image.h"

// The page's side (page/pcprimer-page.js) lives in Module.pcHost.
// clang-format off
EM_JS(double, js_now_ms, (), { return Module.pcHost.nowMs(); });
EM_ASYNC_JS(void, js_wait, (double ms), { await Module.pcHost.wait(ms); });
EM_JS(double, js_virtual_limit_us, (), { return Module.pcHost.virtualLimitUs; });
EM_ASYNC_JS(void, js_virtual_pause, (double nowUs), { await Module.pcHost.pause(nowUs); });
EM_JS(int, js_next_event, (int* ints, char* code, int codeSize, char* key, int keySize), {
    const e = Module.pcHost.takeEvent();
    if (!e) return 0;
    const flags = [e.ctrl, e.alt, e.altGraph, e.repeat, e.caps, e.num, e.scroll];
    for (let i = 0; i < flags.length; ++i) HEAP32[(ints >> 2) + i] = flags[i] ? 1 : 0;
    stringToUTF8(e.code || "", code, codeSize);
    stringToUTF8(e.key || "", key, keySize);
    return e.kind;
});
EM_JS(int, js_paste_size, (), { return lengthBytesUTF8(Module.pcHost.pasted || ""); });
EM_JS(void, js_paste_text, (char* text, int size), {
    stringToUTF8(Module.pcHost.pasted || "", text, size);
});
EM_JS(void, js_present, (const uint8_t* rgba, int width, int height, int top, int bottom), {
    Module.pcHost.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top,
                          bottom);
});
EM_JS(void, js_cursor, (int x, int y, int rows, int colour), {
    Module.pcHost.cursor(x, y, rows, colour);
});
EM_JS(void, js_cursor_phase, (double nowUs, double periodUs), {
    Module.pcHost.cursorPhase(nowUs, periodUs);
});
EM_JS(void, js_screen_text, (const char* text, const uint8_t* attrs, int count), {
    Module.pcHost.screenText(UTF8ToString(text), HEAPU8.slice(attrs, attrs + count));
});
EM_JS(void, js_tone, (double nowUs, double startUs, double durationUs, double hz), {
    Module.pcHost.tone(nowUs, startUs, durationUs, hz);
});
EM_JS(void, js_stop_sound, (double nowUs, double atUs), {
    Module.pcHost.stopSound(nowUs, atUs);
});
EM_JS(void, js_print, (const char* text), { Module.pcHost.print(UTF8ToString(text)); });
EM_JS(void, js_notice, (const char* what, const char* detail), {
    Module.pcHost.notice(UTF8ToString(what), UTF8ToString(detail));
});
// clang-format on

namespace pcp::web {

namespace {
enum EventKind {
    keyDown = 1,
    keyUp = 2,
    buttonDown = 3,
    buttonUp = 4,
    focus = 5,
    paste = 6,
    quit = 7
};
constexpr double bellFrequencyHz = 880.0;
constexpr int64_t bellDurationUs = 150'000;
} // namespace

std::string screenText(const platform::Video& video) {
    std::string bytes;
    bytes.reserve(platform::Video::rows * (platform::Video::columns + 1));
    for (int row = 1; row <= platform::Video::rows; ++row) {
        for (int column = 1; column <= platform::Video::columns; ++column)
            bytes += static_cast<char>(video.charAt(row, column));
        if (row < platform::Video::rows) bytes += '\n';
    }
    // The newline byte itself shows as a picture character in CP437: convert rows apart.
    std::string out;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        out += platform::cp437ToUtf8(std::string_view(bytes).substr(start, end - start));
        if (end < bytes.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

platform::PrinterStatus PagePrinter::write(std::span<const uint8_t> bytes) {
    js_print(text_.convert(bytes).c_str());
    return platform::PrinterStatus::ok;
}

platform::PrinterStatus NoPagePrinter::write(std::span<const uint8_t>) {
    notice("printerOff");
    return platform::PrinterStatus::notAvailable;
}

void notice(const char* what, const std::string& detail) { js_notice(what, detail.c_str()); }

WebHost::WebHost(platform::KeyEventSink& keyboard, bool sound, bool virtualTime)
    : feeder_(keyboard), sound_(sound), virtualTime_(virtualTime) {}

bool WebHost::takeInput(int64_t nowUs) {
    int ints[7] = {};
    char code[32];
    char key[32];
    bool any = false;
    for (;;) {
        const int kind = js_next_event(ints, code, sizeof code, key, sizeof key);
        if (kind == 0) break;
        any = true;
        const LockStates locks{ints[4] != 0, ints[5] != 0, ints[6] != 0};
        switch (kind) {
        case keyDown:
            input_.keyDown(code, key, ints[0] != 0, ints[1] != 0, ints[2] != 0, ints[3] != 0,
                           locks);
            break;
        case keyUp:
            input_.keyUp(code, locks);
            break;
        case buttonDown:
            input_.buttonDown(code);
            break;
        case buttonUp:
            input_.buttonUp(code);
            break;
        case focus:
            input_.focusChanged(locks);
            break;
        case paste: {
            // Pasted text is typed as the key buffer drains, as in the window.
            std::string text(static_cast<std::size_t>(js_paste_size()) + 1, '\0');
            js_paste_text(text.data(), static_cast<int>(text.size()));
            text.pop_back();
            for (const platform::KeyEvent& e : hosts::keysTypingText(text))
                feeder_.key(e, hosts::KeyOrigin::pasted, nowUs);
            break;
        }
        case quit:
            throw platform::QuitRequested(); // Ctrl+Q
        default:
            break;
        }
    }
    for (const hosts::OriginKey& k : input_.takeKeys())
        feeder_.key(k.event, k.origin, nowUs);
    return any;
}

void WebHost::feedSound(platform::Pc& pc) {
    // The course made its sounds at the course time it last saw: they are placed from it.
    const auto commands = pc.speaker.takeCommands();
    const int bells = pc.speaker.takeBells();
    pc.speaker.takeEvents();
    if (!sound_) return;
    const auto now = static_cast<double>(pc.nowUs());
    for (const platform::SpeakerCommand& c : commands) {
        if (c.kind == platform::SpeakerCommand::Kind::stopAll)
            js_stop_sound(now, static_cast<double>(c.segment.startUs));
        else if (c.segment.frequencyHz > 0 && c.segment.frequencyHz < platform::silentFrequencyHz)
            js_tone(now, static_cast<double>(c.segment.startUs),
                    static_cast<double>(c.segment.durationUs), c.segment.frequencyHz);
    }
    if (bells > 0) js_tone(now, now, static_cast<double>(bellDurationUs), bellFrequencyHz);
}

void WebHost::updateText(const platform::Pc& pc) {
    if (pc.video.generation() == textGeneration_) return;
    textGeneration_ = pc.video.generation();
    std::string text = screenText(pc.video);
    // The colours go with the text: a bar moved over the same lines is what the reader
    // follows in a menu.
    std::vector<uint8_t> attrs;
    attrs.reserve(pc.video.cells().size());
    for (const platform::Cell& c : pc.video.cells()) attrs.push_back(c.attr);
    if (text == text_ && attrs == attrs_) return; // only the cursor moved
    text_ = std::move(text);
    attrs_ = std::move(attrs);
    js_screen_text(text_.c_str(), attrs_.data(), static_cast<int>(attrs_.size()));
}

bool WebHost::blinkingCells(const platform::Video& video) {
    if (video.generation() != blinkingGeneration_) {
        blinkingGeneration_ = video.generation();
        blinking_ = hosts::FramePacer::blinkingCells(video);
    }
    return blinking_;
}

void WebHost::present(platform::Pc& pc, int64_t nowUs, bool force) {
    bool blink = hosts::FramePacer::blinkPhase(nowUs);
    const bool changed = pc.video.generation() != drawnGeneration_;
    const bool blinking = blinkingCells(pc.video);
    const bool blinkDue = blink != drawnBlink_ && blinking;
    if (!changed && !blinkDue) return;
    if (!force && !pacer_.frameDue(nowUs)) return;

    // Blinking text only swaps between two pictures of the same screen: they are kept, so a
    // blink costs no drawing. A phase that shows nothing is no other picture. The canvas
    // never shows the cursor: the page's cursor element blinks over it.
    const uint64_t generation = pc.video.generation();
    blink = blink || !blinking;
    Picture* picture = nullptr;
    for (Picture& p : pictures_)
        if (p.generation == generation && p.blink == blink) picture = &p;
    if (picture == nullptr) {
        picture = &pictures_[nextPicture_];
        nextPicture_ = (nextPicture_ + 1) % pictures_.size();
        render::RenderOptions options;
        options.borderPixels = borderPixels;
        options.blinkVisible = blink;
        options.cursorVisible = false;
        const render::Image image = render::renderScreen(pc.video, options);
        picture->generation = generation;
        picture->blink = blink;
        picture->width = image.width;
        picture->height = image.height;
        picture->rgba.resize(image.pixels.size() * 4);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const uint32_t p = image.pixels[i];
            picture->rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
            picture->rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
            picture->rgba[i * 4 + 2] = static_cast<uint8_t>(p);
            picture->rgba[i * 4 + 3] = 0xFF;
        }
    }
    // Only the rows that differ from the picture shown go to the canvas.
    const std::size_t rowBytes = static_cast<std::size_t>(picture->width) * 4;
    int top = 0, bottom = picture->height;
    if (shown_.size() == picture->rgba.size()) {
        while (top < bottom && std::memcmp(&shown_[top * rowBytes], &picture->rgba[top * rowBytes],
                                           rowBytes) == 0)
            ++top;
        while (bottom > top &&
               std::memcmp(&shown_[(bottom - 1) * rowBytes], &picture->rgba[(bottom - 1) * rowBytes],
                           rowBytes) == 0)
            --bottom;
    }
    if (top < bottom) {
        shown_ = picture->rgba;
        js_present(shown_.data(), picture->width, picture->height, top, bottom);
    }
    showCursor(pc.video, nowUs);
    drawnGeneration_ = pc.video.generation();
    drawnBlink_ = blink;
    pacer_.shown(nowUs);
}

void WebHost::showCursor(const platform::Video& video, int64_t nowUs) {
    render::RenderOptions options;
    options.borderPixels = borderPixels;
    const render::CursorLook look = render::cursorLook(video, options);
    if (cursorSent_ && look == shownCursor_) return;
    js_cursor(look.x, look.y, look.rows, static_cast<int>(look.colour));
    // Shown in the first half of each period of course time, as the other hosts draw it.
    js_cursor_phase(static_cast<double>(nowUs), 2.0 * hosts::FramePacer::cursorHalfPeriodUs);
    shownCursor_ = look;
    cursorSent_ = true;
}

void WebHost::poll(platform::Pc& pc) {
    if (virtualTime_) {
        pollVirtual(pc);
        return;
    }
    feedSound(pc);
    // Just after a timed wake the course acts on what fell due at its instant.
    const int64_t now = std::max(
        pc.nowUs(), idle_.courseTimeAt(static_cast<int64_t>(js_now_ms() * 1000.0)));
    pc.setNowUs(now);
    const bool input = takeInput(now);
    feeder_.poll(pc);
    const bool quiet = idle_.quiet(pc, input);
    updateText(pc);
    present(pc, now, false);
    if (quiet) {
        waitIdle(pc);
    } else if (now / 1000 - lastYieldMs_ >= maxBusyUs / 1000) {
        js_wait(0);
        lastYieldMs_ = static_cast<int64_t>(js_now_ms());
    }
}

void WebHost::waitIdle(platform::Pc& pc) {
    // Nothing the course sees changes before its next deadline (the end of its wait, the
    // timer's next tick where it named none) or the end of the queued tones; the screen
    // changes at the next blink or a frame that is due. Input ends the wait.
    const int64_t nowUs = pc.nowUs();
    const int64_t courseWakeUs = hosts::IdleRule::wakeUs(pc);
    int64_t wakeUs =
        pacer_.wakeUs(courseWakeUs, nowUs,
                      {.blinkingCells = blinkingCells(pc.video),
                       .frame = pc.video.generation() != drawnGeneration_});
    wakeUs = hosts::earliest(wakeUs, feeder_.deadlineUs());
    // Measured after presenting: the time that took is not slept again. Whole milliseconds,
    // rounded up, as a browser's timer takes them.
    const int64_t realUs = static_cast<int64_t>(js_now_ms() * 1000.0);
    js_wait(hosts::IdleRule::timeoutMs(realUs, wakeUs));
    const double wokeMs = js_now_ms();
    lastYieldMs_ = static_cast<int64_t>(wokeMs);
    // The course goes on at the time it woke (or at its own deadline's instant, when it woke
    // for that and the browser's timer ran a little late), not at the time it fell asleep.
    const int64_t resume = idle_.resume(courseWakeUs, static_cast<int64_t>(wokeMs * 1000.0));
    pc.setNowUs(std::max(pc.nowUs(), resume));
}

void WebHost::pollVirtual(platform::Pc& pc) {
    // The page allows course time up to a limit; there the course waits, with the screen
    // and its text as they are, until the page allows more. Input given meanwhile arrives
    // with the next millisecond, as a headless script's keys do.
    while (static_cast<double>(pc.nowUs() + virtualStepUs) >= js_virtual_limit_us()) {
        updateText(pc);
        present(pc, pc.nowUs(), true);
        js_cursor_phase(static_cast<double>(pc.nowUs()), 2.0 * hosts::FramePacer::cursorHalfPeriodUs);
        js_virtual_pause(static_cast<double>(pc.nowUs()));
        lastYieldMs_ = static_cast<int64_t>(js_now_ms());
    }
    feedSound(pc);
    pc.setNowUs(pc.nowUs() + virtualStepUs);
    takeInput(pc.nowUs());
    feeder_.poll(pc);
    const auto nowMs = static_cast<int64_t>(js_now_ms());
    if (nowMs - lastYieldMs_ >= maxBusyUs / 1000) {
        updateText(pc);
        present(pc, pc.nowUs(), true);
        js_wait(0);
        lastYieldMs_ = static_cast<int64_t>(js_now_ms());
    }
}

} // namespace pcp::web
