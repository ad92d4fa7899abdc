// SPDX-License-Identifier: GPL-2.0-or-later
// Module 7: the imitated BASIC interpreter. Title pages with moving dots, an imitated DOS
// prompt where BASIC is started, practice pages with BASIC's direct mode, a keyword ticker.
// Nothing typed is executed: the first word of a line is looked up in a small table and
// answered with imitated output.
#pragma once

#include <string>
#include <string_view>

#include "course/basic/basic_state.h"
#include "course/course.h"

namespace pcp::course {

class BasicModule final : public Module {
  public:
    explicit BasicModule(Course& course) : c_(course) {}
    void entry() override { runBasicModule(); }

    // The seam the module's tests drive: its pages, the practice line, the commands' lookup,
    // the clock it shows and the dots.

    // --- pages (basic_pages.cpp)
    void runBasicModule();
    void setUpModuleState();
    void infoPageWait();
    void imitatedDosPrompt();
    void keyLineOn();
    void keyLineOff();

    // --- practice line (practice_line.cpp)
    void runPracticeLine();
    void readPracticeLine();
    void nextBasicWord();
    void lookUpBasicCommand();
    void newPracticeLine();
    void clearPracticeArea();
    void clearLessonArea();

    // --- imitated programs and commands (imitated_commands.cpp)
    // The time of day as TIME$ shows it, to the nearest second.
    std::string currentTime() const;

    // --- moving dots (dots_animation.cpp)
    void animationStep();

    BasicPracticeState bs;

  private:
    // pages
    void practiceLoop();
    void keywordTicker();
    void titlePage();
    void animatedPage();
    void lessonBeforePrompt();
    void dosPromptPage();
    void firstPracticePage();
    void practicePage();
    void lastPracticePage();
    void tickerPage();
    bool tickerPass(); // false when an action ended it
    void pageColours();
    void pageColoursWithBorder();

    // practice line
    void scrollPracticeArea();
    void showExplanation(int16_t unit);
    void printBasicMessage(int16_t code);
    void unrecognisedLine();
    // Row 25 as the function-key line shows it now: the keys' texts when the line is on,
    // blanks when it is off, in the current colours.
    void drawFunctionKeyLine();
    void editingKey(uint8_t scanCode, bool backspace);
    void setInsertMode(bool on);
    void printInArea(int column, std::string_view text);

    // imitated programs and commands
    BasicProgram programInEffect() const;
    void runCommandHandler();
    void runEffectiveProgram();
    void imitateClockRun();
    void imitateEndlessRun();
    void runWait();
    void listCommand();
    void llistCommand();
    void runCommand();
    void runQuotedCommand();
    void runNamedProgram();
    void loadQuotedCommand();
    void loadCommand();
    void saveQuotedCommand();
    void saveCommand();
    void lineFortyCommand();
    void nextParameter();
    void message(int16_t code);

    // moving dots
    void buildAnimation();
    void streamA();
    void streamB();
    void streamC();
    void streamD();
    void streamE();
    void streamF();
    void printBand(const std::string& trail, int position, int row, int column, int cells);
    void printBandCell(const std::string& trail, int position, int row, int column);

    Course& c_;
};

// 1-based string helpers with BASIC's bounds: a position outside the string reads nothing.
namespace basic_text {
// The character at position (1-based), or 0 when there is none.
char at(const std::string& s, int position);
// Up to n characters from position (1-based); empty past the end.
std::string mid(const std::string& s, int position, int n);
bool onlyBlanks(const std::string& s);
} // namespace basic_text

} // namespace pcp::course
