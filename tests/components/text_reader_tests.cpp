// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/formats.h"

namespace pcp::components {
namespace {

// Checks a text archive format and the reader that serves records from it. The first tests build
// archives in memory, damage single fields of a good one and expect the parser to name the reason
// while keeping what it had parsed before. The later ones drive the reader as its callers do:
// configure it with a file name pattern and size limit, put a call code and an argument in its
// two-word block, then call it. An open has to succeed before a fetch returns text, and a later
// open, even a failed one, drops the earlier text.
std::string viewText(const TextView& view) {
    return view.take(0, view.size());
}

// Writes the low byte first. The vector must already reach at + 1, as the indexing does not check
// or grow it.
void putU16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void putU32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
}
// Index entry of record number n (1-based).
std::size_t entry(int n) {
    // A 12-byte header is followed by 8 bytes per record: the offset, then the length 4 bytes
    // further on. entry(3) is 28, and an index of three records ends at 36, where the text starts.
    return 12 + 8 * static_cast<std::size_t>(n - 1);
}

// Three records: "HELLO" at 36, an absent one, "WORLD!" at 41; 47 bytes in all.
std::vector<uint8_t> sampleArchive() {
    return format::makeTextArchive({{1, "HELLO"}, {3, "WORLD!"}});
}

TEST(TextArchive, WriterAndReaderAgree) {
    const std::vector<uint8_t> bytes = sampleArchive();
    // 12 for the header, 3 * 8 for the index, 5 + 6 for the text.
    ASSERT_EQ(bytes.size(), 47u);
    TextArchive archive;
    std::string error;
    ASSERT_TRUE(TextArchive::parse(bytes, archive, error)) << error;
    EXPECT_EQ(archive.recordCount(), 3);
    EXPECT_EQ(viewText(archive.record(0)), "HELLO");
    // Indexes count from 0 while the writer's record numbers count from 1. An absent record, one
    // past the end and a negative index all give an empty view, so callers cannot tell them apart.
    EXPECT_EQ(archive.record(1).size(), 0u);
    EXPECT_EQ(viewText(archive.record(2)), "WORLD!");
    EXPECT_EQ(archive.record(3).size(), 0u);
    EXPECT_EQ(archive.record(-1).size(), 0u);
}

TEST(TextArchive, EmptyArchiveAndLargestRecordNumberAreAccepted) {
    TextArchive archive;
    std::string error;
    EXPECT_TRUE(TextArchive::parse(format::makeTextArchive({}), archive, error)) << error;
    EXPECT_EQ(archive.recordCount(), 0);
    ASSERT_TRUE(TextArchive::parse(format::makeTextArchive({{format::maxTextRecords, "x"}}),
                                   archive, error))
        << error;
    EXPECT_EQ(viewText(archive.record(format::maxTextRecords - 1)), "x");
}

TEST(TextArchive, WriterRefusesNumbersOutOfRange) {
    EXPECT_THROW(format::makeTextArchive({{0, "a"}}), std::invalid_argument);
    EXPECT_THROW(format::makeTextArchive({{format::maxTextRecords + 1, "a"}}),
                 std::invalid_argument);
}

TEST(TextArchive, MalformedFilesAreRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(std::vector<uint8_t>&);
        const char* reason; // part of the error text
    };
    // Each edit breaks one rule of the 47-byte sample. A count of 5 needs an index up to 12 + 40 =
    // 52; length 7 at 41 ends at 48; offset 40 falls on the last byte of record 1. Offset
    // 0xFFFFFFFF plus length 6 would wrap to 5 in 32 bits and look valid, so the end check must
    // not add them in that width.
    const Case cases[] = {
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, "too short"},
        {"header cut short", [](std::vector<uint8_t>& b) { b.resize(11); }, "too short"},
        {"bad signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "signature"},
        {"version 2", [](std::vector<uint8_t>& b) { putU16(b, 8, 2); }, "version"},
        {"too many records", [](std::vector<uint8_t>& b) { putU16(b, 10, 1025); }, "too many"},
        {"index past the end", [](std::vector<uint8_t>& b) { putU16(b, 10, 5); }, "index"},
        {"index cut short", [](std::vector<uint8_t>& b) { b.resize(30); }, "index"},
        {"record past the end", [](std::vector<uint8_t>& b) { putU32(b, entry(3) + 4, 7); },
         "past the end"},
        {"file truncated", [](std::vector<uint8_t>& b) { b.pop_back(); }, "past the end"},
        {"offset that would wrap",
         [](std::vector<uint8_t>& b) { putU32(b, entry(3), 0xFFFFFFFFu); }, "past the end"},
        {"record inside the index", [](std::vector<uint8_t>& b) { putU32(b, entry(1), 20); },
         "inside"},
        {"record inside the header", [](std::vector<uint8_t>& b) { putU32(b, entry(1), 4); },
         "inside"},
        {"overlapping records", [](std::vector<uint8_t>& b) { putU32(b, entry(3), 40); },
         "overlaps"},
        {"records out of order",
         [](std::vector<uint8_t>& b) {
             putU32(b, entry(1), 42); // 42..46, after record 3 at 36..41
             // The two records now share no byte, yet they are refused: text has to lie in record
             // order, and a step backwards is reported as an overlap.
             putU32(b, entry(3), 36);
         },
         "overlaps"},
        {"offset without length", [](std::vector<uint8_t>& b) { putU32(b, entry(2), 36); },
         "offset without length"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = sampleArchive();
        c.damage(bytes);
        TextArchive archive;
        std::string error;
        // Gives the archive known content first, so the check after the refusal can show that it
        // survived.
        ASSERT_TRUE(TextArchive::parse(format::makeTextArchive({{1, "KEPT"}}), archive, error));
        EXPECT_FALSE(TextArchive::parse(bytes, archive, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A refused file leaves what was parsed before.
        EXPECT_EQ(viewText(archive.record(0)), "KEPT") << c.what;
    }
}

TEST(TextView, ReadsPastTheEndAsBlanks) {
    const std::string text = "HELLO";
    const TextView view(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(view.take(0, 5), "HELLO");
    // Two characters are left from position 3, so three blanks pad the result to the length asked
    // for.
    EXPECT_EQ(view.take(3, 5), "LO   ");
    EXPECT_EQ(view.take(5, 2), "  ");
    EXPECT_EQ(view.take(1000, 3), "   ");
    EXPECT_EQ(view.at(4), 'O');
    EXPECT_EQ(view.at(5), ' ');
    EXPECT_EQ(TextView{}.take(0, 4), "    ");
}

// Builds a configuration: one length byte, the pattern, then the size limit. The length has to fit
// in that single byte, or the cast would cut it.
std::vector<uint8_t> readerPayload(const std::string& pattern, uint32_t limit) {
    // Sized first: growing a one-byte vector by insert() trips GCC's -Warray-bounds.
    std::vector<uint8_t> payload(1 + pattern.size());
    payload[0] = static_cast<uint8_t>(pattern.size());
    std::copy(pattern.begin(), pattern.end(), payload.begin() + 1);
    format::appendU32(payload, limit);
    return payload;
}

struct ReaderFixture : ::testing::Test {
    platform::MemoryFileStore files;
    TextReader reader{files};

    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running against an unconfigured reader.
        ASSERT_TRUE(reader.configure(readerPayload("T#.DAT", 100), error)) << error;
        files.put("T0.DAT", format::makeTextArchive({{1, "ZERO"}}));
        files.put("T4.DAT", format::makeTextArchive({{1, "ONE"}, {3, "THREE"}}));
    }
    // Word 0 carries the call code and word 1 the module index; the call replaces word 1 with its
    // result, 0 for success.
    int16_t open(int16_t moduleIndex) {
        reader.block = {TextReader::openCode, moduleIndex};
        reader.call();
        return reader.block[1];
    }
    std::string fetch(int16_t recordIndex) {
        reader.block = {TextReader::fetchCode, recordIndex};
        reader.call();
        return viewText(reader.fetched());
    }
};

TEST_F(ReaderFixture, OpensByModuleDigitAndFetchesByRecordIndex) {
    EXPECT_EQ(open(4), 0);
    EXPECT_EQ(fetch(0), "ONE");
    EXPECT_EQ(fetch(2), "THREE");
    EXPECT_EQ(fetch(1), "") << "absent record";
    EXPECT_EQ(fetch(3), "") << "past the last record";
    EXPECT_EQ(fetch(-1), "");
}

TEST_F(ReaderFixture, OpeningAnotherModuleReplacesTheText) {
    ASSERT_EQ(open(4), 0);
    ASSERT_EQ(open(0), 0);
    EXPECT_EQ(fetch(0), "ZERO");
    EXPECT_EQ(fetch(2), "");
}

TEST_F(ReaderFixture, FetchWithNothingOpenIsEmpty) {
    EXPECT_EQ(fetch(0), "");
    ASSERT_EQ(open(4), 0);
    // Module 4 was open until this call, so the empty fetch that follows shows that the failure
    // closed it.
    EXPECT_NE(open(7), 0) << "missing file";
    EXPECT_EQ(fetch(0), "") << "a failed open leaves no text open";
}

TEST_F(ReaderFixture, OpenFailuresAreReportedInWordTwo) {
    // Ten bytes cannot hold the 12-byte header, so the length is refused before the content
    // matters.
    files.put("T1.DAT", std::vector<uint8_t>(10, 0));
    // 100 characters plus 12 header and 8 index bytes make 120, over the configured limit of 100.
    std::vector<uint8_t> big = format::makeTextArchive({{1, std::string(100, 'x')}});
    files.put("T2.DAT", big);
    struct Case {
        int16_t moduleIndex;
        const char* reason;
    };
    // The pattern has room for a single digit, so module indexes outside 0 to 9 are refused
    // without a file name.
    const Case cases[] = {{7, "T7.DAT: missing"},   {1, "T1.DAT: too short"},
                          {2, "T2.DAT: too large"}, {-1, "out of range"},
                          {10, "out of range"},     {255, "out of range"}};
    for (const Case& c : cases) {
        EXPECT_NE(open(c.moduleIndex), 0) << c.moduleIndex;
        EXPECT_NE(reader.openError().find(c.reason), std::string::npos)
            << c.moduleIndex << ": " << reader.openError();
    }
}

TEST_F(ReaderFixture, OtherCallCodesChangeNothing) {
    ASSERT_EQ(open(4), 0);
    // Leaves a non-empty result behind, so that a call which cleared it would be noticed.
    fetch(2);
    reader.block = {0, 3};
    reader.call();
    EXPECT_EQ(reader.block, (std::array<int16_t, 2>{0, 3}));
    EXPECT_EQ(viewText(reader.fetched()), "THREE");
}

TEST_F(ReaderFixture, BadConfigurationIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    std::vector<uint8_t> longer = readerPayload("X#.DAT", 100);
    longer.push_back(0);
    // The last but one payload announces six pattern bytes and holds two. The valid-looking
    // patterns start with X, not T, so a partly applied configuration would make the final open
    // fail.
    const Case cases[] = {
        {"no '#'", readerPayload("TEXT.DAT", 100)},
        {"two '#'", readerPayload("T##.DAT", 100)},
        {"path", readerPayload("../T#.DAT", 100)},
        {"subdirectory", readerPayload("d/T#.DAT", 100)},
        {"empty pattern", readerPayload("", 100)},
        {"limit too small", readerPayload("X#.DAT", 3)},
        {"payload longer than its pattern", longer},
        {"payload cut short", std::vector<uint8_t>{6, 'X', '#'}},
        {"empty payload", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(reader.configure(c.payload, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_EQ(open(4), 0) << "the earlier configuration still holds";
}

} // namespace
} // namespace pcp::components
