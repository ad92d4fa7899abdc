// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/requirements.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace pcp::course {

// Row and column are screen positions, not positions within the unit. Nothing comes back only when
// the unit or the record of the same number is missing, whatever the position, so a caller who has
// tested one cell may dereference the result for the others. A unit's textLink is not followed.
std::optional<unsigned char> unitTextAt(const ModuleData& data, int unit, int row, int column) {
    const auto u = data.units.find(unit);
    const auto record = data.records.find(unit);
    if (u == data.units.end() || record == data.records.end()) return std::nullopt;
    const int line = row - u->second.row, pos = column - u->second.column;
    if (line < 0 || line >= u->second.height || pos < 0 || pos >= u->second.width) return ' ';
    const auto index = static_cast<std::size_t>(line * u->second.width + pos);
    const std::string& text = record->second.text;
    // Text that ends early reads as blanks. The cast keeps codes above 127, such as 196, positive
    // where char is signed.
    return index < text.size() ? static_cast<unsigned char>(text[index]) : ' ';
}

namespace {

// Both ends count: allRequirements asks for a shell list for each module from 1 to 9.
constexpr int firstDataModule = 1;
constexpr int lastDataModule = 9; // the start screens

// Holds one module's data and appends a message for each fault it finds. It keeps references only,
// so the data and the message list must outlive it.
class Checker {
  public:
    Checker(const ModuleData& data, std::vector<std::string>& messages)
        : data_(data), messages_(messages) {}

    void check(const Requirement& r) {
        switch (r.kind) {
        case Requirement::Kind::unit:
            checkUnit(r);
            break;
        case Requirement::Kind::page:
            checkPage(r);
            break;
        case Requirement::Kind::record:
            checkRecord(r);
            break;
        }
    }

    // An empty string from the check means it passed, and a null check is skipped. Other text gets
    // the module prefix here, so checks return their message without it.
    void run(RequirementCheck check) {
        if (!check) return;
        std::string message;
        try {
            message = check(data_);
        } catch (const std::exception& e) {
            // A check that trips over missing data still says so instead of ending the build.
            message = std::string("a check could not run: ") + e.what();
        }
        if (!message.empty()) messages_.push_back(prefix() + message);
    }

