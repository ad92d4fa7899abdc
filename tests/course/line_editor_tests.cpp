// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/course_rig.h"

namespace pcp::course {
namespace {

// Key words as the BIOS buffer holds them: a character, or (0, scan) for an extended key.
uint16_t ch(uint8_t c) { return c; }
// The scan code goes in the high byte; the zero low byte marks the key as extended. F2, scan 60,
// becomes 0x3C00.
uint16_t ext(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
// Enter and backspace are characters for ch(), but leftArrow is a scan code and needs ext();
// ch(leftArrow) would be the letter K.
constexpr uint8_t enter = 13, backspace = 8, leftArrow = 75;

struct LineCase {
    const char* name;
    std::vector<uint16_t> keys;
    std::string result;
    int beeps; // 1900 Hz refusals
};

struct LineRig : testing::CourseRig {
    explicit LineRig(const std::vector<uint16_t>& keys) {
        course.ed.inputRow = 5;
        course.ed.inputStartColumn = 14;
        // Columns 14 to 52 inclusive give a field of 39 characters.
        course.ed.inputLastColumn = 52;
        double t = 0.01;
        for (uint16_t k : keys) {
            // The key is captured by value, since the callback runs after this loop has ended.
            // Keys come 10 ms apart, not in one burst.
            host.at(t, [k](platform::Pc& pc) { pc.bios.keyBuffer.push(k); });
            t += 0.01;
        }
    }
    int refusals() {
        int n = 0;
        for (const auto& e : pc.speaker.takeEvents())
            if (e.kind == platform::SoundEvent::Kind::tone && e.frequencyHz == 1900) ++n;
        return n;
    }
};

TEST(ReadLine, EditsAndEndsTheLine) {
    // One character more than the field holds: the 40th is refused with a beep, and Enter still
    // ends the full line.
    std::vector<uint16_t> forty(40, ch('x'));
    forty.push_back(ch(enter));
    const std::vector<LineCase> cases = {
        {"plain", {ch('d'), ch('i'), ch('r'), ch(enter)}, "dir", 0},
        {"empty", {ch(enter)}, "", 0},
        {"backspace at the start", {ch(backspace), ext(leftArrow), ch('a'), ch(enter)}, "a", 0},
        {"backspace and left arrow erase",
         {ch('a'), ch('b'), ch('c'), ch(backspace), ext(leftArrow), ch('z'), ch(enter)}, "az", 0},
        {"other extended keys ignored", {ch('a'), ext(72), ext(77), ch('b'), ch(enter)}, "ab", 0},
        {"control characters ignored", {ch('a'), ch(9), ch(27), ch('b'), ch(enter)}, "ab", 0},
        {"high characters accepted", {ch(0x82), ch(0xDB), ch(0xFF), ch(enter)}, "\x82\xDB\xFF", 0},
        {"full field refuses the 40th", forty, std::string(39, 'x'), 1},
    };
    for (const LineCase& c : cases) {
        LineRig rig(c.keys);
        rig.runUntil(5, [&] { rig.course.readLine(); });
        EXPECT_TRUE(rig.course.ed.inputDone) << c.name;
        EXPECT_EQ(rig.course.ed.inputResult, c.result) << c.name;
        EXPECT_EQ(rig.refusals(), c.beeps) << c.name;
        // What is on screen is what was kept.
        EXPECT_EQ(rig.row(5).substr(13, c.result.size()), c.result) << c.name;
    }
}

// In a field with room, a tab is ignored silently, as the control character case above shows. Once
// the field is full, the same key beeps, so the full check comes before the character check.
TEST(ReadLine, AFullFieldRefusesControlKeysToo) {
    std::vector<uint16_t> keys(39, ch('y'));
    keys.push_back(ch(9));
    keys.push_back(ch(enter));
    LineRig rig(keys);
    rig.runUntil(5, [&] { rig.course.readLine(); });
    EXPECT_EQ(rig.refusals(), 1);
    EXPECT_EQ(rig.course.ed.inputResult, std::string(39, 'y'));
}

TEST(ReadLine, ANavigationActionEndsItWithWhatWasTyped) {
    LineRig rig({ch('a'), ch('b')});
    // Both keys are in by 0.02 s and no Enter follows, so the action alone ends the line.
    rig.host.at(0.5, [&](platform::Pc&) { rig.comp.keyboard.bytes.action = 1; });
    rig.runUntil(5, [&] { rig.course.readLine(); });
    EXPECT_EQ(rig.course.ed.inputResult, "ab");
    EXPECT_EQ(rig.course.st.pendingAction, 1);
}

TEST(FunctionKeys, BasicStringsAreTypedAndClearedKeysAreExtended) {
    testing::CourseRig rig;
    rig.course.setBasicFunctionKeys();
    rig.pc.bios.keyBuffer.push(ext(60)); // F2
    std::string typed;
    // One function key puts several characters in line, so keys are read until none is left.
    for (std::string k = rig.pc.readKey(); !k.empty(); k = rig.pc.readKey()) typed += k;
    EXPECT_EQ(typed, "RUN\r");

    rig.course.clearFunctionKeys();
    rig.pc.bios.keyBuffer.push(ext(59));
    // Without an assigned string the key comes back as two characters, a NUL and the scan code.
    // The initializer list keeps the NUL, which would end an ordinary C string.
    EXPECT_EQ(rig.pc.readKey(), std::string({'\0', char(59)}));
}

TEST(SetColours, ChangesNothingOnMonochrome) {
    testing::CourseRig rig;
    rig.course.st.monoDisplay = true;
    rig.course.setColours(14, 4, 2);
    EXPECT_EQ(rig.pc.video.foreground(), 7);
    EXPECT_EQ(rig.pc.video.background(), 0);
    EXPECT_EQ(rig.pc.video.border(), 0);
    rig.course.st.monoDisplay = false;
    rig.course.setColours(14, 4, 2);
    // Background 4 in the high half and foreground 14 (E) in the low half.
    EXPECT_EQ(rig.pc.video.currentAttribute(), 0x4E);
    EXPECT_EQ(rig.pc.video.border(), 2);
}

} // namespace
} // namespace pcp::course
