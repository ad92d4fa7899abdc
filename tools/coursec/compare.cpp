// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/compare.h"

#include <map>
#include <set>

namespace pcp::coursec {

namespace {

using course::ModuleData;

// Reduces each course to ordered sets of numbers and reports the numbers found on one side only.
// compareEditions indexes both courses by module number, walks the numbers 1 to 9 and hands a
// module present in both to Comparison, which goes through pages, units and text records with
// onlyIn. Only numbers are compared, so two units with the same number and different text give no
// line. The indexes hold pointers into the courses, and all lines go into the one vector that
// compareEditions returns.
std::map<int, const ModuleData*> modulesOf(const CompiledCourse& course) {
    std::map<int, const ModuleData*> out;
    for (const ParsedModule& m : course.modules)
        if (m.data.module != 0) out.emplace(m.data.module, &m.data);
    return out;
}

// Records that stand on their own (`text` blocks): not the text of a unit of that number.
std::set<int> ownRecords(const ModuleData& data) {
    std::set<int> out;
    for (const auto& [number, record] : data.records)
        if (!data.units.contains(number)) out.insert(number);
    return out;
}

template <typename Map> std::set<int> keysOf(const Map& map) {
    std::set<int> out;
    for (const auto& [key, value] : map)
        out.insert(key);
    return out;
}

class Comparison {
  public:
    Comparison(std::string nameA, std::string nameB, std::vector<std::string>& lines)
        : nameA_(std::move(nameA)), nameB_(std::move(nameB)), lines_(lines) {}

    void module(const ModuleData& a, const ModuleData& b) {
        prefix_ = "module " + std::to_string(a.module) + ": ";
        onlyIn("page", keysOf(a.pages), keysOf(b.pages));
        onlyIn("unit", keysOf(a.units), keysOf(b.units));
        onlyIn("text", ownRecords(a), ownRecords(b));
    }

  private:
    void onlyIn(const char* what, const std::set<int>& a, const std::set<int>& b) {
        // The sets are in ascending order and a is finished before b starts: units {1, 2, 4}
        // against {1, 3} give lines for 2 and 4 with nameA, then one for 3 with nameB.
        for (const int n : a)
            if (!b.contains(n))
                lines_.push_back(prefix_ + what + " " + std::to_string(n) + " is only in " +
                                 nameA_);
        for (const int n : b)
            if (!a.contains(n))
                lines_.push_back(prefix_ + what + " " + std::to_string(n) + " is only in " +
                                 nameB_);
    }

    std::string nameA_, nameB_, prefix_;
    std::vector<std::string>& lines_;
};

} // namespace

std::vector<std::string> compareEditions(const CompiledCourse& a, const std::string& nameA,
                                         const CompiledCourse& b, const std::string& nameB) {
    std::vector<std::string> lines;
    const auto modulesA = modulesOf(a), modulesB = modulesOf(b);
    Comparison comparison(nameA, nameB, lines);
    for (int module = 1; module <= 9; ++module) {
        const auto ia = modulesA.find(module), ib = modulesB.find(module);
        const bool inA = ia != modulesA.end(), inB = ib != modulesB.end();
        if (inA && inB)
            comparison.module(*ia->second, *ib->second);
        else if (inA || inB)
            lines.push_back("module " + std::to_string(module) + " is only in " +
                            (inA ? nameA : nameB));
    }
    return lines;
}

} // namespace pcp::coursec