    // Finds what would stay on the screen from the old page when the new one is entered. Each cell
    // of the units left behind is tested: if it shows something and lies neither in a cleared area
    // nor under a unit the new page draws, it is reported. An entry gives at most one message.
    void check(const PageEntry& e) {
        std::vector<int> drawn(e.drawnUnits.begin(), e.drawnUnits.end());
        // The units named in the entry count as drawn in any case; those in the page's own table
        // are added only on request. A missing page adds none.
        if (e.drawsTable) {
            const auto page = data_.pages.find(e.toPage);
            if (page != data_.pages.end()) drawn.insert(drawn.end(), page->second.begin(),
                                                        page->second.end());
        }
        // The far edges are exclusive: an area at row 5 with height 3 holds rows 5, 6 and 7, but
        // not 8.
        const auto inside = [](int row, int column, int r, int c, int h, int w) {
            return row >= r && row < r + h && column >= c && column < c + w;
        };
        const auto covered = [&](int row, int column) {
            for (const ScreenArea& a : e.cleared)
                if (inside(row, column, a.row, a.column, a.height, a.width)) return true;
            // A drawn unit covers its whole rectangle, blanks included, because its spaces
            // overwrite what was there. A number without a unit covers nothing.
            for (const int number : drawn) {
                const auto u = data_.units.find(number);
                if (u != data_.units.end() && inside(row, column, u->second.row,
                                                     u->second.column, u->second.height,
                                                     u->second.width))
                    return true;
            }
            return false;
        };
        std::vector<DrawnUnit> leftovers(e.leftUnits.begin(), e.leftUnits.end());
        if (e.leavesTable) {
            const auto page = data_.pages.find(e.fromPage);
            // Units taken from the old page's table are tested only where they normally stand,
            // with no shift to the left.
            if (page != data_.pages.end())
                for (const int number : page->second)
                    leftovers.push_back({number, 0});
        }
        for (const DrawnUnit& left : leftovers) {
            const auto it = data_.units.find(left.unit);
            if (it == data_.units.end()) continue; // reported by the unit lists
            const ModuleData::Unit& u = it->second;
            const auto record = data_.records.find(u.textLink > 0 ? u.textLink : left.unit);
            // Only the cells on the screen can show: the rest of a unit is clipped.
            const int firstRow = std::max(0, 1 - u.row), endRow = std::min(u.height, 26 - u.row);
            // The limit allows for the largest shift, which brings further columns onto the
            // screen. With column 70, width 20 and a shift of up to 5 it is 81 + 5 - 70 = 16, so c
            // ends at 15, which lands on column 80 when shifted by 5.
            const int endColumn = std::min(u.width, 81 + left.maxShiftLeft - u.column);
            // The unit may have been left at any shift up to the maximum, so each one is tested,
            // beginning with the unshifted place.
            for (int shift = 0; shift <= left.maxShiftLeft; ++shift)
                for (int r = firstRow; r < endRow; ++r)
                    for (int c = 0; c < endColumn; ++c) {
                        const int row = u.row + r;
                        const int column = u.column + c - shift;
                        // The loop limits fit only the largest shift. In the example above, c = 15
                        // falls on column 85 when unshifted, and a large shift can push the first
                        // columns off the left edge.
                        if (row > 25 || column < 1 || column > 80) continue;
                        const auto index = static_cast<std::size_t>(r * u.width + c);
                        // A missing record, or one that is too short, counts as blanks here, so
                        // only the unit's background can show.
                        const char ch = record != data_.records.end() &&
                                                index < record->second.text.size()
                                            ? record->second.text[index]
                                            : ' ';
                        // Codes 0, 32 and 255 all draw an empty cell in the PC character set.
                        const bool blank = ch == ' ' || ch == '\0' || ch == '\xFF';
                        // An empty cell can still be seen if its background differs from the one
                        // the entry expects. The colour and mono backgrounds are compared
                        // separately, and a difference in either is enough.
                        const bool shows = !blank || u.background != e.background ||
                                           u.monoBackground != e.monoBackground;
                        if (!shows || covered(row, column)) continue;
                        // Only printable ASCII is quoted in the message. Other codes are given as
                        // numbers, such as character 219, so the message stays plain text.
                        std::string what =
                            blank ? std::string("background")
                                  : (ch > ' ' && ch < '\x7F' ? "'" + std::string(1, ch) + "'"
                                                              : "character " +
                                                                    std::to_string(
                                                                        static_cast<uint8_t>(ch)));
                        std::string message =
                            prefix() + "page " + std::to_string(e.toPage) + " entered from page " +
                            std::to_string(e.fromPage) + " leaves unit " +
                            std::to_string(left.unit) + "'s " + what + " at row " +
                            std::to_string(row) + ", column " + std::to_string(column) +
                            (shift > 0 ? " (drawn " + std::to_string(shift) + " columns left)"
                                       : std::string()) +
                            " showing: no unit of page " + std::to_string(e.toPage) +
                            " covers it and the page does not clear it";
                        if (e.why && *e.why) message += std::string(" (") + e.why + ")";
                        messages_.push_back(std::move(message));
                        return; // one cell is enough to show the fault
                    }
        }
    }

  private:
    std::string prefix() const { return "module " + std::to_string(data_.module) + ": "; }

    // Builds messages such as "module 2: unit 7 is missing". The reason is optional: a null or
    // empty one leaves out the brackets.
    void report(const Requirement& r, const std::string& what, const std::string& problem) {
        std::string message = prefix() + what + " " + std::to_string(r.number) + " " + problem;
        if (r.why && *r.why) message += std::string(" (") + r.why + ")";
        messages_.push_back(std::move(message));
    }

