// SPDX-License-Identifier: GPL-2.0-or-later
// The course data just loaded, checked against what the code relies on: the same lists that
// coursec checks when it builds the data. Damaged or hand-made tables that would draw blank
// or wrong pages are named and stop the course instead.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "course/course.h"
#include "course/requirements.h"

namespace pcp::course {

namespace {

constexpr int startScreensModule = 9;
constexpr std::size_t reportedFaults = 4; // more than this say only how many more

ModuleData::Unit unitOf(const int16_t* w) {
    ModuleData::Unit u;
    u.row = w[0];
    u.column = w[1];
    u.height = w[2];
    u.width = w[3];
    u.foreground = u.monoForeground = w[4];
    u.background = u.monoBackground = w[5];
    u.textLink = w[6];
    return u;
}

} // namespace

void Course::checkLoadedData(std::size_t loadedPageWords, std::size_t unitWords,
                             std::span<const int16_t> words) {
    std::vector<std::string> faults;
    const std::string pageName = tableFileName("PGTBL");
    const std::string unitName = tableFileName("DUTBL");
    const std::string textName = comp.textReader.archiveName(st.currentModule - 1);
    const bool mono = unitName.ends_with(".MON");
    const std::string otherUnitName =
        unitName.substr(0, unitName.size() - 3) + (mono ? "COL" : "MON");

    ModuleData data;
    data.module = st.currentModule;

    // The page table as loaded; pages past its end do not exist.
    if (loadedPageWords % pageTableEntries != 0)
        faults.push_back(pageName + ": " + std::to_string(loadedPageWords) +
                         " words, not whole pages of 10");
    for (std::size_t page = 1; page <= loadedPageWords / pageTableEntries; ++page) {
        std::vector<int>& entries = data.pages[static_cast<int>(page)];
        for (int entry = 1; entry <= pageTableEntries; ++entry) {
            const int16_t unit = st.pageTable(static_cast<int>(page), entry);
            if (unit <= 0) break;
            entries.push_back(unit);
        }
    }

    // The unit table of this display, and the other display's for the colours the lists
    // check; both describe the same rectangles and links. What the other display's table
    // gets wrong is said after the faults of this one's.
    std::vector<std::string> otherFaults;
    std::array<int16_t, unitTableUnits * 7> otherWords{};
    int16_t status = 0;
    comp.tableLoader.loadTable(otherUnitName, otherWords, status);
    if (status != 0)
        otherFaults.push_back(otherUnitName + ": " + comp.tableLoader.loadError());
    else if (comp.tableLoader.loadedWords() != unitWords)
        otherFaults.push_back(otherUnitName + ": " +
                              std::to_string(comp.tableLoader.loadedWords()) + " words, but " +
                              unitName + " has " + std::to_string(unitWords));
    int differingUnits = 0;
    if (unitWords % 7 != 0)
        faults.push_back(unitName + ": " + std::to_string(unitWords) +
                         " words, not whole units of 7");
    for (std::size_t u = 0; u < unitWords / 7; ++u) {
        const int16_t* w = &words[u * 7];
        const int16_t* o = &otherWords[u * 7];
        if (std::all_of(w, w + 7, [](int16_t v) { return v == 0; })) continue; // absent unit
        ModuleData::Unit unit = unitOf(w);
        const ModuleData::Unit other = unitOf(o);
        if (mono) {
            unit.foreground = other.foreground;
            unit.background = other.background;
        } else {
            unit.monoForeground = other.monoForeground;
            unit.monoBackground = other.monoBackground;
        }
        if (other.row != unit.row || other.column != unit.column ||
            other.height != unit.height || other.width != unit.width ||
            other.textLink != unit.textLink)
            ++differingUnits;
        data.units[static_cast<int>(u + 1)] = unit;
    }
    if (status == 0 && differingUnits > 0)
        otherFaults.push_back(otherUnitName + ": " + std::to_string(differingUnits) +
                              (differingUnits == 1 ? " unit differs" : " units differ") +
                              " from " + unitName + " in place or link");

    // The records, shaped as the units that show them.
    for (int index = 0; index < comp.textReader.recordCount(); ++index) {
        const components::TextView view = comp.textReader.fetchText(index);
        if (view.size() == 0) continue;
        ModuleData::Record record;
        record.text = view.take(0, view.size());
        const int number = index + 1;
        record.height = 1;
        record.width = static_cast<int>(view.size());
        const auto shapeOf = [&](const ModuleData::Unit& u) {
            if (u.width > 0 && view.size() % static_cast<std::size_t>(u.width) == 0) {
                record.width = u.width;
                record.height = static_cast<int>(view.size() / static_cast<std::size_t>(u.width));
                return true;
            }
            return false;
        };
        const auto own = data.units.find(number);
        bool shaped = own != data.units.end() && own->second.textLink <= 0 && shapeOf(own->second);
        for (auto it = data.units.begin(); !shaped && it != data.units.end(); ++it)
            if (it->second.textLink == number) shaped = shapeOf(it->second);
        data.records[number] = std::move(record);
    }
    comp.textReader.block[0] = 0;

    data.foreignEdition = st.currentModule == startScreensModule
                              ? foreignEditionOf(data).value_or(false)
                              : static_cast<bool>(st.foreignEdition);

    // Each fault names the file its subject lives in.
    const auto named = [&](const std::string& message) {
        const std::size_t colon = message.find(": ");
        const std::string subject = colon == std::string::npos ? "" : message.substr(colon + 2);
        std::string file; // the file the subject lives in, then the others it names
        if (subject.starts_with("page "))
            file = pageName;
        else if (subject.starts_with("record "))
            file = textName;
        else if (subject.starts_with("unit ") || subject.starts_with("title unit "))
            file = unitName;
        else
            file = pageName + ", " + unitName;
        // The other files the message speaks of ("names unit 218", "its record 5").
        const auto mentions = [&subject](const std::string& word) {
            for (std::size_t at = subject.find(word); at != std::string::npos;
                 at = subject.find(word, at + 1))
                if (at + word.size() < subject.size() && subject[at + word.size()] >= '0' &&
                    subject[at + word.size()] <= '9')
                    return true;
            return false;
        };
        for (const auto& [word, name] :
             {std::pair<std::string, const std::string&>{"page ", pageName},
              {"unit ", unitName}, {"record ", textName}})
            if (file.find(name) == std::string::npos && mentions(word)) file += ", " + name;
        return file + ": " + message;
    };
    for (const std::string& m : checkModuleShape(data))
        faults.push_back(named(m));
    // The requirement lists read units as the screen holds them: on tables whose shape is
    // already wrong (a unit thousands of rows tall) they would only take long to say more.
    if (checkModuleLists && faults.empty())
        for (const std::string& m : checkRequirements(data))
            faults.push_back(named(m));
    faults.insert(faults.end(), otherFaults.begin(), otherFaults.end());
    if (faults.empty()) return;

    for (std::size_t i = 0; i < faults.size() && i < reportedFaults; ++i)
        pc.reportDataError(faults[i]);
    if (faults.size() > reportedFaults)
        pc.reportDataError(pageName + ", " + unitName + ", " + textName + ": and " +
                           std::to_string(faults.size() - reportedFaults) +
                           " more faults in the data of module " +
                           std::to_string(st.currentModule));

    // The start screens' own stop message is shown when its unit and record are sound.
    if (st.currentModule == startScreensModule && st.messageLineCount <= 0) {
        const auto page = data.pages.find(6);
        if (page != data.pages.end() && page->second.size() >= 2) {
            const int number = page->second[1];
            ModuleData message;
            message.module = startScreensModule;
            if (const auto u = data.units.find(number); u != data.units.end()) {
                message.units[number] = u->second;
                const int record = u->second.textLink > 0 ? u->second.textLink : number;
                if (const auto r = data.records.find(record); r != data.records.end())
                    message.records[record] = r->second;
                if (checkModuleShape(message).empty() && u->second.height <= 10) {
                    st.unitNumber = static_cast<int16_t>(number);
                    readMessageText();
                }
            }
        }
    }
    fatalStop();
}

} // namespace pcp::course
