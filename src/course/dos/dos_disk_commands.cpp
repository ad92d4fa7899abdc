// SPDX-License-Identifier: GPL-2.0-or-later
// The diskettes as the prompt shows them: DIR, the diskette pictures, COPY and DISKCOPY.
#include "course/dos/dos_module.h"

namespace pcp::course::dos {

namespace {
using components::ScreenWriter;

// Carries out DIR, COPY and DISKCOPY on the two imaginary diskettes and draws what happens to
// them. runCopy turns the two typed words into source and target, checks them and leaves the work
// to copyLoop, which handles one matching file at a time: name, space, animation, then the
// directory entry. DISKCOPY empties drive B and then runs the same COPY code with a command line
// of its own, while dosCommandIndex tells that code to leave out its pictures and closing count.
// The steps pass their data through the shared state s, so the order in which its fields are
// filled matters.
constexpr int16_t unitDirListed = 73, unitDirNothing = 74;
constexpr int16_t transferFromA = 110, transferFromB = 111;
constexpr int16_t unitNoSource = 112, unitSourceNotFound = 113, unitOntoItself = 114,
                  unitNoSpace = 115, sameDisketteB = 116, sameDisketteA = 117;
constexpr int16_t diskcopyUnitsFirst = 118, diskcopyUnitsLast = 120, diskcopyAnother = 121,
                  diskcopyDone = 122, diskcopyWrongDrives = 123;

// The transfer window is columns 37 to 42 of row 18, so half of a 12-character name shows at a
// time.
constexpr int transferRow = 18, transferColumn = 37, transferWidth = 6;

int16_t filesColumn(char drive) {
    return drive == 'B' ? filesColumnB : filesColumnA;
}
// An empty drive, as in ":FILE", is turned down too, so callers can take the first character
// afterwards.
bool isDrive(const std::string& drive) {
    return drive == "A" || drive == "B";
}
} // namespace

void DosModule::resetDiskettes() {
    s.disks.resetDiskettes(message(37), message(38), c_.st.foreignEdition);
}

// The pattern replaces the word itself, so a caller must save it before reading the next word. A
// word that is only a drive leaves commandWord empty.
void DosModule::parseFileSpec() {
    s.commandWord = fileSpecPattern(s.commandWord, s.specDrive);
}

void DosModule::runDir() {
    nextWord();
    parseFileSpec();
    // DIR and DIR B: name no file and so list all of them.
    if (s.commandWord.empty()) s.commandWord = std::string(slotNameLength, '?');
    if (!isDrive(s.specDrive)) {
        invalidDriveAnswer();
        return;
    }
    const char drive = s.specDrive[0];
    newDosLine();
    printDosText(message(drive == 'A' ? 9 : 10));
    newDosLine();
    printDosText(message(11) + " " + s.specDrive + ":\\");
    int count = 0;
    for (int p = 1; p <= lastSlotPosition; p += slotLength) {
        const std::string slot = s.disks.slotAt(drive, p);
        if (slot[0] == ' ' || !matchesPattern(slot, s.commandWord)) continue;
        ++count;
        newDosLine();
        const auto& cursor = c_.pc.video.cursor();
        c_.pc.video.writeText(cursor.row, cursor.column, slot);
    }
    newDosLine();
    if (count == 0) {
        printDosText(message(12));
        clearDosLessonArea();
        showLessonUnit(unitDirNothing);
        s.errorShown = true;
        return;
    }
    printDosText("      " + dosNumber(count) + " " + message(13) + " " +
                 dosNumber(s.disks.freeBytes(drive)) + " " + message(14));
    clearDosLessonArea();
    showLessonUnit(unitDirListed);
}

// Files are packed two rows apart from row 15, while copyLoop works out a row from the slot
// position. The two agree as long as no blank slot lies before a used one, which filling the first
// blank slot preserves.
int DosModule::drawDiskFiles(char drive, int16_t column) {
    int row = filesFirstRow;
    int count = 0;
    for (int p = 1; p <= lastSlotPosition; p += slotLength) {
        const std::string slot = s.disks.slotAt(drive, p);
        if (slot[0] == ' ') continue;
        const std::string& glyphs = afternoonSlot(slot) ? s.pmGlyphs : s.amGlyphs;
        printAt(row, column, slot.substr(0, slotNameLength) + glyphs);
        row += 2;
        ++count;
    }
    return count;
}

std::string DosModule::countLine() const {
    return "         " + dosNumber(s.copiedCount) + " " + message(23);
}

// Each "?" takes the source's character at the same place. Copying FILE.1 to "X*.2" has the
// pattern X, eight "?", 2 and two spaces, and gives XILE.2. An empty pattern, from a target that
// is only a drive, keeps the name.
std::string DosModule::targetNameFor(const std::string& sourceSlot) const {
    std::string name = sourceSlot.substr(0, slotNameLength);
    if (s.targetPattern.empty()) return name;
    std::string target = s.targetPattern;
    for (std::size_t i = 0; i < target.size() && i < name.size(); ++i)
        if (target[i] == '?') target[i] = name[i];
    return target;
}

void DosModule::copyAnswer(int messageNumber, bool withCountLine, int16_t unit) {
    newDosLine();
    printDosText(message(messageNumber));
    if (withCountLine) {
        newDosLine();
        printDosText(countLine());
    }
    clearDosLessonArea();
    showLessonUnit(unit);
    s.errorShown = true;
}

void DosModule::runCopy() {
    // Cleared before the checks, because the error answers print this count as well.
    s.copiedCount = 0;
    nextWord();
    parseFileSpec();
    if (!isDrive(s.specDrive)) {
        invalidDriveAnswer();
        return;
    }
    if (s.commandWord.empty()) {
        copyAnswer(24, false, unitNoSource);
        return;
    }
    s.sourcePattern = s.commandWord;
    s.sourceDrive = s.specDrive[0];
    if (!s.disks.findMatch(s.sourceDrive, s.sourcePattern, 1)) {
        copyAnswer(12, true, unitSourceNotFound);
        return;
    }
    // Saved now, since the search on the target drive below overwrites the found slot.
    s.sourcePosition = s.disks.foundPosition;
    s.sourceName = s.disks.foundSlot.substr(0, slotNameLength);
    nextWord();
    // Without a second word the target is drive A with an empty pattern: COPY B:FILE goes to A:
    // under its own name, and COPY FILE ends as a copy onto itself.
    parseFileSpec();
    if (!isDrive(s.specDrive)) {
        invalidDriveAnswer();
        return;
    }
    s.targetDrive = s.specDrive[0];
    s.targetPattern = s.commandWord;
    s.targetName = targetNameFor(s.disks.slotAt(s.sourceDrive, s.sourcePosition));
    // Tests the first file before any picture is drawn. copyLoop makes the same test for each
    // file, as a later one may also meet itself.
    if (s.disks.findMatch(s.targetDrive, s.targetName, 1) && s.targetDrive == s.sourceDrive &&
        s.targetName == s.sourceName) {
        copyAnswer(25, true, unitOntoItself);
        return;
    }
    copyLoop();
    if (s.copyResult == copyResult::noSpace) {
        copyAnswer(26, true, unitNoSpace);
        return;
    }
    if (s.copyResult == copyResult::ontoItself) {
        copyAnswer(25, true, unitOntoItself);
        return;
    }
    if (s.dosCommandIndex == command::diskcopy) return;
    newDosLine();
    printDosText(countLine());
    // The unit is read only for the area it covers: with the blank code put into its block,
    // drawing it wipes that area. The same unit serves both directions.
    c_.readUnitAside(transferFromA);
    auto& block = c_.writerBlock();
    block[4] = ScreenWriter::codeBlank;
    block[5] = 7;
    block[6] = 1;
    c_.drawUnitCall();
}

void DosModule::copyLoop() {
    s.sourcePosition = 1;
    s.copyResult = copyResult::goingOn;
    s.picturesShown = false;
    // Each pass resumes one slot after the last find, so five passes cover the directory. With
    // matches in slots 1 and 3, the searches start at 1, 33, 97, 129 and 161, and the last one
    // looks at nothing. Files added to the source drive meanwhile can be found too, but the pass
    // limit still ends the loop.
    for (int pass = 0; pass < slotCount && s.copyResult == copyResult::goingOn; ++pass) {
        if (s.disks.findMatch(s.sourceDrive, s.sourcePattern, s.sourcePosition)) {
            s.sourcePosition = s.disks.foundPosition;
            // A copy is needed here, because the search for the target name replaces foundSlot.
            const std::string sourceSlot = s.disks.foundSlot;
            s.sourceName = sourceSlot.substr(0, slotNameLength);
            s.targetName = targetNameFor(sourceSlot);
            const bool replaces = s.disks.findMatch(s.targetDrive, s.targetName, 1);
            s.targetPosition =
                replaces ? s.disks.foundPosition : s.disks.findFreeSlot(s.targetDrive);
            if (replaces && s.targetDrive == s.sourceDrive && s.targetName == s.sourceName) {
                s.copyResult = copyResult::ontoItself;
                break;
            }
            if (!replaces) {
                // A replaced file gives nothing back and costs nothing.
                const int size = slotSize(sourceSlot);
                int16_t& free = s.disks.freeBytes(s.targetDrive);
                // Copying drive A's three first files onto A under new names takes 4412 down to
                // 2532 and then 558. The third needs 1974, so the loop stops with two files
                // copied, and those two stay.
                if (size > free) {
                    s.copyResult = copyResult::noSpace;
                    break;
                }
                free = static_cast<int16_t>(free - size);
            }
            // Drawn only once a file has passed the checks, so a refusal of the first file leaves
            // no pictures, and before the entry is written, so they show the state before the
            // copy.
            if (s.dosCommandIndex != command::diskcopy && !s.picturesShown) drawCopyPictures();
            // Slots are 32 positions apart, so dividing by 16 gives two rows for each: position 1
            // is row 15, 65 is row 19, 129 is row 23.
            const int row = filesFirstRow + (s.targetPosition - 1) / 16;
            const int16_t column = filesColumn(s.targetDrive);
            printAt(row, column, std::string(18, ' '));
            s.fileGlyphs = afternoonSlot(sourceSlot) ? s.pmGlyphs : s.amGlyphs;
            transferAnimation();
            printAt(row, column, s.targetName + s.fileGlyphs);
            // Only the name changes; size, date and time come along from the source slot.
            s.disks.writeSlot(s.targetDrive, s.targetPosition,
                              s.targetName + sourceSlot.substr(slotNameLength));
            ++s.copiedCount;
        }
        s.sourcePosition = static_cast<int16_t>(s.sourcePosition + slotLength);
    }
}

void DosModule::drawCopyPictures() {
    s.picturesShown = true;
    clearDosLessonArea();
    showLessonUnit(s.sourceDrive == 'A' ? pictureA : pictureB);
    drawDiskFiles(s.sourceDrive, filesColumn(s.sourceDrive));
    if (s.targetDrive == s.sourceDrive) {
        showLessonUnit(s.sourceDrive == 'A' ? sameDisketteA : sameDisketteB);
    } else {
        showLessonUnit(s.targetDrive == 'A' ? pictureA : pictureB);
        drawDiskFiles(s.targetDrive, filesColumn(s.targetDrive));
    }
    showLessonUnit(s.sourceDrive == 'A' ? transferFromA : transferFromB);
}

void DosModule::tick37Hz() {
    // The switch is read at every tick, so a change takes effect in the middle of an animation.
    c_.readSoundSwitch();
    if (c_.st.soundSwitch == 0) c_.tone(37, 1);
}

void DosModule::slide(const std::string& text, Slide direction) {
    // Sliding right, the name comes in at the window's left edge, its end first; sliding
    // left, it goes out there, blanks following it in.
    const bool right = direction == Slide::right;
    const std::string shown = right ? text : text + std::string(transferWidth, ' ');
    for (int step = 0; step < 12; ++step) {
        // Sliding right, the start goes from 11 down to 0, from the last character alone to the
        // first six. Sliding left, it goes from 0 to 11, ending with the last character and five
        // blanks. The test below keeps substr from throwing when the text is shorter than the
        // start.
        const std::size_t from = static_cast<std::size_t>(right ? 11 - step : step);
        printAt(transferRow, transferColumn,
                from < shown.size() ? shown.substr(from, transferWidth) : std::string());
        c_.waitSeconds(0.2f);
        tick37Hz();
    }
}

void DosModule::transferAnimation() {
    if (s.sourceDrive == 'A' && s.targetDrive == 'B') {
        slide(s.targetName, Slide::right);
    } else if (s.sourceDrive == 'B' && s.targetDrive == 'A') {
        // On a single diskette the name has to go out and come back: first the source name leaves,
        // then the target name returns the opposite way.
        slide(s.targetName, Slide::left);
    } else if (s.sourceDrive == 'A') {
        slide(s.sourceName, Slide::right);
        slide(s.targetName, Slide::left);
    } else {
        slide(s.sourceName, Slide::left);
        slide(s.targetName, Slide::right);
    }
    printAt(transferRow, transferColumn, s.fileGlyphs);
    c_.waitSeconds(0.5f);
    // The next slide to the right begins with one character and does not cover the rest of the
    // window, so it must start out blank.
    printAt(transferRow, transferColumn, std::string(transferWidth, ' '));
}

void DosModule::runDiskcopy() {
    nextWord();
    // Kept as a flag, because reading the second word overwrites the first.
    const bool fromA = s.commandWord == "A:";
    nextWord();
    if (!fromA || s.commandWord != "B:") {
        clearDosLessonArea();
        showLessonUnit(diskcopyWrongDrives);
        s.errorShown = true;
        return;
    }
    auto& ed = c_.ed;
    s.answer = message(33);
    // An empty yes word would make an ended wait count as yes for ever.
    while (!s.answer.empty() && s.answer == message(33)) {
        newDosLine();
        printDosText(message(27));
        newDosLine();
        printDosText(message(28));
        newDosLine();
        printDosText(message(17));
        clearDosLessonArea();
        newDosLine();
        for (int16_t u = diskcopyUnitsFirst; u <= diskcopyUnitsLast; ++u)
            showLessonUnit(u);
        waitForKeyInWindow(windowTextColumn);
        c_.blankPreviousCell();
        newDosLine();
        printDosText(message(29));
        newDosLine();
        // drawCopyPictures reads both drives, so they are set before runCopy works them out again
        // from its command line.
        s.sourceDrive = 'A';
        s.targetDrive = 'B';
        s.picturesShown = false;
        drawCopyPictures();
        // Emptied only after the pictures are drawn, so B's old files are seen first and then
        // blanked from the picture.
        s.disks.emptyDrive('B');
        c_.drawBlock(14, 53, 10, 25, ScreenWriter::codeBlank, 7, 0);
        // runCopy reads its words from this line, and index 0 makes it start at "A:*.*" instead of
        // after the typed DISKCOPY words.
        ed.inputResult = "A:*.* B:";
        s.parseIndex = 0;
        runCopy();
        newDosLine();
        printDosText(message(30));
        newDosLine();
        newDosLine();
        printDosText(message(31));
        clearDosLessonArea();
        showLessonUnit(diskcopyAnother);
        waitForAnswerInWindow(static_cast<int16_t>(c_.pc.video.cursor().column + 1));
        s.answer = upperCase(ed.inputKey);
        ed.inputKey.clear();
    }
    // A page key ended the question, so the closing unit is left out and the pending action goes
    // ahead.
    if (c_.st.pendingAction != action::none) return;
    clearDosLessonArea();
    showLessonUnit(diskcopyDone);
}

} // namespace pcp::course::dos
