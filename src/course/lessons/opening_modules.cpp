// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/lessons/opening_modules.h"

#include <vector>

#include "course/lessons/opening_geometry.h"

namespace pcp::course {

using opening::Flash;
using opening::pairA;
using opening::pairB;
using opening::pairC;
using opening::singleD;

namespace {

// What flashes on pages 2 to 8, first rectangle first.
std::vector<Flash> flashesOfPage(int page) {
    std::vector<Flash> out;
    const auto add = [&](std::span<const Flash> group) {
        out.insert(out.end(), group.begin(), group.end());
    };
    // Pages 4, 6 and 7 join two pairs into one list, so page 4 flashes four rectangles at once.
    // Any other page number gives an empty list.
    switch (page) {
    case 2:
        add(pairA);
        break;
    case 3:
        add(pairB);
        break;
    case 4:
        add(pairA);
        add(pairB);
        break;
    case 5:
        add(pairC);
        break;
    case 6:
        add(pairB);
        add(pairC);
        break;
    case 7:
        add(pairA);
        add(pairC);
        break;
    case 8:
        add(singleD);
        break;
    default:
        break;
    }
    return out;
}
} // namespace

// The action is polled before the page is chosen. Only pages 1 and 2 have a timed routine here; on
// other pages runNavigation alone does the work until leavePageLoop is set.
void OpeningModule::entry() {
    c_.loadUnlessKept();
    c_.st.leavePageLoop = false;
    while (!c_.st.leavePageLoop) {
        c_.pollAction();
        if (c_.st.currentPage == 1 || c_.st.currentPage == 2) timedPage();
        c_.runNavigation();
    }
    c_.st.pendingAction = action::none;
}

void OpeningModule::timedPage() {
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    c_.showPage();
    c_.waitSecondsOrAction(c_.st.currentPage == 1 ? 24.0f : 7.0f);
    // The page advances by itself only when the time ran out. An action that cut the wait short
    // stays pending for runNavigation in entry.
    if (c_.st.pendingAction == action::none) c_.autoAdvance();
}

void UsingTheCourseModule::entry() {
    c_.runPageLoop([this] {
        if (c_.st.currentPage == 1)
            timedFirstPage();
        else if (c_.st.currentPage >= 2 && c_.st.currentPage <= 8)
            flashingPage();
    });
}

void UsingTheCourseModule::timedFirstPage() {
    c_.setTextMode();
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    c_.showPage();
    c_.waitSecondsOrAction(14.0f);
    if (c_.st.pendingAction == action::none) c_.autoAdvance();
}

void UsingTheCourseModule::drawRectangles(std::span<const Flash> rectangles, int16_t fore,
                                          int16_t back) {
    for (const Flash& r : rectangles) {
        c_.drawBlock(r.row, r.column, r.height, r.width, components::ScreenWriter::codeRecolour,
                     fore, back);
    }
}

// The rectangles swap between colours 7 on 0 and 0 on 7 every half second, so a full flash takes
// one second. The loop ends with the action still pending, for the page loop to carry out.
void UsingTheCourseModule::flashingPage() {
    const std::vector<Flash> rectangles = flashesOfPage(c_.st.currentPage);
    c_.clearScreen();
    c_.showPage();
    // An action that is already waiting is picked up here, so the page then goes by without a
    // flash.
    c_.pollAction();
    while (c_.st.pendingAction == action::none) {
        drawRectangles(rectangles, 7, 0);
        c_.waitSecondsOrAction(0.5f);
        drawRectangles(rectangles, 0, 7);
        c_.waitSecondsOrAction(0.5f);
    }
}

} // namespace pcp::course
