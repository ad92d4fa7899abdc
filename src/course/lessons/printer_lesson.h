// SPDX-License-Identifier: GPL-2.0-or-later
// Module 4: the printer lesson. Row 25 is the print line of a printer drawn on the screen: the
// head prints five characters at a time, alternately left to right and right to left, and the
// whole screen moves up like paper after each line. Page 2 prints a demonstration, pages 3 to 9
// print their explanations on paper that runs on from page to page, and page 9 ends with a
// print of what was printed on the real printer.
#pragma once

#include <cstdint>
#include <string>

#include "course/course.h"

namespace pcp::course {

// The module's private state.
struct PrinterLessonState {
    std::string headText;     // the print head, five characters
    int16_t direction = 1;    // 1 left to right, 2 right to left
    int16_t framePhase = 1;   // 1 to 3: which paper-advance frame comes next
    int16_t printedCount = 0; // animation steps of the page; it ends at 25
    int16_t lineIndex = 0;    // 0 before the first line, then the next entry of the line list
    int16_t linePage = 0;     // the page holding the line list
    bool moreLines = false;
    int16_t lineCount = 0;     // the entry that ended the list: lines printed + 1
    bool paperStarted = false; // cleared only by page 2: pages 3 to 9 share the paper
    bool fedLast = false;      // the last step moved the paper
    int16_t returnPage = 0;
    int16_t headColumn = 0;
    std::string lineText;
};

class PrinterLessonModule final : public Module {
  public:
    explicit PrinterLessonModule(Course& course) : c_(course) {}
    void entry() override;

    const PrinterLessonState& state() const { return s_; }

    // Page numbers of the module's frames and lists.
    static constexpr int16_t firstDemoPage = 2, lastDemoPage = 25;
    static constexpr int16_t advanceFrameA = 25, advanceFrameB = 26;
    // Direction 1 frames show the head at the left, ready to print left to right.
    static constexpr int16_t endLineFrameForward = 27, endLineFrameBackward = 28;
    static constexpr int16_t headFrameForward = 29, headFrameBackward = 30;
    static constexpr int16_t paperStartPage = 31;
    static constexpr int16_t lineListOffset = 29; // lesson page p lists its lines on page p + 29
    static constexpr int16_t firstClosingFrame = 40;
    static constexpr int lineListEntries = 10;
    static constexpr int lineLength = 60;
    static constexpr int printColumn = 10; // first column of a printed line
    static constexpr int screenPrintWidth = 50;

  private:
    void pageRoutine();
    void openingPage();
    void demonstrationPage();
    void lessonPage();
    void closingAnimation();
    void runOutPaper();
    void clickSound();
    void showFrame(int16_t frame);
    void feedPaper();
    void startPaper();
    void advanceFrame();
    void endLineFrame();
    void headFrame();
    void printNextLine();
    void printForward(const std::string& record);
    void printBackward(const std::string& record);
    void headTravel();
    void screenPrint();
    bool printScreenRows();
    void switchDirection() { s_.direction = s_.direction == 1 ? 2 : 1; }
    void scrollArea(int16_t row, int16_t column, int16_t height, int16_t width);
    void setPaperColours();

    Course& c_;
    PrinterLessonState s_;
};

} // namespace pcp::course
