// SPDX-License-Identifier: GPL-2.0-or-later
// The moving dots of pages 2 and 3: trails of dots run along the light bands of the picture,
// and two parts of the picture change by showing display units in turn. The bands' cells are
// fixed; the picture in the course data is drawn to fit them. The pictured monitor shows the
// PC's time of day, as the pictured program prints it.
#include "course/basic/basic_module.h"

namespace pcp::course {

namespace {
constexpr char dot = static_cast<char>(248);
constexpr uint8_t bandAttribute = platform::makeAttribute(0, 7);
constexpr int groupLengths[] = {5, 3, 5, 2, 5, 3, 4, 5, 3, 5, 2, 5};
// Where the monitor's frames (units 41 to 47) leave room for the time.
constexpr int monitorTimeRow = 3, monitorTimeColumn = 66;

std::string trail(const std::string& pattern, int before, int after) {
    return std::string(static_cast<std::size_t>(before), ' ') + pattern +
           std::string(static_cast<std::size_t>(after), ' ');
}

// Every turn counter runs 1, 2, ..., 101 and starts again at 1.
void advance(int16_t& counter) {
    counter = counter > 100 ? 1 : static_cast<int16_t>(counter + 1);
}
} // namespace

void BasicModule::buildAnimation() {
    bs.dotPattern.clear();
    for (int group : groupLengths) {
        if (!bs.dotPattern.empty()) bs.dotPattern += "  ";
        bs.dotPattern.append(static_cast<std::size_t>(group), dot);
    }
    // 15 + 69 + 20 gives 104 characters, the start value of posA. The dots fill positions 16 to
    // 84, so streamA's first window (88 to 102) and its last (1 to 15) are both blank.
    bs.trailA = trail(bs.dotPattern, 15, 20);
    bs.trailB1 = trail(bs.dotPattern, 6, 12);
    bs.trailB2 = trail(bs.dotPattern, 5, 16);
    bs.trailC1 = trail(bs.dotPattern, 20, 20);
    bs.trailC2 = trail(bs.dotPattern, 41, 6);
    bs.trailD1 = trail(bs.dotPattern, 7, 7);
    bs.trailD2 = trail(bs.dotPattern, 11, 7);
    bs.trailD3 = trail(bs.dotPattern, 21, 9);
    bs.animationTurn = 1;
    bs.stepA = 1;
    bs.posA = 104;
    bs.tickB = 0;
    bs.stepB = 1;
    bs.upperB = 81;
    bs.lowerB = 1;
    bs.tickC = 0;
    bs.stepC = 1;
    bs.posC = 109;
    bs.tickD = 0;
    bs.stepD = 1;
    bs.posD = 83;
    bs.tickE = 0;
    bs.offsetE = 0;
    bs.tickF = 0;
    bs.offsetF = 0;
}

void BasicModule::printBand(const std::string& trailText, int position, int row, int column,
                            int cells) {
    const std::string text = basic_text::mid(trailText, position, cells);
    if (!text.empty()) c_.pc.video.putText(row, column, text, bandAttribute);
}

void BasicModule::printBandCell(const std::string& trailText, int position, int row, int column) {
    const char ch = basic_text::at(trailText, position);
    if (ch != '\0') c_.pc.video.putText(row, column, std::string(1, ch), bandAttribute);
}

void BasicModule::animationStep() {
    streamA();
    switch (bs.animationTurn) {
    case 1:
    case 4:
        streamC();
        break;
    case 2:
    case 6:
        streamD();
        break;
    case 3:
        streamE();
        break;
    case 5:
        streamB();
        break;
    case 7:
        streamF();
        break;
    default:
        break;
    }
    bs.animationTurn = bs.animationTurn >= 7 ? 1 : static_cast<int16_t>(bs.animationTurn + 1);
    ++bs.stepA;
    // The time of day, not a time held in the frames: fixed frames shown in turn would make
    // the clock go back at every new round. Printed on each step, in the frame's colours, so
    // a frame just shown never stands without it and the seconds count as they pass.
    auto& video = c_.pc.video;
    video.putText(monitorTimeRow, monitorTimeColumn, currentTime(),
                  video.cellAt(monitorTimeRow, monitorTimeColumn).attr);
}

void BasicModule::streamA() {
    if (bs.stepA > 88) {
        bs.stepA = 1;
        bs.posA = 104;
    }
    // Over 88 steps p falls from 88 to 1. A window that starts earlier in the trail shows the same
    // dots further right.
    const int p = bs.posA - 16;
    if (p > 0) printBand(bs.trailA, p, 10, 8, 15);
    --bs.posA;
    // Down the vertical band towards the corner: row 9 shows what enters row 10 next.
    for (int k = 1; k <= 4; ++k)
        if (p - k > 0) printBandCell(bs.trailA, p - k, 10 - k, 8);
}

void BasicModule::streamB() {
    advance(bs.tickB);
    // Only the first step of a run waits for a multiple of 12; once stepB is between 2 and 82 the
    // trail moves on every call.
    const bool idle = bs.stepB > 82 || bs.stepB == 1;
    if (bs.tickB % 12 != 0 && idle) return;
    if (bs.stepB > 82) {
        bs.stepB = 1;
        bs.upperB = 81;
        bs.lowerB = 1;
    }
    // The trail runs left along row 14, up through row 13 and right along row 12. The cell shown
    // on row 13 is at upperB, which becomes the first cell of row 12 on the next step.
    printBand(bs.trailB1, bs.upperB + 1, 12, 17, 6);
    if (bs.stepB != 82) printBandCell(bs.trailB1, bs.upperB, 13, 17);
    printBand(bs.trailB2, bs.lowerB, 14, 17, 6);
    ++bs.lowerB;
    --bs.upperB;
    ++bs.stepB;
}

void BasicModule::streamC() {
    advance(bs.tickC);
    const bool idle = bs.stepC > 93 || bs.stepC == 1;
    if (bs.tickC % 6 != 0 && idle) return;
    if (bs.tickD % 3 == 1) return;
    if (bs.stepC > 93) {
        bs.stepC = 1;
        bs.posC = 109;
    }
    const int p = bs.posC - 19;
    if (p > 0) printBand(bs.trailC1, p, 12, 52, 18);
    --bs.posC;
    // As p falls, q rises from 19 to 111 and the dots climb column 69 from row 11 to row 7. The
    // last three steps have p at 0 or below: the row is finished, but the column still needs them
    // to run blank.
    const int q = 109 - p;
    for (int k = 0; k < 5; ++k)
        printBandCell(bs.trailC2, q + k, 7 + k, 69);
    ++bs.stepC;
}

void BasicModule::streamD() {
    advance(bs.tickD);
    const bool idle = bs.stepD > 87 || bs.stepD == 1;
    if (bs.tickD % 8 != 0 && idle) return;
    if (bs.stepD > 87) {
        bs.stepD = 1;
        bs.posD = 83;
    }
    const int p = bs.posD - 3;
    if (p > 0) printBand(bs.trailD1, p, 10, 52, 5);
    // The dots turn at column 56, from row 10 through row 9 into row 8, where the rising start
    // moves them left. The first dot reaches the corner at q = 11, row 9 at 12 and row 8 at 13.
    const int q = 83 - p;
    printBandCell(bs.trailD2, q, 9, 56);
    printBand(bs.trailD3, q + 3, 8, 50, 7);
    --bs.posD;
    ++bs.stepD;
}

void BasicModule::streamE() {
    advance(bs.tickE);
    if (bs.tickE % 4 != 0) return;
    if (bs.offsetE > 6) bs.offsetE = 0;
    c_.showUnit(static_cast<int16_t>(41 + bs.offsetE));
    ++bs.offsetE;
}

void BasicModule::streamF() {
    advance(bs.tickF);
    if (bs.tickF % 6 != 0) return;
    if (bs.offsetF > 5) bs.offsetF = 0;
    c_.showUnit(static_cast<int16_t>(48 + bs.offsetF));
    ++bs.offsetF;
}

} // namespace pcp::course
