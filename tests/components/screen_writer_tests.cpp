// SPDX-License-Identifier: GPL-2.0-or-later
#include "components/screen_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "components/formats.h"
#include "components/text_reader.h"

namespace pcp::components {
namespace {

using platform::makeAttribute;
using platform::Video;

// The attribute of cells that no draw has touched: foreground 7 on background 0.
constexpr uint8_t grey = 0x07;

struct WriterFixture : ::testing::Test {
    platform::MemoryFileStore files;
    TextReader reader{files};
    Video video;
    // Declared last because it is built from the video and the reader, and the reader from the
    // file store.
    ScreenWriter writer{video, reader};

    void SetUp() override {
        // Record 5 (text code 5) holds ten letters; record 6 is absent.
        files.put("C0TEXT.DAT", format::makeTextArchive({{5, "ABCDEFGHIJ"}, {7, "xyz"}}));
        // No pattern has been configured, so module 0 opens "C0TEXT.DAT" through the reader's
        // default name.
        ASSERT_TRUE(reader.openModuleText(0));
    }
    // The words are row, column, height, width, code, foreground and background, with the last one
    // 0 throughout these tests. Rows and columns count from 1.
    void draw(std::array<int16_t, 8> block) {
        writer.block = block;
        writer.drawUnit();
    }
    // Every row of the screen, characters only.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int r = 1; r <= Video::rows; ++r) {
            std::string line;
            for (int c = 1; c <= Video::columns; ++c)
                line += static_cast<char>(video.charAt(r, c));
            out.push_back(line);
        }
        return out;
    }
};

// What a blank screen looks like after writing text at the given places.
struct Expected {
    std::vector<std::string> screen = std::vector<std::string>(25, std::string(80, ' '));
    // Turns screen positions that count from 1 into string indexes. The text must fit in its row,
    // or the line would grow beyond 80 characters. Returning the object lets calls be chained.
    Expected& at(int row, int column, const std::string& text) {
        screen[row - 1].replace(column - 1, text.size(), text);
        return *this;
    }
};

TEST_F(WriterFixture, TextRecordFillsTheRectangleLineAfterLine) {
    // The reader is left with a command in its first word, to show that a text draw resets it to
    // 0. The cursor is moved for a similar reason: drawing must not disturb it.
    reader.block = {TextReader::fetchCode, 99};
    video.setCursorPosition(20, 7);
    // Three lines of four cells take the ten letters as ABCD, EFGH and IJ, and the last two cells
    // become blanks in the new colour.
    draw({3, 10, 3, 4, 5, 14, 1, 0});
    EXPECT_EQ(rows(), Expected{}.at(3, 10, "ABCD").at(4, 10, "EFGH").at(5, 10, "IJ  ").screen);
    EXPECT_EQ(video.cellAt(5, 13).attr, makeAttribute(14, 1)) << "blanks past the text";
    EXPECT_EQ(video.cellAt(3, 9).attr, grey);
    EXPECT_EQ(video.cellAt(3, 14).attr, grey);
    EXPECT_EQ(video.cursor().row, 20);
    EXPECT_EQ(video.cursor().column, 7);
    EXPECT_EQ(reader.block[0], 0) << "the reader's word 1 is released";
}

TEST_F(WriterFixture, BlinkingForegroundReachesTheAttribute) {
    draw({1, 1, 1, 1, 5, 16 + 4, 7, 0});
    // Foreground 20 is colour 4 plus 16 for blinking, which moves to the top bit: 0x80 for the
    // blink, 0x70 for background 7 and 4 make 0xF4.
    EXPECT_EQ(video.cellAt(1, 1).attr, 0xF4);
}

TEST_F(WriterFixture, AbsentRecordsDrawBlanks) {
    // The '#' background makes drawn blanks visible: an absent record clears its rectangle instead
    // of leaving it alone.
    video.fill({1, 1, 25, 80}, '#', grey);
    draw({2, 2, 1, 3, 6, 7, 1, 0});
    draw({3, 2, 1, 3, -4, 7, 1, 0});
    EXPECT_EQ(rows()[1].substr(0, 5), "#   #");
    EXPECT_EQ(rows()[2].substr(0, 5), "#   #");
    EXPECT_EQ(video.cellAt(2, 2).attr, makeAttribute(7, 1));
}

TEST_F(WriterFixture, TextClipsAtEveryEdge) {
    struct Case {
        const char* what;
        std::array<int16_t, 8> block;
        Expected expected;
    };
    // Clipped cells still use up their letters. With row 0 and width 3, ABC falls above the screen
    // and row 1 shows DEF; from column -1, AB is lost and CD appears. The extreme cases need sums
    // wider than 16 bits, as 32767 + 32767 would overflow. From row -32000 the tall rectangle does
    // cross the screen, but its letters were spent far above, so blanks remain.
    const Case cases[] = {
        {"top row above the screen", {0, 1, 2, 3, 5, 7, 0, 0}, Expected{}.at(1, 1, "DEF")},
        {"bottom row below the screen", {25, 1, 2, 3, 5, 7, 0, 0}, Expected{}.at(25, 1, "ABC")},
        {"right edge", {1, 78, 2, 4, 5, 7, 0, 0}, Expected{}.at(1, 78, "ABC").at(2, 78, "EFG")},
        {"left edge", {1, -1, 2, 4, 5, 7, 0, 0}, Expected{}.at(1, 1, "CD").at(2, 1, "GH")},
        {"entirely below", {26, 1, 3, 3, 5, 7, 0, 0}, Expected{}},
        {"entirely right", {1, 81, 3, 3, 5, 7, 0, 0}, Expected{}},
        {"far negative", {-32768, -32768, 32767, 32767, 5, 7, 0, 0}, Expected{}},
        {"far positive", {32767, 32767, 32767, 32767, 5, 7, 0, 0}, Expected{}},
        {"huge width", {1, 1, 2, 32767, 5, 7, 0, 0}, Expected{}.at(1, 1, "ABCDEFGHIJ")},
        {"huge height from above", {-32000, 1, 32767, 1, 5, 7, 0, 0}, Expected{}},
    };
    for (const Case& c : cases) {
        video.clear();
        draw(c.block);
        EXPECT_EQ(rows(), c.expected.screen) << c.what;
    }
}

