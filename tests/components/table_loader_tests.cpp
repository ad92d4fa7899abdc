// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/table_loader.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pcp::components {
namespace {

// Checks that a table file is read as 16-bit little-endian words into a caller's fixed table, and
// that a refused load changes nothing in it. Bytes go into an in-memory file store under a name,
// loadTable is given that name, the table and a status word, and both outputs are compared. The
// table is filled beforehand with this marker, so a word cleared by the loader can be told from
// one it never wrote.
constexpr int16_t untouched = 0x5A5A;

struct LoaderFixture : ::testing::Test {
    platform::MemoryFileStore files;
    TableLoader loader{files};
    std::array<int16_t, 4> table{};
    // Starts non-zero, so a status of 0 after a load must have been written by the loader.
    int16_t status = -7;

    void SetUp() override { table.fill(untouched); }
};

TEST_F(LoaderFixture, WordsAreLittleEndianAndSigned) {
    files.put("C0PGTBL.COL", std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80});
    loader.loadTable("C0PGTBL.COL", table, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table, (std::array<int16_t, 4>{1, -1, 0x1234, -32768}));
}

TEST_F(LoaderFixture, ShortFileLeavesTheRestOfTheTableZero) {
    files.put("C4DUTBL.MON", std::vector<uint8_t>{0x07, 0x00});
    loader.loadTable("C4DUTBL.MON", table, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table, (std::array<int16_t, 4>{7, 0, 0, 0}));
}

// Empty counts as success with no words, unlike a missing file, which fails.
TEST_F(LoaderFixture, EmptyFileClearsTheTable) {
    files.put("EMPTY.COL", std::vector<uint8_t>{});
    loader.loadTable("EMPTY.COL", table, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table, (std::array<int16_t, 4>{}));
}

TEST_F(LoaderFixture, FailuresLeaveTheTableUntouched) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::vector<uint8_t>> file; // stored under name when given
    };
    // The table holds four words, 8 bytes, so 9 and 10 bytes overflow it; 3 bytes fit but split a
    // word.
    const std::vector<Case> cases = {
        {"one byte too many", "BIG.COL", std::vector<uint8_t>(9, 1)},
        {"one word too many", "BIG.COL", std::vector<uint8_t>(10, 1)},
        {"odd length", "ODD.COL", std::vector<uint8_t>(3, 1)},
        {"missing", "NONE.COL", std::nullopt},
        {"path separator", "../C0PGTBL.COL", std::vector<uint8_t>(2, 1)},
        {"subdirectory", "data/C0PGTBL.COL", std::vector<uint8_t>(2, 1)},
        {"backslash", "a\\b", std::vector<uint8_t>(2, 1)},
        {"empty name", "", std::nullopt},
    };
    for (const Case& c : cases) {
        platform::MemoryFileStore store;
        if (c.file) store.put(c.name, *c.file);
        TableLoader fresh{store};
        table.fill(untouched);
        // Zero means success, so the loader itself has to report the failure.
        status = 0;
        fresh.loadTable(c.name, table, status);
        EXPECT_NE(status, 0) << c.what;
        EXPECT_EQ(table, (std::array<int16_t, 4>{untouched, untouched, untouched, untouched}))
            << c.what;
    }
}

TEST_F(LoaderFixture, ExactlyFullFileIsAccepted) {
    files.put("FULL.COL", std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0});
    loader.loadTable("FULL.COL", table, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table, (std::array<int16_t, 4>{1, 2, 3, 4}));
}

} // namespace
} // namespace pcp::components
