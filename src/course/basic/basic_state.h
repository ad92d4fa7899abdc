// SPDX-License-Identifier: GPL-2.0-or-later
// The BASIC module's own variables: the practice line, the imitated programs, the pages and
// the moving-dots animation. Nothing outside the module reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcp::course {

// Which of the two imitated programs a command acts on.
enum class BasicProgram : uint8_t { none, clock, clock2 };

struct BasicPracticeState {
    // --- practice line
    int16_t leftColumn = 7;
    int16_t rightLimit = 76;
    bool insertMode = false;
    int16_t scanPosition = 0;
    int16_t wordStart = 0;
    std::string currentWord;
    bool continueScan = false;
    std::string commandKey;
    int16_t commandIndex = 0;
    int16_t messageCode = 0;
    bool feedbackShown = false;
    std::string basicCommandTable;
    std::array<std::string, 9> basicMessages{}; // code n at index n - 1

    // --- imitated programs
    int16_t programInMemory = 0;
    int16_t listChoice = 0;
    float demoWait = 0;
    bool clockOnScreen = false;
    int16_t breakSeen = 0;
    bool printerErrorArmed = false;
    std::array<std::string, 4> clockListing{};
    std::array<std::string, 4> clock2Listing{};

    // --- pages
    std::array<std::string, 10> keywordRows{};
    int16_t tickerRow = 2;
    std::string tickerText;

    // --- moving dots
    std::string dotPattern;
    std::string trailA, trailB1, trailB2, trailC1, trailC2, trailD1, trailD2, trailD3;
    int16_t animationTurn = 1;
    int16_t stepA = 1;
    int16_t posA = 104;
    int16_t tickB = 0, stepB = 1, upperB = 81, lowerB = 1;
    int16_t tickC = 0, stepC = 1, posC = 109;
    int16_t tickD = 0, stepD = 1, posD = 83;
    int16_t tickE = 0, offsetE = 0;
    int16_t tickF = 0, offsetF = 0;
};

} // namespace pcp::course