TEST_F(WriterFixture, CharactersGoThroughTheTranslationTable) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    table['x'] = 0xDB;
    table[' '] = 0xB0;
    std::string error;
    ASSERT_TRUE(writer.configure(table, error)) << error;
    draw({1, 1, 1, 5, 7, 7, 0, 0});
    // The record "xyz" is padded to five cells, and the padding goes through the table as well and
    // becomes 0xB0. The sixth cell lies outside the rectangle and stays a plain space.
    EXPECT_EQ(rows()[0].substr(0, 6), "\xDByz\xB0\xB0 ");
}

TEST_F(WriterFixture, TranslationTableMustHave256Entries) {
    std::string error;
    EXPECT_FALSE(writer.configure(std::vector<uint8_t>(255, 'a'), error));
    EXPECT_FALSE(writer.configure(std::vector<uint8_t>(257, 'a'), error));
    EXPECT_FALSE(error.empty());
    // The refused tables were full of 'a', so a partly applied one would show up in these letters.
    draw({1, 1, 1, 3, 5, 7, 0, 0});
    EXPECT_EQ(rows()[0].substr(0, 3), "ABC") << "the table in use is unchanged";
}

TEST_F(WriterFixture, BlankCodeFillsAndClips) {
    video.fill({1, 1, 25, 80}, '#', grey);
    // Of the five by five cells, rows 24 and 25 and columns 79 and 80 are on the screen. The
    // strings compared below start at column 77.
    draw({24, 79, 5, 5, ScreenWriter::codeBlank, 15, 4, 0});
    const auto screen = rows();
    EXPECT_EQ(screen[22].substr(76), "####");
    EXPECT_EQ(screen[23].substr(76), "##  ");
    EXPECT_EQ(screen[24].substr(76), "##  ");
    EXPECT_EQ(video.cellAt(25, 80).attr, makeAttribute(15, 4));
    EXPECT_EQ(video.cellAt(25, 78).attr, grey);
}

TEST_F(WriterFixture, RecolourKeepsTheCharacters) {
    draw({1, 1, 2, 5, 5, 7, 0, 0});
    // Rows 1 to 5 and columns 2 to 3 change colour, including the empty rows under the text.
    draw({1, 2, 5, 2, ScreenWriter::codeRecolour, 0, 7, 0});
    EXPECT_EQ(rows()[0].substr(0, 5), "ABCDE");
    EXPECT_EQ(rows()[1].substr(0, 5), "FGHIJ");
    EXPECT_EQ(video.cellAt(1, 1).attr, grey);
    EXPECT_EQ(video.cellAt(1, 2).attr, makeAttribute(0, 7));
    EXPECT_EQ(video.cellAt(5, 3).attr, makeAttribute(0, 7));
    EXPECT_EQ(video.cellAt(6, 3).attr, grey);
    EXPECT_EQ(video.cellAt(1, 4).attr, grey);
}

TEST_F(WriterFixture, ScrollTakesBothCornersAndBlanksTheBottomLine) {
    for (int r = 1; r <= 5; ++r)
        video.putText(r, 1, std::string(6, static_cast<char>('0' + r)), grey);
    // Rows 2..4 and columns 2..5: height 2 and width 3 name the far corner.
    draw({2, 2, 2, 3, ScreenWriter::codeScroll, 1, 3, 0});
    const auto screen = rows();
    EXPECT_EQ(screen[0].substr(0, 6), "111111");
    // Columns 2 to 5 take the digits of the row below, while columns 1 and 6 keep their own.
    EXPECT_EQ(screen[1].substr(0, 6), "233332");
    EXPECT_EQ(screen[2].substr(0, 6), "344443");
    EXPECT_EQ(screen[3].substr(0, 6), "4    4");
    EXPECT_EQ(screen[4].substr(0, 6), "555555");
    // The emptied line takes background 3 but foreground 7, not the 1 given in the block. Lines
    // that moved bring their old attribute along.
    EXPECT_EQ(video.cellAt(4, 2).attr, makeAttribute(7, 3));
    EXPECT_EQ(video.cellAt(3, 2).attr, grey);
}

TEST_F(WriterFixture, EmptyRectanglesDrawNothing) {
    // Scroll needs its own check: by its corner rule a height of 0 would still name one row, yet
    // nothing may be drawn.
    const int16_t codes[] = {ScreenWriter::codeBlank, ScreenWriter::codeScroll,
                             ScreenWriter::codeRecolour, 5};
    const std::pair<int16_t, int16_t> sizes[] = {
        {0, 3}, {3, 0}, {-1, 3}, {3, -1}, {-32768, -32768}};
    for (int16_t code : codes) {
        for (auto [height, width] : sizes) {
            // Filled anew for each combination, so that a stray draw is reported for the code and
            // size that caused it.
            video.fill({1, 1, 25, 80}, '#', grey);
            draw({2, 2, height, width, code, 1, 2, 0});
            EXPECT_EQ(rows(), std::vector<std::string>(25, std::string(80, '#')))
                << "code " << code << " size " << height << "x" << width;
            EXPECT_EQ(video.cellAt(2, 2).attr, grey) << "code " << code;
        }
    }
}

} // namespace
} // namespace pcp::components
