// SPDX-License-Identifier: GPL-2.0-or-later
// Module 7's entry, its page loop and its fourteen pages.
#include "course/basic/basic_module.h"

namespace pcp::course {

namespace {
// A pause after each animation step keeps the dots readable on a fast machine; the wait
// polls the handler, so page keys stay immediate.
constexpr float animationStepSeconds = 0.05f;
// A full pass shifts the text by 80 columns, so it takes about 80 x 0.12 = 9.6 seconds.
constexpr float tickerStepSeconds = 0.12f;
constexpr int16_t unitPage2Lower = 5, unitPage3Lower = 6, unitPromptLesson = 10,
                  unitLastPracticeLesson = 19, unitDosWrongCommand = 35;

// The ticker joins these rows end to end. The blank closing each text keeps its last word apart
// from the first word of the next row, and a text longer than 80 characters would lose its end in
// setUpModuleState.
const char* const keywordLines[9] = {
    "LIST LOAD SAVE RUN PRINT CLS LOCATE END AUTO BLOAD BSAVE CLEAR CONT DELETE EDIT ",
    "FILES KILL LLIST MERGE NAME NEW RENUM RESET SYSTEM TRON TROFF CALL CHAIN INKEY$ ",
    "COMMAND DATE$ TIME$ DEF DIM ERASE ERROR FOR NEXT GOSUB GOTO IF THEN KEY ON HEX$ ",
    "MID$ MOTOR ON COM ON ERROR ON KEY ON PEN OPTION PEN PEEK POKE RANDOMIZE COM OFF ",
    "RESTORE RESUME RETURN STOP SWAP WAIT WHILE WEND BEEP CIRCLE CLOSE CLS COLOR TAB ",
    "DRAW FIELD GET INPUT$ LINE LOCATE LPRINT LSET OPEN DATA PAINT PRINT PRESET PSET ",
    "PUT READ RSET SCREEN SOUND WRITE ABS ATN CDBL CINT COS CSNG EXP FIX INT STRING$ ",
    "RND SGN SIN SQR TAN ASC LEN CVI INSTR VAL CSRLIN EOF ERL ERR FRE INP LOC SPACE$ ",
    "LOF PEEK PEN POINT POS SCREEN STICK STRING USR0 VARPTR CHR$ LEFT$ MID$ OUT STR$ ",
};
} // namespace

void BasicModule::setUpModuleState() {
    bs.scanPosition = 0;
    bs.wordStart = 0;
    bs.commandIndex = 0;
    bs.leftColumn = 7;
    bs.rightLimit = 76;
    bs.insertMode = false;
    // The text falls into twelve cells of five characters: LIST, RUN, RUN", LOAD", SAVE", CONT,
    // LLIST, 40, LOAD, SAVE, GOTO, 20. The blanks are padding, so dropping one shifts every cell
    // behind it.
    bs.basicCommandTable = std::string("LIST RUN  RUN") + '"' + " LOAD" + '"' + "SAVE" + '"' +
                           "CONT LLIST40   LOAD SAVE GOTO 20   ";
    bs.tickerRow = 2;
    buildAnimation();
    bs.clockListing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 END"};
    bs.clock2Listing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 GOTO 20"};
    bs.basicMessages = {
        "Ok", "Type mismatch", "File not found", "", " ", "Can't continue", "^C", "Break in 30",
        "A>"};
    // Row 0 stays blank. It is the lead-in from which the first words enter, and the text that
    // wipes the ticker row when an action ends a pass.
    bs.keywordRows[0] = std::string(80, ' ');
    for (int i = 1; i <= 9; ++i) {
        bs.keywordRows[static_cast<std::size_t>(i)] = keywordLines[i - 1];
        bs.keywordRows[static_cast<std::size_t>(i)].resize(80, ' ');
    }
}

void BasicModule::pageColours() {
    c_.setColours(7, c_.st.monoDisplay ? 0 : 1);
}

void BasicModule::pageColoursWithBorder() {
    const int16_t back = c_.st.monoDisplay ? 0 : 1;
    c_.setColours(7, back, back);
}

void BasicModule::runBasicModule() {
    auto& st = c_.st;
    setUpModuleState();
    // The flag holds for one entry only: it is cleared here, so the next entry loads the tables
    // again unless it is set anew.
    if (st.keepTables) {
        st.keepTables = false;
    } else {
        c_.openModuleTextCall();
        c_.loadModuleTables();
    }
    st.leavePageLoop = false;
    while (!st.leavePageLoop) {
        // The line is switched only where its state changes; between pages 6 and 13 it is left
        // alone. Page 6 can follow "page 6" because typing BASIC raises currentPage before
        // previousPage is recorded below.
        if ((st.currentPage == 6 && (st.previousPage == 5 || st.previousPage == 6)) ||
            (st.currentPage == 13 && st.previousPage == 14))
            keyLineOn();
        else if (st.currentPage == 1 || st.currentPage == 5 || st.currentPage == 14)
            keyLineOff();
        switch (st.currentPage) {
        case 1:
            titlePage();
            break;
        case 2:
        case 3:
            animatedPage();
            break;
        case 4:
            lessonBeforePrompt();
            break;
        case 5:
            dosPromptPage();
            break;
        case 6:
            firstPracticePage();
            break;
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            practicePage();
            break;
        case 13:
            lastPracticePage();
            break;
        case 14:
            tickerPage();
            break;
        default:
            c_.waitForAction();
            break; // a page the module does not have
        }
        // Recorded after the page has run, so it includes any change the page made to currentPage
        // itself. A wrong line at the DOS prompt leaves 5 here, and dosPromptPage then goes on
        // without redrawing.
        st.previousPage = st.currentPage;
        c_.runNavigation();
        if (st.pendingAction == action::menu || st.pendingAction == action::moduleStart)
            c_.moveCursor(1, 1, false);
        // Cleared only after the test above has read it. Left pending, it would end the next
        // page's wait at once.
        st.pendingAction = action::none;
    }
    keyLineOff();
}

// Row 25 is drawn from functionKeyLineShown in the current colours, so both must be set before the
// second draw. If the line is already on, the first draw alone refreshes it.
void BasicModule::keyLineOn() {
    c_.setBasicFunctionKeys();
    drawFunctionKeyLine();
    c_.setColours(7, 0);
    if (!c_.functionKeyLineShown) {
        c_.functionKeyLineShown = true;
        drawFunctionKeyLine();
    }
    pageColours();
}

// The page colours come first because the blanks take them. The last draw runs even if the line
// was off, so row 25 always ends in the page's colours.
void BasicModule::keyLineOff() {
    pageColours();
    if (c_.functionKeyLineShown) {
        c_.functionKeyLineShown = false;
        drawFunctionKeyLine();
    }
    c_.clearFunctionKeys();
    drawFunctionKeyLine();
}

void BasicModule::infoPageWait() {
    const int page = c_.st.currentPage;
    do {
        if (page == 2 || page == 3) {
            animationStep();
            pageColoursWithBorder();
            c_.waitSecondsOrAction(animationStepSeconds);
        } else {
            c_.pollAction();
        }
    } while (!c_.actionPending());
}

void BasicModule::titlePage() {
    c_.setTextMode();
    pageColoursWithBorder();
    c_.clearScreen();
    c_.showPage();
    infoPageWait();
}

void BasicModule::animatedPage() {
    const int page = c_.st.currentPage;
    // From page 2 to page 3 only rows 17 to 25 are blanked and unit 6 is drawn there; the dots
    // above keep their places. Coming from page 4, page 3 is drawn whole.
    const int fresh = page == 2 ? 1 : 4; // the neighbour that does not share the picture
    if (c_.st.previousPage == fresh) {
        c_.clearScreen();
        c_.showPage();
    } else {
        c_.blankRows(17, 9, 7, c_.st.monoDisplay ? 0 : 1);
        c_.showUnit(page == 2 ? unitPage2Lower : unitPage3Lower);
    }
    infoPageWait();
}

void BasicModule::lessonBeforePrompt() {
    pageColours();
    c_.clearScreen();
    if (c_.st.previousPage == 5) c_.moveCursor(1, 1, false);
    clearLessonArea();
    c_.showPage();
    infoPageWait();
}

void BasicModule::dosPromptPage() {
    c_.moveCursor(1, 1, false);
    pageColours();
    // A repeated prompt keeps the input position the last answer left. Otherwise typing starts at
    // row 18, column 9, right after the A> in columns 7 and 8.
    if (c_.st.previousPage != 5) {
        c_.ed.inputRow = 18;
        c_.ed.inputColumn = 9;
        // Page 6 has overwritten the practice area, so the whole page is needed. After page 4 the
        // picture still stands, and unit 10 replaces only the lesson.
        if (c_.st.previousPage == 6) {
            c_.clearScreen();
            clearLessonArea();
            c_.showPage();
        } else {
            clearLessonArea();
            c_.showUnit(unitPromptLesson);
        }
    }
    imitatedDosPrompt();
}

void BasicModule::imitatedDosPrompt() {
    auto& ed = c_.ed;
    c_.moveCursor(ed.inputRow, ed.inputColumn, true);
    ed.inputStartColumn = ed.inputColumn;
    ed.inputLastColumn = static_cast<int16_t>(bs.rightLimit - 1);
    c_.setColours(7, 0);
    c_.setKeyboardMode(components::mode::basicLine);
    // Letters typed on the page before, or during the last answer, are not this line's.
    c_.flushKeyboard();
    c_.readLine();
    // The normal mode is restored before the test for an action, so the early return cannot leave
    // the line mode on.
    c_.setKeyboardMode(components::mode::normal);
    c_.flushKeyboard();
    if (c_.actionPending()) return;
    bs.continueScan = false;
    nextBasicWord();
    // Moves on with no action pending; any other word keeps page 5 current, and the page loop
    // calls the prompt again.
    if (bs.currentWord == "BASIC" || bs.currentWord == "ZORBLE") {
        ++c_.st.currentPage;
        return;
    }
    if (basic_text::onlyBlanks(bs.currentWord)) {
        printBasicMessage(9);
        return;
    }
    showExplanation(unitDosWrongCommand);
    printBasicMessage(4);
}

void BasicModule::firstPracticePage() {
    bs.programInMemory = 0;
    clearLessonArea();
    clearPracticeArea();
    clearLessonArea();
    c_.showPage();
    c_.ed.inputRow = 19;
    c_.ed.inputColumn = 7;
    c_.moveCursor(19, 7, true);
    practiceLoop();
}

void BasicModule::practicePage() {
    clearLessonArea();
    c_.showPage();
    newPracticeLine();
    c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, true);
    // Only the way forward from page 10 resets the program; coming back from page 12 keeps it.
    if (c_.st.currentPage == 11 && c_.st.previousPage == 10) bs.programInMemory = 0;
    practiceLoop();
}

