// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/data_files.h"

#include <array>

#include "components/components.h"
#include "components/formats.h"

namespace pcp::coursec {

namespace format = components::format;

namespace {
// Lays out a module's pages, units and text as the bytes of its data files. The page and unit
// tables are positional: a row carries no number of its own, so gaps are filled with zero rows to
// keep later rows in place. appendWord stores each table value as 16 bits, so -1 becomes 0xFFFF.
// moduleFiles joins the bytes to their file names, while componentImageFiles makes two files that
// depend on no module.
void appendWord(std::vector<uint8_t>& out, int value) {
    format::appendU16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
}
} // namespace

std::vector<uint8_t> pageTableFile(const course::ModuleData& data) {
    std::vector<uint8_t> out;
    // The last key of the ordered map is the highest page; an empty map has no last key and gives
    // an empty file. Pages 1 and 3 alone give 30 words, the middle 10 all zero.
    const int pages = data.pages.empty() ? 0 : data.pages.rbegin()->first;
    for (int page = 1; page <= pages; ++page) {
        const auto it = data.pages.find(page);
        for (int entry = 0; entry < format::pageWords; ++entry) {
            const bool given =
                it != data.pages.end() && entry < static_cast<int>(it->second.size());
            appendWord(out, given ? it->second[static_cast<std::size_t>(entry)] : 0);
        }
    }
    return out;
}

std::vector<uint8_t> unitTableFile(const course::ModuleData& data, Display display) {
    std::vector<uint8_t> out;
    const int units = data.units.empty() ? 0 : data.units.rbegin()->first;
    for (int number = 1; number <= units; ++number) {
        const auto it = data.units.find(number);
        if (it == data.units.end()) {
            for (int word = 0; word < format::unitWords; ++word)
                appendWord(out, 0);
            continue;
        }
        const course::ModuleData::Unit& u = it->second;
        const bool mono = display == Display::mono;
        // The order of this list is the row format, and its seven values must agree with
        // unitWords, which sizes the zero rows above; otherwise units after a gap would shift.
        for (int value :
             {u.row, u.column, u.height, u.width, mono ? u.monoForeground : u.foreground,
              mono ? u.monoBackground : u.background, u.textLink})
            appendWord(out, value);
    }
    return out;
}

std::vector<uint8_t> textArchiveFile(const course::ModuleData& data) {
    std::map<int, std::string> records;
    for (const auto& [number, record] : data.records)
        records[number] = record.text;
    return format::makeTextArchive(records);
}

// Module 1 gives C0PGTBL.COL and module 9 gives C8PGTBL.COL; the remainder keeps the number to one
// digit.
std::string moduleFileName(int module, const char* stem, const char* extension) {
    return "C" + std::to_string((module - 1) % 10) + stem + "." + extension;
}

std::map<std::string, std::vector<uint8_t>> moduleFiles(const course::ModuleData& data) {
    const int m = data.module;
    return {
        {moduleFileName(m, "PGTBL", "COL"), pageTableFile(data)},
        {moduleFileName(m, "PGTBL", "MON"), pageTableFile(data)},
        {moduleFileName(m, "DUTBL", "COL"), unitTableFile(data, Display::colour)},
        {moduleFileName(m, "DUTBL", "MON"), unitTableFile(data, Display::mono)},
        {moduleFileName(m, "TEXT", "DAT"), textArchiveFile(data)},
    };
}

std::map<std::string, std::vector<uint8_t>> componentImageFiles() {
    std::array<uint8_t, 256> identity{};
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = static_cast<uint8_t>(i);
    return {
        {"SCOREADU.CIM",
         components::makeTextReaderImage(textArchivePattern, textArchiveLimitBytes)},
        {"PTSCNMRI.CIM", components::makeScreenWriterImage(identity)},
    };
}

} // namespace pcp::coursec
