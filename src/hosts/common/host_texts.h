// SPDX-License-Identifier: GPL-2.0-or-later
// What the hosts themselves say around the course (the key hints, the window title, the
// request to enlarge the terminal, the printer notices), in the language of each edition.
// The course's own texts are course data; these are the few the program writes itself.
#pragma once

#include <string>
#include <string_view>

namespace pcp::hosts {

struct HostTexts {
    // The terminal's line under the screen, and its short form in lines of at most 80
    // columns ('\n' between them; the Ctrl+] letters, which the course's own texts do not
    // all name): the first line where the terminal has one spare row, more with more rows.
    std::string_view keyHint;
    std::string_view shortKeyHint;
    // The terminal's title: the keys once more, where a terminal of 25 rows has no line for
    // them under the screen.
    std::string_view terminalTitle;
    // A terminal smaller than the PC screen: the request, and its size ({columns}, {rows}).
    std::string_view enlargeRequest;
    std::string_view sizeNow;
    std::string_view windowTitle;

    // A paste longer than the course takes: the rest of it was left out.
    std::string_view pasteCut;

    // Printer notices. {file} stands for the printout file's path, {n} for a count.
    std::string_view printoutLost;  // "...: " + the reason
    std::string_view diskFull;
    std::string_view cannotWrite;
    std::string_view writeFailed;
    std::string_view noSpooler;
    std::string_view spoolerRefused;
    std::string_view noPrinter;
    // The end's summary: printouts that went out ({file} for a file), one and several.
    std::string_view wentToFile[2];
    std::string_view wentToSpooler[2];
    std::string_view lost[2];
    // After the lost ones when none went out: where they were meant to go.
    std::string_view spoolerName;
    std::string_view noPrinterName;
    // A spooler that has not finished a job after {n} seconds, or {n} jobs when the program
    // ends (one and several): the jobs are left to it.
    std::string_view spoolerSlow;
    std::string_view spoolerBusyAtEnd[2];
};

// The texts of an edition ("us", "de"); the US ones for any other.
const HostTexts& hostTexts(std::string_view edition);

// text with each {name} replaced by value.
std::string fillIn(std::string_view text, std::string_view name, std::string_view value);

// How many columns a UTF-8 text takes (one a character), and its first columns.
int textColumns(std::string_view utf8);
std::string_view firstColumns(std::string_view utf8, int columns);

} // namespace pcp::hosts
