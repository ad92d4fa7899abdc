// SPDX-License-Identifier: GPL-2.0-or-later
// What module 6's code draws and reads of its course data.
#include <string>
#include <utility>

#include "course/dos/dos_layout.h"
#include "course/requirements.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;
using Unit = ModuleData::Unit;
using namespace dos;

// Returns null for an unknown number. The pointer leads into the data's own map, so it is good
// only as long as that entry stays there.
const Unit* findUnit(const ModuleData& data, int number) {
    const auto it = data.units.find(number);
    return it == data.units.end() ? nullptr : &it->second;
}

// The text a unit shows, or empty when it has none.
std::string unitText(const ModuleData& data, int number) {
    const Unit* unit = findUnit(data, number);
    if (!unit) return {};
    // A positive textLink names the record that holds the text; without one, the record has the
    // unit's own number.
    const auto record = data.records.find(unit->textLink > 0 ? unit->textLink : number);
    return record == data.records.end() ? std::string() : record->second.text;
}

std::string unitName(int number) {
    return "unit " + std::to_string(number);
}

// Cuts the record to the unit's width as loadDosMessages does, so the checks measure what the
// prompt will print. A missing unit or record gives an empty text.
std::string messageText(const ModuleData& data, int k) {
    const Unit* unit = findUnit(data, messageRecord(k));
    const auto record = data.records.find(messageRecord(k));
    if (!unit || record == data.records.end()) return {};
    return record->second.text.substr(0, static_cast<std::size_t>(unit->width));
}

