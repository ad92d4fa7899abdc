// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/lessons/printer_lesson.h"

#include "platform/printer.h"

namespace pcp::course {

namespace {
// Acts out a printer on the screen: paper frames scroll up, a head moves along row 25 and text
// appears five characters at a time, in either direction. Lesson pages repeat a cycle of frames,
// lines and feeds, counted in printedCount, until the page is full or an action comes. The frames
// and the printing poll for that action and leave it in pendingAction, so the paper can run out
// before entry passes it to runNavigation. The last lesson page then waits for a print request and
// sends the printed rows to the real printer.
constexpr char fullBlock = static_cast<char>(219);
constexpr int16_t lastLessonPage = 9;
constexpr int16_t pageSteps = 25;
constexpr int closingSteps = 13;
} // namespace

void PrinterLessonModule::entry() {
    // The head is five characters wide, which matches the five-character print chunks and the five
    // blanks that erase it.
    s_.headText = std::string{fullBlock, fullBlock, ' ', fullBlock, fullBlock};
    c_.loadUnlessKept();
    c_.st.leavePageLoop = false;
    if (c_.st.currentPage == lastLessonPage) {
        // Coming back from the next module: the paper of earlier pages is not on the screen.
        c_.setColours(7, 0, 0);
        c_.clearScreen();
    }
    setPaperColours();
    while (!c_.st.leavePageLoop) {
        pageRoutine();
        c_.runNavigation();
        c_.st.pendingAction = action::none;
    }
}

void PrinterLessonModule::setPaperColours() {
    if (c_.st.monoDisplay)
        c_.setColours(7, 0, 0);
    else
        c_.setColours(14, 0, 0);
}

void PrinterLessonModule::pageRoutine() {
    const int16_t page = c_.st.currentPage;
    if (page == 1)
        openingPage();
    else if (page == 2)
        demonstrationPage();
    else if (page >= 3 && page <= lastLessonPage)
        lessonPage();
    else
        c_.waitForAction(); // a page without a routine of its own
}

void PrinterLessonModule::openingPage() {
    c_.setTextMode();
    c_.setColours(7, 1, 1);
    c_.clearScreen();
    c_.showPage();
    c_.waitForAction();
}

void PrinterLessonModule::demonstrationPage() {
    c_.setColours(7, 0, 0);
    c_.clearScreen();
    c_.setTextMode();
    setPaperColours();
    s_.returnPage = 2;
    s_.direction = 1;
    startPaper();
    for (int16_t page = firstDemoPage; page <= lastDemoPage; ++page) {
        c_.st.currentPage = page;
        // The head sweeps over the line, which is printed whole.
        const bool forward = s_.direction == 1;
        for (int step = 0; step < 8; ++step) {
            const int column = forward ? 1 + 10 * step : 75 - 10 * step;
            c_.showPage();
            c_.pc.video.writeText(25, column, s_.headText);
            clickSound();
            c_.waitSeconds(0.01f);
        }
        c_.showPage();
        if (page != lastDemoPage) feedPaper();
        switchDirection();
    }
    showFrame(endLineFrameBackward);
    closingAnimation();
    c_.st.currentPage = 2;
    s_.paperStarted = false;
    // An action given during the demonstration is carried out once it has finished.
    if (!c_.actionPending()) c_.waitForAction();
}

void PrinterLessonModule::closingAnimation() {
    for (int step = 1; step <= closingSteps; ++step) {
        scrollArea(1, 23, 11, 28);
        int16_t frame = 0;
        if (step == 5 || step == 7 || step == 9 || step == 11) {
            frame = static_cast<int16_t>(firstClosingFrame + 2 + (step - 5) / 2);
            s_.direction = 1;
        } else {
            frame =
                s_.direction == 1 ? firstClosingFrame : static_cast<int16_t>(firstClosingFrame + 1);
        }
        showFrame(frame);
        c_.waitSeconds(0.2f);
        switchDirection();
    }
}

void PrinterLessonModule::lessonPage() {
    s_.moreLines = true;
    s_.printedCount = 0;
    s_.returnPage = c_.st.currentPage;
    s_.lineIndex = 0;
    if (!s_.paperStarted) {
        c_.setColours(7, 0, 0);
        c_.clearScreen();
        s_.framePhase = 1;
        setPaperColours();
    }
    s_.paperStarted = true;
    startPaper();

    const auto going = [this] { return !c_.actionPending() && s_.printedCount < pageSteps; };
    while (going()) {
        advanceFrame();
        if (!c_.actionPending()) endLineFrame();
        if (going()) {
            headFrame();
            printNextLine();
            endLineFrame();
        }
        if (going()) {
            headFrame();
            feedPaper();
            advanceFrame();
        }
        if (going()) feedPaper();
    }
    if (c_.actionPending() && s_.printedCount < pageSteps) runOutPaper();
    if (!c_.actionPending() && s_.printedCount == pageSteps) endLineFrame();
    if (s_.returnPage == lastLessonPage && !c_.actionPending()) screenPrint();
    // An action that stopped the printing is carried out once the paper has run out.
    if (!c_.actionPending()) c_.waitForAction();
    c_.st.currentPage = s_.returnPage;
}

void PrinterLessonModule::runOutPaper() {
    const int16_t taken = c_.st.pendingAction;
    // The frames of the first group look for a new action; the second group runs when the
    // paper had just moved (no first group) or when a new action came meanwhile.
    if (!s_.fedLast) {
        c_.st.pendingAction = action::none;
        headFrame();
        feedPaper();
        advanceFrame();
        feedPaper();
        advanceFrame();
        feedPaper();
    }
    if (c_.actionPending() && s_.printedCount < pageSteps && s_.fedLast) {
        advanceFrame();
        feedPaper();
        advanceFrame();
        feedPaper();
    }
    c_.st.pendingAction = taken;
}

void PrinterLessonModule::clickSound() {
    c_.readSoundSwitch();
    // The clicks also pace the print: with the sounds off an inaudible tone of the same length
    // keeps the pace.
    c_.tone(c_.st.soundSwitch == 0 ? 37 : 32767, 0.5);
}

void PrinterLessonModule::showFrame(int16_t frame) {
    // The frames may use bright backgrounds.
    c_.blinkOff();
    c_.showOverlayPage(frame);
    // An action already taken is kept, so that the printing stops and then carries it out.
    if (!c_.actionPending()) c_.pollAction();
    clickSound();
}

void PrinterLessonModule::scrollArea(int16_t row, int16_t column, int16_t height, int16_t width) {
    auto& block = c_.writerBlock();
    block[0] = row;
    block[1] = column;
    block[2] = height;
    block[3] = width;
    block[4] = components::ScreenWriter::codeScroll;
    block[5] = 1;
    c_.callScreenWriter();
}

void PrinterLessonModule::feedPaper() {
    s_.fedLast = true;
    scrollArea(1, 1, 24, 80);
}

void PrinterLessonModule::startPaper() {
    c_.showOverlayPage(paperStartPage);
    ++s_.printedCount;
    feedPaper();
}

void PrinterLessonModule::advanceFrame() {
    s_.fedLast = false;
    const int16_t frame = s_.framePhase == 1 ? advanceFrameB : advanceFrameA;
    // The phase runs 1, 2, 3 and back to 1, which shows frame B once and then frame A twice.
    s_.framePhase = static_cast<int16_t>(s_.framePhase % 3 + 1);
    ++s_.printedCount;
    showFrame(frame);
}

void PrinterLessonModule::endLineFrame() {
    const int16_t frame = s_.direction == 1 ? endLineFrameForward : endLineFrameBackward;
    c_.blinkOff();
    showFrame(frame);
    c_.waitSeconds(0.1f);
}

void PrinterLessonModule::headFrame() {
    showFrame(s_.direction == 1 ? headFrameForward : headFrameBackward);
}

void PrinterLessonModule::printNextLine() {
    if (s_.lineIndex == 0) {
        headTravel();
        s_.linePage = static_cast<int16_t>(c_.st.currentPage + lineListOffset);
        s_.lineIndex = 1;
        return;
    }
    if (c_.actionPending() || !s_.moreLines) return;
    const int16_t entry =
        s_.lineIndex > lineListEntries ? int16_t{0} : c_.st.pageTable(s_.linePage, s_.lineIndex);
    if (entry <= 0) {
        s_.moreLines = false;
        s_.lineCount = s_.lineIndex;
        return;
    }
    // The record is read as 60 characters; a shorter one prints blanks past its end.
    const std::string record =
        c_.comp.textReader.fetchText(entry - 1).take(0, static_cast<std::size_t>(lineLength));
    ++s_.lineIndex;
    s_.lineText.clear();
    s_.headColumn = printColumn;
    if (s_.direction == 1)
        printForward(record);
    else
        printBackward(record);
    c_.comp.textReader.block[0] = 0;
    switchDirection();
    if (c_.actionPending()) {
        s_.fedLast = true;
        feedPaper();
    }
}

void PrinterLessonModule::printForward(const std::string& record) {
    auto& video = c_.pc.video;
    for (int chunk = 0; chunk < lineLength / 5; ++chunk) {
        s_.lineText += record.substr(static_cast<std::size_t>(chunk) * 5, 5);
        clickSound();
        video.writeText(25, s_.headColumn, s_.headText);
        s_.headColumn = static_cast<int16_t>(s_.headColumn + 5);
        video.writeText(25, printColumn, s_.lineText);
        c_.pollAction();
        if (c_.actionPending()) return;
    }
}

void PrinterLessonModule::printBackward(const std::string& record) {
    auto& video = c_.pc.video;
    s_.headColumn = printColumn + lineLength - 5;
    for (int chunk = lineLength / 5 - 1; chunk >= 0; --chunk) {
        s_.lineText.insert(0, record.substr(static_cast<std::size_t>(chunk) * 5, 5));
        clickSound();
        video.writeText(25, s_.headColumn, s_.lineText);
        s_.headColumn = static_cast<int16_t>(s_.headColumn - 5);
        video.writeText(25, s_.headColumn, s_.headText);
        c_.pollAction();
        if (c_.actionPending()) {
            video.writeText(25, s_.headColumn, "     ");
            return;
        }
    }
    // The head has come back over the left margin: put the paper's edge back.
    video.writeText(25, 5, "|    ");
}

void PrinterLessonModule::headTravel() {
    auto& video = c_.pc.video;
    const bool forward = s_.direction == 1;
    for (int step = 0; step < 7; ++step) {
        const int column = forward ? 6 + 10 * step : 71 - 10 * step;
        video.writeText(25, column, s_.headText);
        c_.waitSeconds(0.04f);
        video.writeText(25, column, "     ");
        clickSound();
        c_.pollAction();
        if (c_.actionPending()) break;
    }
    switchDirection();
    if (c_.actionPending()) {
        s_.fedLast = true;
        feedPaper();
    }
}

void PrinterLessonModule::screenPrint() {
    auto& keyboard = c_.comp.keyboard;
    for (;;) {
        const uint8_t savedMode = keyboard.readMode();
        keyboard.writeMode(components::mode::printWait);
        keyboard.writePrintRequest(0);
        uint8_t request = 0;
        do {
            c_.pollAction();
            request = keyboard.readPrintRequest();
        } while (request == 0 && !c_.actionPending());
        keyboard.writeMode(savedMode);
        if (c_.actionPending()) return;
        // A printer that is not ready ends this print; the learner may put it right and ask
        // again.
        if (!printScreenRows()) continue;
        // A print spooler takes the lines at once and may still refuse them later: until a
        // page key, a print that turns out lost is not done, and the learner may ask again.
        do {
            c_.pollAction();
        } while (!c_.actionPending() &&
                 c_.pc.printer.printoutStatus() == platform::PrinterStatus::ok);
        if (c_.actionPending()) return;
    }
}

bool PrinterLessonModule::printScreenRows() {
    for (int n = 1; n <= s_.lineCount; ++n) {
        const int row = 2 + 2 * n;
        if (row > platform::Video::rows) break;
        std::string line;
        for (int column = printColumn; column < printColumn + screenPrintWidth; ++column)
            line += static_cast<char>(c_.pc.video.charAt(row, column));
        if (c_.pc.printer.send(line + "\r\n") != platform::PrinterStatus::ok) return false;
        if (c_.pc.printer.send(" \r\n") != platform::PrinterStatus::ok) return false;
    }
    return true;
}

} // namespace pcp::course
