// SPDX-License-Identifier: GPL-2.0-or-later
// Every state in which the course waits for the learner, run for 10 course seconds on the
// headless host, which counts what a real-time host would do there by the idle rule: it may
// wake once a tick, and once more for each change the screen really shows, and never finds
// the course busy while it sleeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "components/components.h"
#include "course/course.h"
#include "hosts/common/directory_file_store.h"
#include "hosts/headless/headless_host.h"
#include "platform/pc.h"

namespace pcp::hosts {
namespace {

constexpr double windowSeconds = 10;

// The course time a script takes to run, as the headless host runs it.
int64_t scriptUs(const Script& script) {
    int64_t us = 0;
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case ScriptCommand::Kind::wait: us += c.waitUs; break;
        case ScriptCommand::Kind::key:
        case ScriptCommand::Kind::down:
        case ScriptCommand::Kind::up: us += HeadlessHost::keyPauseUs; break;
        case ScriptCommand::Kind::type:
            us += HeadlessHost::typeStepUs * static_cast<int64_t>(c.typed.size());
            break;
        default: break;
        }
    }
    return us;
}

// The host's counts at the start of the last windowSeconds of the script, and at its end.
class WindowHost : public platform::HostHooks {
  public:
    WindowHost(HeadlessHost& inner, int64_t fromUs) : inner_(inner), fromUs_(fromUs) {}
    void poll(platform::Pc& pc) override {
        if (!started_ && pc.nowUs() >= fromUs_) {
            started_ = true;
            atStart = inner_.wakeCount();
        }
        inner_.poll(pc);
    }
    HeadlessHost::WakeCount atStart;

  private:
    HeadlessHost& inner_;
    int64_t fromUs_;
    bool started_ = false;
};

struct Outcome {
    HeadlessHost::WakeCount counts; // over the window
    int module = 0;
    int page = 0;
};

Outcome runWaiting(const std::string& navigation) {
    std::string text = navigation + "\nwait " + std::to_string(windowSeconds) + "\n";
    Script script;
    std::string error;
    EXPECT_TRUE(parseScript(text, script, error)) << error;
    const int64_t endUs = scriptUs(script);

    DirectoryFileStore files(PCPRIMER_DATA_DIR);
    platform::Pc pc;
    pc.files = &files;
    pc.clock.setStart(platform::DateTime{1985, 6, 3, 9, 0, 0, 0});
    components::Components components(pc);
    EXPECT_TRUE(components::loadComponentImages(components, error)) << error;
    course::Course course(pc, components);
    std::ostringstream out;
    HeadlessHost host(std::move(script), out, components.keyboard, &course.st,
                      &components.keyboard);
    WindowHost window(host, endUs - static_cast<int64_t>(windowSeconds * 1e6));
    pc.setHost(&window);
    try {
        course.startProgram();
    } catch (const platform::QuitRequested&) {
    }
    pc.setHost(nullptr);
    Outcome o;
    const auto& end = host.wakeCount();
    o.counts.wakeUps = end.wakeUps - window.atStart.wakeUps;
    o.counts.busyLooks = end.busyLooks - window.atStart.busyLooks;
    o.counts.screenChanges = end.screenChanges - window.atStart.screenChanges;
    o.counts.inputs = end.inputs - window.atStart.inputs;
    o.counts.toneEnds = end.toneEnds - window.atStart.toneEnds;
    o.counts.workWhileAsleep = end.workWhileAsleep - window.atStart.workWhileAsleep;
    o.module = course.st.currentModule;
    o.page = course.st.currentPage;
    return o;
}

std::string menuTo(int downs) {
    std::string s = "wait 10\nkey Esc\nwait 0.5\n";
    for (int i = 0; i < downs; ++i) s += "key Down\n";
    return s + "key Enter\nwait 0.5\n";
}

std::string pagesOn(int count, double wait) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "key PgDn\nwait " + std::to_string(wait) + "\n";
    return s;
}

const std::string dosPrompt = menuTo(4) + pagesOn(15, 0.3) + "key Enter\nwait 0.3\nkey Enter\nwait 0.3";
const std::string basicPrompt = menuTo(5) + "key PgDn\nwait 4\nkey PgDn\nwait 4\nkey PgDn\nwait 0.3\n"
                                "key PgDn\nwait 0.3\ntype dir\nkey Enter\nwait 0.3\n"
                                "type basic\nkey Enter\nwait 0.5";

