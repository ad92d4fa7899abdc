// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/requirements.h"

#include <exception>

namespace pcp::course {

namespace {

constexpr int firstDataModule = 1;
constexpr int lastDataModule = 9; // the start screens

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

  private:
    std::string prefix() const { return "module " + std::to_string(data_.module) + ": "; }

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
        if (it == data_.units.end()) return report(r, "unit", "is missing");
        const ModuleData::Unit& u = it->second;
        if (u.textLink <= 0 && !data_.records.contains(r.number))
            return report(r, "unit", "has no text, link or blank");
        checkSize(r, "unit", u.height, r.minHeight, r.maxHeight, "rows high");
        checkSize(r, "unit", u.width, r.minWidth, r.maxWidth, "columns wide");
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

std::vector<ModuleRequirements> allRequirements(bool foreignEdition) {
    std::vector<ModuleRequirements> lists;
    const auto add = [&lists](const ModuleRequirements& list) {
        if (!list.requirements.empty() || !list.checks.empty()) lists.push_back(list);
    };
    for (int module = firstDataModule; module <= lastDataModule; ++module)
        add(shellRequirements(module, foreignEdition));
    add(keyboardExplorerRequirements(foreignEdition));
    add(printerLessonRequirements());
    add(editingRequirements());
    add(dosRequirements());
    add(basicRequirements());
    return lists;
}

std::vector<std::string> checkRequirements(const ModuleData& data) {
    const std::vector<ModuleRequirements> lists = allRequirements(data.foreignEdition);
    return checkRequirements(data, lists);
}

std::vector<std::string> checkRequirements(const ModuleData& data,
                                           std::span<const ModuleRequirements> lists) {
    std::vector<std::string> messages;
    Checker checker(data, messages);
    for (const ModuleRequirements& list : lists) {
        if (list.module != data.module) continue;
        for (const Requirement& r : list.requirements)
            checker.check(r);
        for (const RequirementCheck check : list.checks)
            checker.run(check);
    }
    return messages;
}

} // namespace pcp::course