    // Reports a size outside min..max (0 = no bound); says "is N <unit>".
    void checkSize(const Requirement& r, const std::string& what, int value, int min, int max,
                   const char* unit) {
        const std::string is = "is " + std::to_string(value) + " " + unit;
        if (min > 0 && value < min)
            report(r, what, is + ", the code needs at least " + std::to_string(min));
        else if (max > 0 && value > max)
            report(r, what, is + ", the code needs at most " + std::to_string(max));
    }

    void checkUnit(const Requirement& r) {
        const auto it = data_.units.find(r.number);
        // Returning at once keeps the missing iterator from being dereferenced below. The later
        // faults don't exclude each other, so one unit can give several messages.
        if (it == data_.units.end()) return report(r, "unit", "is missing");
        const ModuleData::Unit& u = it->second;
        // A unit takes its text either from the record it links to or from the record with its own
        // number. This test does not look whether a linked record exists; checkModuleShape does.
        if (u.textLink <= 0 && !data_.records.contains(r.number))
            return report(r, "unit", "has no text, link or blank");
        checkSize(r, "unit", u.height, r.minHeight, r.maxHeight, "rows high");
        checkSize(r, "unit", u.width, r.minWidth, r.maxWidth, "columns wide");
        // Row and column are counted from 1, so 0 in the requirement means that any place will do.
        if (r.row > 0 && u.row != r.row)
            report(r, "unit",
                   "is at row " + std::to_string(u.row) + ", the code needs row " +
                       std::to_string(r.row));
        if (r.column > 0 && u.column != r.column)
            report(r, "unit",
                   "is at column " + std::to_string(u.column) + ", the code needs column " +
                       std::to_string(r.column));
    }

    void checkPage(const Requirement& r) {
        const auto it = data_.pages.find(r.number);
        if (it == data_.pages.end()) return report(r, "page", "is missing");
        const auto entries = static_cast<int>(it->second.size());
        // With minEntries at 0 the page only has to exist; it may be empty.
        if (entries < r.minEntries)
            report(r, "page",
                   "has " + std::to_string(entries) + " units, the code needs at least " +
                       std::to_string(r.minEntries));
    }

    void checkRecord(const Requirement& r) {
        const auto it = data_.records.find(r.number);
        if (it == data_.records.end()) return report(r, "record", "is missing");
        checkSize(r, "record", it->second.height, r.minHeight, r.maxHeight, "lines high");
        checkSize(r, "record", it->second.width, r.minWidth, r.maxWidth, "characters wide");
    }

    const ModuleData& data_;
    std::vector<std::string>& messages_;
};

} // namespace

