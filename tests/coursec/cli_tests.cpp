// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/components.h"
#include "coursec/cli.h"
#include "platform/file_store.h"
#include "platform/pc.h"

namespace fs = std::filesystem;

namespace {

// Module 8 as the course code needs it: the closing page and the course menu page 2,
// whose items lie under the menu bar (rows 6 to 12, columns 5 to 54).
const char* const menuModule = "module 8\n"
                               "unit 1 at 1,1 size 1x20 colour 15 on 1\n"
                               "|The keyboard\n"
                               "unit 2 at 6,5 size 7x50 colour 7 on 1 mono 7 on 0\n"
                               "|1  Start\n"
                               "|2  Using the course\n"
                               "page 1: 1\n"
                               "page 2: 2\n";

// Runs the coursec commands in the test process and judges them by exit status, captured output
// and files left on disk. A test writes sources into a directory of its own, passes their paths to
// run(), then looks at out_, err_ and filesIn(). SetUp() and TearDown() both delete that
// directory, so no test depends on another's files.
class CoursecCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs running at once apart, and the test name does so for
        // tests within one program.
        dir_ = fs::temp_directory_path() /
               ("coursec-tests-" + std::to_string(::getpid()) + "-" + info->name());
        // A process id can come round again, so leftovers of an aborted run under the same name
        // are cleared before the directory is made.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the full path because the command repeats it at the head of its diagnostics, and
    // tests build their expected messages from it. A name may contain a subdirectory, which must
    // already exist.
    std::string writeSource(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a command reads it. Binary mode keeps line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The arguments start at the subcommand, without a program name. Each call overwrites out_ and
    // err_, so they must be examined before the next run.
    int run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = pcp::coursec::runCoursec(args, out, err);
        out_ = out.str();
        err_ = err.str();
        return status;
    }

    // Sorted because directory iteration has no set order and callers compare whole lists. A
    // directory that does not exist gives an empty list instead of an exception.
    std::vector<std::string> filesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        if (!fs::exists(dir)) return names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string out_, err_;
};

