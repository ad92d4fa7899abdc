// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

// A menu screen with seven items on rows 6 to 12 at the page each module's table uses.
std::string moduleWithMenu(int module, int menuPage) {
    std::string s = "module " + std::to_string(module) + "\n";
    for (int i = 1; i <= 7; ++i)
        s += "unit " + std::to_string(i) + " at " + std::to_string(5 + i) +
             ",5 size 1x50 colour 15 on 1\n|Item " + std::to_string(i) + "\n";
    // The box covers rows 5 and 6 and columns 69 to 73, so column 74 is the first cell outside it.
    s += "unit 8 at 5,69 size 2x5 colour 7 on 1\n|[ ^ ]\n|[   ]\n";
    s += "page 1: 1\npage " + std::to_string(menuPage) + ": 1 2 3 4 5 6 7 8\n";
    return s;
}

// The BIOS key word for a key without a character: scan code in the high byte, 0 in the low byte.
// ext(59), the F1 key, is 0x3B00.
uint16_t ext(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
constexpr uint16_t up = 72 << 8, down = 80 << 8, enter = 0x1C0D;

// Brings a course to the point where runMenu can start. The source must be added before the images
// are made from it, and the module number and the two shell tables set before the text and tables
// are opened.
struct MenuRig : testing::CourseRig {
    explicit MenuRig(int module) {
        // menuPages counts from 0 and modules from 1: module 3 reads menuPages[2].
        addSource(moduleWithMenu(module, menuPages[module - 1]));
        loadImages();
        course.st.menuPageTable = menuPages;
        course.st.pageCountTable = pageCounts;
        course.st.currentModule = static_cast<int16_t>(module);
        course.openModuleTextCall();
        course.loadModuleTables();
    }
    // Words pushed into the key buffer one after another; `shifted` holds Shift around a key.
    void keys(const std::vector<std::pair<uint16_t, bool>>& words) {
        // Times are in seconds. Keys come 50 ms apart; Shift goes down 20 ms before its key and up
        // 30 ms after it, which is still 20 ms before the next key.
        double t = 0.05;
        for (const auto& entry : words) {
            const uint16_t word = entry.first;
            const bool shifted = entry.second;
            if (shifted)
                host.at(t - 0.02, [](platform::Pc& pc) {
                    pc.bios.keyboardFlags |= platform::kbflag::leftShift;
                });
            // The word is captured by value because the callback runs later, when this loop has
            // moved on.
            host.at(t, [word](platform::Pc& pc) { pc.bios.keyBuffer.push(word); });
            if (shifted)
                host.at(t + 0.03, [](platform::Pc& pc) { pc.bios.keyboardFlags = 0; });
            t += 0.05;
        }
    }
    // Finds the bar by its colour at the items' left edge: 0xF1 is 1 on 15, the reverse of an
    // item's 0x1F. Returns 0 if no item row has it.
    int barRow() const {
        for (int r = 6; r <= 12; ++r)
            if (pc.video.cellAt(r, 5).attr == 0xF1) return r;
        return 0;
    }
};

// Item n leads to module n + 1, and the bar starts on the item with the running module's number.
// From module 2, Enter at once gives 3, while Up then Enter picks item 1, which is module 2
// itself, so its tables are kept. Module 8 has no item of its own and starts on item 1. The keypad
// case walks 4, 3, 2, 3, 4, 3, 4 and so ends in module 5.
TEST(Menu, ChoosesByBarAndWraps) {
    struct Case {
        const char* name;
        int module;
        std::vector<std::pair<uint16_t, bool>> keys;
        int chosenModule;
        bool keepTables;
    };
    const std::vector<Case> cases = {
        {"enter at once chooses the next module", 2, {{enter, false}}, 3, false},
        {"up from item 1 wraps to 7", 1, {{up, false}, {enter, false}}, 8, false},
        {"down from item 7 wraps to 1", 7, {{down, false}, {enter, false}}, 2, false},
        {"the module already running keeps its tables", 2, {{up, false}, {enter, false}}, 2, true},
        {"shift+enter does not choose", 3, {{enter, true}, {down, false}, {enter, false}}, 5, false},
        {"keypad 8 and 2 and the letters H and P move too", 4,
         {{'8', false}, {'8', false}, {'2', false}, {'P', false}, {'H', false}, {'2', false},
          {enter, false}},
         5, false},
        {"other keys do nothing", 5, {{'x', false}, {ext(59), false}, {enter, false}}, 6, false},
        {"from module 8 the bar starts on item 1", 8, {{enter, false}}, 2, false},
    };
    for (const Case& c : cases) {
        MenuRig rig(c.module);
        rig.keys(c.keys);
        rig.runUntil(3, [&] { rig.course.runMenu(); });
        EXPECT_EQ(rig.course.st.currentModule, c.chosenModule) << c.name;
        EXPECT_EQ(rig.course.st.keepTables, c.keepTables) << c.name;
        EXPECT_EQ(rig.course.st.currentPage, 1) << c.name;
        EXPECT_TRUE(rig.course.st.leavePageLoop) << c.name;
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 1) << c.name << ": mode put back";
    }
}

