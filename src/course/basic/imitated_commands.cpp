// SPDX-License-Identifier: GPL-2.0-or-later
// The imitated BASIC commands and the two imitated runs of the clock program. There is no
// program memory and no file: programInMemory and the page say which listing is in effect.

#include "course/basic/basic_module.h"

namespace pcp::course {

namespace {
constexpr char quote = '"';
// Row 20 and column 20 lie inside the practice area (rows 15 to 23, columns 7 to 76), so
// clearPracticeArea also wipes the time.
constexpr int timeRow = 20;
constexpr int timeColumn = 20;

// Explanation units.
constexpr int16_t unitClsStep = 21, unitLocateStep = 22, unitPrintStep = 23, unitEndStep = 24;
constexpr int16_t unitLoaded = 25, unitLoadNotFound = 26, unitLoadMismatch = 27;
constexpr int16_t unitSaved = 28, unitSaveWrongName = 29;
constexpr int16_t unitNothingToChange = 31, unitNotGoto20 = 32;
constexpr int16_t unitRunNotFound = 33, unitRunMismatch = 34, unitSaveMismatch = 36;
constexpr int16_t unitEndlessRun = 37, unitBreak = 38;

// Message codes.
constexpr int16_t msgOk = 1, msgTypeMismatch = 2, msgFileNotFound = 3, msgEmptyLine = 5,
                  msgCantContinue = 6;
// These are commandIndex values, the 1-based entries lookUpBasicCommand finds. Entries 11 and 12
// lie above the ten that have handlers, so they count only as later words of a line, never as its
// first.
constexpr int16_t slotCont = 6, slotGoto = 11, slotTwenty = 12;

bool startsWithQuote(const std::string& word) {
    return !word.empty() && word[0] == quote;
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (word == name) return true;
    return false;
}
// The scanner upper-cases words and keeps a quote that ends one, so capitals suffice and each name
// is listed with and without its closing quote.
bool clockNameForLoad(const std::string& w) {
    return isOneOf(w, {"CLOCK", "CLOCK\"", "CLOCK.BAS", "CLOCK.BAS\""});
}
// Narrower than the list for loading: a name typed with .BAS is refused here.
bool clockNameForRun(const std::string& w) {
    return isOneOf(w, {"CLOCK", "CLOCK\""});
}
bool clock2Name(const std::string& w) {
    return isOneOf(w, {"CLOCK2", "CLOCK2\"", "CLOCK2.BAS", "CLOCK2.BAS\""});
}
} // namespace

// A program set by a command wins over the page. With programInMemory at 0, pages 8 to 10 give
// clock, pages 11 to 13 give clock2, and other pages give none.
BasicProgram BasicModule::programInEffect() const {
    if (bs.programInMemory == 1) return BasicProgram::clock;
    if (bs.programInMemory == 2) return BasicProgram::clock2;
    const int page = c_.st.currentPage;
    if (page >= 8 && page <= 10) return BasicProgram::clock;
    if (page >= 11 && page <= 13) return BasicProgram::clock2;
    return BasicProgram::none;
}

void BasicModule::message(int16_t code) {
    bs.messageCode = code;
    printBasicMessage(bs.messageCode);
}

// Leaves the line's next word in currentWord, empty once the line is used up. The flag makes the
// scanner go on from scanPosition and is dropped again at once, so a scan starts afresh unless it
// comes through here.
void BasicModule::nextParameter() {
    bs.continueScan = true;
    nextBasicWord();
    bs.continueScan = false;
}

// Expects commandIndex as lookUpBasicCommand left it for the line's first word. Handlers then take
// their parameters from the same line with nextParameter, so the scan position must not be touched
// in between.
void BasicModule::runCommandHandler() {
    switch (bs.commandIndex) {
    case 1:
        listCommand();
        break;
    case 2:
        runCommand();
        break;
    case 3:
        runQuotedCommand();
        break;
    case 4:
        loadQuotedCommand();
        break;
    case 5:
        saveQuotedCommand();
        break;
    case 6:
        runEffectiveProgram();
        break;
    case 7:
        llistCommand();
        break;
    case 8:
        lineFortyCommand();
        break;
    case 9:
        loadCommand();
        break;
    case 10:
        saveCommand();
        break;
    default:
        unrecognisedLine();
        break;
    }
}

void BasicModule::listCommand() {
    const BasicProgram program = programInEffect();
    if (program == BasicProgram::none) {
        message(msgOk);
        return;
    }
    bs.listChoice = program == BasicProgram::clock ? 1 : 2;
    const auto& listing = bs.listChoice == 1 ? bs.clockListing : bs.clock2Listing;
    for (const std::string& line : listing) {
        // On the bottom row this scrolls the area instead of moving down, so a long listing pushes
        // earlier lines up.
        newPracticeLine();
        c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, false);
        printInArea(c_.ed.inputColumn, line);
    }
    c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, false);
    message(msgOk);
    bs.listChoice = 0;
}