TEST_F(CoursecCommand, BuildWritesFilesTheComponentsLoad) {
    // Module 8 becomes the files with prefix C7: the number in the file names, and the one
    // openModuleText() takes below, is one less than the number in the source.
    const std::string source = writeSource("08-closing.course", menuModule);
    // Neither "out" nor "us" exists yet, so the build has to create both levels.
    const fs::path data = dir_ / "out" / "us";
    ASSERT_EQ(run({"build", "--out", data.string(), source}), pcp::coursec::exitOk) << err_;
    EXPECT_EQ(filesIn(data),
              (std::vector<std::string>{"C7DUTBL.COL", "C7DUTBL.MON", "C7PGTBL.COL", "C7PGTBL.MON",
                                        "C7TEXT.DAT", "CHECKSUM.LST", "PTSCNMRI.CIM",
                                        "SCOREADU.CIM"}));

    // The built files are copied into a memory store so that the components read exactly what was
    // written, and one of them can be damaged later without touching the disk.
    pcp::platform::MemoryFileStore store;
    for (const std::string& name : filesIn(data)) {
        std::ifstream in(data / name, std::ios::binary);
        store.put(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    pcp::platform::Pc pc;
    pc.files = &store;
    pcp::components::Components components(pc);
    std::string error;
    ASSERT_TRUE(pcp::components::loadComponentImages(components, error)) << error;
    ASSERT_TRUE(components.textReader.openModuleText(7));
    // Text is stored as full lines of the unit's width, here 50, so offset 50 is the start of the
    // second line. The words there take 19 characters; the twentieth is the padding blank.
    EXPECT_EQ(components.textReader.fetchText(1).take(50, 20), "2  Using the course ");

    // The page table has 10 entries for each of 125 pages, so page 2 starts at index 10.
    std::array<int16_t, 1250> pages{};
    // Starting from a value other than 0 makes the check below fail if loadTable() leaves the
    // status alone.
    int16_t status = -1;
    components.tableLoader.loadTable("C7PGTBL.MON", pages, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(pages[0], 1);
    EXPECT_EQ(pages[1 * 10], 2);
    std::array<int16_t, 220 * 7> units{};
    components.tableLoader.loadTable("C7DUTBL.MON", units, status);
    ASSERT_EQ(status, 0);
    // Each unit takes 7 values, so unit 2 lies at indexes 7 to 13: row 6, column 5, height 7,
    // width 50, then the colours 7 and 0. The 0 proves that the mono pair was used, since the
    // colour pair is 7 on 1.
    EXPECT_EQ((std::vector<int16_t>(units.begin() + 7, units.begin() + 14)),
              (std::vector<int16_t>{6, 5, 7, 50, 7, 0, 0}));

    // The checksum list names every other file written, and holds them to their bytes.
    std::ifstream listFile(data / "CHECKSUM.LST", std::ios::binary);
    const std::string list(std::istreambuf_iterator<char>(listFile), {});
    // The newline before and the blank after the name make it match as a whole word at the start
    // of a line. The list must not name itself, as the inequality on the right demands.
    for (const std::string& name : filesIn(data))
        EXPECT_EQ(list.find("\n" + name + " ") != std::string::npos, name != "CHECKSUM.LST")
            << name;
    std::vector<uint8_t> text;
    ASSERT_EQ(store.read("C7TEXT.DAT", 1 << 20, text), pcp::platform::FileError::none);
    // Flipping one bit leaves the file's length unchanged, so the damage can be noticed by the
    // checksum but not by the size.
    text.back() ^= 1;
    store.put("C7TEXT.DAT", text);
    // A fresh machine and fresh components make sure that nothing loaded from the intact files
    // above can answer for the damaged one.
    pcp::platform::Pc damagedPc;
    damagedPc.files = &store;
    pcp::components::Components damaged(damagedPc);
    EXPECT_FALSE(pcp::components::loadComponentImages(damaged, error));
    EXPECT_EQ(error, "C7TEXT.DAT: damaged: does not match its checksum in CHECKSUM.LST");
}

TEST_F(CoursecCommand, ARebuildReplacesTheChecksumList) {
    const std::string source = writeSource("08-closing.course", menuModule);
    const fs::path data = dir_ / "data";
    ASSERT_EQ(run({"build", "--out", data.string(), source}), pcp::coursec::exitOk) << err_;
    std::ifstream first(data / "CHECKSUM.LST", std::ios::binary);
    // The old list is read into memory now because the second build writes to the same path.
    const std::string before(std::istreambuf_iterator<char>(first), {});
    std::string changed(menuModule);
    // Five characters are replaced by five, giving "About the course", so the text changes but its
    // length does not.
    changed.replace(changed.find("Using the course"), 5, "About");
    ASSERT_EQ(run({"build", "--out", data.string(), writeSource("08-closing.course", changed)}),
              pcp::coursec::exitOk)
        << err_;
    std::ifstream second(data / "CHECKSUM.LST", std::ios::binary);
    const std::string after(std::istreambuf_iterator<char>(second), {});
    EXPECT_NE(before, after);
    pcp::platform::MemoryFileStore store;
    for (const std::string& name : filesIn(data)) {
        std::ifstream in(data / name, std::ios::binary);
        store.put(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    pcp::platform::Pc pc;
    pc.files = &store;
    pcp::components::Components components(pc);
    std::string error;
    // A list left over from the first build would not match the new text file, and loading would
    // fail as it does for a damaged file.
    EXPECT_TRUE(pcp::components::loadComponentImages(components, error)) << error;
}

TEST_F(CoursecCommand, FaultySourceFailsAndWritesNothing) {
    const std::string source = writeSource("bad.course", "module 3\noops\n");
    const fs::path data = dir_ / "data";
    EXPECT_EQ(run({"build", "--out", data.string(), source}), pcp::coursec::exitFailed);
    EXPECT_EQ(err_, source + ":2:1: unknown statement \"oops\"\n");
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(CoursecCommand, UnmetRequirementFailsTheBuild) {
    // This source parses without error; the build fails later, because the code for module 3 needs
    // pages that are not given.
    const std::string source = writeSource("m3.course", "module 3\n"
                                                        "unit 1 at 1,1 size 1x5 colour 7 on 0\n"
                                                        "|Hello\n"
                                                        "page 1: 1\n");
    const fs::path data = dir_ / "data";
    EXPECT_EQ(run({"build", "--out", data.string(), source}), pcp::coursec::exitFailed);
    // The message is searched for, not compared whole, since a module this small may miss other
    // requirements too.
    EXPECT_NE(err_.find("coursec: module 3: page 115 is missing"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(run({"check", source}), pcp::coursec::exitFailed);
}

TEST_F(CoursecCommand, TheStartScreensMarkerChoosesTheEditionChecked) {
    const std::string keyboard = writeSource("m3.course", "module 3\n"
                                                          "unit 1 at 1,1 size 1x5 colour 7 on 0\n"
                                                          "|Hallo\n"
                                                          "page 1: 1\n");
    // Builds a start module whose unit 2 shows the three-letter marker, as the third entry of page
    // 6. The marker is also part of the file name, so the two sources do not overwrite each other.
    const auto start = [&](const char* marker) {
        return writeSource(std::string("m9-") + marker + ".course",
                           std::string("module 9\n"
                                       "unit 1 at 1,1 size 1x20 colour 7 on 0\n"
                                       "|Stop\n"
                                       "unit 2 at 2,1 size 1x3 colour 7 on 0\n|") +
                               marker + "\npage 6: 1 1 2\n");
    };
    // The foreign keyboard lesson has its menu a page later.
    EXPECT_EQ(run({"check", keyboard, start("DEU")}), pcp::coursec::exitFailed);
    EXPECT_NE(err_.find("coursec: module 3: page 116 is missing (the course menu)"),
              std::string::npos)
        << err_;
    // The reason is part of the searched text, so a complaint about page 115 on other grounds
    // would not fail this line.
    EXPECT_EQ(err_.find("page 115 is missing (the course menu)"), std::string::npos) << err_;
    EXPECT_EQ(run({"check", keyboard, start("USA")}), pcp::coursec::exitFailed);
    EXPECT_NE(err_.find("coursec: module 3: page 115 is missing (the course menu)"),
              std::string::npos)
        << err_;
    EXPECT_EQ(err_.find("page 116 is missing"), std::string::npos) << err_;
}

TEST_F(CoursecCommand, CompareListsWhatOneEditionLacksAndEveryOverflowingText) {
    fs::create_directories(dir_ / "us");
    fs::create_directories(dir_ / "de");
    writeSource("us/08-closing.course", "module 8\n"
                                        "include menu.part\n"
                                        "unit 1 at 1,1 size 1x20 colour 15 on 1\n"
                                        "|The end\n"
                                        "text 40 size 1x5\n"
                                        "|Ready\n"
                                        "page 1: 1\n"
                                        "page 2: 2\n");
    // Unit 2 of the first edition exists solely through this include. The part file and the notes
    // beside it must not be taken for modules themselves.
    writeSource("us/menu.part", "unit 2 at 6,5 size 1x10 colour 7 on 1\n|Menu\n");
    writeSource("us/notes.txt", "not a module\n");
    writeSource("de/08-closing.course", "module 8\n"
                                        "unit 1 at 1,1 size 1x20 colour 15 on 1\n"
                                        "|Das Ende des Kurses ist da\n"
                                        "unit 3 at 2,1 size 2x5 colour 15 on 1\n"
                                        "|Eins\n|Zwei\n|Drei\n"
                                        "page 1: 1\n"
                                        "page 3: 3\n");
    writeSource("de/09-start.course", "module 9\n");
    const std::string us = (dir_ / "us").string(), de = (dir_ / "de").string();
    EXPECT_EQ(run({"compare", us, de}), pcp::coursec::exitFailed) << err_;
    const std::string deFile = (dir_ / "de" / "08-closing.course").string();
    EXPECT_EQ(out_, deFile + ":3:22: text is 26 characters wide; the unit is 20\n" +
                        deFile + ":7:1: more text lines than the unit's height 2\n" +
                        "coursec: module 8: page 2 is only in " + us + "\n" +
                        "coursec: module 8: page 3 is only in " + de + "\n" +
                        "coursec: module 8: unit 2 is only in " + us + "\n" +
                        "coursec: module 8: unit 3 is only in " + de + "\n" +
                        "coursec: module 8: text 40 is only in " + us + "\n" +
                        "coursec: module 9 is only in " + de + "\n");
    // An edition compared with itself has no differences, so the status is success. A missing
    // argument is a usage error, but a directory that does not exist is a failure of the run.
    EXPECT_EQ(run({"compare", us, us}), pcp::coursec::exitOk) << err_;
    EXPECT_EQ(run({"compare", us}), pcp::coursec::exitUsage);
    EXPECT_EQ(run({"compare", us, (dir_ / "nowhere").string()}), pcp::coursec::exitFailed);
    EXPECT_NE(err_.find("is not a directory of course sources"), std::string::npos) << err_;
}

TEST_F(CoursecCommand, CheckRefusesAModuleGivenTwice) {
    const std::string a = writeSource("a.course", menuModule);
    const std::string b = writeSource("b.course", "# again\nmodule 8\n");
    EXPECT_EQ(run({"check", a, b}), pcp::coursec::exitFailed);
    EXPECT_EQ(err_, b + ":2:8: module 8 is also given in " + a + "\n");
    EXPECT_EQ(run({"check", a}), pcp::coursec::exitOk) << err_;
}

TEST_F(CoursecCommand, ShowPrintsTheScreen) {
    const std::string source = writeSource("m3.course", menuModule);
    ASSERT_EQ(run({"show", "8", "2", source}), pcp::coursec::exitOk) << err_;
    std::istringstream rows(out_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);)
        lines.push_back(line);
    // The whole 25 by 80 screen is printed, blank rows included, with trailing blanks kept.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], std::string(80, ' '));
    // Index 6 is screen row 7, the second line of a unit that starts at row 6. Four blanks precede
    // column 5, the text takes 19 characters, and 57 blanks fill the row to 80.
    EXPECT_EQ(lines[6], "    2  Using the course" + std::string(57, ' '));

    // A page that is not given earns a note on the error stream but still succeeds, while a module
    // that is not given fails.
    EXPECT_EQ(run({"show", "--mono", "8", "7", source}), pcp::coursec::exitOk);
    EXPECT_NE(err_.find("page 7 of module 8 is not given"), std::string::npos) << err_;
    EXPECT_EQ(run({"show", "4", "1", source}), pcp::coursec::exitFailed);
    EXPECT_EQ(err_, "coursec: module 4 is not in the given files\n");
}

TEST_F(CoursecCommand, IoErrorsNameThePath) {
    const std::string missing = (dir_ / "missing.course").string();
    EXPECT_EQ(run({"check", missing}), pcp::coursec::exitFailed);
    EXPECT_EQ(err_, "coursec: cannot read " + missing + ": No such file or directory\n");

    // The output directory's place is taken by a file.
    const std::string source = writeSource("m3.course", menuModule);
    const std::string blocked = writeSource("blocked", "");
    EXPECT_EQ(run({"build", "--out", blocked, source}), pcp::coursec::exitFailed);
    // Searching backwards from position 0 tests for a prefix. The system's own reason follows it
    // and is left unchecked.
    EXPECT_EQ(err_.rfind("coursec: cannot create " + blocked, 0), 0u) << err_;
}

TEST_F(CoursecCommand, UsageErrorsExitWithTwo) {
    // The sources named here do not exist, yet the expected status is that of a usage error and
    // not of a read failure, so arguments are judged before files are opened. Page 126 is one past
    // the last page, and "1x" shows that characters after a number are refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"build", "x.course"},
        {"build", "--out"},
        {"build", "--out", "d"},
        {"build", "--out", "d", "--fast", "x.course"},
        {"check"},
        {"show", "3", "1"},
        {"show", "0", "1", "x.course"},
        {"show", "3", "126", "x.course"},
        {"show", "3", "1x", "x.course"},
        {"show", "--png"},
    };
    for (const auto& args : cases) {
        // Spelled out so that a failure names the command line that caused it.
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_EQ(run(args), pcp::coursec::exitUsage) << "coursec " << joined;
        EXPECT_NE(err_.find("usage: coursec"), std::string::npos) << "coursec " << joined;
    }
}

} // namespace