// Checks the data against itself, without any requirement list. Each unit is reported for its
// first fault only, since the later tests build on the earlier ones. An empty result means that no
// fault was found.
std::vector<std::string> checkModuleShape(const ModuleData& data) {
    std::vector<std::string> messages;
    const std::string module = "module " + std::to_string(data.module) + ": ";
    const auto inRange = [](int value, int lo, int hi) { return value >= lo && value <= hi; };
    for (const auto& [number, u] : data.units) {
        const std::string unit = module + "unit " + std::to_string(number) + " ";
        const std::string place = std::to_string(u.height) + "x" + std::to_string(u.width) +
                                  " at row " + std::to_string(u.row) + ", column " +
                                  std::to_string(u.column);
        // Each value is tested by itself first, then the far edges. A unit at row 20 with height 7
        // passes the single ranges but would end at row 26, so it is refused.
        if (!inRange(u.row, 1, 25) || !inRange(u.column, 1, 80) || !inRange(u.height, 1, 25) ||
            !inRange(u.width, 1, 80) || u.row + u.height - 1 > 25 ||
            u.column + u.width - 1 > 80) {
            messages.push_back(unit + "(" + place + ") is not on the 80 x 25 screen");
            continue;
        }
        if (!inRange(u.foreground, 0, 31) || !inRange(u.background, 0, 15) ||
            !inRange(u.monoForeground, 0, 31) || !inRange(u.monoBackground, 0, 15)) {
            messages.push_back(unit + "has colours out of range (" + std::to_string(u.foreground) +
                               " on " + std::to_string(u.background) + ", mono " +
                               std::to_string(u.monoForeground) + " on " +
                               std::to_string(u.monoBackground) + ")");
            continue;
        }
        // Link 0 means the unit uses the record with its own number. Numbers 254 and 255 are
        // refused although they lie within 1 to 1024, and so are negative links.
        if (u.textLink != 0 && (u.textLink < 1 || u.textLink > 1024 || u.textLink == 254 ||
                                u.textLink == 255)) {
            messages.push_back(unit + "has link " + std::to_string(u.textLink) +
                               ", which is no record number");
            continue;
        }
        const int recordNumber = u.textLink > 0 ? u.textLink : number;
        const auto record = data.records.find(recordNumber);
        const std::string which = "record " + std::to_string(recordNumber);
        if (record == data.records.end()) {
            messages.push_back(unit + "has no " + which + " to show");
            continue;
        }
        const ModuleData::Record& r = record->second;
        // A linked record may have more rows than the unit, which then uses the first ones. The
        // widths must be equal in both cases, because the text is indexed by the unit's width and
        // a different one would shift every row after the first.
        const bool fits = u.textLink > 0 ? r.width == u.width && r.height >= u.height
                                         : r.width == u.width && r.height == u.height;
        // The text must fill the record exactly: 3 rows of 20 need 60 characters. This also
        // catches a record whose stated size fits the unit but whose text does not.
        if (!fits || r.text.size() != static_cast<std::size_t>(r.height) * r.width)
            messages.push_back(unit + "(" + place + ") does not fit its " + which + " of " +
                               std::to_string(r.text.size()) + " characters");
    }
    for (const auto& [number, entries] : data.pages)
        for (const int entry : entries)
            if (!data.units.contains(entry)) {
                messages.push_back(module + "page " + std::to_string(number) + " names unit " +
                                   std::to_string(entry) + ", which does not exist");
                // Leaves only the loop over this page's entries: each page reports its first
                // unknown unit, and the next page is still checked.
                break;
            }
    return messages;
}

// Gathers the lists of all modules, not just one; checkRequirements picks the matching ones. A
// module can have more than one list: module 2 is asked for in the shell loop and again through
// usingTheCourseRequirements. The order here is also the order of the messages.
std::vector<ModuleRequirements> allRequirements(bool foreignEdition) {
    std::vector<ModuleRequirements> lists;
    const auto add = [&lists](const ModuleRequirements& list) {
        if (!list.requirements.empty() || !list.checks.empty()) lists.push_back(list);
    };
    for (int module = firstDataModule; module <= lastDataModule; ++module)
        add(shellRequirements(module, foreignEdition));
    add(usingTheCourseRequirements());
    add(keyboardExplorerRequirements(foreignEdition));
    add(printerLessonRequirements());
    add(editingRequirements());
    add(dosRequirements());
    add(basicRequirements());
    return lists;
}

// Checks against the full set of lists, built for the edition that the data itself names.
std::vector<std::string> checkRequirements(const ModuleData& data) {
    const std::vector<ModuleRequirements> lists = allRequirements(data.foreignEdition);
    return checkRequirements(data, lists);
}

// Takes the lists from the caller, so a chosen few can be checked alone. Messages come list by
// list, and within a list first the requirements, then the checks, then the page entries.
std::vector<std::string> checkRequirements(const ModuleData& data,
                                           std::span<const ModuleRequirements> lists) {
    std::vector<std::string> messages;
    Checker checker(data, messages);
    for (const ModuleRequirements& list : lists) {
        // Several lists may match, so the loop goes on after the first. If none does, the result
        // is empty, just as for data without faults.
        if (list.module != data.module) continue;
        for (const Requirement& r : list.requirements)
            checker.check(r);
        for (const RequirementCheck check : list.checks)
            checker.run(check);
        for (const PageEntry& entry : list.entries)
            checker.check(entry);
    }
    return messages;
}

} // namespace pcp::course
