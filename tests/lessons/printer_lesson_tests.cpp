// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/lessons/printer_lesson.h"
#include "course/shell/course_tables.h"
#include "support/course_rig.h"

namespace pcp::course {
namespace {

namespace scan = platform::scan;

// A printer that keeps what it takes and, when told, fails at the byte with a given number,
// or (as a print spooler does) fails a printout it has taken.
class FakePrinter : public platform::PrinterDestination {
  public:
    platform::PrinterStatus write(std::span<const uint8_t> bytes) override {
        lateFailure = platform::PrinterStatus::ok; // a new print
        if (failAtByte >= 0 && taken + static_cast<long>(bytes.size()) > failAtByte) {
            failAtByte = -1; // the learner puts the printer right
            ++failures;
            return failure;
        }
        taken += static_cast<long>(bytes.size());
        text.append(bytes.begin(), bytes.end());
        return platform::PrinterStatus::ok;
    }
    platform::PrinterStatus printoutStatus() const override { return lateFailure; }
    std::string text;
    platform::PrinterStatus lateFailure = platform::PrinterStatus::ok;
    long taken = 0;
    long failAtByte = -1;
    int failures = 0;
    platform::PrinterStatus failure = platform::PrinterStatus::outOfPaper;
};

std::string lineOf(int page, int n) {
    std::string s = "P" + std::to_string(page) + " LINE " + std::to_string(n) + " ";
    while (s.size() < 60)
        s += static_cast<char>('a' + s.size() % 26);
    return s;
}

// A module 4 with line lists of the given lengths on pages 32 to 38; frames are left out,
// since they only decorate the paper.
std::string printerSource(const std::vector<int>& lengths) {
    std::string s = "module 4\n";
    for (int p = 3; p <= 9; ++p) {
        // The index is not checked, so lengths needs seven entries, one for each of the pages 3 to
        // 9.
        const int count = lengths[static_cast<std::size_t>(p - 3)];
        // Lesson page 3 is written as source page 32 and page 9 as 38.
        std::string page = "page " + std::to_string(p + 29) + ":";
        for (int n = 1; n <= count; ++n) {
            const int unit = 100 + (p - 3) * 10 + n;
            s += "unit " + std::to_string(unit) + " at 1,10 size 1x60 colour 14 on 0\n|" +
                 lineOf(p, n) + "\n";
            page += " " + std::to_string(unit);
        }
        s += page + "\n";
    }
    s += "unit 1 at 1,1 size 1x10 colour 7 on 1\n|OPENING\npage 1: 1\npage 46: 1\n";
    return s;
}

struct PrinterRig : testing::CourseRig {
    PrinterLessonModule module{course};
    FakePrinter printer;
    PrinterRig(int16_t page, const std::vector<int>& lengths) {
        addSource(printerSource(lengths));
        loadImages();
        course.st.pageCountTable = pageCounts;
        course.st.menuPageTable = menuPages;
        course.st.currentModule = 4;
        course.st.currentPage = page;
        comp.keyboard.writeSoundSwitch(1);
        pc.printer.attach(&printer);
    }
    void run(double seconds) {
        runUntil(seconds, [&] { module.entry(); });
    }
    // When the page has printed to its end and waits (the screen print waits in mode 5).
    double printingEnds() {
        double at = -1;
        for (int i = 1; i < 400; ++i)
            host.at(i * 0.05, [this, &at, i](platform::Pc&) {
                if (at < 0 && module.state().printedCount == 25) at = i * 0.05;
            });
        return at;
    }
};

TEST(PrinterLesson, LinesEndTwoRowsApartFromRowFourWhateverTheListLength) {
    for (const int count : {0, 1, 3, 10}) {
        PrinterRig rig(3, {count, 0, 0, 0, 0, 0, 0});
        rig.run(20);
        for (int n = 1; n <= 10; ++n) {
            const std::string row = rig.row(2 + 2 * n).substr(9, 60);
            if (n <= count)
                EXPECT_EQ(row, lineOf(3, n)) << count << " lines, line " << n;
            else
                EXPECT_EQ(row, std::string(60, ' ')) << count << " lines, row " << 2 + 2 * n;
        }
        // lineCount is one more than the list length, so even an empty list gives 1. printedCount
        // reaches 25 for each of the lengths, which is why the lines end on the same rows.
        EXPECT_EQ(rig.module.state().lineCount, count + 1) << count << " lines";
        EXPECT_EQ(rig.module.state().printedCount, 25) << count << " lines";
        EXPECT_EQ(rig.course.st.currentPage, 3) << count << " lines";
    }
}

TEST(PrinterLesson, PagesThreeToNineRunOnOnTheSamePaper) {
    PrinterRig rig(3, {2, 2, 0, 0, 0, 0, 0});
    // Page 3 gets 15 seconds before PgDn, and page 4 has the other 15 seconds of the run to print.
    rig.host.keyAt(15, scan::pgDn, true);
    rig.run(30);
    ASSERT_EQ(rig.course.st.currentPage, 4);
    // Page 3's lines moved on up the screen as page 4 printed its own: 25 feeds of page 4.
    std::string screen;
    for (int r = 1; r <= 25; ++r)
        screen += rig.row(r) + "\n";
    EXPECT_NE(screen.find(lineOf(4, 1)), std::string::npos) << screen;
    EXPECT_EQ(rig.row(6).substr(9, 60), lineOf(4, 2)) << screen;
}

TEST(PrinterLesson, AnActionDuringALineStopsItAfterItsChunkAndIsCarriedOut) {
    PrinterRig rig(3, {10, 3, 0, 0, 0, 0, 0});
    // Press PgDn as soon as line 2 has begun on the print line.
    bool pressed = false;
    int16_t pageWhenPrintingStopped = 0;
    // A thousand probes 5 ms apart cover the run from 0 to 4.995 s. They share pressed by
    // reference, so the key goes down once, at the first probe that finds the line.
    for (int i = 0; i < 1000; ++i)
        rig.host.at(i * 0.005, [&](platform::Pc&) {
            if (pressed || rig.row(25).substr(9, 9) != "P3 LINE 2") return;
            pressed = true;
            platform::KeyEvent e;
            e.scan = scan::pgDn;
            e.extended = true;
            // The key goes straight to the keyboard from inside the probe, since the moment is
            // found only during the run and could not be given to keyAt beforehand.
            rig.comp.keyboard.keyEvent(e);
        });
    // Line 2 stays unfinished on the paper when page 4 begins.
    std::string screen;
    bool partial = false;
    for (int i = 0; i < 1000; ++i)
        rig.host.at(i * 0.005, [&](platform::Pc&) {
            // Takes one picture of the screen, at the first probe that sees page 4. Later probes
            // are ignored because page 4's own feeds would move the unfinished line.
            if (pageWhenPrintingStopped != 0 || rig.course.st.currentPage != 4) return;
            pageWhenPrintingStopped = 4;
            for (int r = 1; r <= 25; ++r) {
                const std::string text = rig.row(r).substr(9, 60);
                screen += text + "\n";
                if (text.rfind("P3 LINE 2", 0) == 0) partial = text != lineOf(3, 2);
            }
        });
    rig.run(5.0);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pageWhenPrintingStopped, 4) << "the action was not carried out";
    EXPECT_TRUE(partial) << screen;
}

TEST(PrinterLesson, TheScreenPrintSendsThePrintedRowsDoubleSpaced) {
    PrinterRig rig(9, {0, 0, 0, 0, 0, 0, 3});
    // At 18 s the page must already be waiting for the print request; the chord half a second
    // later relies on that.
    rig.host.at(18, [&](platform::Pc&) {
        EXPECT_EQ(rig.comp.keyboard.readMode(), components::mode::printWait);
    });
    rig.host.chordAt(18.5, scan::ctrl, 25 /* P */);
    rig.run(19);
    std::string want;
    // A printed row is cut to 50 characters and ended with CR LF, then a row of one space follows
    // for the double spacing. That makes 50 + 2 + 1 + 2 = 55 bytes for each line.
    for (int n = 1; n <= 3; ++n)
        want += lineOf(9, n).substr(0, 50) + "\r\n \r\n";
    want += std::string(50, ' ') + "\r\n \r\n"; // the row after the last line
    EXPECT_EQ(rig.printer.text, want);
    EXPECT_EQ(rig.comp.keyboard.readMode(), components::mode::normal);
}

TEST(PrinterLesson, APrinterErrorAtAnyByteEndsThePrintAndTheNextRequestPrintsAgain) {
    // Three lines and the blank row after them, each with 50 characters and CR LF (52 bytes) plus
    // a space and CR LF (3 bytes), make 220 bytes.
    const std::size_t fullLength = 4 * (52 + 3);
    // The offsets cover the edges of the first 55 bytes: 0 and 1 at the start, 51 for the row's
    // LF, 52 for the spacing row and 54 for its LF. 150 lies inside the third row and 219 is the
    // very last byte.
    for (long failAt : {0L, 1L, 51L, 52L, 54L, 150L, static_cast<long>(fullLength) - 1}) {
        for (const auto status :
             {platform::PrinterStatus::timeOut, platform::PrinterStatus::outOfPaper,
              platform::PrinterStatus::notAvailable}) {
            PrinterRig rig(9, {0, 0, 0, 0, 0, 0, 3});
            rig.printer.failAtByte = failAt;
            rig.printer.failure = status;
            rig.host.keyAt(18.0, scan::printScreen, true);
            long afterFirst = -1;
            // Read between the two requests, so it holds just what the failed print got through.
            rig.host.at(18.5, [&](platform::Pc&) { afterFirst = rig.printer.taken; });
            rig.host.chordAt(19.0, scan::leftShift, scan::kpStar);
            rig.run(19.5);
            // One failure is expected because the fake clears failAtByte when it fails, which lets
            // the second request run to its end.
            EXPECT_EQ(rig.printer.failures, 1) << "fail at " << failAt;
            EXPECT_LE(afterFirst, failAt) << "fail at " << failAt;
            // The second request prints the whole page again.
            EXPECT_EQ(rig.printer.text.size() - static_cast<std::size_t>(afterFirst), fullLength)
                << "fail at " << failAt;
            EXPECT_EQ(rig.course.st.currentPage, 9);
        }
    }
}

// A print spooler takes the lines and refuses them only afterwards: until then the print
// stands, and a second request prints nothing; once it is refused, the next request prints
// the page again.
TEST(PrinterLesson, APrintTheSpoolerRefusesLaterIsNotDone) {
    const std::size_t fullLength = 4 * (52 + 3);
    struct Case {
        double refusedAt; // < 0: never
        std::size_t printed;
        uint8_t modeAfter;
    };
    for (const Case& c : {Case{-1, fullLength, components::mode::normal},
                          Case{18.8, 2 * fullLength, components::mode::normal},
                          Case{19.6, fullLength, components::mode::printWait}}) {
        PrinterRig rig(9, {0, 0, 0, 0, 0, 0, 3});
        rig.host.keyAt(18.0, scan::printScreen, true);
        if (c.refusedAt >= 0)
            rig.host.at(c.refusedAt, [&](platform::Pc&) {
                rig.printer.lateFailure = platform::PrinterStatus::deviceFault;
            });
        rig.host.chordAt(19.0, scan::leftShift, scan::kpStar);
        rig.run(19.8);
        EXPECT_EQ(rig.printer.text.size(), c.printed) << "refused at " << c.refusedAt;
        EXPECT_EQ(rig.comp.keyboard.readMode(), c.modeAfter) << "refused at " << c.refusedAt;
        EXPECT_EQ(rig.course.st.currentPage, 9);
    }
}

TEST(PrinterLesson, AnActionWhileWaitingForThePrintRequestCancelsThePrint) {
    PrinterRig rig(9, {0, 0, 0, 0, 0, 0, 3});
    // PgUp arrives where a print request is awaited and leads to page 8. The print request half a
    // second later must then send nothing of page 9.
    rig.host.keyAt(18.0, scan::pgUp, true);
    rig.host.keyAt(18.5, scan::printScreen, true);
    rig.run(19);
    EXPECT_TRUE(rig.printer.text.empty());
    EXPECT_EQ(rig.course.st.currentPage, 8);
    EXPECT_EQ(rig.comp.keyboard.readMode(), components::mode::normal);
}

} // namespace
} // namespace pcp::course
