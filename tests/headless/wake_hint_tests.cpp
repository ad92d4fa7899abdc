// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped course on a host that really sleeps on virtual time by the idle rule: whenever
// it finds the course quiet it jumps the clock to the wake-up the rule gives (or to the next
// key), as a real-time host sleeps. The learner must see and hear exactly what a host that
// never sleeps shows, at the same course times, while the host wakes at most once a second on
// a page that waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "components/components.h"
#include "course/course.h"
#include "hosts/common/directory_file_store.h"
#include "hosts/common/idle_rule.h"
#include "platform/keys.h"
#include "platform/pc.h"

namespace pcp::hosts {
namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

struct Screen {
    int64_t atUs;
    std::array<platform::Cell, platform::Video::rows * platform::Video::columns> cells;
};

struct Sound {
    int64_t atUs;
    double frequencyHz;
    double ticks;
};

struct Page {
    int64_t atUs;
    int module;
    int page;
    bool operator==(const Page&) const = default;
};

class VirtualTimeHost : public platform::HostHooks {
  public:
    VirtualTimeHost(platform::KeyEventSink& keys, const course::CourseState& st, bool sleeps)
        : keys_(keys), st_(st), sleeps_(sleeps) {}

    void keyAt(double seconds, uint8_t code, bool extended = false) {
        keys_at_.emplace(static_cast<int64_t>(seconds * 1e6), std::make_pair(code, extended));
    }
    void stopAt(double seconds) { stopUs_ = static_cast<int64_t>(seconds * 1e6); }

    void poll(platform::Pc& pc) override {
        int64_t next = pc.nowUs() + 1000;
        if (asleepUntilUs_ >= 0) {
            // Asleep until the wake-up, or a key, on the millisecond grid the course runs on.
            int64_t until = std::min(asleepUntilUs_, stopUs_);
            if (!keys_at_.empty()) until = std::min(until, keys_at_.begin()->first);
            next = std::max(next, (until + 999) / 1000 * 1000);
            asleepUntilUs_ = -1;
            wakeUps.push_back(next);
        }
        pc.setNowUs(next);
        ++polls;
        bool input = false;
        while (!keys_at_.empty() && keys_at_.begin()->first <= pc.nowUs()) {
            const auto [code, extended] = keys_at_.begin()->second;
            keys_at_.erase(keys_at_.begin());
            KeyEvent e;
            e.scan = code;
            e.extended = extended;
            keys_.keyEvent(e);
            e.type = KeyEvent::Type::release;
            keys_.keyEvent(e);
            input = true;
        }
        if (screens.empty() || screens.back().cells != pc.video.cells())
            screens.push_back({pc.nowUs(), pc.video.cells()});
        if (pages.empty() || pages.back().module != st_.currentModule ||
            pages.back().page != st_.currentPage)
            pages.push_back({pc.nowUs(), st_.currentModule, st_.currentPage});
        for (const platform::SoundEvent& s : pc.speaker.takeEvents())
            if (s.kind == platform::SoundEvent::Kind::tone)
                sounds.push_back({s.atUs, s.frequencyHz, s.ticks});
        pc.speaker.takeCommands();
        pc.speaker.takeBells();
        if (pc.nowUs() >= stopUs_) throw platform::QuitRequested();
        if (idle_.quiet(pc, input) && sleeps_) asleepUntilUs_ = IdleRule::wakeUs(pc);
    }

    std::vector<Screen> screens;
    std::vector<Page> pages;
    std::vector<Sound> sounds;
    std::vector<int64_t> wakeUps;
    int64_t polls = 0;

