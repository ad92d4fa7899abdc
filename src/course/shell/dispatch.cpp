// SPDX-License-Identifier: GPL-2.0-or-later
// The endless module loop, the four navigation routines, the course menu, the closing page.
#include "course/course.h"

namespace pcp::course {

namespace {
// Item k sits on row 6 + k - 1, so the bar can reach rows 6 to 12, columns 5 to 54. menuItemsCheck
// in shell_requirements.cpp has the same numbers as literals, so change both together.
constexpr int menuFirstRow = 6;
constexpr int menuColumn = 5;
constexpr int menuItems = 7;
constexpr int menuBarWidth = 50;
} // namespace

void Course::runDispatchLoop() {
    for (;;) {
        flushKeyboard();
        moveCursor(1, 1, false);
        if (st.currentModule >= 1 && st.currentModule <= moduleCount)
            modules_[st.currentModule - 1]->entry();
        else
            pc.poll();
    }
}

// keepTables is a one-shot request from runMenu: it is cleared as it is used, so the next call
// loads again.
void Course::loadUnlessKept() {
    if (st.keepTables) {
        st.keepTables = false;
        return;
    }
    openModuleTextCall();
    loadModuleTables();
}

void Course::runNavigation() {
    switch (st.pendingAction) {
    case action::nextPage: goNextPage(); break;
    case action::menu: goMenu(); break;
    case action::previousPage: goPreviousPage(); break;
    case action::moduleStart: goModuleStart(); break;
    default: break;
    }
}

void Course::goNextPage() {
    if (st.currentPage != st.pageCount(st.currentModule)) {
        ++st.currentPage;
        return;
    }
    // Past the last page, modules 1 to 7 move on to the next module and ask to leave the page
    // loop; module 8 stays and shows its page 1 again.
    if (st.currentModule != st.moduleLimit - 1) {
        ++st.currentModule;
        st.leavePageLoop = true;
    }
    st.currentPage = 1;
}

void Course::goMenu() { runMenu(); }

void Course::goPreviousPage() {
    if (st.currentPage != 1) {
        --st.currentPage;
    } else if (st.currentModule != st.firstModule) {
        // On page 1 this steps back a module, so the count read next is the earlier module's:
        // module 3 page 1 leads to module 2 page 8, and module 4 page 1 to module 3 page 14, one
        // short of its 15.
        goModuleStart();
        st.currentPage = st.currentModule == 3 ? static_cast<int16_t>(st.pageCount(3) - 1)
                                               : st.pageCount(st.currentModule);
    } else {
        st.currentPage = 1;
    }
}

void Course::goModuleStart() {
    if (st.currentModule != st.firstModule && st.currentPage == 1) {
        --st.currentModule;
        st.leavePageLoop = true;
    }
    st.currentPage = 1;
}

// Item k opens module k + 1, so the bar starts on the module after the current one: in module 3 it
// starts on item 3, which opens module 4. From module 8 it starts on item 1.
void Course::runMenu() {
    int16_t page = 0;
    int menuItem = 1;
    if (st.currentModule >= 8) {
        page = st.menuPage(8);
        menuItem = 1;
    } else {
        page = st.menuPage(st.currentModule);
        menuItem = st.currentModule;
    }
    setColours(7, 1, 1);
    const int16_t colourA = st.monoDisplay ? 7 : 15;
    const int16_t colourB = st.monoDisplay ? 0 : 1;

    functionKeyLineShown = false;
    clearFunctionKeys();
    clearScreen();
    // The bar swaps the text's colours, giving a background of 15 on colour. With blinking on, the
    // adapter would show a bright background as a blinking dark one.
    blinkOff();
    moveCursor(1, 1, false);
    st.currentPage = page;
    showPage();

    const auto recolour = [&](int row, int column, int height, int width, int16_t fore,
                              int16_t back) {
        setWriterBlock(static_cast<int16_t>(row), static_cast<int16_t>(column),
                       static_cast<int16_t>(height), static_cast<int16_t>(width),
                       components::ScreenWriter::codeRecolour, fore, back);
        callScreenWriter();
    };
    const auto drawMenuBar = [&](int16_t fore, int16_t back) {
        recolour(menuFirstRow + menuItem - 1, menuColumn, 1, menuBarWidth, fore, back);
    };
    drawMenuBar(colourB, colourA);
    recolour(5, 69, 2, 5, 7, 0);
    recolour(11, 69, 2, 5, 7, 0);

    comp.keyboard.writeMode(components::mode::menu);
    // Keys pressed on the page before, where they did nothing, are not the learner's answer
    // to a menu not yet seen: an Enter would start a lesson before the menu showed.
    flushKeyboard();
    int code = 0;
    while (code != 13) {
        pc.hintWakeOnInput();
        const int shift = pc.readKeyboardFlags() & 3;
        pc.hintWakeOnInput();
        const std::string key = pc.readKey();
        // The last byte decides: 72 and 80 are the scan codes of Up and Down, 56 and 50 the
        // characters 8 and 2.
        code = key.empty() ? 0 : static_cast<uint8_t>(key.back());
        if (code == 72 || code == 56 || code == 80 || code == 50) {
            // The bar is drawn from the current menuItem, so the old row must get its normal
            // colours back before the number changes.
            drawMenuBar(colourA, colourB);
            if (code == 72 || code == 56)
                menuItem = menuItem == 1 ? menuItems : menuItem - 1;
            else
                menuItem = menuItem == menuItems ? 1 : menuItem + 1;
            drawMenuBar(colourB, colourA);
        }
        // Enter with either Shift key held does not choose; clearing the code keeps the loop
        // going.
        if (code == 13 && shift != 0) code = 0;
    }
    setKeyboardMode();
    readAction();

    // This must come before currentModule is overwritten: choosing item 4 while in module 5 keeps
    // the tables already loaded.
    st.keepTables = menuItem + 1 == st.currentModule;
    st.currentModule = static_cast<int16_t>(menuItem + 1);
    st.currentPage = 1;
    st.leavePageLoop = true;
}

void Course::runClosingPage() {
    setKeyboardMode(components::mode::pageWait);
    clearScreen();
    showPage();
    waitForAction();
    setKeyboardMode(components::mode::normal);
}

} // namespace pcp::course
