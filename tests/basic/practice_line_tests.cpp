// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "basic/basic_rig.h"

namespace pcp::course {
namespace {

using testing::BasicRig;
using testing::keyChar;
using testing::keyExt;

// Checks the practice line from the inside out: splitting a line into words, finding the command,
// editing keys, and then whole lines with their effect on the screen. The scanner reads
// ed.inputResult and leaves its word in bs.currentWord, which the look-up turns into
// bs.commandIndex. A scan starts at the beginning of the line when continueScan is false and goes
// on from the last word when it is true. The editor tests call readPracticeLine directly, so they
// must prepare the input state that runPracticeLine would otherwise handle.
TEST(BasicWordScanner, SplitsLinesAtBlanksAndQuotationMarks) {
    struct Case {
        std::string line;
        std::vector<std::string> words; // the command word, then each parameter scan
    };
    // A quotation mark ends a word and stays on it, while a blank ends a word and is dropped. A
    // blank at the very end of the line is kept: "LIST " is one word with its blank, and "run  "
    // gives RUN and then a single blank. Letters become capitals, but the byte 0xE9 passes through
    // unchanged.
    const std::vector<Case> cases = {
        {"LIST", {"LIST", ""}},
        {"list", {"LIST", ""}},
        {"LIST ", {"LIST ", ""}},
        {"LOAD\"CLOCK\"", {"LOAD\"", "CLOCK\"", ""}},
        {"LOAD\"CLOCK", {"LOAD\"", "CLOCK", ""}},
        {"RUN \"CLOCK\"", {"RUN", "\"", "CLOCK\"", ""}},
        {"run  ", {"RUN", " ", ""}},
        {"40 goto 20", {"40", "GOTO", "20", ""}},
        {"  LIST", {"LIST", ""}},
        {"X", {"X", ""}},
        {"LOAD\"CLOCK \"", {"LOAD\"", "CLOCK", "\"", ""}},
        {"A\"\"B", {"A\"", "\"", "B", ""}},
        {"\xE9t\xE9", {"\xE9T\xE9", ""}},
    };
    for (const Case& c : cases) {
        BasicRig rig;
        rig.course.ed.inputResult = c.line;
        std::vector<std::string> got;
        rig.basic.bs.continueScan = false;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            rig.basic.nextBasicWord();
            got.push_back(rig.basic.bs.currentWord);
            rig.basic.bs.continueScan = true;
        }
        EXPECT_EQ(got, c.words) << "line [" << c.line << "]";
    }
}

TEST(BasicWordScanner, PastTheEndGivesEmptyWordsForEver) {
    BasicRig rig;
    rig.course.ed.inputResult = "RUN";
    rig.basic.nextBasicWord();
    rig.basic.bs.continueScan = true;
    // Three hundred scans go well beyond the end of any line of up to 255 characters, so a
    // position that kept growing or wrapped round would show.
    for (int i = 0; i < 300; ++i) {
        rig.basic.nextBasicWord();
        ASSERT_EQ(rig.basic.bs.currentWord, "") << "scan " << i;
    }
}

TEST(BasicCommandLookUp, FindsTheTwelveSlotsAndNothingElse) {
    // Words are compared as five characters, padded or cut: LLISTING becomes LLIST and is found,
    // while "LIST," already has five and fits no key. Slot 13 means not found. The entry OAD"S is
    // what would straddle LOAD" and SAVE" if the keys stood end to end, and it must not match.
    const std::vector<std::pair<std::string, int>> cases = {
        {"LIST", 1},  {"LIST ", 1}, {"RUN", 2},      {"RUN\"", 3},  {"LOAD\"", 4},  {"SAVE\"", 5},
        {"CONT", 6},  {"LLIST", 7}, {"LLISTING", 7}, {"40", 8},     {"LOAD", 9},    {"SAVE", 10},
        {"GOTO", 11}, {"20", 12},   {"LISTX", 13},   {"LIST,", 13}, {"", 13},       {" ", 13},
        {"10", 13},   {"RU", 13},   {"CONT ", 6},    {"40 ", 8},    {"OAD\"S", 13},
    };
    for (const auto& [word, slot] : cases) {
        BasicRig rig;
        rig.basic.bs.currentWord = word;
        rig.basic.lookUpBasicCommand();
        EXPECT_EQ(rig.basic.bs.commandIndex, slot) << "word [" << word << "]";
        EXPECT_EQ(rig.basic.bs.commandKey.size(), 5u);
    }
}

// The buffer and the screen are compared separately because practiceRow drops trailing blanks, so
// "AB " in the buffer appears as "AB".
struct EditCase {
    const char* name;
    std::vector<uint16_t> keys; // Enter is added
    std::string buffer;
    std::string screen; // row 19 from column 7
};

TEST(PracticeEditor, KeysEditTheLineAsTheyShowIt) {
    const uint16_t left = keyExt(testing::scanLeft), right = keyExt(testing::scanRight),
                   ins = keyExt(testing::scanIns), del = keyExt(testing::scanDel),
                   bs = keyChar(testing::keyBackspace);
    const auto chars = [](const char* s) {
        std::vector<uint16_t> v;
        for (; *s; ++s)
            v.push_back(keyChar(static_cast<uint8_t>(*s)));
        return v;
    };
    const auto join = [](std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The cursor starts at column 7, so after two letters it stands at column 9 and two left
    // arrows bring it back to the first. A right arrow adds a blank to the end of the buffer even
    // when it moves inside the text, as the case with AB shows.
    const std::vector<EditCase> cases = {
        {"typing", chars("RUN"), "RUN", "RUN"},
        {"overtype", join(chars("RUX"), {left, keyChar('N')}), "RUN", "RUN"},
        {"insert", join(chars("RN"), {left, ins, keyChar('U')}), "RUN", "RUN"},
        {"left stops at column 7", join(chars("AB"), {left, left, left, keyChar('X')}), "XB", "XB"},
        {"right adds a blank at the end", join(chars("AB"), {left, left, right}), "AB ", "AB"},
        {"del removes under the cursor", join(chars("ABC"), {left, left, del}), "AC", "AC"},
        {"del after the end changes nothing", join(chars("ABC"), {del}), "ABC", "ABC"},
        {"del on the first blank empties the line", {del}, "", ""},
        {"backspace removes to the left", join(chars("ABC"), {bs}), "AB", "AB"},
        {"backspace inside", join(chars("ABC"), {left, bs}), "AC", "AC"},
        {"backspace at column 7 removes under the cursor",
         join(chars("ABC"), {left, left, left, bs}), "BC", "BC"},
        {"control and high keys ignored", join(chars("A"), {keyChar(9), keyChar(200), keyChar(27)}),
         "A", "A"},
        {"other extended keys ignored", join(chars("A"), {keyExt(72), keyExt(71), keyExt(59)}), "A",
         "A"},
        {"editing key ends insert", join(chars("AC"), {left, ins, left, right, keyChar('B')}),
         "AB ", "AB"},
    };
    for (const EditCase& c : cases) {
        BasicRig rig;
        rig.practiceAt(6, 19);
        std::vector<uint16_t> keys = c.keys;
        keys.push_back(keyChar(testing::keyEnter));
        rig.keys(keys);
        rig.runFor(3, [&] {
            rig.course.ed.inputDone = false;
            // An empty line is held as one blank, which is why Del alone can turn it into an empty
            // string.
            rig.course.ed.inputBuffer = " ";
            while (!rig.course.ed.inputDone)
                rig.basic.readPracticeLine();
        });
        EXPECT_EQ(rig.course.ed.inputBuffer, c.buffer) << c.name;
        EXPECT_EQ(rig.practiceRow(19), c.screen) << c.name;
        // The insert case leaves the mode on until Enter, so this also shows that Enter switches
        // it off.
        EXPECT_FALSE(rig.basic.bs.insertMode) << c.name;
    }
}

TEST(PracticeEditor, TypingPastColumn76KeepsReplacingItsCharacter) {
    BasicRig rig;
    rig.practiceAt(6, 19);
    // The area has 70 cells, columns 7 to 76. The seventieth letter lands in column 76 and the
    // cursor stays there, so X, Y and Z replace one another in that cell.
    rig.type(std::string(70, 'a') + "XYZ", false);
    rig.runFor(3, [&] {
        // No Enter is sent, so the loop has no end of its own; the time limit of runFor stops it.
        for (;;)
            rig.basic.readPracticeLine();
    });
    EXPECT_EQ(rig.course.ed.inputBuffer, std::string(69, 'a') + "Z");
    EXPECT_EQ(rig.course.ed.inputColumn, 76);
    EXPECT_EQ(rig.pc.video.charAt(19, 76), 'Z');
    EXPECT_EQ(rig.pc.video.charAt(19, 77), ' ');
}

TEST(PracticeEditor, InsertIntoAFullLineDropsItsLastCharacter) {
    struct Case {
        int length;
        std::size_t expected;
    };
    // A line of 69 characters already counts as full: inserting into 68 gives 69, but inserting
    // into 69 still gives 69 because the last character is dropped.
    for (const Case c : {Case{70, 70}, Case{69, 69}, Case{68, 69}, Case{10, 11}}) {
        BasicRig rig;
        rig.practiceAt(6, 19);
        std::string line;
        for (int i = 0; i < c.length; ++i)
            line += static_cast<char>('a' + i % 26);
        rig.type(line, false);
        // The count brings the cursor to column 10, under the fourth character. With 70 characters
        // it waits at column 76, as it does with 69, hence the limit: 76 - 66 = 10. With 10
        // characters it is 17 - 7 = 10.
        std::vector<uint16_t> keys(static_cast<std::size_t>(std::min(c.length, 69)) - 3,
                                   keyExt(testing::scanLeft));
        keys.push_back(keyExt(testing::scanIns));
        keys.push_back(keyChar('#'));
        rig.keys(keys);
        rig.runFor(5, [&] {
            for (;;)
                rig.basic.readPracticeLine();
        });
        const std::string& buffer = rig.course.ed.inputBuffer;
        EXPECT_EQ(buffer.size(), c.expected) << "length " << c.length;
        EXPECT_EQ(buffer.substr(0, 5), line.substr(0, 3) + "#" + line.substr(3, 1))
            << "length " << c.length;
        EXPECT_EQ(rig.basic.bs.insertMode, true);
        EXPECT_EQ(rig.pc.video.cursor().startLine, 4) << "insert cursor shape";
        EXPECT_EQ(rig.pc.video.charAt(19, 77), ' ') << "length " << c.length;
    }
}

TEST(PracticeEditor, RightArrowsNeverGrowTheLinePastAString) {
    BasicRig rig;
    rig.practiceAt(6, 19);
    std::vector<uint16_t> keys;
    // Each pair returns the cursor to where it was, so the line grows only through the blanks that
    // the right arrows add. Three hundred of them would pass 255, where the growth must stop.
    for (int i = 0; i < 300; ++i) {
        keys.push_back(keyExt(testing::scanRight));
        keys.push_back(keyExt(testing::scanLeft));
    }
    rig.keys(keys);
    rig.runFor(8, [&] {
        for (;;)
            rig.basic.readPracticeLine();
    });
    EXPECT_EQ(rig.course.ed.inputBuffer.size(), 255u);
}

TEST(PracticeLine, FunctionKeysTypeTheirTexts) {
    struct Case {
        std::vector<uint16_t> keys;
        std::string line; // what stands on row 19
        bool done;
    };
    const std::vector<Case> cases = {
        {{keyExt(testing::scanF2)}, "RUN", true},
        {{keyExt(testing::scanF1)}, "LIST", false},
        {{keyExt(testing::scanF3)}, "LOAD\"", false},
    };
    for (const Case& c : cases) {
        BasicRig rig;
        // The keys have no texts to type until this call has set them.
        rig.course.setBasicFunctionKeys();
        rig.practiceAt(6, 19);
        rig.keys(c.keys);
        rig.runFor(2, [&] {
            rig.course.ed.inputDone = false;
            rig.course.ed.inputBuffer = " ";
            while (!rig.course.ed.inputDone)
                rig.basic.readPracticeLine();
        });
        EXPECT_EQ(rig.practiceRow(19), c.line);
        // The text of F2 includes its own Enter and finishes the line. The other two leave the
        // line open for more typing, and their loop runs until the time limit.
        EXPECT_EQ(rig.course.ed.inputDone, c.done) << c.line;
    }
}

TEST(PracticeLine, BlankAndUnknownLinesGetTheExplanationAndANewRowOnly) {
    // GOTO and 20 have slots in the look-up, but they count only as words after 40; at the start
    // of a line they are treated like an unknown command.
    for (const std::string line :
         {"", "   ", "LISTX", "LIST,", "10 CLS", "GOTO 20", "20", "HELLO"}) {
        BasicRig rig;
        rig.practiceAt(7, 18);
        rig.runLine(line);
        EXPECT_EQ(rig.lessonUnit(), 30) << "[" << line << "]";
        EXPECT_TRUE(rig.basic.bs.feedbackShown) << "[" << line << "]";
        // One row down and nothing printed there: unlike an error answer, this case gives no
        // message and no Ok.
        EXPECT_EQ(rig.course.ed.inputRow, 19) << "[" << line << "]";
        EXPECT_EQ(rig.practiceRow(19), "") << "[" << line << "]";
        EXPECT_EQ(rig.comp.keyboard.bytes.mode, 1);
    }
}

TEST(PracticeLine, AnErrorOnRow22ScrollsTwiceAndKeepsTheAreaBlack) {
    BasicRig rig;
    rig.practiceAt(9, 22);
    // The page gets attribute 0x17 before the practice area is cleared to black, so a scroll that
    // used the wrong colour or went too wide can be seen.
    rig.course.setColours(7, 1, 1);
    rig.course.clearScreen();
    rig.basic.clearPracticeArea();
    rig.runLine("LOAD CLOCK");
    // Typed on row 22, the line has moved up two rows: the message and the Ok each needed a new
    // row when the area was already full to row 23.
    EXPECT_EQ(rig.practiceRow(20), "LOAD CLOCK");
    EXPECT_EQ(rig.practiceRow(21), "Type mismatch");
    EXPECT_EQ(rig.practiceRow(22), "Ok");
    EXPECT_EQ(rig.practiceRow(23), "");
    EXPECT_EQ(rig.course.ed.inputRow, 23);
    EXPECT_EQ(rig.course.ed.inputColumn, 7);
    EXPECT_EQ(rig.lessonUnit(), 27);
    for (int c = 7; c <= 76; ++c)
        ASSERT_EQ(rig.pc.video.cellAt(23, c).attr, 0x07) << c;
    EXPECT_EQ(rig.pc.video.cellAt(23, 77).attr, 0x17)
        << "the scroll stays inside the practice area";
}

TEST(PracticeLine, ANavigationKeyDropsTheLine) {
    BasicRig rig;
    rig.practiceAt(7, 18);
    rig.type("LIST", false);
    rig.actionAt(0.5, 1);
    rig.runFor(2, [&] { rig.basic.runPracticeLine(); });
    EXPECT_EQ(rig.course.st.pendingAction, 1);
    // The row has not moved and no explanation was drawn, so LIST was neither answered nor treated
    // as a finished line.
    EXPECT_EQ(rig.course.ed.inputRow, 18);
    EXPECT_EQ(rig.lessonUnit(), 0);
    EXPECT_EQ(rig.comp.keyboard.bytes.mode, 1);
}

TEST(FunctionKeyLine, ShowsTheKeysOnRow25AndBlanksItWhenOff) {
    BasicRig rig;
    rig.course.setColours(7, 1, 1);
    rig.basic.keyLineOn();
    const std::string on = rig.row(25);
    // A key takes eight columns: its digit, six for the text and a gap. Key 6 therefore starts at
    // string position 5 * 8 = 40, and key 10, shown as 0, at 9 * 8 = 72.
    EXPECT_EQ(on.substr(0, 16), "1LIST   2RUN\x1b   ");
    EXPECT_EQ(on.substr(72, 8), "0SCREEN ");
    EXPECT_EQ(on.substr(40, 8), "6,\"LPT1 ");
    // The digit in column 1 and the gap in column 8 are light on black, with the text between them
    // reversed.
    EXPECT_EQ(rig.pc.video.cellAt(25, 1).attr, 0x07);
    EXPECT_EQ(rig.pc.video.cellAt(25, 2).attr, 0x70);
    EXPECT_EQ(rig.pc.video.cellAt(25, 8).attr, 0x07);
    EXPECT_EQ(rig.pc.video.currentAttribute(), 0x17) << "page colours afterwards";
    rig.basic.keyLineOff();
    EXPECT_EQ(rig.row(25), std::string(80, ' '));
    EXPECT_EQ(rig.pc.video.cellAt(25, 2).attr, 0x17);
    // Switching the line off also empties the key texts, not just the row on the screen.
    EXPECT_TRUE(rig.pc.functionKeys[0].empty());
}

} // namespace
} // namespace pcp::course
