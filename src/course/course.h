// SPDX-License-Identifier: GPL-2.0-or-later
// The running course: the shared state, the PC it runs on, the built-in components, and the
// shared routines every module uses. Routines take no arguments: callers set fields of the
// state, the line editor or the screen writer's block first and read fields afterwards.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>

#include "components/components.h"
#include "course/shell/course_state.h"
#include "platform/pc.h"

namespace pcp::course {

class Course;

// One module of the course. entry() runs the module until its page loop ends.
class Module {
  public:
    virtual ~Module() = default;
    virtual void entry() = 0;
};

// Builds the modules 1 to 8 (index 0 is module 1).
std::array<std::unique_ptr<Module>, moduleCount> makeModules(Course& course);

class Course {
  public:
    Course(platform::Pc& pc, components::Components& components);
    ~Course();
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    platform::Pc& pc;
    components::Components& comp;
    CourseState st;
    LineEditorFields ed;
    // Whether BASIC's function-key line is shown on row 25.
    bool functionKeyLineShown = false;
    // Arguments of setColours.
    int16_t colourFore = 7;
    int16_t colourBack = 0;
    int16_t colourBorder = 0;
    // Whether loaded data must meet each module's requirement lists as well as the shape every
    // module needs; off only where a test runs a module on a few units of its own.
    bool checkModuleLists = true;

    // --- start-up and shell
    [[noreturn]] void startProgram();
    float secondsSinceMidnight(float base);
    void startCourse();
    void introScroll();
    [[noreturn]] void runDispatchLoop();
    // The module-entry skeleton around a page routine that runs page currentPage.
    template <typename PageRoutine> void runPageLoop(PageRoutine&& pageRoutine);
    void loadUnlessKept();
    void runNavigation();
    void goNextPage();
    void goMenu();
    void goPreviousPage();
    void goModuleStart();
    void runMenu();
    void runClosingPage();

    // --- pages, units and course data
    void openModuleTextCall();
    void loadModuleTables();
    // "C<d>PGTBL.COL" and the like for the current module and display.
    std::string tableFileName(const char* kind) const;
    void refuseBackwardTitleLinks();
    // The tables and text just loaded against what the code relies on (the requirement
    // lists coursec checks too); a fault is damaged data: named, then the stop message.
    // pageWords and unitWords: how many words each table file held; units: the unit file.
    void checkLoadedData(std::size_t pageWords, std::size_t unitWords,
                         std::span<const int16_t> units);
    void showPage();
    void readUnit();
    void drawUnitCall();
    void callScreenWriter();
    void readMessageText();
    [[noreturn]] void fatalStop();
    std::array<int16_t, 8>& writerBlock() { return comp.screenWriter.block; }
    // Words 1 to 7 of the screen writer's block: the rectangle, the text code, the colours.
    // Word 8 is left as it is (drawUnitCall sets it).
    void setWriterBlock(int16_t row, int16_t column, int16_t height, int16_t width, int16_t code,
                        int16_t fore, int16_t back) {
        auto& block = writerBlock();
        block[0] = row;
        block[1] = column;
        block[2] = height;
        block[3] = width;
        block[4] = code;
        block[5] = fore;
        block[6] = back;
    }

    // --- the course's named calls of the routines above: each sets the fields its routine
    // reads, then calls it
    // unitNumber = unit; readUnit; drawUnitCall. unitNumber is left as readUnit leaves it.
    void showUnit(int16_t unit);
    // readUnit and showUnit of a unit that leave unitNumber as it was, for a caller that counts
    // its own units in it.
    void readUnitAside(int16_t unit);
    void showUnitAside(int16_t unit);
    // showPage of another page over what the screen shows; currentPage is left as it was.
    void showOverlayPage(int16_t page);
    // One screen-writer call on a rectangle: code is a text record, or one of the writer's
    // codes (blank, scroll, recolour).
    void drawBlock(int16_t row, int16_t column, int16_t height, int16_t width, int16_t code,
                   int16_t fore, int16_t back) {
        setWriterBlock(row, column, height, width, code, fore, back);
        drawUnitCall();
    }
    // Blanks screen rows row to row + height - 1 across the screen in colours fore on back.
    void blankRows(int16_t row, int16_t height, int16_t fore, int16_t back) {
        drawBlock(row, 1, height, 80, components::ScreenWriter::codeBlank, fore, back);
    }
    void waitSeconds(float seconds) {
        st.waitLength = seconds;
        waitSeconds();
    }
    void waitSecondsOrAction(float seconds) {
        st.waitLength = seconds;
        waitSecondsOrAction();
    }
    // keyboardMode = mode (one of components::mode); setKeyboardMode.
    void setKeyboardMode(uint8_t mode) {
        st.keyboardMode = mode;
        setKeyboardMode();
    }
    // Whether a navigation action waits to be carried out.
    bool actionPending() const { return st.pendingAction != action::none; }
    // readKeyStep for a new key: inputKey is cleared first, so a key already taken is not
    // taken again.
    void readKey() {
        ed.inputKey.clear();
        readKeyStep();
    }

    // --- keyboard link, timing and action sounds
    void readAction();
    void pollAction();
    void autoAdvance();
    void waitForAction();
    void readSoundSwitch();
    void setKeyboardMode();
    void flushKeyboard();
    void startTimer();
    void updateTimer();
    void waitSeconds();
    void waitSecondsOrAction();
    // The first timer reading, from the last one taken on, at which the wait timer's
    // elapsedSeconds reaches waitLength: what a wait tells the PC it waits for (a wake hint).
    // None when it has been reached already, or cannot be told.
    std::optional<platform::TimerSnapshot> waitEndReading() const;
    void playActionSound(int16_t action);
    void tone(double frequencyHz, double durationTicks) { pc.sound(frequencyHz, durationTicks); }

    // --- line editor, function keys and colours
    void readLine();
    void readKeyStep();
    void blankPreviousCell();
    void setBasicFunctionKeys();
    void clearFunctionKeys();
    void setColours();
    void setColours(int16_t fore, int16_t back, int16_t border) {
        colourFore = fore;
        colourBack = back;
        colourBorder = border;
        setColours();
    }
    // Text colours fore on back; the border keeps its colour.
    void setColours(int16_t fore, int16_t back) { setColours(fore, back, colourBorder); }
    void blinkOff();
    void blinkOn();
    void clearScreen() { pc.video.clear(); }
    // Text mode 0 at 80 x 25 with colour burst, page 0.
    void setTextMode();
    void moveCursor(int row, int column, bool visible);
    // The BIOS video call stub: CX, DX, AX as the video interrupt takes them, BH = 0. The
    // scroll-window functions (AH = 6, 7) are the ones the course uses.
    void biosVideoCall(int16_t cx, int16_t dx, int16_t ax);

  private:
    void hintWaitEnd(const std::optional<platform::TimerSnapshot>& end) {
        if (end) pc.hintWakeAt(*end);
    }

    std::array<std::unique_ptr<Module>, moduleCount> modules_;
    platform::TimerSnapshot timerRead_{}; // the last reading secondsSinceMidnight took
};

template <typename PageRoutine> void Course::runPageLoop(PageRoutine&& pageRoutine) {
    loadUnlessKept();
    st.leavePageLoop = false;
    while (!st.leavePageLoop) {
        pageRoutine();
        runNavigation();
        st.pendingAction = action::none;
    }
}

} // namespace pcp::course
