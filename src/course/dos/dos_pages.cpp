// SPDX-License-Identifier: GPL-2.0-or-later
// Module 6's entry, its page table and the explanation pages with their animations.
#include "course/dos/dos_module.h"

namespace pcp::course::dos {

namespace {
using components::ScreenWriter;

constexpr int16_t leftUnit = 15; // what the animated pages show when they are left
// An extended key comes from readKey as two characters, the second of them the scan code, which
// keyPage compares with this.
constexpr uint8_t delScanCode = 83;
constexpr uint8_t ctrlAndAlt = components::keystate::ctrl | components::keystate::alt;
} // namespace

// One turn runs a page until it returns, lets runNavigation act on the pending action, then moves
// that action into lastAction and clears it. The order matters: the next page reads lastAction to
// learn from which side it was reached, and its waiting loops would end at once if pendingAction
// were still set.
void DosModule::entry() {
    c_.loadUnlessKept();
    setUpModule();
    auto& st = c_.st;
    while (!st.leavePageLoop) {
        runPage();
        c_.runNavigation();
        s.lastAction = st.pendingAction;
        st.pendingAction = action::none;
    }
    c_.pc.video.setCursorVisible(false);
}

void DosModule::setUpModule() {
    s.dosCommandTable = makeCommandTable();
    s.dosCommandTableLength = static_cast<int16_t>(s.dosCommandTable.size());
    s.pmGlyphs = "\x02\x01\x02\x01\x02\x01";
    s.amGlyphs = "\xEA\xEF\xEA\xEF\xEA\xEF";
    c_.ed.inputLastColumn = promptLastColumn;
    // This is no page key, so openPrompt starts a fresh prompt and the last prompt page draws
    // itself whole.
    s.lastAction = enteredModule;
    s.errorShown = false;
    c_.st.leavePageLoop = false;
    s.dosPrompt = "A>";
    c_.ed.inputRow = 0;
    loadDosMessages();
    resetDiskettes();
    c_.blinkOn();
    c_.clearScreen();
}

// Message k goes into slot k - 1, cut to the width the unit table gives for the same number; a
// width of zero or less leaves it empty. The counter runs on after the loop, so the two file names
// take the slots right behind the messages.
void DosModule::loadDosMessages() {
    auto& reader = c_.comp.textReader;
    const auto load = [&](int k, int16_t record) {
        const components::TextView text = reader.fetchText(record - 1);
        const int width = c_.st.unitTable(record).width;
        s.dosMessages[static_cast<std::size_t>(k - 1)] =
            width > 0 ? text.take(0, static_cast<std::size_t>(width)) : std::string();
    };
    int k = 1;
    for (int16_t record = firstMessageRecord; record <= lastMessageRecord; ++record)
        load(k++, record);
    load(k++, fileName1Record);
    load(k, fileName2Record);
    reader.block[0] = 0;
}

void DosModule::runPage() {
    switch (c_.st.currentPage) {
    case 1:
    case 12:
    case 14:
        plainPage();
        return;
    case 2:
    case 3:
    case 4:
    case 5:
        textModePage();
        return;
    case 6:
        // Reached forwards, page 6 starts on a cleared screen; otherwise it blanks just the side
        // panels and draws over what stands.
        if (s.lastAction == action::nextPage) {
            plainPage();
        } else {
            clearSidePanels();
            c_.showPage();
            c_.waitForAction();
        }
        return;
    case 7:
        clearSidePanels();
        c_.showPage();
        page7Cycle();
        return;
    case 8:
        page8Drift();
        return;
    case 9:
        clearSidePanels();
        c_.showPage();
        blinkUnits(65, 66, 31, 32, 0.5f);
        return;
    case 10:
    case 11:
        // Coming back clears the whole screen, since page 12 filled it with a picture of its own.
        // Going forward, the picture of the page before stays under the two blanked panels.
        if (s.lastAction == action::previousPage) c_.clearScreen();
        clearSidePanels();
        c_.showPage();
        blinkUnits(89, 91, 92, 94, 0.5f);
        return;
    case 13:
        page13Frames();
        return;
    case 15:
        keyPage();
        return;
    case 16:
        c_.setColours(7, 1, 1);
        c_.clearScreen();
        c_.setColours(7, 0);
        c_.showPage();
        // Row 0 lies above the window, so the first newDosLine moves to row 1, its top row.
        c_.ed.inputRow = 0;
        runDateDialog();
        return;
    case 17:
        // The window and inputRow stay as they are, so the dialog goes on below the lines already
        // there.
        clearDosLessonArea();
        c_.showUnitAside(53);
        runTimeDialog();
        return;
    case 18:
        openPrompt();
        return;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        runPromptPage();
        return;
    default:
        // A page this module does not have still waits for a key rather than spinning.
        c_.waitForAction();
        return;
    }
}

void DosModule::plainPage() {
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    c_.showPage();
    c_.waitForAction();
}

void DosModule::textModePage() {
    c_.setTextMode();
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    // Drawn before the page, so the page's own units win where they overlap.
    for (const int16_t unit : {163, 164, 165})
        c_.showUnitAside(static_cast<int16_t>(unit));
    c_.showPage();
    c_.waitForAction();
}

// Blanks rows 5 to 16, columns 43 to 79, and rows 17 to 25 over the full width. The same
// rectangles stand as sidePanels in the module's requirements, so a change here must be made there
// too.
void DosModule::clearSidePanels() {
    c_.drawBlock(5, 43, 12, 37, ScreenWriter::codeBlank, 7, 1);
    c_.drawBlock(17, 1, 9, 80, ScreenWriter::codeBlank, 7, 1);
}

void DosModule::blinkUnits(int16_t first1, int16_t last1, int16_t first2, int16_t last2,
                           float seconds) {
    auto& st = c_.st;
    // The condition is tested only between full turns: an action during the first pause still lets
    // the second range be drawn, without its pause. An action already pending on entry draws
    // neither range.
    while (st.pendingAction == action::none) {
        for (int16_t u = first1; u <= last1; ++u)
            c_.showUnitAside(u);
        if (st.pendingAction == action::none) {
            c_.waitSecondsOrAction(seconds);
        }
        for (int16_t u = first2; u <= last2; ++u)
            c_.showUnitAside(u);
        if (st.pendingAction == action::none) {
            c_.waitSecondsOrAction(seconds);
        }
    }
    if (st.pendingAction == action::nextPage || st.pendingAction == action::previousPage)
        c_.showUnitAside(leftUnit);
}

// Loads the unit into the writer block and lowers its column, block[1], before drawing. The unit's
// column must exceed the offset, or the row would start left of the screen.
void DosModule::drawShifted(int16_t unit, int16_t offset) {
    c_.readUnitAside(unit);
    auto& block = c_.writerBlock();
    block[1] = static_cast<int16_t>(block[1] - offset);
    c_.drawUnitCall();
}

void DosModule::page7Cycle() {
    auto& st = c_.st;
    const auto step = [&](int16_t unit) {
        if (st.pendingAction != action::none) return;
        c_.showUnitAside(unit);
        c_.waitSecondsOrAction(1.0f);
    };
    while (st.pendingAction == action::none) {
        step(68);
        step(69);
        step(70);
        // Drawn even when an action cut the steps short, so the drive light is off when the page
        // is left.
        c_.showUnitAside(leftUnit);
    }
}

void DosModule::page8Drift() {
    auto& st = c_.st;
    const auto wait = [&](float seconds) {
        c_.waitSecondsOrAction(seconds);
        return st.pendingAction != action::none;
    };
    int16_t offset = 1;
    // The diskette slides in behind the front edges of drive B and of the system unit (units
    // 62 and 67): they are drawn again over each moved row, so its wake never wipes them.
    const auto drift = [&](int16_t unit) {
        drawShifted(unit, offset);
        c_.showUnitAside(62);
        c_.showUnitAside(67);
    };
    // Part b of a step: units 23 and 24 move with a two-tone tick.
    const auto partB = [&] {
        if (st.soundSwitch == 0) c_.tone(60, 1);
        drift(23);
        c_.readSoundSwitch();
        if (st.soundSwitch == 0) c_.tone(70, 1);
        c_.waitSeconds(0.1f);
        drift(24);
        ++offset;
    };
    clearSidePanels();
    for (const int16_t unit : {21, 22, 23, 24})
        c_.showUnitAside(static_cast<int16_t>(unit));
    // Offsets 1 to 19 are drawn here. Unit 22 therefore ends 19 columns to the left, while units
    // 23 and 24 get one more partB below and end at 20. The result of wait is not needed, as the
    // loop condition tests the same action.
    while (offset < 20 && st.pendingAction == action::none) {
        drift(22);
        c_.readSoundSwitch();
        partB();
        wait(0.3f);
    }
    // Left on the way, the page returns with the diskette wherever it had drifted to; neither the
    // closing texts nor unit 15 are drawn.
    if (st.pendingAction != action::none) return;
    c_.showUnitAside(60);
    if (wait(1.0f)) return;
    partB();
    if (wait(0.1f)) return;
    c_.showUnitAside(61);
    if (wait(0.1f)) return;
    for (const int16_t unit : {62, 67, 25, 26})
        c_.showUnitAside(static_cast<int16_t>(unit));
    blinkUnits(63, 63, 64, 64, 1.0f);
}

void DosModule::page13Frames() {
    auto& st = c_.st;
    c_.clearScreen();
    c_.showPage();
    c_.showUnitAside(124);
    while (st.pendingAction == action::none) {
        for (const int16_t unit : {104, 105, 106})
            c_.showUnitAside(static_cast<int16_t>(unit));
        if (st.pendingAction == action::none) {
            c_.waitSecondsOrAction(0.3f);
        }
        for (const int16_t unit : {107, 108, 109})
            c_.showUnitAside(static_cast<int16_t>(unit));
        if (st.pendingAction == action::none) {
            c_.waitSecondsOrAction(0.3f);
        }
    }
}

void DosModule::keyPage() {
    auto& st = c_.st;
    auto& ed = c_.ed;
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    c_.showPage();
    c_.flushKeyboard();
    ed.inputKey.clear();
    st.pendingAction = action::none;
    while (st.pendingAction == action::none) {
        ed.inputKey = c_.pc.readKey();
        // Masking leaves Shift and the lock keys out of the test, and comparing with the full mask
        // demands Ctrl and Alt together, not just one of them.
        if (ed.inputKey.size() == 2 && static_cast<uint8_t>(ed.inputKey[1]) == delScanCode &&
            (c_.comp.keyboard.readKeyState() & ctrlAndAlt) == ctrlAndAlt)
            st.pendingAction = action::nextPage;
        ed.inputKey.clear();
        if (st.pendingAction == action::none) c_.pollAction();
    }
    leaveInputMode();
    ed.inputKey.clear();
}

void DosModule::openPrompt() {
    // Back from the next page, or this page again after an error: the prompt still waits in
    // the window, so it is not opened a second time.
    if (s.lastAction == action::previousPage || s.lastAction == action::none) {
        // runPromptPage steps unitNumber by lastAction, so both are set here. With previousPage
        // left in place, 54 would become 53, the TIME page's lesson.
        c_.st.unitNumber = firstPromptUnit;
        s.lastAction = action::none;
        runPromptPage();
        return;
    }
    newDosLine();
    printDosText(message(4));
    newDosLine();
    printDosText(message(5));
    newDosLine();
    // Moving down inside the window does not erase, so old characters on this row are blanked by
    // hand.
    printAt(c_.ed.inputRow, windowTextColumn, std::string(15, ' '));
    s.dosPrompt = "A>";
    showDosPrompt();
    c_.st.unitNumber = firstPromptUnit;
    s.lastAction = action::none;
    runPromptPage();
}

} // namespace pcp::course::dos
