// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editing_rig.h"

namespace pcp::course {
namespace {

// Units 7 to 9 hold sample texts 10 characters wide.
const std::string sampleTexts = R"(unit 7 at 4,8 size 3x10 colour 7 on 0
|ab cd
|
|e f
unit 8 at 4,8 size 2x10 colour 7 on 0
|xyz
|
unit 9 at 4,8 size 2x66 colour 7 on 0
|)" + std::string(66, 'w') + R"(
|end
unit 43 at 4,8 size 2x10 colour 7 on 0
|again
|and again
)";

struct DemoRig : EditingRig {
    DemoRig() : EditingRig(sampleTexts) {}
    // Runs the demonstration of a unit as a page starts it, until it is done.
    int type(int16_t unit) {
        practice.loadScript(unit);
        practice.demo.demoRunning = practice.demo.demoStarting = true;
        e.cursorLine = 1;
        int steps = 0;
        while (practice.demo.demoRunning && steps < 10000) {
            practice.demoPacing();
            practice.demoStep();
            ++steps;
        }
        return steps;
    }
};

TEST(TypingDemonstration, TypesTheTextLineByLine) {
    struct Case {
        int16_t unit;
        std::vector<std::string> want;
        int wantLine, wantColumn;
    } cases[] = {
        // The last line holds text: the cursor ends behind it.
        {7, {"ab cd", "", "e f"}, 3, 11},
        // The last line is empty: after it the cursor goes on to the start of a new line.
        {8, {"xyz", "", ""}, 3, 8},
        // A line as wide as the window ends at once on the next line.
        {9, {std::string(66, 'w'), "end"}, 2, 11},
    };
    for (const auto& c : cases) {
        DemoRig rig;
        rig.type(c.unit);
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(rig.line(static_cast<int>(i + 1)), c.want[i]) << "unit " << c.unit;
        EXPECT_EQ(rig.e.cursorLine, c.wantLine) << "unit " << c.unit;
        EXPECT_EQ(rig.e.cursorColumn, c.wantColumn) << "unit " << c.unit;
        EXPECT_EQ(rig.windowFault(), "") << "unit " << c.unit;
    }
}

TEST(TypingDemonstration, SkipsTrailingSpacesAndSoundsEachLineEnd) {
    DemoRig rig;
    rig.pc.speaker.takeEvents();
    const int steps = rig.type(7);
    // 5 + 3 characters typed, three line ends: no step types the trailing spaces.
    EXPECT_EQ(steps, 8 + 3);
    EXPECT_EQ(rig.tones(100).size(), 2u) << "a carriage-return sound at each line feed";
}

TEST(TypingDemonstration, NoClicksOrLineSoundsWithMusicOnOrSoundsOff) {
    for (int variant = 0; variant < 2; ++variant) {
        DemoRig rig;
        if (variant == 0)
            rig.practice.music.musicOn = true;
        else
            rig.comp.keyboard.bytes.soundSwitch = 1, rig.course.st.soundSwitch = 1;
        rig.pc.speaker.takeEvents();
        rig.type(7);
        EXPECT_TRUE(rig.tones(100).empty()) << variant;
        EXPECT_TRUE(rig.tones(32767).empty()) << variant;
    }
}

TEST(TypingDemonstration, TypesAtMostTwoCharactersATick) {
    DemoRig rig;
    const int64_t start = rig.pc.nowUs();
    rig.type(9);
    const double seconds = (rig.pc.nowUs() - start) / 1e6;
    // 69 characters and a line end: 35 waits for the next tick.
    EXPECT_GE(seconds, 34 / 18.2065);
    EXPECT_LE(seconds, 37 / 18.2065);
}

TEST(TypingDemonstration, ALongTextScrollsTheWindow) {
    std::string units = "unit 7 at 1,8 size 20x10 colour 7 on 0\n";
    for (int i = 1; i <= 20; ++i)
        units += "|line " + std::to_string(i) + "\n";
    EditingRig rig(units);
    rig.practice.loadScript(7);
    rig.practice.demo.demoRunning = rig.practice.demo.demoStarting = true;
    while (rig.practice.demo.demoRunning)
        rig.practice.demoStep();
    EXPECT_EQ(rig.e.cursorLine, 20);
    EXPECT_EQ(rig.e.cursorRow, 15);
    EXPECT_EQ(rig.row(4).substr(7, 7), "line 9 ");
    EXPECT_EQ(rig.windowFault(), "");
}

TEST(TypingDemonstration, TheContinuousDemonstrationGoesRoundAndStartsAgainAtLineOne) {
    DemoRig rig;
    rig.course.st.currentPage = 26;
    rig.practice.pageKind = 3;
    rig.practice.loadScript(8);
    rig.host.at(1.0, [&](platform::Pc&) { rig.push(59 + 7, 0); }); // F8
    std::vector<int> lines;
    for (int i = 1; i <= 300; ++i)
        rig.host.at(i * 0.1, [&](platform::Pc&) { lines.push_back(rig.e.cursorLine); });
    rig.runUntil(30, [&] { rig.practice.practicePage(); });
    EXPECT_TRUE(rig.practice.demo.demoMode);
    const auto top = std::max_element(lines.begin(), lines.end());
    ASSERT_NE(top, lines.end());
    EXPECT_EQ(*top, 55) << "the text fills all 55 lines";
    EXPECT_TRUE(std::find(top, lines.end(), 1) != lines.end()) << "and starts again at line 1";
}

// Keeps what the printer receives.
class PaperRoll final : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override {
        received.append(bytes.begin(), bytes.end());
        return platform::PrinterStatus::ok;
    }
    std::string received;
};

TEST(TypingDemonstration, AfterStartingAgainAtLineOneThePrintEndsWhereTheTextEnds) {
    DemoRig rig;
    PaperRoll paper;
    rig.pc.printer.attach(&paper);
    rig.course.st.currentPage = 26;
    rig.practice.pageKind = 3;
    rig.practice.loadScript(8);
    rig.host.at(1.0, [&](platform::Pc&) { rig.push(59 + 7, 0); }); // F8
    // Once the text has gone round and a few lines are typed again: F8 to stop, F5 to print.
    bool reachedEnd = false, pressed = false;
    int stoppedAt = 0;
    for (int i = 1; i <= 600; ++i)
        rig.host.at(1.0 + i * 0.05, [&](platform::Pc&) {
            reachedEnd = reachedEnd || rig.e.cursorLine == 55;
            if (reachedEnd && !pressed && rig.e.cursorLine == 4) {
                pressed = true;
                stoppedAt = rig.e.cursorLine;
                rig.push(59 + 7, 0);
                rig.push(59 + 4, 0);
            }
        });
    rig.runUntil(32, [&] { rig.practice.practicePage(); });
    ASSERT_TRUE(pressed);
    const auto lines = std::count(paper.received.begin(), paper.received.end(), '\n');
    // The lines up to the cursor's, and the form feed.
    EXPECT_LE(lines, stoppedAt + 2) << paper.received;
    EXPECT_GE(lines, 3);
}

} // namespace
} // namespace pcp::course
