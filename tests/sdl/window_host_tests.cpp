// SPDX-License-Identifier: GPL-2.0-or-later
// The window host itself (on SDL's display-less driver) with module 6 as the learner meets
// it: the Ctrl+Alt+Del page taking Ctrl+] d, and a long paste at the practice prompt.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "dos/dos_rig.h"

namespace pcp::sdl {
namespace {

using testing::DosRig;

// Drives a real SdlHost through SDL's event queue and checks what the course page or the window
// title shows afterwards. The page tests go through runPageInWindow, which puts a RealTimeHost
// between the PC and the window: each poll goes to the window first, then queues the test's input
// once it is due, then ends the run by throwing QuitRequested when time is up. The title tests
// skip that wrapper and look the SDL window up by its id.
class RealTimeHost : public platform::HostHooks {
  public:
    explicit RealTimeHost(SdlHost& window) : window_(window) {}
    void poll(platform::Pc& pc) override {
        window_.poll(pc);
        // The exchange empties the member before the call, so the input is queued a single time.
        // It comes after the window's own poll, so the window can handle these events on a later
        // poll at the earliest.
        if (input && pc.nowUs() >= inputUs) std::exchange(input, nullptr)();
        if (pc.nowUs() >= stopUs) throw platform::QuitRequested();
    }
    int64_t stopUs = INT64_MAX;
    // Queued once the page has drawn itself and waits.
    std::function<void()> input;
    int64_t inputUs = 0;

