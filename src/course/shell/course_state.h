// SPDX-License-Identifier: GPL-2.0-or-later
// The one record of shared course state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "components/keyboard_handler.h"

namespace pcp::course {

struct UnitRecord {
    int16_t row = 0;
    int16_t column = 0;
    int16_t height = 0;
    int16_t width = 0;
    int16_t foreground = 0;
    int16_t background = 0;
    int16_t textLink = 0;
};
static_assert(sizeof(UnitRecord) == 14 && std::is_trivially_copyable_v<UnitRecord>);

inline constexpr int pageTablePages = 125;
inline constexpr int pageTableEntries = 10;
inline constexpr int unitTableUnits = 220;
inline constexpr int moduleCount = 8;

// Navigation actions.
namespace action {
inline constexpr int16_t none = 0, nextPage = 1, menu = 2, previousPage = 3, moduleStart = 4;
}

struct CourseState {
    int16_t currentModule = 9;
    int16_t currentPage = 1;
    int16_t previousPage = 0;
    int16_t pendingAction = 0;
    bool keepTables = false;
    bool leavePageLoop = false;
    int16_t keyboardMode = components::mode::normal;
    // The start screens' number, one past the last module; the first module.
    static constexpr int16_t moduleLimit = 9;
    static constexpr int16_t firstModule = 1;
    bool monoDisplay = false;
    bool foreignEdition = false;
    int16_t soundSwitch = 0;
    float waitStart = 0;
    float elapsedSeconds = 0;
    float waitLength = 0;
    int16_t unitNumber = 0;
    int16_t unitRow = 0;
    int16_t unitColumn = 0;
    int16_t unitHeight = 0;
    int16_t unitWidth = 0;
    int16_t unitForeground = 0;
    int16_t unitBackground = 0;
    std::array<std::string, 10> messageLines{}; // line k at index k - 1
    int16_t messageLineCount = 0;

    // 1-based accessors over the tables, as the course indexes them.
    std::array<int16_t, moduleCount> pageCountTable{};
    std::array<int16_t, moduleCount> menuPageTable{};
    std::array<int16_t, pageTablePages * pageTableEntries> pageTableWords{};
    std::array<UnitRecord, unitTableUnits> unitTableRecords{};

    int16_t& pageCount(int module) { return pageCountTable.at(module - 1); }
    int16_t& menuPage(int module) { return menuPageTable.at(module - 1); }
    // Entry (page, entry); out-of-range indexes read a scratch 0 instead of other memory.
    int16_t& pageTable(int page, int entry);
    UnitRecord& unitTable(int unit);

  private:
    int16_t scratchWord_ = 0;
    UnitRecord scratchUnit_{};
};

// Line-editor fields shared by readLine and its callers.
struct LineEditorFields {
    int16_t inputRow = 0;
    int16_t inputStartColumn = 0;
    int16_t inputLastColumn = 0;
    int16_t inputColumn = 0;
    std::string inputBuffer;
    std::string inputKey;
    std::string inputResult;
    bool inputDone = false;
};

} // namespace pcp::course