  private:
    platform::KeyEventSink& keys_;
    const course::CourseState& st_;
    bool sleeps_;
    std::multimap<int64_t, std::pair<uint8_t, bool>> keys_at_;
    int64_t stopUs_ = INT64_MAX;
    int64_t asleepUntilUs_ = -1;
    IdleRule idle_;
};

struct Outcome {
    std::vector<Screen> screens;
    std::vector<Sound> sounds;
    std::vector<Page> pages;
    std::vector<int64_t> wakeUps;
    int64_t polls = 0;
};

// The start screens, module 1's two timed pages, module 2's timed first page and a flashing
// page, the course menu, and the DOS lesson's first page, which waits for a key until PgDn.
constexpr double menuAt = 62, dosAt = 65, pageKeyAt = 80, endAt = 85;

Outcome runCourse(bool sleeps) {
    DirectoryFileStore files(PCPRIMER_DATA_DIR);
    platform::Pc pc;
    pc.files = &files;
    pc.clock.setStart(platform::DateTime{1985, 6, 3, 9, 0, 0, 0});
    components::Components components(pc);
    std::string error;
    EXPECT_TRUE(components::loadComponentImages(components, error)) << error;
    course::Course course(pc, components);
    VirtualTimeHost host(components.keyboard, course.st, sleeps);
    host.keyAt(menuAt, scan::esc);
    for (int i = 0; i < 3; ++i)
        host.keyAt(menuAt + 0.5 + 0.2 * i, scan::down, true);
    host.keyAt(dosAt, scan::enter);
    host.keyAt(pageKeyAt, scan::pgDn, true);
    host.stopAt(endAt);
    pc.setHost(&host);
    try {
        course.startProgram();
    } catch (const platform::QuitRequested&) {
    }
    pc.setHost(nullptr);
    return Outcome{host.screens, host.sounds, host.pages, host.wakeUps, host.polls};
}

// When (module, page) was first current, or -1.
int64_t pageAt(const Outcome& o, int module, int page) {
    for (const Page& p : o.pages)
        if (p.module == module && p.page == page) return p.atUs;
    return -1;
}

TEST(WakeHints, AHostThatSleepsByThemShowsEveryPageAndToneAtItsCourseTime) {
    const Outcome awake = runCourse(false);
    const Outcome asleep = runCourse(true);
    ASSERT_EQ(awake.pages.back(), (Page{awake.pages.back().atUs, 6, 2}))
        << "the script went astray";

    // A host that sleeps wakes at the instant of a tick or a key in whichever of the course's
    // polls it slept, where one that never sleeps meets it in whichever poll comes then: the
    // same things, each at the same course time give or take the few polls of one pass. A
    // wake-up later than the course's deadline would show here a whole tick late.
    const auto sameTime = [](int64_t asleepUs, int64_t awakeUs) {
        return std::abs(awakeUs - asleepUs) <= 3'000;
    };
    ASSERT_EQ(asleep.pages.size(), awake.pages.size());
    for (std::size_t i = 0; i < awake.pages.size(); ++i) {
        const Page &a = asleep.pages[i], &b = awake.pages[i];
        EXPECT_TRUE(a.module == b.module && a.page == b.page && sameTime(a.atUs, b.atUs))
            << "module " << b.module << " page " << b.page << " at " << b.atUs / 1e6
            << " s; asleep module " << a.module << " page " << a.page << " at " << a.atUs / 1e6;
    }
    ASSERT_EQ(asleep.sounds.size(), awake.sounds.size());
    for (std::size_t i = 0; i < awake.sounds.size(); ++i) {
        const Sound &a = asleep.sounds[i], &b = awake.sounds[i];
        EXPECT_TRUE(a.frequencyHz == b.frequencyHz && a.ticks == b.ticks &&
                    sameTime(a.atUs, b.atUs))
            << b.frequencyHz << " Hz at " << b.atUs / 1e6 << " s; asleep " << a.frequencyHz
            << " Hz at " << a.atUs / 1e6;
    }
    ASSERT_EQ(asleep.screens.size(), awake.screens.size());
    for (std::size_t i = 0; i < awake.screens.size(); ++i) {
        const Screen &a = asleep.screens[i], &b = awake.screens[i];
        EXPECT_TRUE(a.cells == b.cells && sameTime(a.atUs, b.atUs))
            << "the screen of " << b.atUs / 1e6 << " s; asleep at " << a.atUs / 1e6;
    }
    EXPECT_LT(asleep.polls * 10, awake.polls) << "the host hardly slept";

    // The timed first page turns on its own after 24 s, as it does on a host that never
    // sleeps; meanwhile the host woke at most once a second.
    const int64_t page1 = pageAt(asleep, 1, 1), page2 = pageAt(asleep, 1, 2);
    ASSERT_GE(page1, 0);
    EXPECT_NEAR((page2 - page1) / 1e6, 24, 0.06);
    const auto wakeUps = [&](int64_t from, int64_t to) {
        return std::count_if(asleep.wakeUps.begin(), asleep.wakeUps.end(),
                             [&](int64_t t) { return t >= from && t < to; });
    };
    EXPECT_LE(wakeUps(page1 + 1'000'000, page2), 23) << "on the timed page";
    // The DOS lesson's first page waits for the learner: at most one wake-up a second, and
    // the page key is taken at once.
    const int64_t dosPage = pageAt(asleep, 6, 1);
    ASSERT_GE(dosPage, 0);
    const int64_t key = static_cast<int64_t>(pageKeyAt * 1e6);
    EXPECT_LE(wakeUps(dosPage + 1'000'000, key), (key - dosPage) / 1'000'000)
        << "on the page that waits";
    EXPECT_LE(pageAt(asleep, 6, 2) - key, 5'000) << "the page key waited";
}

} // namespace
} // namespace pcp::hosts