// Sends the four listing lines straight to the printer and shows only the closing message on
// screen. With no program in effect the loop body never runs and the message comes at once.
// printerErrorArmed is set just for the duration, so both ways out must clear it.
void BasicModule::llistCommand() {
    bs.feedbackShown = false;
    bs.printerErrorArmed = true;
    const BasicProgram program = programInEffect();
    for (int k = 0; k < 4 && program != BasicProgram::none; ++k) {
        const std::string& line =
            program == BasicProgram::clock ? bs.clockListing[k] : bs.clock2Listing[k];
        // The first line that fails ends the listing without a message; lines already sent are not
        // taken back.
        if (c_.pc.printer.send(line + "\r\n") != platform::PrinterStatus::ok) {
            // Not ready, out of paper, faulty or missing: the listing ends quietly.
            newPracticeLine();
            c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, true);
            bs.printerErrorArmed = false;
            return;
        }
    }
    message(msgOk);
    bs.printerErrorArmed = false;
}

// Tells three forms apart by the word after the command: nothing runs the program in effect, an
// opening quote leads to a name, and anything else is a type mismatch.
void BasicModule::runCommand() {
    nextParameter();
    // Trailing blanks can come back from the scanner as a word of one blank, so testing for an
    // empty word alone would not be enough.
    if (basic_text::onlyBlanks(bs.currentWord)) {
        runEffectiveProgram();
        return;
    }
    if (!startsWithQuote(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitRunMismatch);
        message(msgTypeMismatch);
        return;
    }
    // The word just read was only the opening quote, since the scanner stops there; the name is
    // the word after it.
    nextParameter();
    runNamedProgram();
}

// Here the opening quote was part of the command word itself, so the next word is already the
// name.
void BasicModule::runQuotedCommand() {
    nextParameter();
    runNamedProgram();
}

void BasicModule::runNamedProgram() {
    if (!clockNameForRun(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitRunNotFound);
        message(msgFileNotFound);
        return;
    }
    // Set before the run so that programInEffect picks clock, whatever the page or an earlier
    // command had chosen.
    bs.programInMemory = 1;
    runEffectiveProgram();
}

void BasicModule::runEffectiveProgram() {
    switch (programInEffect()) {
    case BasicProgram::none:
        // Entry 6 of the command table shares this method, and differs only in its answer when
        // there is nothing to run.
        message(bs.commandIndex == slotCont ? msgCantContinue : msgOk);
        return;
    case BasicProgram::clock:
        imitateClockRun();
        // imitateClockRun returns only with an action pending, so this records whether that action
        // was the one to the previous page.
        bs.feedbackShown = c_.st.pendingAction == action::previousPage;
        return;
    case BasicProgram::clock2:
        imitateEndlessRun();
        return;
    }
}

