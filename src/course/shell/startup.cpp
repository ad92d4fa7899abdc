// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the shared state, the start screens with their checks, then the dispatch loop.
#include <algorithm>
#include <array>
#include <string>

#include "course/course.h"
#include "course/shell/course_tables.h"
#include "course/shell/edition.h"

namespace pcp::course {

namespace {
// Units 1 to 17 of the start screens' table make the scrolling title.
constexpr int titleUnits = 17;
} // namespace

Course::Course(platform::Pc& pcRef, components::Components& components)
    : pc(pcRef), comp(components) {
    modules_ = makeModules(*this);
}

Course::~Course() = default;

void Course::startProgram() {
    clearScreen();
    st.menuPageTable = menuPages;
    // The component images were loaded and checked before the course began; the course
    // calls them as members of its components, so it keeps no addresses of its own.
    setKeyboardMode(components::mode::normal);
    pc.bios.printerTimeout = 3;
    st.pageCountTable = pageCounts;
    st.currentModule = 9;
    st.currentPage = 1;
    startCourse();
    st.currentModule = 1;
    st.currentPage = 1;
    st.pendingAction = action::none;
    readAction(); // a navigation key pressed during the start screens is thrown away
    runDispatchLoop();
}

void Course::startCourse() {
    openModuleTextCall();
    loadModuleTables();
    refuseBackwardTitleLinks();

    const uint8_t video = pc.bios.equipmentByte & platform::equipment::videoMask;
    if ((video & 0x20) == 0) {
        st.unitNumber = st.pageTable(6, 1);
        readMessageText();
        fatalStop();
    }
    st.monoDisplay = video == platform::equipment::mono80;

    setTextMode();
    moveCursor(1, 1, false);
    if (st.monoDisplay) {
        pc.video.setColours(7, 0);
        pc.video.setBorder(0);
    } else {
        pc.video.setColours(7, 1);
        pc.video.setBorder(1);
    }
    clearScreen();
    st.currentPage = 1;
    showPage();
    st.currentPage = 2;
    showPage();

    startTimer();
    while (st.elapsedSeconds < 2) updateTimer();
    introScroll();

    pc.video.setColours(7, 0);
    pc.video.setBorder(0);
    clearScreen();
    for (int16_t page = 3; page <= 5; ++page) {
        st.currentPage = page;
        showPage();
    }
    startTimer();
    updateTimer();
    while (st.elapsedSeconds < 5) updateTimer();

    st.unitNumber = st.pageTable(6, 2);
    readMessageText();

    st.unitNumber = st.pageTable(6, 3);
    readUnit();
    const components::TextView text = comp.textReader.fetchText(st.unitNumber - 1);
    const std::string marker = text.take(0, static_cast<std::size_t>(std::max<int>(st.unitWidth, 0)));
    comp.textReader.block[0] = 0;
    st.foreignEdition = isForeignEditionMarker(marker);
    if (st.foreignEdition) st.menuPage(3) = static_cast<int16_t>(st.menuPage(3) + 1);
}

// The title's units are counted by number, and a link moves the count on to it: a link back
// to an earlier unit would count for ever. The stop message says the data is damaged.
void Course::refuseBackwardTitleLinks() {
    for (int unit = 1; unit <= titleUnits; ++unit) {
        const int16_t link = st.unitTable(unit).textLink;
        if (link <= 0 || link >= unit) continue;
        pc.reportDataError(tableFileName("DUTBL") + ": title unit " + std::to_string(unit) +
                           " links back to " + std::to_string(link));
        st.unitNumber = st.pageTable(6, 2);
        readMessageText();
        fatalStop();
    }
}

void Course::introScroll() {
    st.unitNumber = st.pageTable(1, 1);
    readUnit();
    const int r1 = st.unitRow;
    auto& block = writerBlock();
    // A linked unit moves the count on to its link; a link backwards (refused at start-up)
    // could only move it on by one, so the loop always ends.
    const auto drawFrom = [&](int first, int shift) {
        for (int unit = first; unit <= titleUnits;) {
            st.unitNumber = static_cast<int16_t>(unit);
            readUnit();
            block[0] = static_cast<int16_t>(st.unitRow - shift);
            drawUnitCall();
            unit = std::max<int>(unit, st.unitNumber) + 1;
        }
    };
    for (int i = 1; i <= r1 - 1; ++i) {
        drawFrom(1, i);
        waitSeconds(0.06f);
    }
    int d = r1;
    for (int i = 2; i <= titleUnits; ++i) {
        drawFrom(i, d);
        ++d;
        waitSeconds(0.06f);
    }
}

} // namespace pcp::course
