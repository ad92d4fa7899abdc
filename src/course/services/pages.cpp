// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a module's text and tables, drawing pages and units, the stop message.
#include <algorithm>
#include <string>

#include "course/course.h"

namespace pcp::course {

namespace {
// Offset of the text reader's entry in its image, which the screen writer is handed in word 8.
constexpr int16_t textReaderEntry = 4;
} // namespace

void Course::openModuleTextCall() {
    auto& reader = comp.textReader;
    reader.block[0] = 1;
    reader.block[1] = static_cast<int16_t>(st.currentModule - 1);
    reader.call();
    if (reader.block[1] != 0) {
        pc.reportDataError(reader.openError());
        fatalStop();
    }
}

std::string Course::tableFileName(const char* kind) const {
    const bool mono = (pc.bios.equipmentByte & platform::equipment::videoMask) ==
                      platform::equipment::mono80;
    const std::string number = std::to_string(st.currentModule - 1);
    return std::string("C") + number.back() + kind + (mono ? ".MON" : ".COL");
}

void Course::loadModuleTables() {
    int16_t status = 0;
    const auto refused = [this](const std::string& name) {
        pc.reportDataError(name + ": " + comp.tableLoader.loadError());
        fatalStop();
    };
    const std::string pageTableName = tableFileName("PGTBL");
    comp.tableLoader.loadTable(pageTableName, st.pageTableWords, status);
    if (status != 0) refused(pageTableName);
    const std::size_t pageWords = comp.tableLoader.loadedWords();

    // The unit file holds the records' words back to back; it is read into a word table of
    // the same size and then taken apart, so nothing relies on the struct's layout.
    const std::string unitTableName = tableFileName("DUTBL");
    std::array<int16_t, unitTableUnits * 7> words{};
    comp.tableLoader.loadTable(unitTableName, words, status);
    if (status != 0) refused(unitTableName);
    for (int u = 0; u < unitTableUnits; ++u) {
        const int16_t* w = &words[u * 7];
        st.unitTableRecords[u] = UnitRecord{w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
    }
    checkLoadedData(pageWords, comp.tableLoader.loadedWords(), words);
}

void Course::showPage() {
    for (int entry = 1; entry <= pageTableEntries; ++entry) {
        const int16_t unit = st.pageTable(st.currentPage, entry);
        if (unit <= 0) return;
        st.unitNumber = unit;
        readUnit();
        drawUnitCall();
    }
}

void Course::showUnit(int16_t unit) {
    st.unitNumber = unit;
    readUnit();
    drawUnitCall();
}

void Course::readUnitAside(int16_t unit) {
    const int16_t kept = st.unitNumber;
    st.unitNumber = unit;
    readUnit();
    st.unitNumber = kept;
}

void Course::showUnitAside(int16_t unit) {
    readUnitAside(unit);
    drawUnitCall();
}

void Course::showOverlayPage(int16_t page) {
    const int16_t kept = st.currentPage;
    st.currentPage = page;
    showPage();
    st.currentPage = kept;
}

void Course::readUnit() {
    const UnitRecord unit = st.unitTable(st.unitNumber);
    st.unitRow = unit.row;
    st.unitColumn = unit.column;
    st.unitHeight = unit.height;
    st.unitWidth = unit.width;
    st.unitForeground = unit.foreground;
    st.unitBackground = unit.background;
    if (unit.textLink > 0) st.unitNumber = unit.textLink;
    auto& block = writerBlock();
    block[0] = unit.row;
    block[1] = unit.column;
    block[2] = unit.height;
    block[3] = unit.width;
    block[4] = st.unitNumber;
    block[5] = unit.foreground;
    block[6] = unit.background;
}

void Course::drawUnitCall() {
    writerBlock()[7] = textReaderEntry;
    comp.screenWriter.drawUnit();
}

void Course::callScreenWriter() { comp.screenWriter.drawUnit(); }

void Course::readMessageText() {
    readUnit();
    st.messageLineCount = static_cast<int16_t>(std::clamp<int>(st.unitHeight, 0, 10));
    const components::TextView text = comp.textReader.fetchText(st.unitNumber - 1);
    const std::size_t width = static_cast<std::size_t>(std::max<int>(st.unitWidth, 0));
    for (int k = 0; k < st.messageLineCount; ++k)
        st.messageLines[k] = text.take(static_cast<std::size_t>(k) * width, width);
    comp.textReader.block[0] = 0;
}

void Course::fatalStop() {
    // Without its own stop message the course has nothing to show: the program ends, and the
    // data errors say why.
    if (st.messageLineCount <= 0) {
        const int16_t startModule = 9;
        if (!pc.dataErrorsReported())
            pc.reportDataError(comp.textReader.archiveName(startModule - 1) +
                               ": the stop message cannot be read");
        throw platform::CourseDataFailure();
    }
    clearScreen();
    setKeyboardMode(components::mode::pageWait);
    for (int i = 1; i <= st.messageLineCount; ++i)
        pc.video.writeText(i, 1, st.messageLines[i - 1]);
    // The course takes no further input; the host may still end the program.
    for (;;) pc.poll();
}

} // namespace pcp::course