// A wrong name leaves programInMemory as it was, so a program taken in earlier stays in effect.
void BasicModule::loadQuotedCommand() {
    nextParameter();
    if (!clockNameForLoad(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitLoadNotFound);
        message(msgFileNotFound);
        return;
    }
    bs.programInMemory = 1;
    bs.feedbackShown = false;
    showExplanation(unitLoaded);
    message(msgOk);
}

void BasicModule::loadCommand() {
    nextParameter();
    if (!startsWithQuote(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitLoadMismatch);
        message(msgTypeMismatch);
        return;
    }
    // For LOAD "CLOCK" the first nextParameter gave just the quote; loadQuotedCommand now reads
    // CLOCK" as the name.
    loadQuotedCommand();
}

// Nothing is stored: the typed name alone decides between the two explanations, and
// programInMemory does not change.
void BasicModule::saveQuotedCommand() {
    nextParameter();
    if (!clock2Name(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitSaveWrongName);
        message(msgEmptyLine);
        return;
    }
    bs.feedbackShown = false;
    showExplanation(unitSaved);
    message(msgOk);
}

void BasicModule::saveCommand() {
    nextParameter();
    if (!startsWithQuote(bs.currentWord)) {
        bs.feedbackShown = true;
        showExplanation(unitSaveMismatch);
        message(msgTypeMismatch);
        return;
    }
    saveQuotedCommand();
}

// Reads the second and third words through the command table, which overwrites commandIndex. When
// both match, programInMemory becomes 2, so later listings and runs use clock2; any mismatch
// leaves the program as it was.
void BasicModule::lineFortyCommand() {
    if (programInEffect() == BasicProgram::none) {
        bs.feedbackShown = true;
        showExplanation(unitNothingToChange);
        message(msgEmptyLine);
        return;
    }
    // This answer prints no BASIC message, only the explanation and a fresh input line.
    const auto notGoto20 = [this] {
        bs.feedbackShown = true;
        showExplanation(unitNotGoto20);
        newPracticeLine();
        c_.moveCursor(c_.ed.inputRow, c_.ed.inputColumn, true);
    };
    nextParameter();
    lookUpBasicCommand();
    if (bs.commandIndex != slotGoto) return notGoto20();
    nextParameter();
    lookUpBasicCommand();
    if (bs.commandIndex != slotTwenty) return notGoto20();
    bs.programInMemory = 2;
    message(msgOk);
}