void BasicModule::lastPracticePage() {
    if (c_.st.previousPage == 14) {
        c_.ed.inputRow = 14;
        practicePage();
        return;
    }
    clearLessonArea();
    c_.showUnit(unitLastPracticeLesson);
    newPracticeLine();
    c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, true);
    practiceLoop();
}

void BasicModule::practiceLoop() {
    auto& st = c_.st;
    do {
        runPracticeLine();
        // While an explanation covers the lesson, a page key brings the same page back instead of
        // turning it. currentPage is first moved the other way to cancel a step of one page: on
        // page 8, the next-page key gives 7, then 8 again.
        if (bs.feedbackShown && st.pendingAction == action::previousPage) {
            ++st.currentPage;
            bs.feedbackShown = false;
        } else if (bs.feedbackShown && st.pendingAction == action::nextPage) {
            --st.currentPage;
            bs.feedbackShown = false;
        } else if (c_.actionPending()) {
            bs.feedbackShown = false;
        }
    } while (!c_.actionPending());
}

void BasicModule::tickerPage() {
    pageColours();
    c_.clearScreen();
    clearLessonArea();
    c_.showPage();
    keywordTicker();
}

// Slides an 80-column window over the 160 characters of tickerText. The last step shows characters
// 80 to 159, and the next pass starts at what was character 81, so joined rows run on without a
// jump.
bool BasicModule::tickerPass() {
    for (int i = 1; i <= 80 && !c_.actionPending(); ++i) {
        c_.pollAction();
        c_.waitSeconds(tickerStepSeconds);
        c_.moveCursor(bs.tickerRow, 1, false);
        c_.pc.video.writeText(bs.tickerRow, 1, basic_text::mid(bs.tickerText, i, 80));
    }
    if (!c_.actionPending()) return true;
    c_.pc.video.writeText(bs.tickerRow, 1, bs.keywordRows[0]);
    return false;
}

void BasicModule::keywordTicker() {
    bs.tickerText = bs.keywordRows[0] + bs.keywordRows[1];
    if (!tickerPass()) return;
    for (;;) {
        // The pairs are 1 and 2, then 2 and 3, up to 8 and 9: each pass starts with the row the
        // one before brought in. j stops at 8 because j + 1 must stay within the ten rows.
        for (std::size_t j = 1; j <= 8; ++j) {
            bs.tickerText = bs.keywordRows[j] + bs.keywordRows[j + 1];
            if (!tickerPass()) return;
        }
    }
}

} // namespace pcp::course