// Pages 5 and 8 take their lock key first; page 11 is not shown.
const std::string keyPractice = menuTo(1) + pagesOn(4, 0.5) +
                                "key CapsLock\nwait 0.5\nkey CapsLock\nwait 0.5\nkey PgDn\n"
                                "wait 0.3\n" +
                                pagesOn(3, 0.5) +
                                "key NumLock\nwait 0.5\nkey NumLock\nwait 0.3\nkey PgDn\n" +
                                pagesOn(5, 0.5);

TEST(WaitingStates, AWaitingCourseWakesTheHostOnlyForTicksAndWhatTheScreenShows) {
    struct Case {
        const char* name;
        std::string navigation;
        int module, page; // where the course must be at the end (0: anywhere)
    };
    const std::vector<Case> cases = {
        {"module 1 page 1", "wait 12", 1, 1},
        {"the course menu", "wait 10\nkey Esc\nwait 0.5", 0, 0},
        {"module 2 page 1", menuTo(0), 2, 1},
        {"the closing page", "wait 10\nkey Esc\nwait 0.5\nkey Up\nkey Enter\nwait 0.5", 8, 0},
        {"the keyboard lesson's first page", menuTo(1), 3, 1},
        {"key practice with a key lit", keyPractice + "key A\nwait 0.2", 3, 14},
        {"the printer lesson printing", menuTo(2) + "key PgDn\nwait 1", 4, 0},
        {"the printer lesson's print request", menuTo(2) + pagesOn(8, 15), 4, 9},
        {"the editor with the marches", menuTo(3) + pagesOn(16, 0.1) + "wait 22\nkey F6\nwait 0.5",
         5, 17},
        {"the DOS lesson's first page", menuTo(4), 6, 1},
        {"the DOS prompt", dosPrompt, 6, 18},
        {"DATE asking for a new date", dosPrompt + "\ntype date\nkey Enter\nwait 0.5", 6, 18},
        {"TIME asking for a new time", dosPrompt + "\ntype time\nkey Enter\nwait 0.5", 6, 18},
        {"FORMAT waiting for a key",
         dosPrompt + "\n" + pagesOn(3, 0.3) + "type format b:\nkey Enter\nwait 0.5", 6, 21},
        {"FORMAT asking whether to format another",
         dosPrompt + "\n" + pagesOn(3, 0.3) +
             "type format b:\nkey Enter\nwait 0.5\nkey Space\nwait 10",
         6, 21},
        {"the BASIC lesson's moving dots", menuTo(5) + "key PgDn\nwait 1", 7, 2},
        {"the BASIC prompt", basicPrompt, 7, 6},
    };
    const double ticks = windowSeconds * platform::ticksPerSecond;
    for (const Case& c : cases) {
        const Outcome o = runWaiting(c.navigation);
        if (c.module != 0) {
            EXPECT_EQ(o.module, c.module) << c.name;
        }
        if (c.page != 0) {
            EXPECT_EQ(o.page, c.page) << c.name;
        }
        // Each tick and each end of the tones wakes the host; the screen may cost one more
        // wake-up a change (a frame due). Each of these lets the course run a few passes.
        const double due = ticks + 1 + o.counts.toneEnds + o.counts.inputs;
        EXPECT_LE(o.counts.wakeUps, due + o.counts.screenChanges)
            << c.name << ": " << o.counts.screenChanges << " screen changes, "
            << o.counts.toneEnds << " tones ended";
        EXPECT_LE(o.counts.busyLooks, 4 * (due + o.counts.screenChanges))
            << c.name << ": the host hardly ever found the course quiet";
        EXPECT_EQ(o.counts.workWhileAsleep, 0) << c.name;
        std::cout << c.name << ": " << o.counts.wakeUps << " wake-ups, " << o.counts.busyLooks
                  << " busy looks, " << o.counts.screenChanges << " screen changes, "
                  << o.counts.toneEnds << " tones ended in " << windowSeconds << " s\n";
    }
}

} // namespace
} // namespace pcp::hosts