// Rounds to the nearest second before splitting: 13:05:09.50 becomes 47110 seconds and shows as
// 13:05:10.
std::string BasicModule::currentTime() const {
    const platform::DateTime now = c_.pc.clock.now(c_.pc.nowUs());
    int seconds = now.hour * 3600 + now.minute * 60 + now.second + (now.hundredths >= 50 ? 1 : 0);
    // Rounding up 23:59:59.50 gives 86400, which must wrap to 00:00:00 rather than show hour 24.
    seconds %= 24 * 3600;
    const auto twoDigits = [](int n) {
        return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    };
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

// Returns after demoWait seconds or as soon as an action is pending. An action already waiting on
// entry means no wait at all.
void BasicModule::runWait() {
    c_.startTimer();
    while (c_.st.elapsedSeconds < bs.demoWait && !c_.actionPending()) {
        c_.updateTimer();
        c_.pollAction();
        if (bs.clockOnScreen) {
            c_.moveCursor(timeRow, timeColumn, false);
            c_.pc.video.writeText(timeRow, timeColumn, currentTime());
        }
    }
}

void BasicModule::imitateClockRun() {
    // Each statement is explained first, then takes effect. A next-page key only hurries the
    // run on; any other action ends it at the next check.
    const auto check = [this] {
        // A refused action stays pending, so the caller and the page loop can still carry it out.
        if (c_.actionPending() && c_.st.pendingAction != action::nextPage) return false;
        // Without this the next-page action would stay pending and cut every later wait to
        // nothing.
        c_.st.pendingAction = action::none;
        return true;
    };
    // An action during the first wait of a step also skips its second one, but the statement
    // between them still takes effect before check decides.
    const auto wait = [this](float seconds) {
        bs.demoWait = seconds;
        runWait();
    };
    showExplanation(unitClsStep);
    wait(2);
    clearPracticeArea();
    wait(5);
    if (!check()) return;

    showExplanation(unitLocateStep);
    wait(2);
    c_.moveCursor(timeRow, timeColumn, true);
    wait(5);
    if (!check()) return;

    c_.moveCursor(timeRow, timeColumn, false);
    showExplanation(unitPrintStep);
    wait(2);
    // The time is written once and then stands still, unlike in the endless run.
    c_.pc.video.writeText(timeRow, timeColumn, currentTime());
    wait(5);
    if (!check()) return;

    showExplanation(unitEndStep);
    // The input position is moved along with the message, because later printing starts from
    // inputRow and not from the cursor.
    c_.ed.inputRow = 21;
    c_.ed.inputColumn = 7;
    c_.moveCursor(21, 7, false);
    c_.pc.video.writeText(21, 7, bs.basicMessages[0]);
    // No check follows here, so a next-page action is kept and leaves the page like any other.
    while (!c_.actionPending())
        c_.pollAction();
}

// Runs in two stages: up to 4 seconds beside the old text, then beside the explanation until a
// break or an action. An action leaves without a message; a break prints two lines and hands the
// practice line back. clockOnScreen must be cleared on each way out.
void BasicModule::imitateEndlessRun() {
    auto& keyboard = c_.comp.keyboard;
    clearPracticeArea();
    bs.feedbackShown = false;
    bs.clockOnScreen = true;
    // The clock runs from the first pass, so a break pressed while the page's text still
    // stands counts too: the flag is cleared before the run, not after its first seconds,
    // and a break ends those seconds at once.
    keyboard.writeBreakFlag(0);
    c_.startTimer();
    while (c_.st.elapsedSeconds < 4 && !c_.actionPending() && keyboard.readBreakFlag() == 0) {
        c_.updateTimer();
        c_.pollAction();
        c_.moveCursor(timeRow, timeColumn, false);
        c_.pc.video.writeText(timeRow, timeColumn, currentTime());
    }
    if (c_.actionPending()) {
        bs.clockOnScreen = false;
        return;
    }
    // A break from the first stage is still in the keyboard flag, so the explanation is skipped
    // and the loop below picks the break up in its first pass.
    if (bs.breakSeen == 0 && keyboard.readBreakFlag() == 0) showExplanation(unitEndlessRun);
    while (bs.breakSeen == 0 && !c_.actionPending()) {
        bs.breakSeen = keyboard.readBreakFlag();
        // Cleared once taken over into breakSeen, so that one press does not also end the next
        // run.
        if (bs.breakSeen != 0) keyboard.writeBreakFlag(0);
        c_.pollAction();
        c_.moveCursor(timeRow, timeColumn, false);
        c_.pc.video.writeText(timeRow, timeColumn, currentTime());
    }
    if (c_.actionPending()) {
        c_.ed.inputRow = 20;
        bs.clockOnScreen = false;
        return;
    }
    // Reset for the next run, whose second loop would otherwise end before its first pass.
    bs.breakSeen = 0;
    showExplanation(unitBreak);
    c_.moveCursor(21, 7, false);
    c_.pc.video.writeText(21, 7, bs.basicMessages[6]);
    c_.moveCursor(22, 7, false);
    c_.pc.video.writeText(22, 7, bs.basicMessages[7]);
    // Rows 21 and 22 hold the two break lines, so typing goes on in row 23, the last row of the
    // practice area.
    c_.ed.inputRow = 23;
    c_.ed.inputColumn = 7;
    bs.clockOnScreen = false;
}

} // namespace pcp::course
