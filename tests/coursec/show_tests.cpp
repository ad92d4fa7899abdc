// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursec/show.h"
#include "coursec/source_parser.h"
#include "platform/video.h"

namespace {

using pcp::coursec::Display;
using pcp::platform::makeAttribute;

// Draws pages of a small course on an in-memory screen and checks the resulting text and colours.
// compile() turns course text into module data, drawPage() paints one page on a Video, and lines()
// splits the text dump of that screen into rows. The tests share one source text but have a Video
// each. The rows and cells they expect follow from the positions in that source and change with
// them.
pcp::course::ModuleData compile(const std::string& source) {
    pcp::coursec::Diagnostics errors;
    auto parsed = pcp::coursec::parseModuleSource("t.course", source, errors);
    EXPECT_TRUE(errors.empty()) << pcp::coursec::formatDiagnostic(errors.front());
    return parsed.data;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The start moves past each line end, so it finishes at the size of a text that ends with one.
    // An unfinished last line is left out of the result and trips the check below.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text must end with a line end";
    return out;
}

// A box, a unit drawn over part of it, and a linked unit showing a record in its own place.
const char* const source = "module 3\n"
                           "unit 1 at 2,3 size 3x6 colour 14 on 1 mono 15 on 0\n"
                           "|┌────┐\n"
                           "|│    │\n"
                           "|└────┘\n"
                           "unit 2 at 3,5 size 1x2 colour 12 on 4\n"
                           "|hi\n"
                           "unit 3 at 25,77 size 1x4 colour 7 on 1 link 40\n"
                           "text 40 size 2x4\n"
                           "|End\n"
                           "|more\n"
                           "page 1: 1 2 3\n";

TEST(Show, DrawsUnitsInOrderEachOverTheLast) {
    pcp::platform::Video video;
    pcp::coursec::drawPage(compile(source), 1, Display::colour, video);
    const std::vector<std::string> rows = lines(pcp::coursec::screenText(video));
    // Ends the test on a wrong count, since rows are indexed up to 24 below.
    ASSERT_EQ(rows.size(), 25u);
    const std::string blank(80, ' ');
    EXPECT_EQ(rows[0], blank);
    EXPECT_EQ(rows[1], "  ┌────┐" + std::string(72, ' '));
    // Unit 2 starts at column 5, so "hi" replaces the box's cells 5 and 6 and leaves its blanks at
    // 4 and 7.
    EXPECT_EQ(rows[2], "  │ hi │" + std::string(72, ' '));
    EXPECT_EQ(rows[3], "  └────┘" + std::string(72, ' '));
    EXPECT_EQ(rows[24], std::string(76, ' ') + "End ") << "the link's first line only";
    for (int row = 5; row < 24; ++row)
        EXPECT_EQ(rows[row], blank) << "row " << row + 1;

    EXPECT_EQ(video.cellAt(2, 3).attr, makeAttribute(14, 1));
    EXPECT_EQ(video.cellAt(3, 5).attr, makeAttribute(12, 4));
    EXPECT_EQ(video.cellAt(25, 80).attr, makeAttribute(7, 1)) << "linked unit's own colours";
    EXPECT_EQ(video.cellAt(1, 1).attr, makeAttribute(7, 0)) << "cleared to 7 on 0";
}

TEST(Show, MonoUsesTheMonoColours) {
    pcp::platform::Video video;
    pcp::coursec::drawPage(compile(source), 1, Display::mono, video);
    EXPECT_EQ(video.adapter(), pcp::platform::Adapter::mono);
    EXPECT_EQ(video.cellAt(2, 3).attr, makeAttribute(15, 0));
    EXPECT_EQ(video.cellAt(3, 5).attr, makeAttribute(7, 0)) << "no mono colours: 7 on 0";
}

TEST(Show, PageNotGivenLeavesABlankScreen) {
    pcp::platform::Video video;
    // Old text goes on the screen first, so the blank rows show that drawing clears it even for a
    // page the module lacks.
    video.putText(1, 1, "stale", 0x1F);
    pcp::coursec::drawPage(compile(source), 2, Display::colour, video);
    for (const std::string& row : lines(pcp::coursec::screenText(video)))
        EXPECT_EQ(row, std::string(80, ' '));
}

} // namespace