TEST(Menu, DrawsItsPageBarAndBoxes) {
    MenuRig rig(3);
    // The checks run as a callback while runMenu is active, because the menu's mode and bar can
    // only be seen then. At 0.03 s the first key, due at 0.05 s, has not come yet.
    rig.host.at(0.03, [&](platform::Pc&) {
        EXPECT_EQ(rig.course.st.currentPage, 115);
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 7);
        EXPECT_EQ(rig.barRow(), 8) << "module 3 highlights item 3";
        EXPECT_EQ(rig.pc.video.cellAt(8, 54).attr, 0xF1);
        EXPECT_EQ(rig.pc.video.cellAt(8, 55).attr, 0x17) << "the bar is 50 wide";
        EXPECT_EQ(rig.pc.video.cellAt(7, 5).attr, 0x1F);
        EXPECT_EQ(rig.pc.video.cellAt(5, 69).attr, 0x07);
        EXPECT_EQ(rig.pc.video.cellAt(6, 73).attr, 0x07);
        EXPECT_EQ(rig.pc.video.cellAt(6, 74).attr, 0x17);
        // With blinking on, the top bit of an attribute means blink, and 0xF1 would show as
        // blinking text on background 7.
        EXPECT_FALSE(rig.pc.video.blinkEnabled()) << "background 15 needs blinking off";
    });
    rig.keys({{down, false}});
    rig.host.at(0.2, [&](platform::Pc&) {
        EXPECT_EQ(rig.barRow(), 9);
        EXPECT_EQ(rig.pc.video.cellAt(8, 5).attr, 0x1F) << "the bar left behind";
    });
    // No Enter is sent, so the time limit is what ends this run.
    rig.runUntil(1, [&] { rig.course.runMenu(); });
}

TEST(Menu, OnMonochromeUsesReverseVideo) {
    MenuRig rig(2);
    // Bits 4 and 5 both set mean a monochrome display to the BIOS. The rig's constructor has
    // already loaded the colour tables, so they are loaded again after this change.
    rig.pc.bios.equipmentByte = 0x31;
    rig.course.loadModuleTables();
    rig.course.st.monoDisplay = true;
    rig.host.at(0.2, [&](platform::Pc&) {
        EXPECT_EQ(rig.pc.video.cellAt(7, 5).attr, 0x70);
        EXPECT_EQ(rig.pc.video.cellAt(6, 5).attr, 0x07);
    });
    rig.runUntil(1, [&] { rig.course.runMenu(); });
}

TEST(Menu, ActionsTakenMeanwhileAreThrownAway) {
    MenuRig rig(2);
    // Left in the keyboard byte, this action would be picked up by the next pollAction and turn a
    // page in the module just chosen.
    rig.host.at(0.1, [&](platform::Pc&) { rig.comp.keyboard.bytes.action = 1; });
    rig.keys({{down, false}, {enter, false}});
    rig.runUntil(2, [&] { rig.course.runMenu(); });
    EXPECT_EQ(rig.course.st.currentModule, 4);
    EXPECT_EQ(rig.comp.keyboard.bytes.action, 0);
}

} // namespace
} // namespace pcp::course
