// SPDX-License-Identifier: GPL-2.0-or-later
// Module 6 over a small course of its own: short recognisable messages, every lesson and
// answer unit a one-row "U<n>" at row 12, and the module set up as its entry does.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "course/dos/dos_module.h"
#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::testing {

inline std::string dosFixtureSource() {
    // Messages 1 to 36 (records 127 to 162) and the two file names (records 29, 30).
    static const std::array<const char*, 36> messages = {
        "DATE?",       "TIME IS",   "TIME?",       "HELLO4",   "HELLO5",   "BAD DATE",
        "BAD TIME",    "BAD DRIVE", "VOL A",       "VOL B",    "DIR OF",   "NOT FOUND",
        "FILES",       "FREE",      "BAD COMMAND", "INSERT",   "STRIKE",   "FMT...",
        " FMT...DONE", "TOTAL",     "AVAIL",       "AGAIN?",   "COPIED",   "NO SOURCE",
        "ONTO ITSELF", "NO SPACE",  "SOURCE A",    "TARGET B", "COPYING",  "COPY DONE",
        "COPY AGAIN?", "DATE IS",   "Y",           "UNUSED34", "UNUSED35", "UNUSED36"};
    std::string s = "module 6\n";
    const auto textUnit = [&s](int number, int row, int column, const std::string& text) {
        s += "unit " + std::to_string(number) + " at " + std::to_string(row) + "," +
             std::to_string(column) + " size 1x" + std::to_string(text.size()) +
             " colour 7 on 1\n|" + text + "\n";
    };
    using namespace course::dos;
    for (int k = 1; k <= 36; ++k)
        textUnit(messageRecord(k), 1, windowTextColumn, messages[static_cast<std::size_t>(k - 1)]);
    textUnit(fileName1Record, 1, windowTextColumn, "LETTER");
    textUnit(fileName2Record, 1, windowTextColumn, "BUDGET");
    for (int n : {15,  21,  22,  23,  24,  25,  26,  31,  32,  53,  54,  55,  56,  57,  58,
                  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,
                  74,  75,  76,  77,  78,  79,  80,  89,  90,  91,  92,  93,  94,  95,  99,
                  101, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                  117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 163, 164, 165, 166})
        textUnit(n, 12, 1, "U" + std::to_string(n));
    // The sweeps draw B's file rows.
    for (int n : {96, 97, 98})
        textUnit(n, 15, 53, "###");
    textUnit(200, 1, 1, "PAGE");
    for (int p = 1; p <= 22; ++p)
        s += "page " + std::to_string(p) + ": 200\n";
    s += "page 23: 200 59\npage 44: 200\n";
    return s;
}

struct DosRig : CourseRig {
    std::unique_ptr<course::dos::DosModule> dos;

    DosRig() {
        addSource(dosFixtureSource());
        loadImages();
        course.st.pageCountTable = course::pageCounts;
        course.st.menuPageTable = course::menuPages;
        course.st.currentModule = 6;
        course.st.currentPage = 19;
        course.openModuleTextCall();
        course.loadModuleTables();
        dos = std::make_unique<course::dos::DosModule>(course);
        dos->setUpModule();
        pc.clock.setStart(platform::DateTime{}); // 1985-06-03 09:00:00
        course.setColours(7, 0, 0);
        course.ed.inputRow = 0;
    }

    course::dos::DosState& s() { return dos->s; }

    // Runs one typed line as the prompt does, for at most the given course seconds.
    void command(const std::string& line, double seconds = 60) {
        course.ed.inputResult = line;
        course.ed.inputKey = "\r"; // the prompt's line ends with the Enter still the last key
        host.stopAt(pc.nowUs() / 1e6 + seconds);
        try {
            dos->runDosCommand();
        } catch (const platform::QuitRequested&) {
        }
        host.stopAt(1e12);
    }

    // Puts a typed character into the key buffer at a course time from now.
    void keyAt(double secondsFromNow, char ch) {
        host.at(pc.nowUs() / 1e6 + secondsFromNow,
                [ch](platform::Pc& p) { p.bios.keyBuffer.push(static_cast<uint8_t>(ch)); });
    }
    // Types a text into the key buffer now (at most 15 characters fit).
    void typeNow(const std::string& text) {
        for (const char ch : text)
            pc.bios.keyBuffer.push(static_cast<uint8_t>(ch));
    }
    // Types a text one character every 20 ms from now.
    void typeSoon(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            keyAt(0.02 * static_cast<double>(i + 1), text[i]);
    }

    // Row r without its trailing blanks.
    std::string line(int r) const {
        std::string text = row(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The window's text from column 13 of row r, trimmed.
    std::string windowLine(int r) const {
        return line(r).substr(std::min<std::size_t>(12, line(r).size()));
    }
    // The text of the lesson area's first row: which unit was shown last there.
    std::string lessonShown() const { return line(12); }
};

} // namespace pcp::testing