  private:
    SdlHost& window_;
};

// SDL_PushEvent copies the event, so one struct serves for both press and release. The modifier
// travels only in the key's mod field; no press of the modifier key itself is queued.
void pushKey(SDL_Scancode code, uint16_t mods) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// Runs page `page` of module 6 in the window for at most `seconds` of real time, after
// `input` has queued its events; true when the page returned by itself.
template <typename Input> bool runPageInWindow(DosRig& rig, int page, double seconds, Input input) {
    // SDL reads this variable when its video part starts, so it must be set before start(). The
    // last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHost window(rig.comp.keyboard, nullptr, nullptr);
    std::string error;
    if (!window.start(error)) {
        ADD_FAILURE() << error;
        return false;
    }
    RealTimeHost host(window);
    rig.pc.setHost(&host);
    // This poll lies outside the try block. It cannot end the run or queue input, because stopUs
    // is still INT64_MAX and input still empty; the deadlines below are then counted from the
    // clock as it stands after it.
    rig.pc.poll();
    host.stopUs = rig.pc.nowUs() + static_cast<int64_t>(seconds * 1e6);
    // Input is due 0.3 s after the start, so `seconds` has to be larger than that for the page to
    // see it.
    host.inputUs = rig.pc.nowUs() + 300'000;
    host.input = input;
    rig.course.st.currentPage = static_cast<int16_t>(page);
    bool returned = true;
    try {
        rig.dos->runPage();
    } catch (const platform::QuitRequested&) {
        returned = false;
    }
    // The PC must stop pointing at the local host before this function returns, since both that
    // host and the window are destroyed here while the rig lives on.
    rig.pc.setHost(&rig.host);
    window.stop();
    return returned;
}

TEST(WindowHost, CtrlRightBracketDTurnsTheCtrlAltDelPage) {
    DosRig rig;
    // The prefix chord and the letter are separate key strokes, the second without a modifier. A
    // return within the 3 s shows that the page reacted; pendingAction then shows that it asked
    // for the next page.
    const bool returned = runPageInWindow(rig, 15, 3, [] {
        pushKey(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL);
        pushKey(SDL_SCANCODE_D, KMOD_NONE);
    });
    EXPECT_TRUE(returned) << "the page did not see Ctrl+Alt+Del";
    EXPECT_EQ(rig.course.st.pendingAction, course::action::nextPage);
}

TEST(WindowHost, ShiftInsertPastesTheClipboardAtThePrompt) {
    DosRig rig;
    const std::string text = "copy a:letter b:letter.bak /v xyzw";
    // The result is ignored: the prompt may well still be waiting when the 1.5 s are over, and the
    // screen can be read from the rig either way.
    runPageInWindow(rig, 18, 1.5, [&] {
        // The clipboard needs SDL's video part running, so the text is set from inside the input
        // callback, while the window is open.
        SDL_SetClipboardText(text.c_str());
        pushKey(SDL_SCANCODE_INSERT, KMOD_LSHIFT);
    });
    bool found = false;
    std::string screen;
    // The 34 characters must stand unbroken on one row right behind the prompt. All 25 rows are
    // collected as well, so a failure prints the whole screen.
    for (int r = 1; r <= 25; ++r) {
        found = found || rig.line(r).find("A>" + text) != std::string::npos;
        screen += rig.line(r) + "\n";
    }
    EXPECT_TRUE(found) << screen;
}

// Caps Lock and the sharp s on a German desktop: the window's text input gets the capital
// sharp s, which the PC's characters lack; the prompt shows the sharp s.
TEST(WindowHost, CapsLockAndTheSharpSTypeTheSharpS) {
    DosRig rig;
    runPageInWindow(rig, 18, 1.5, [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_MINUS;
        e.key.keysym.mod = KMOD_CAPS;
        SDL_PushEvent(&e);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xE1\xBA\x9E");
        SDL_PushEvent(&text);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    });
    bool found = false;
    std::string screen;
    for (int r = 1; r <= 25; ++r) {
        found = found || rig.line(r).find("A>\xE1") != std::string::npos;
        screen += rig.line(r) + "\n";
    }
    EXPECT_TRUE(found) << screen;
}

// The title names the Ctrl+] keys in the edition's own key names.
TEST(WindowHost, TheTitleSpeaksTheEditionsLanguage) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        const char* edition;
        std::vector<std::string> words;
    };
    for (const Case& c :
         {Case{"us", {"PgDn next", "Ctrl+Q quit", "Ctrl+] then", "c Caps Lock", "s Scroll Lock",
                      "d Ctrl+Alt+Del", "p Shift+PrtSc"}},
          Case{"de", {"Bild\u2193 weiter", "Strg+Q Ende", "Strg+] (Strg+Alt Gr+9), dann",
                      "c Feststelltaste", "d Strg+Alt+Entf", "l/r Umschalttaste", "b Untbr",
                      "p Druck"}}}) {
        DosRig rig;
        SdlHost window(rig.comp.keyboard, nullptr, nullptr);
        window.setTexts(pcp::hosts::hostTexts(c.edition));
        std::string error;
        ASSERT_TRUE(window.start(error)) << error;
        SDL_Window* sdlWindow = nullptr;
        for (uint32_t id = 1; sdlWindow == nullptr && id < 64; ++id)
            sdlWindow = SDL_GetWindowFromID(id);
        ASSERT_NE(sdlWindow, nullptr);
        const std::string title = SDL_GetWindowTitle(sdlWindow);
        for (const std::string& w : c.words)
            EXPECT_NE(title.find(w), std::string::npos) << c.edition << ": " << title;
        if (std::string(c.edition) == "de") {
            EXPECT_EQ(title.find("Ctrl"), std::string::npos) << title;
        }
        window.stop();
    }
}

TEST(WindowHost, ANoticeShowsInTheTitleForAWhile) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DosRig rig;
    SdlHost window(rig.comp.keyboard, nullptr, nullptr);
    std::string error;
    ASSERT_TRUE(window.start(error)) << error;
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    for (uint32_t id = 1; sdlWindow == nullptr && id < 16; ++id) sdlWindow = SDL_GetWindowFromID(id);
    ASSERT_NE(sdlWindow, nullptr);
    // Pins the title before the notice, so the change checked below can only come from notice().
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdlWindow)), window.title());
    window.notice("printout lost: cannot write to /x/p.txt");
    // No poll runs in between: the notice has to reach the SDL title within the call, and it
    // replaces the whole title instead of being added to it.
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdlWindow)),
              "pcprimer \u2014 printout lost: cannot write to /x/p.txt");
    window.stop();
}

} // namespace
} // namespace pcp::sdl
