// SPDX-License-Identifier: GPL-2.0-or-later
// Inputs the terminal-input fuzz target once failed on, run through the same checks in every
// build (the target aborts on a fault, which fails this test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/terminal_input_fuzz.cpp"

namespace {

TEST(TerminalInputFuzzRegressions, EveryKeptInputPassesTheFuzzChecks) {
    const std::filesystem::path folder =
        std::filesystem::path(PCPRIMER_SOURCE_DIR) / "tests/fuzz/regressions";
    int ran = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("terminal_input-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++ran;
    }
    EXPECT_GT(ran, 0) << "no kept inputs found in " << folder;
}

} // namespace
