// SPDX-License-Identifier: GPL-2.0-or-later
// A module 7 in memory: a small inline course whose units name themselves ("UNIT 30" on row
// 2 of the lesson area), the BASIC module over it, keys typed at set times, a printer.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "course/basic/basic_module.h"
#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::testing {

inline uint16_t keyChar(uint8_t c) {
    return c;
}
inline uint16_t keyExt(uint8_t scan) {
    return static_cast<uint16_t>(scan << 8);
}
inline constexpr uint8_t keyEnter = 13, keyBackspace = 8;
inline constexpr uint8_t scanLeft = 75, scanRight = 77, scanIns = 82, scanDel = 83, scanF1 = 59,
                         scanF2 = 60, scanF3 = 61;

class RecordingPrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override {
        if (status != platform::PrinterStatus::ok) return status;
        received.append(bytes.begin(), bytes.end());
        return status;
    }
    platform::PrinterStatus status = platform::PrinterStatus::ok;
    std::string received;
};

inline std::string basicTestSource() {
    std::string s = "module 7\n";
    // Lesson and explanation units fill the lesson area and say who they are.
    for (int u : {5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        const int row = (u == 5 || u == 6) ? 17 : 2;
        s += "unit " + std::to_string(u) + " at " + std::to_string(row) +
             ",3 size 1x20 colour 15 on 1\n|UNIT " + std::to_string(u) + "\n";
    }
    for (int u = 21; u <= 38; ++u)
        s += "unit " + std::to_string(u) + " at 2,3 size 1x20 colour 14 on 1\n|UNIT " +
             std::to_string(u) + "\n";
    for (int u = 41; u <= 53; ++u)
        s += "unit " + std::to_string(u) + (u <= 47 ? " at 1,40" : " at 1,45") +
             " size 1x2 colour 7 on 0\n|" + std::to_string(u) + "\n";
    s += "unit 54 at 19,7 size 1x24 colour 7 on 0\n|Bad command or file name\n";
    s += "unit 60 at 14,1 size 11x80 colour 7 on 1 blank\n";
    s += "unit 61 at 15,7 size 9x70 colour 7 on 0 blank\n";
    s += "unit 63 at 18,7 size 1x2 colour 7 on 0\n|A>\n";
    s += "unit 64 at 15,7 size 1x2 colour 7 on 0\n|Ok\n";
    s += "unit 70 at 1,1 size 16x80 colour 7 on 1 blank\n";
    s += "unit 201 at 1,1 size 1x20 colour 7 on 1\n|TITLE\n";
    s += "unit 202 at 2,1 size 1x20 colour 7 on 1\n|TICKER PAGE\n";
    s += "page 1: 201\npage 2: 70 5\npage 3: 70 6\npage 4: 9 60 61 63\npage 5: 60 61 63 10\n";
    s += "page 6: 11 64\npage 7: 12\npage 8: 13\npage 9: 14\npage 10: 15\npage 11: 16\n";
    s += "page 12: 17\npage 13: 60 61 19\npage 14: 202 18\npage 19: 201\n";
    return s;
}

struct BasicRig : CourseRig {
    course::BasicModule basic{course};
    RecordingPrinter printer;
    double nextKeyAt = 0.01;

    BasicRig() {
        addSource(basicTestSource());
        loadImages();
        course.st.pageCountTable = course::pageCounts;
        course.st.menuPageTable = course::menuPages;
        course.st.currentModule = 7;
        course.openModuleTextCall();
        course.loadModuleTables();
        basic.setUpModuleState();
        pc.printer.attach(&printer);
    }

    // Keys reach the BIOS buffer one every 10 ms from the start (or after the last ones).
    void keys(const std::vector<uint16_t>& words) {
        nextKeyAt = std::max(nextKeyAt, now() + 0.01);
        for (uint16_t k : words) {
            host.at(nextKeyAt, [k](platform::Pc& p) { p.bios.keyBuffer.push(k); });
            nextKeyAt += 0.01;
        }
    }
    void type(const std::string& text, bool enter = true) {
        std::vector<uint16_t> words;
        for (char c : text)
            words.push_back(keyChar(static_cast<uint8_t>(c)));
        if (enter) words.push_back(keyChar(keyEnter));
        keys(words);
    }
    void actionAt(double seconds, uint8_t which) {
        host.at(seconds, [this, which](platform::Pc&) { comp.keyboard.bytes.action = which; });
    }
    // A practice page ready for a line at row, as the page routines leave it.
    void practiceAt(int page, int row) {
        course.st.currentPage = static_cast<int16_t>(page);
        course.ed.inputRow = static_cast<int16_t>(row);
        course.ed.inputColumn = 7;
    }
    // One practice line typed and answered; stops after `seconds` of course time.
    void runLine(const std::string& text, double seconds = 5) {
        type(text);
        runFor(seconds, [&] { basic.runPracticeLine(); });
    }
    template <typename Fn> void runFor(double seconds, Fn&& fn) { runUntil(now() + seconds, fn); }
    double now() const { return static_cast<double>(pc.nowUs()) / 1e6; }
    // Text of the practice area's row r, columns 7 to 76, without trailing blanks.
    std::string practiceRow(int r) const {
        std::string s = row(r).substr(6, 70);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // The explanation unit standing in the lesson area (0 when none).
    int lessonUnit() const {
        const std::string r = row(2);
        if (r.substr(2, 5) != "UNIT ") return 0;
        return std::stoi(r.substr(7, 3));
    }
};

} // namespace pcp::testing
