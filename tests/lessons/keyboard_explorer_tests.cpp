// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "course/lessons/keyboard_explorer.h"
#include "course/requirements.h"
#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

namespace scan = platform::scan;
using keyboard::KeyRect;

// Drives the keyboard explorer module on a simulated PC with the shipped course source, and runs
// the requirement checks over altered copies of that source. In the module tests a rig starts on a
// given page, key presses and screen samples are queued on its host by time, and then the module
// runs to a chosen second. Samples taken in callbacks are compared after the run, so queueing has
// to come before running. The data tests need no rig: they parse the source afresh, change one
// thing and look at the messages that come back.
constexpr uint8_t lit = platform::makeAttribute(7, 0);
constexpr uint8_t reversed = platform::makeAttribute(0, 7);

// Where the shipped module lies: the files it includes are found beside it.
const std::string shippedPath =
    std::string(PCPRIMER_SOURCE_DIR) + "/course/us/03-keyboard.course";

// Copies the whole file through its stream buffer, so line ends and blanks reach the parser
// untouched. A file that can't be opened gives an empty string here rather than an error.
std::string shippedSource() {
    std::ifstream in(shippedPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The module on the shipped keyboard data, started at a page.
struct ExplorerRig : testing::CourseRig {
    // Built from the base class's course, which C++ constructs before this member; the constructor
    // body then fills in the state that entry() runs on.
    KeyboardExplorerModule module{course};
    // Writes module and page straight into the course state instead of navigating there. The sound
    // switch is set twice, in the state and in the keyboard component, so that both start out
    // agreeing.
    explicit ExplorerRig(int16_t page) {
        addSourceFile(shippedPath);
        loadImages();
        course.st.pageCountTable = pageCounts;
        course.st.menuPageTable = menuPages;
        course.st.currentModule = 3;
        course.st.currentPage = page;
        course.st.soundSwitch = 1;
        comp.keyboard.writeSoundSwitch(1);
    }
    // Runs entry() up to the given second. Queue key presses and samples on the host first, since
    // this call is what plays them.
    void run(double seconds) {
        runUntil(seconds, [&] { module.entry(); });
    }
    // The colours a rectangle shows, when they are the same all over it; 0xFF otherwise.
    uint8_t colourOf(const KeyRect& r) const {
        // The top left cell is the reference for the rest. For {9, 10, 3, 4} the loops compare
        // rows 9 to 11 and columns 10 to 13 with cell 9,10, and one differing cell is enough for
        // 0xFF.
        const uint8_t first = pc.video.cellAt(r.row, r.column).attr;
        for (int row = r.row; row < r.row + r.height; ++row)
            for (int column = r.column; column < r.column + r.width; ++column)
                if (pc.video.cellAt(row, column).attr != first) return 0xFF;
        return first;
    }
    // Keys count from 1 while the table counts from 0, hence k - 1. A partly lit rectangle is left
    // out, because colourOf gives 0xFF for it. Partner rectangles kept outside keyRects are not
    // looked at here, so the caller has to add them.
    std::vector<KeyRect> litRects() const {
        std::vector<KeyRect> out;
        for (int k = 1; k <= keyboard::firstEditionKeys; ++k)
            if (colourOf(keyboard::keyRects[k - 1]) == lit)
                out.push_back(keyboard::keyRects[k - 1]);
        return out;
    }
};

struct PaintCase {
    const char* name;
    uint8_t scan;
    bool extended;
    // Given as row, column, height, width: the keypad Enter {11, 75, 5, 4} covers rows 11 to 15
    // and columns 75 to 78.
    std::vector<KeyRect> lit; // rectangles lit after the press
    const char* description;  // first line of the description, "" for none
};

// Builds a new rig for each case, so a key lit by one case can't be counted in the next. Page 14
// is the practice page. The press comes at 0.5 s and the look at 0.7 s, inside the first 0.4 s,
// before blinking turns the key to the reversed colour.
TEST(KeyboardExplorer, APressedKeyLightsWithItsPartnersAndShowsItsDescription) {
    const PaintCase cases[] = {
        {"A", scan::a, false, {{9, 10, 3, 4}}, "The letter A"},
        {"left Shift", scan::leftShift, false, {{11, 3, 3, 10}, {11, 42, 3, 10}}, "Shift"},
        {"right Shift", scan::rightShift, false, {{11, 3, 3, 10}, {11, 42, 3, 10}}, "Shift"},
        {"keypad 8", scan::kp8, false, {{7, 69, 3, 4}, {11, 57, 3, 4}}, "(Up), or keypad 8"},
        {"Up arrow", scan::up, true, {{7, 69, 3, 4}, {11, 57, 3, 4}}, "(Up), or keypad 8"},
        {"Enter", scan::enter, false, {{9, 43, 3, 9}, {11, 75, 5, 4}}, "Enter"},
        {"keypad Enter", scan::enter, true, {{9, 43, 3, 9}, {11, 75, 5, 4}}, "Enter"},
        {"right Ctrl", scan::ctrl, true, {{13, 3, 3, 6}, {13, 46, 3, 6}}, "Ctrl"},
        {"Alt", scan::alt, false, {{13, 11, 3, 5}, {13, 39, 3, 5}}, "Alt"},
        {"PgUp", scan::pgUp, true, {{7, 72, 3, 4}, {5, 60, 3, 4}}, "PgUp"},
        {"F11", scan::f11, false, {{2, 43, 3, 5}}, "F11"},
        {"keypad slash", scan::slash, true, {{5, 69, 3, 4}}, "Keypad /"},
        // Key 89 exists only in the foreign edition: nothing lights, no description.
        {"the key beside left Shift", scan::iso102, false, {}, ""},
    };
    for (const PaintCase& c : cases) {
        ExplorerRig rig(14);
        // Press and release are both delivered at 0.5 s, reusing one event whose type changes in
        // between. The extended flag is what tells keypad 8 from the Up arrow, or Enter from
        // keypad Enter, where the expected rectangles are nevertheless the same.
        rig.host.at(0.5, [&](platform::Pc&) {
            platform::KeyEvent e;
            e.scan = c.scan;
            e.extended = c.extended;
            rig.comp.keyboard.keyEvent(e);
            e.type = platform::KeyEvent::Type::release;
            rig.comp.keyboard.keyEvent(e);
        });
        rig.run(0.7);
        // This local vector hides the colour constant of the same name, which is why the
        // comparisons below spell out ::pcp::course::lit.
        std::vector<KeyRect> lit = rig.litRects();
        // Partners are gathered from their own tables: the Up arrow should give one rectangle from
        // keyRects and one from here, two in all.
        for (const auto& partner : keyboard::cursorBlock)
            if (rig.colourOf(partner.rect) == ::pcp::course::lit) lit.push_back(partner.rect);
        if (rig.colourOf(keyboard::keypadEnter) == ::pcp::course::lit)
            lit.push_back(keyboard::keypadEnter);
        if (rig.colourOf(keyboard::rightCtrl) == ::pcp::course::lit)
            lit.push_back(keyboard::rightCtrl);
        if (rig.colourOf(keyboard::rightAlt) == ::pcp::course::lit)
            lit.push_back(keyboard::rightAlt);
        // The keypad + shares its rectangle's edge with nothing lit; compare as sets.
        EXPECT_EQ(lit.size(), c.lit.size()) << c.name;
        // With the sizes equal and no rectangle listed twice in a case, finding every wanted one
        // also proves that nothing else is lit.
        for (const KeyRect& want : c.lit)
            EXPECT_NE(std::find(lit.begin(), lit.end(), want), lit.end())
                << c.name << ": " << want.row << "," << want.column << " not lit";
        const std::string row17 = rig.row(17);
        // An empty description ends at its first character, which selects the other branch: there
        // row 17 has to be blank from end to end.
        if (*c.description)
            EXPECT_NE(row17.find(c.description), std::string::npos) << c.name << ": " << row17;
        else
            EXPECT_EQ(row17.find_first_not_of(' '), std::string::npos) << c.name << ": " << row17;
    }
}

// With the key down at 1.0 s the colour should change at 1.4, 1.8 and 2.2 s, so the samples fall
// in the middle of four successive phases. The return to page 15 is bracketed: not yet at 14 s,
// done by 17 s, that is 13 to 16 s after the press.
TEST(KeyboardExplorer, TheLastKeyBlinksEveryFourTenthsAndThePracticeFallsBackToPage15) {
    ExplorerRig rig(14);
    const KeyRect a = keyboard::keyRects[scan::a - 1];
    std::vector<std::pair<double, uint8_t>> seen;
    rig.host.keyAt(1.0, scan::a);
    // The time is captured by value because the loop variable is gone when the callback runs; the
    // rig, the rectangle and the vector outlive the run and can be captured by reference.
    for (double t : {1.2, 1.6, 2.0, 2.4})
        rig.host.at(t, [&, t](platform::Pc&) { seen.emplace_back(t, rig.colourOf(a)); });
    // Zero is neither of the expected pages, so a callback that did not run would make the test
    // fail.
    int16_t pageAt14s = 0, pageAt17s = 0;
    rig.host.at(14.0, [&](platform::Pc&) { pageAt14s = rig.course.st.currentPage; });
    rig.host.at(17.0, [&](platform::Pc&) { pageAt17s = rig.course.st.currentPage; });
    rig.run(17.1);
    const uint8_t want[] = {lit, reversed, lit, reversed};
    // Stops the test here if a sample is absent, since the loop below indexes four entries.
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(seen[i].second, want[i]) << "at " << seen[i].first << " s";
    EXPECT_EQ(pageAt14s, 14);
    EXPECT_EQ(pageAt17s, 15);
    EXPECT_EQ(rig.module.state().lastKey, 0);
    // Page 15's text replaces the description.
    EXPECT_EQ(rig.row(17).find("The letter A"), std::string::npos);
}

// Forty seconds is far past the 17 s by which the practice has ended once a key was pressed, so
// the countdown must depend on a first key.
TEST(KeyboardExplorer, WithoutAnyKeyThePracticeNeverTimesOut) {
    ExplorerRig rig(14);
    rig.run(40);
    EXPECT_EQ(rig.course.st.currentPage, 14);
}

// Each press is sampled twice: 0.2 s later, when the light must have switched, and 1.5 s later,
// after several 0.4 s blink phases. A light switched by the blinking rather than by the press
// would show up in the second sample.
TEST(KeyboardExplorer, ALockKeySwitchesItsLightOncePerPressNotWhileItBlinks) {
    ExplorerRig rig(14);
    const KeyRect capsLight{2, 71, 1, 4};
    std::vector<uint8_t> light;
    // Queues one sample; the results land in the vector in time order, which the comparison at the
    // end relies on.
    const auto look = [&](double t) {
        rig.host.at(t, [&](platform::Pc&) { light.push_back(rig.colourOf(capsLight)); });
    };
    rig.host.keyAt(1.0, scan::capsLock);
    look(1.2);
    look(2.5); // blinking time: the light stays as it is
    rig.host.keyAt(3.0, scan::capsLock);
    look(3.2);
    look(4.5);
    rig.run(4.6);
    const uint8_t on = platform::makeAttribute(10, 1), off = platform::makeAttribute(7, 1);
    EXPECT_EQ(light, (std::vector<uint8_t>{on, on, off, off}));
    // The lock key itself is lit once and does not blink.
    EXPECT_EQ(rig.colourOf(keyboard::keyRects[scan::capsLock - 1]), lit);
}

// The flag is a bit of the BIOS keyboard flags, the key is the scan code that toggles it, and the
// two texts are looked for in row 1.
struct LockCase {
    int16_t page;
    uint8_t flag;
    uint8_t key;
    const char* onText;
    const char* offText;
};

// Runs each lock page from both starting states, so a text that merely starts as ON or OFF
// regardless of the flag fails one of them.
TEST(KeyboardExplorer, TheLockPagesReadTheBiosFlagAndFollowTheKey) {
    const LockCase cases[] = {
        {5, platform::kbflag::capsLock, scan::capsLock, "Caps Lock is ON", "Caps Lock is OFF"},
        {8, platform::kbflag::numLock, scan::numLock, "Num Lock is ON", "Num Lock is OFF"},
    };
    for (const LockCase& c : cases) {
        for (const bool startOn : {false, true}) {
            ExplorerRig rig(c.page);
            // Set before the run, so that the page finds the flag in place when it first shows its
            // text.
            if (startOn) rig.pc.bios.keyboardFlags |= c.flag;
            std::string before, after;
            uint8_t keyDuringPress = 0;
            rig.host.at(0.5, [&](platform::Pc&) { before = rig.row(1); });
            rig.host.keyAt(1.0, c.key);
            // Looks 0.05 s after the press, when the key should show in the reversed colour.
            rig.host.at(1.05, [&](platform::Pc&) {
                keyDuringPress = rig.colourOf(keyboard::keyRects[c.key - 1]);
            });
            rig.host.at(1.5, [&](platform::Pc&) { after = rig.row(1); });
            rig.run(1.6);
            const std::string label =
                std::string(c.onText) + (startOn ? " at start" : " off at start");
            EXPECT_NE(before.find(startOn ? c.onText : c.offText), std::string::npos)
                << label << ": " << before;
            EXPECT_NE(after.find(startOn ? c.offText : c.onText), std::string::npos)
                << label << ": " << after;
            EXPECT_EQ(keyDuringPress, reversed) << label;
            // One press inverts the flag: it must end clear if it started set, and set if it
            // started clear.
            EXPECT_EQ((rig.pc.bios.keyboardFlags & c.flag) != 0, !startOn) << label;
        }
    }
}

// The page is read at 1.5 s, between the presses at 1.0 and 2.0 s, to show that the first one
// leaves it alone and the second one turns it.
TEST(KeyboardExplorer, LockPagesAndPracticeNeedANavigationKeyTwice) {
    struct Case {
        int16_t page;
        uint8_t key;
        int16_t pageAfterOnePress, pageAfterTwo;
    };
    const Case cases[] = {
        {5, scan::pgDn, 5, 6},
        {14, scan::pgDn, 14, 15},
        {14, scan::esc, 14, 15}, // the menu request turns to page 15 first
        {14, scan::pgUp, 14, 13},
    };
    for (const Case& c : cases) {
        ExplorerRig rig(c.page);
        int16_t afterOne = 0;
        // PgUp and PgDn are sent as extended keys, Esc as a plain one. The same expression serves
        // both presses, so they can't differ.
        rig.host.keyAt(1.0, c.key, c.key != scan::esc);
        rig.host.at(1.5, [&](platform::Pc&) { afterOne = rig.course.st.currentPage; });
        rig.host.keyAt(2.0, c.key, c.key != scan::esc);
        rig.run(2.5);
        // The cast makes the key print as a number; a uint8_t would be printed as a character.
        EXPECT_EQ(afterOne, c.pageAfterOnePress) << "page " << c.page << " key " << int(c.key);
        EXPECT_EQ(rig.course.st.currentPage, c.pageAfterTwo)
            << "page " << c.page << " key " << int(c.key);
    }
}

// PgDn from 10 has to land on 12 and PgUp from 12 on 10. From page 15 two presses are sent and
// must end on 13, passing over the practice on 14.
TEST(KeyboardExplorer, PageElevenIsSkippedBothWaysAndPageFifteenGoesBackToThirteen) {
    struct Case {
        int16_t page;
        uint8_t key;
        int presses;
        int16_t want;
    };
    const Case cases[] = {
        {10, scan::pgDn, 1, 12}, {12, scan::pgUp, 1, 10}, {15, scan::pgUp, 2, 13}};
    for (const Case& c : cases) {
        ExplorerRig rig(c.page);
        // Presses come 0.3 s apart, at 1.0 and 1.3 s for two, leaving time before the run ends at
        // 2.0 s.
        for (int i = 0; i < c.presses; ++i)
            rig.host.keyAt(1.0 + 0.3 * i, c.key, true);
        rig.run(2.0);
        EXPECT_EQ(rig.course.st.currentPage, c.want) << "from page " << c.page;
        // Back on a lesson page navigation keys act at once again.
        EXPECT_EQ(rig.comp.keyboard.readMode(), components::mode::normal) << "from page " << c.page;
    }
}

// The untouched source must pass first, so that the single message afterwards can come only from
// the wiped cell.
TEST(KeyboardExplorerData, EveryLitRectangleMustSitOnAKeyOfThePicture) {
    coursec::Diagnostics errors;
    ModuleData data = coursec::parseModuleSource(shippedPath, shippedSource(), errors).data;
    ASSERT_TRUE(errors.empty());
    EXPECT_TRUE(checkRequirements(data).empty());
    // Wipe one corner of the space bar (13,16): the check names it.
    std::string& picture = data.records.at(keyboard::pictureUnit).text;
    // The picture is one string of 80 characters a row with no line ends. Row and column count
    // from 1 on the screen, so column 16 is offset 15 within its row.
    picture[static_cast<std::size_t>((13 - keyboard::pictureRow) * 80 + 15)] = '-';
    const std::vector<std::string> messages = checkRequirements(data);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("13,16"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("key 57"), std::string::npos) << messages[0];
}

// Moves the first unit of page 104 to row 20, inside the lower area of rows 16 to 25, and expects
// exactly one complaint, naming that page.
TEST(KeyboardExplorerData, LockTextsMustStayAboveTheLowerArea) {
    coursec::Diagnostics errors;
    ModuleData data = coursec::parseModuleSource(shippedPath, shippedSource(), errors).data;
    ASSERT_TRUE(errors.empty());
    data.units.at(data.pages.at(88 + 16).front()).row = 20; // the Caps Lock on text
    const std::vector<std::string> messages = checkRequirements(data);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("page 104"), std::string::npos) << messages[0];
}

// On monochrome a lit key is bright: a bright picture, or a lit lock light no brighter than an
// unlit one, would hide what is lit.
TEST(KeyboardExplorerData, OnMonochromeLitMustLookBrighterThanUnlit) {
    // Names one unit, the monochrome colours to force on it and a part of the message this must
    // bring.
    struct Case {
        const char* name;
        int unit, monoForeground, monoBackground;
        const char* message;
    };
    const Case cases[] = {
        {"a bright picture", keyboard::pictureUnit, 15, 0, "unit 2 must be plain 7 on 0"},
        {"a reversed lit Caps light", 64, 0, 7, "lock lights of pages 108 and 109"},
        {"a bright unlit Num light", 67, 15, 0, "lock lights of pages 110 and 111"},
    };
    for (const Case& c : cases) {
        coursec::Diagnostics errors;
        // Parsed again for each case, so that earlier colour changes don't add messages and the
        // count stays at one.
        ModuleData data = coursec::parseModuleSource(shippedPath, shippedSource(), errors).data;
        ASSERT_TRUE(errors.empty());
        data.units.at(c.unit).monoForeground = c.monoForeground;
        data.units.at(c.unit).monoBackground = c.monoBackground;
        const std::vector<std::string> messages = checkRequirements(data);
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << c.name << ": " << messages[0];
    }
}

// A translator who keeps the first edition's picture and pages for a foreign edition is told
// what the foreign keyboard lesson lights and where its pages lie.
TEST(KeyboardExplorerData, TheForeignEditionNeedsItsOwnShapesAndAPageForKey89) {
    coursec::Diagnostics errors;
    ModuleData data = coursec::parseModuleSource(shippedPath, shippedSource(), errors).data;
    ASSERT_TRUE(errors.empty());
    // The flag alone is changed; pictures and pages stay those of the first edition, which is what
    // the checks must now object to.
    data.foreignEdition = true;
    const std::vector<std::string> messages = checkRequirements(data);
    // Searches all messages, because this change brings several and neither their order nor their
    // number is part of the test.
    const auto mentions = [&](const std::string& text) {
        return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(mentions("foreign Enter")) << ::testing::PrintToString(messages);
    // Page 104 is key 89's description in the foreign edition, the Caps Lock text in the first.
    EXPECT_TRUE(mentions("page 104 must lie within rows 16 to 25"))
        << ::testing::PrintToString(messages);
    EXPECT_TRUE(mentions("page 114 must lie within rows 1 to 15"))
        << ::testing::PrintToString(messages);
}

} // namespace
} // namespace pcp::course
