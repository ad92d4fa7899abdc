// SPDX-License-Identifier: GPL-2.0-or-later
// Module 6: explanation pages with small animations, the DATE and TIME pages, and a practice
// DOS prompt in an eight-row window with imitated DIR, FORMAT, COPY, DISKCOPY, DATE and TIME
// on two imaginary diskettes. The lesson area below the window shows the page's lesson text,
// or an explanation after an error.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "course/course.h"
#include "course/dos/diskettes.h"
#include "course/dos/dos_layout.h"
#include "course/dos/dos_text.h"

namespace pcp::course::dos {

// lastAction right after the module was entered.
inline constexpr int16_t enteredModule = 10;

// The module's own record of state.
struct DosState {
    std::string dosPrompt = "A>";
    std::array<std::string, messageCount> dosMessages{}; // message k at index k - 1
    std::string dosCommandTable;
    int16_t dosCommandTableLength = 0;
    int16_t parseIndex = 0;
    std::string commandWord;
    int16_t dosCommandIndex = 0;
    bool errorShown = false;
    int16_t lastAction = 0;

    Diskettes disks;
    std::string pmGlyphs;
    std::string amGlyphs;
    std::string specDrive;

    // COPY
    int16_t copiedCount = 0;
    char sourceDrive = 'A';
    std::string sourcePattern;
    int16_t sourcePosition = 0;
    std::string sourceName;
    char targetDrive = 'A';
    std::string targetPattern;
    std::string targetName;
    int16_t targetPosition = 0;
    int16_t copyResult = 0;
    bool picturesShown = false;
    std::string fileGlyphs;

    // FORMAT and DISKCOPY: the key given to "another?"
    std::string answer;
};

enum class ClockDialog { date, time };
enum class Slide { right, left };

namespace copyResult {
inline constexpr int16_t goingOn = 0, noSpace = 1, ontoItself = 2;
}

class DosModule final : public Module {
  public:
    explicit DosModule(Course& course) : c_(course) {}
    void entry() override;

    // The seam the module's tests drive: setting up, one page, one typed command line, the
    // diskettes' first contents, the DATE and TIME pages, the window's lines and messages.
    void setUpModule();
    void runPage();
    // Runs the command line in inputResult, as the prompt does after Enter.
    void runDosCommand();
    void resetDiskettes();
    // Pages 16 and 17: the dialog, then on to the next page once it is answered.
    void runDateDialog();
    void runTimeDialog();
    void showDosPrompt();
    void newDosLine();
    void printDosText(const std::string& text);
    const std::string& message(int k) const;

    DosState s;

  private:
    // --- entry and pages (dos_pages.cpp)
    void loadDosMessages();
    void plainPage();
    void textModePage();
    void clearSidePanels();
    void blinkUnits(int16_t first1, int16_t last1, int16_t first2, int16_t last2, float seconds);
    void drawShifted(int16_t unit, int16_t offset);
    void page7Cycle();
    void page8Drift();
    void page13Frames();
    void keyPage();
    void openPrompt();

    // --- window, prompt and command line (dos_prompt.cpp)
    void clearDosLessonArea();
    void showLessonUnit(int16_t unit);
    void enterInputMode();
    void leaveInputMode();
    void waitForKeyInWindow(int16_t column);
    void waitForAnswerInWindow(int16_t column);
    void runPromptPage();
    void nextWord();
    void lookUpCommand();
    void invalidDriveAnswer();
    void driveChangeAnswer();
    void printAt(int row, int column, const std::string& text);

    // --- diskettes, DIR, COPY, DISKCOPY (dos_disk_commands.cpp)
    void parseFileSpec();
    void runDir();
    int drawDiskFiles(char drive, int16_t column);
    void runCopy();
    void runDiskcopy();
    void copyLoop();
    void drawCopyPictures();
    void transferAnimation();
    // One slide of a file name through the transfer window between the pictures.
    void slide(const std::string& text, Slide direction);
    void copyAnswer(int messageNumber, bool withCountLine, int16_t unit);
    std::string countLine() const;
    std::string targetNameFor(const std::string& sourceSlot) const;

    // --- FORMAT, DATE and TIME (dos_dialogs.cpp)
    void runFormat();
    void formatDialog();
    void sweepUnit(int16_t unit);
    // The DATE or TIME dialog itself, also typed at the prompt: true when answered, false
    // when a page key ended the question (which is then taken off the window).
    bool askClock(ClockDialog dialog);
    bool readDialogAnswer();
    void tick37Hz();

    Course& c_;
};

} // namespace pcp::course::dos