// Returns the first fault found as a sentence, or an empty string when the messages pass; the
// other checks keep the same convention. The first loop must come first: it proves that the units
// and records exist, so the length tests below do not mistake a missing message for a short one.
std::string messagesCheck(const ModuleData& data) {
    for (int k = 1; k <= messageCount; ++k) {
        const int number = messageRecord(k);
        const Unit* unit = findUnit(data, number);
        if (!unit) return "message unit " + std::to_string(number) + " is missing";
        // loadDosMessages fetches the record with the message's own number and does not follow a
        // link, so a linked text would never reach the prompt.
        if (unit->textLink > 0 || !data.records.contains(number))
            return "message unit " + std::to_string(number) +
                   " needs a text of its own: the prompt reads its record by number";
        if (k >= 34 && k <= 36) continue; // loaded, never printed
        const std::string text = messageText(data, k);
        // The width decides how much is printed, blanks included. A nine-letter word followed by a
        // blank passes with width 9 and fails with width 10, because words printed after it would
        // stand one column too far right.
        if (text.empty() || text.back() == ' ' || text.find_first_not_of(' ') == std::string::npos)
            return "message unit " + std::to_string(number) +
                   " must be exactly as wide as its text: the prompt prints all of it and"
                   " puts more words after some messages";
    }
    // Lengths in the window, with what the code prints around each message.
    // The DATE answer has room for ten characters after message 1, to the window's edge.
    const std::pair<int, int> limits[] = {{1, windowWidth - 1 - dialogAnswerRoom},
                                          {2, windowWidth - 9},
                                          {3, 34},
                                          {4, windowWidth},
                                          {5, windowWidth},
                                          {6, windowWidth},
                                          {7, windowWidth},
                                          {8, windowWidth},
                                          {9, windowWidth},
                                          {10, windowWidth},
                                          {11, windowWidth - 4},
                                          {12, windowWidth},
                                          {15, windowWidth},
                                          {16, windowWidth - 3},
                                          {17, windowWidth},
                                          {18, windowWidth},
                                          {19, windowWidth + 1}, // from column 12
                                          {20, windowWidth},
                                          {21, windowWidth},
                                          {22, 38},
                                          {23, windowWidth - 12},
                                          {24, windowWidth},
                                          {25, windowWidth},
                                          {26, windowWidth},
                                          {27, windowWidth},
                                          {28, windowWidth},
                                          {29, windowWidth},
                                          {30, windowWidth},
                                          {31, 38},
                                          {32, windowWidth - 1 - dialogAnswerRoom}};
    // Measures the text after the cut to the unit's width. Message 22, for example, may have 38
    // characters and fails with 39. Messages 13 and 14 are not in the table because they share one
    // line and are limited by their sum below.
    for (const auto& [k, most] : limits) {
        if (static_cast<int>(messageText(data, k).size()) > most)
            return "message " + std::to_string(k) + " (record " + std::to_string(messageRecord(k)) +
                   ") may be at most " + std::to_string(most) +
                   " characters: it must fit its window line";
    }
    // The DIR summary: six blanks, up to " 5", message 13, up to " 10240", message 14.
    if (messageText(data, 13).size() + messageText(data, 14).size() > 26)
        return "messages 13 and 14 together may be at most 26 characters (the DIR summary)";
    // If message 18 has 20 characters from column 13, it ends in column 32. Message 19 starts in
    // column 12 and needs 21 characters to reach that column; a shorter one would leave the tail
    // of message 18 on the screen.
    if (messageText(data, 19).size() < messageText(data, 18).size() + 1)
        return "message 19 must cover message 18: it is printed over it one column further left";
    for (int k = 37; k <= 38; ++k) {
        const std::string name = messageText(data, k);
        // Eight characters is what DOS allows for a file name before its extension.
        if (name.size() > 8) return "the file names (records 29, 30) have at most 8 characters";
        for (const char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return "the file names (records 29, 30) must be capitals and digits: typed"
                       " names are upper-cased before they are compared";
    }
    // A typed name is matched against these two, and equal names could not be told apart.
    if (messageText(data, 37) == messageText(data, 38))
        return "the two file names (records 29, 30) must differ";
    return {};
}

// The far edges are compared as row plus height and column plus width, so a rectangle that touches
// the outer border still counts as inside, and so does one of equal size.
bool inside(const Unit& inner, const Unit& outer) {
    return inner.row >= outer.row && inner.column >= outer.column &&
           inner.row + inner.height <= outer.row + outer.height &&
           inner.column + inner.width <= outer.column + outer.width;
}

// An empty text counts as blank too, so a panel without any text passes.
bool blankText(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Checks the places where the commands write over the diskette pictures: the file columns, the
// transfer window and the path of the FORMAT sweep. The order of the parts matters, since the
// later ones use B's file panel, which the first loop has shown to exist.
std::string picturesCheck(const ModuleData& data) {
    // The file columns of drawDiskFiles: 18 characters from row 15 every second row to 23.
    const struct {
        int picture, files, column;
    } disks[] = {{pictureA, pictureAFiles, filesColumnA}, {pictureB, pictureBFiles, filesColumnB}};
    for (const auto& d : disks) {
        const Unit* picture = findUnit(data, d.picture);
        const Unit* files = findUnit(data, d.files);
        if (!picture || !files) return "the diskette pictures (units 79/125, 80/126) are missing";
        // Nine rows from row 15 reach row 23, which holds five names with a free row between them:
        // 15, 17, 19, 21 and 23.
        const Unit column{filesFirstRow, d.column, 9, 18};
        if (!inside(column, *files) || !blankText(unitText(data, d.files)) ||
            files->background != 0)
            return unitName(d.files) +
                   " must be a blank black panel around rows 15 to 23, columns " +
                   std::to_string(d.column) + " to " + std::to_string(d.column + 17) +
                   ", where the file names are written";
        // showLessonUnit draws the picture first and the file panel over it, so a panel reaching
        // outside would cut into whatever stands beside the picture.
        if (!inside(*files, *picture))
            return unitName(d.files) + " must lie inside " + unitName(d.picture);
    }
    // No null test is needed here: this is B's file panel, and the loop above has already returned
    // if it was missing. Ten rows from 14 end at 23, and 25 columns from 53 end at 77.
    const Unit* panelB = findUnit(data, 126);
    if (panelB->row != 14 || panelB->column != 53 || panelB->height != 10 || panelB->width != 25)
        return "unit 126 must be rows 14 to 23, columns 53 to 77: DISKCOPY blanks exactly that";
    // The transfer window, row 18, columns 37 to 42.
    for (const int number : {110, 111}) {
        const Unit* frame = findUnit(data, number);
        if (!frame) return unitName(number) + " is missing";
        // The transfer window is one row of six cells, columns 37 to 42, and must lie wholly
        // within the frame.
        if (!inside(Unit{18, 37, 1, 6}, *frame))
            return unitName(number) + " must frame the transfer window (row 18, columns 37 to 42)";
        const std::string text = unitText(data, number);
        // The text holds the unit row by row, so the index is the full rows above plus the cells
        // to the left. For a frame at row 16, column 30, 20 wide, that is 2 * 20 + 7 = 47.
        const auto at =
            static_cast<std::size_t>((18 - frame->row) * frame->width + 37 - frame->column);
        if (!blankText(text.substr(at, 6)))
            return unitName(number) + " must leave the transfer window blank";
    }
    // The sweeps: one row drawn over nine rows, 23 columns to the right, inside B's panel.
    for (const int number : {96, 97, 98}) {
        const Unit* sweep = findUnit(data, number);
        if (!sweep) return unitName(number) + " is missing";
        // A strip of width w takes 23 positions, shifted by 0 to 22 columns, and so touches w + 22
        // columns. In B's panel of 25 columns a strip starting at column 53 can be at most 3 wide,
        // and its first row must be 14 or 15 for nine rows to end by row 23.
        if (sweep->height != 1 ||
            !inside(Unit{sweep->row, sweep->column, 9, sweep->width + 22}, *panelB))
            return unitName(number) +
                   " must be one row that sweeps nine rows and 23 columns inside unit 126";
    }
    return {};
}

// Guards the units that the animations draw over one another, and the lesson units that the prompt
// pages count through. Nothing is erased between two frames, so the shapes of the units themselves
// have to do that work.
std::string animationCheck(const ModuleData& data) {
    // Units drawn in turn over one another must share their rectangle.
    const std::pair<int, int> sameRectangle[] = {{15, 68},   {15, 69},   {15, 70},   {65, 31},
                                                 {66, 32},   {89, 92},   {90, 93},   {91, 94},
                                                 {104, 107}, {105, 108}, {106, 109}, {63, 64}};
    // With unequal rectangles, the larger frame would leave its rim on the screen while the
    // smaller one is shown.
    for (const auto& [a, b] : sameRectangle) {
        const Unit* ua = findUnit(data, a);
        const Unit* ub = findUnit(data, b);
        // Names the first of the two that is missing; if both are, the second is reported once the
        // first has been supplied.
        if (!ua || !ub) return unitName(!ua ? a : b) + " is missing";
        if (ua->row != ub->row || ua->column != ub->column || ua->height != ub->height ||
            ua->width != ub->width)
            return unitName(a) + " and " + unitName(b) + " take turns: they need one rectangle";
    }
    // The drifting units move 20 columns left and wipe their own trail with a blank column.
    for (const int number : {22, 23, 24}) {
        const Unit* u = findUnit(data, number);
        if (!u) return unitName(number) + " is missing";
        const std::string text = unitText(data, number);
        // The largest shift is 20, so a unit in column 21 ends in column 1 and one in column 20
        // would fall off the screen. The last blank is the eraser: a row of five cells at column
        // 30 covers 30 to 34, the next covers 29 to 33, and cell 34 stays as the earlier row left
        // it, which must be blank.
        if (u->height != 1 || u->column <= 20 || text.empty() || text.back() != ' ')
            return unitName(number) +
                   " must be one row, right of column 20, ending in a blank column";
    }
    // The prompt pages count their lesson units from 54 in unitNumber, which readUnit moves
    // to a unit's link: the window's scroll reads the unit again, and page 23, drawn whole
    // when the learner comes back, leaves unitNumber at its last unit, which must be its own
    // lesson unit 59.
    for (int number = firstPromptUnit; number <= lastPromptUnit; ++number) {
        const Unit* u = findUnit(data, number);
        if (!u || u->textLink > 0)
            return unitName(number) + " must be a lesson unit without a link";
    }
    const auto page23 = data.pages.find(lastPromptPage);
    // The test for an empty list has to stand before back(), which may not be called on one.
    if (page23 == data.pages.end() || page23->second.empty() ||
        page23->second.back() != lastPromptUnit)
        return "page 23 must end with unit 59, the lesson unit of the last prompt page";
    return {};
}

std::string lessonAreaCheck(const ModuleData& data) {
    // These are the same numbers that dosList gives through lesson(). A new answer unit belongs in
    // both: there for its presence and size, here for its position.
    constexpr int lessonUnits[] = {53,  54,  55,  56,  57,  58,  59,  71,  72,  73,  74,
                                   75,  76,  77,  78,  79,  80,  95,  96,  97,  98,  99,
                                   101, 103, 110, 111, 112, 113, 114, 115, 116, 117, 118,
                                   119, 120, 121, 122, 123, 125, 126, 166};
    for (const int number : lessonUnits) {
        const Unit* u = findUnit(data, number);
        // Only the top row is tested, so a unit starting in row 11 fails and one in row 12 passes.
        // A missing unit is passed over here, as it has its own entry in dosList.
        if (u && u->row < lessonRow)
            return unitName(number) + " must lie in the lesson area, rows 12 to 25: it is shown"
                                      " there after the area is blanked";
    }
    return {};
}

// Lesson and answer units: inside the lesson area, which is blanked before each.
constexpr Requirement lesson(int number, const char* why) {
    // The limits 14 and 80 are the size of the lesson area, rows 12 to 25 over the full width.
    // They bound the unit's size but not its place, which lessonAreaCheck tests.
    return {Kind::unit, number, 1, 14, 1, 80, 0, 0, 0, why};
}
// The zeros stand where lesson() gives its size limits, for units that may lie anywhere on the
// screen.
constexpr Requirement unit(int number, const char* why) {
    return {Kind::unit, number, 0, 0, 0, 0, 0, 0, 0, why};
}
// The entry count is 1 where the code relies on the page's own table. It is 0 for pages 8 and 17
// to 22, which are drawn without showPage, and for the text pages 2 to 5, which show units 163 to
// 165 besides their table.
constexpr Requirement page(int number, int entries, const char* why) {
    return {Kind::page, number, 0, 0, 0, 0, entries, 0, 0, why};
}

// Has an entry for pages 1 to 23, the ones runPage handles, and for the units the code draws by
// number. When a page starts to draw another unit by number, it needs a line here. The message
// units are left out because messagesCheck goes through them itself.
constexpr Requirement dosList[] = {
    page(1, 1, "plain page"),
    page(2, 0, "text page under units 163 to 165"),
    page(3, 0, "text page under units 163 to 165"),
    page(4, 0, "text page under units 163 to 165"),
    page(5, 0, "text page under units 163 to 165"),
    page(6, 1, "explanation page"),
    page(7, 1, "explanation page with the drive-light cycle"),
    page(8, 0, "drawn by its animation, not from the table"),
    page(9, 1, "explanation page with blinking units"),
    page(10, 1, "explanation page with blinking units"),
    page(11, 1, "explanation page with blinking units"),
    page(12, 1, "plain page"),
    page(13, 1, "page with the two-frame animation"),
    page(14, 1, "plain page"),
    page(15, 1, "the Ctrl+Alt+Del page"),
    page(16, 1, "the DATE page"),
    page(17, 0, "the TIME page"),
    page(18, 0, "the page that opens the prompt"),
    page(19, 0, "prompt page"),
    page(20, 0, "prompt page"),
    page(21, 0, "prompt page"),
    page(22, 0, "prompt page"),
    page(23, 1, "prompt page, drawn whole when coming back"),
    unit(15, "shown when an animated page is left"),
    unit(21, "page 8"),
    unit(22, "page 8 drift"),
    unit(23, "page 8 drift"),
    unit(24, "page 8 drift"),
    unit(25, "page 8"),
    unit(26, "page 8"),
    unit(60, "page 8"),
    unit(61, "page 8"),
    unit(62, "page 8: drive B's right edge, drawn over the drifting diskette"),
    unit(67, "page 8: the system unit's right edge, drawn over the drifting diskette"),
    unit(63, "page 8 blink"),
    unit(64, "page 8 blink"),
    unit(31, "page 9 blink"),
    unit(32, "page 9 blink"),
    unit(65, "page 9 blink"),
    unit(66, "page 9 blink"),
    unit(68, "page 7 cycle"),
    unit(69, "page 7 cycle"),
    unit(70, "page 7 cycle"),
    unit(89, "pages 10, 11 blink"),
    unit(90, "pages 10, 11 blink"),
    unit(91, "pages 10, 11 blink"),
    unit(92, "pages 10, 11 blink"),
    unit(93, "pages 10, 11 blink"),
    unit(94, "pages 10, 11 blink"),
    unit(104, "page 13 frame"),
    unit(105, "page 13 frame"),
    unit(106, "page 13 frame"),
    unit(107, "page 13 frame"),
    unit(108, "page 13 frame"),
    unit(109, "page 13 frame"),
    unit(124, "page 13"),
    unit(163, "pages 2 to 5"),
    unit(164, "pages 2 to 5"),
    unit(165, "pages 2 to 5"),
    lesson(53, "the TIME page's lesson"),
    lesson(54, "prompt page 18"),
    lesson(55, "prompt page 19"),
    lesson(56, "prompt page 20"),
    lesson(57, "prompt page 21"),
    lesson(58, "prompt page 22"),
    lesson(59, "prompt page 23"),
    lesson(71, "invalid date"),
    lesson(72, "invalid time"),
    lesson(73, "DIR listed files"),
    lesson(74, "DIR found nothing"),
    lesson(75, "invalid drive"),
    lesson(76, "not a command"),
    lesson(77, "FORMAT B:"),
    lesson(78, "FORMAT A: refused"),
    lesson(79, "diskette A"),
    lesson(80, "diskette B"),
    lesson(125, "diskette A's files"),
    lesson(126, "diskette B's files"),
    lesson(95, "FORMAT: B has no files"),
    lesson(96, "FORMAT sweep"),
    lesson(97, "FORMAT sweep"),
    lesson(98, "FORMAT sweep"),
    lesson(99, "FORMAT done on B"),
    lesson(101, "FORMAT ended"),
    lesson(103, "known but not simulated"),
    lesson(166, "a drive name alone: the practice keeps to drive A"),
    lesson(110, "transfer from A"),
    lesson(111, "transfer from B"),
    lesson(112, "COPY: no source"),
    lesson(113, "COPY: no file fits"),
    lesson(114, "COPY onto itself"),
    lesson(115, "COPY: no space"),
    lesson(116, "COPY on B itself"),
    lesson(117, "COPY on A itself"),
    lesson(118, "DISKCOPY"),
    lesson(119, "DISKCOPY"),
    lesson(120, "DISKCOPY"),
    lesson(121, "DISKCOPY another?"),
    lesson(122, "DISKCOPY ended"),
    lesson(123, "DISKCOPY: wrong drives"),
};

// These hold the rules that a single entry of dosList cannot express, because they compare units
// with one another or look into their texts.
constexpr RequirementCheck dosChecks[] = {messagesCheck, picturesCheck, animationCheck,
                                          lessonAreaCheck};

// Pages 6 to 11 turn into one another without clearing the screen: each blanks the right-hand
// panel and the bottom band and draws the rest of its picture over what the page before left.
constexpr ScreenArea sidePanels[] = {{5, 43, 12, 37}, {17, 1, 9, 80}};
// What each page's animation draws besides its table: page 7's drive light, off again at the
// end of every cycle (unit 15), page 9's drive names, and page 8, which draws no table: its
// diskette drifting 20 columns to the left over the system unit of the page before, the texts
// it ends with and the blinking light.
constexpr DrawnUnit page7Animation[] = {{15}};
// Both states of the drive names are listed, since blinkUnits draws the two in turn, followed by
// unit 15, which it draws when a page key ends it.
constexpr DrawnUnit page9Animation[] = {{65}, {66}, {31}, {32}, {15}};
// The second number is the farthest shift to the left. It follows from the loop in page8Drift:
// unit 22 stops at 19 and units 23 and 24 at 20, so a change to that loop changes these numbers.
constexpr DrawnUnit page8Drawing[] = {{21}, {22, 19}, {23, 20}, {24, 20}, {60}, {61},
                                      {62}, {67}, {25}, {26}, {63}, {64}, {15}};
// Page 8 keeps the system unit (unit 11, with drive A's light off) that the page before drew.
constexpr DrawnUnit page7BesidesSystemUnit[] = {{18}, {19}, {20}, {12}};
// Page 9's picture listed by hand, so that unit 11 can be left out: page 8 needs it to stay. The
// four units of the blink are added because they are not cleared away by a fresh screen.
constexpr DrawnUnit page9BesidesSystemUnit[] = {{27}, {28}, {33}, {12}, {65}, {66}, {31}, {32}};
// Units a page draws in addition to its table, which cover what the page before left in the same
// place.
constexpr int page7Draws[] = {15};
constexpr int page9Draws[] = {15};
// Page 8 has no table to draw, so this list is its whole picture, with the drifting units named
// without their shifts.
constexpr int page8Draws[] = {21, 22, 23, 24, 60, 61, 62, 67, 25, 26, 63, 64};
constexpr const char* sideBySide = "pages 6 to 11 blank only the side panels between them";
// One entry describes one step between two pages: what the old page leaves, what is blanked, and
// what the new page draws over it. Where leavesTable is false, leftUnits stands in for the old
// page's table. Steps that clear the whole screen have no entry, such as 5 to 6, 11 back to 10 and
// 12 back to 11. If a page stops or starts clearing the screen in runPage, this table must follow.
constexpr PageEntry dosEntries[] = {
    {.fromPage = 6, .toPage = 7, .cleared = sidePanels, .drawnUnits = page7Draws,
     .why = sideBySide},
    {.fromPage = 7, .leftUnits = page7Animation, .toPage = 6, .cleared = sidePanels,
     .why = sideBySide},
    {.fromPage = 7, .leavesTable = false, .leftUnits = page7BesidesSystemUnit, .toPage = 8,
     .cleared = sidePanels, .drawsTable = false, .drawnUnits = page8Draws, .why = sideBySide},
    {.fromPage = 8, .leavesTable = false, .leftUnits = page8Drawing, .toPage = 7,
     .cleared = sidePanels, .drawnUnits = page7Draws,
     .why = "the drifting diskette may be anywhere on its way when the page is left"},
    {.fromPage = 8, .leavesTable = false, .leftUnits = page8Drawing, .toPage = 9,
     .cleared = sidePanels, .drawnUnits = page9Draws,
     .why = "the drifting diskette may be anywhere on its way when the page is left"},
    {.fromPage = 9, .leavesTable = false, .leftUnits = page9BesidesSystemUnit, .toPage = 8,
     .cleared = sidePanels, .drawsTable = false, .drawnUnits = page8Draws,
     .why = "page 9's drive names are left lit in either state"},
    {.fromPage = 9, .leftUnits = page9Animation, .toPage = 10, .cleared = sidePanels,
     .why = sideBySide},
    {.fromPage = 10, .toPage = 9, .cleared = sidePanels, .drawnUnits = page9Draws,
     .why = sideBySide},
    {.fromPage = 10, .toPage = 11, .cleared = sidePanels, .why = sideBySide},
};
} // namespace

// Joins the three kinds of rules under module number 6: single pages and units, relations between
// them, and steps between pages. The arrays have static storage, so the result may refer to them
// for as long as the program runs.
ModuleRequirements dosRequirements() {
    return {6, dosList, dosChecks, dosEntries};
}

} // namespace pcp::course
