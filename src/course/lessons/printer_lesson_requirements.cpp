// SPDX-License-Identifier: GPL-2.0-or-later
// What module 4's code draws and reads of its course data.
#include <string>
#include <vector>

#include "course/requirements.h"

namespace pcp::course {

namespace {
using Kind = Requirement::Kind;

// These values repeat lineListOffset, lineLength and screenPrintWidth of PrinterLessonModule,
// whose header is not included here, so a change there has to be made here too. With the offset of
// 29, lesson pages 3 to 9 give list pages 32 to 38.
constexpr int firstListPage = 32, lastListPage = 38; // lesson page p prints page p + 29
constexpr int lineLength = 60;
constexpr int screenPrintWidth = 50;

// Each entry of a line list names a record the printer reads as 60 characters of one line.
std::string lineListsCheck(const ModuleData& data) {
    for (int page = firstListPage; page <= lastListPage; ++page) {
        const auto list = data.pages.find(page);
        // A missing page is skipped because makeRequirements already asks for it by number.
        if (list == data.pages.end()) continue;
        for (int entry : list->second) {
            const auto record = data.records.find(entry);
            if (record == data.records.end())
                return "page " + std::to_string(page) + " lists record " + std::to_string(entry) +
                       ", which is missing";
            if (record->second.height != 1 || record->second.width != lineLength)
                return "record " + std::to_string(entry) + " of page " + std::to_string(page) +
                       " must be one line of 60 characters: the printer prints it in 12 chunks";
            // Offset 50 of a record that starts in column 10 is column 60, the first one past the
            // screen print. Blanks from there on are accepted, and so is a text that ends earlier,
            // since the search then finds nothing.
            if (page == lastListPage &&
                record->second.text.find_first_not_of(' ', screenPrintWidth) != std::string::npos)
                return "record " + std::to_string(entry) +
                       " of page 38 must keep to 50 characters: the screen print takes only "
                       "columns 10 to 59";
        }
    }
    return {};
}

// The initialisers are positional: after kind and number come four size bounds, then minEntries,
// row, column and why. The lone 1 is therefore minEntries, and reordering the fields of
// Requirement would silently change what each entry asks for.
std::vector<Requirement> makeRequirements() {
    std::vector<Requirement> list;
    list.push_back({Kind::page, 1, 0, 0, 0, 0, 1, 0, 0, "the opening page"});
    for (int page = 2; page <= 25; ++page)
        list.push_back(
            {Kind::page, page, 0, 0, 0, 0, 1, 0, 0, "a line of the demonstration print-out"});
    list.push_back({Kind::page, 26, 0, 0, 0, 0, 1, 0, 0, "a paper-advance frame"});
    list.push_back({Kind::page, 27, 0, 0, 0, 0, 1, 0, 0, "end-of-line frame, head at the left"});
    list.push_back({Kind::page, 28, 0, 0, 0, 0, 1, 0, 0, "end-of-line frame, head at the right"});
    list.push_back({Kind::page, 29, 0, 0, 0, 0, 1, 0, 0, "head frame, left"});
    list.push_back({Kind::page, 30, 0, 0, 0, 0, 1, 0, 0, "head frame, right"});
    list.push_back({Kind::page, 31, 0, 0, 0, 0, 1, 0, 0, "the printer when the paper starts"});
    for (int page = firstListPage; page <= lastListPage; ++page)
        list.push_back({Kind::page, page, 0, 0, 0, 0, 1, 0, 0, "the lines a lesson page prints"});
    for (int page = 40; page <= 45; ++page)
        list.push_back({Kind::page, page, 0, 0, 0, 0, 1, 0, 0,
                        "a frame of the demonstration's closing animation"});
    return list;
}

const std::vector<Requirement>& requirements() {
    // ModuleRequirements holds only a span, so the vector must outlive the call that returns it;
    // being static, it is also built only once.
    static const std::vector<Requirement> list = makeRequirements();
    return list;
}

constexpr RequirementCheck checks[] = {lineListsCheck};
} // namespace

ModuleRequirements printerLessonRequirements() {
    return {4, requirements(), checks};
}

} // namespace pcp::course
