// SPDX-License-Identifier: GPL-2.0-or-later
// The host pieces shared by every host: the data directory, the file printer, the paths.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/common/data_directory.h"
#include "hosts/common/directory_file_store.h"
#include "hosts/common/file_printer.h"

namespace pcp::hosts {
namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform::PrinterStatus;

// Tests what the hosts share for files: reading course data, appending printouts and finding the
// places for both. The fixture gives each test a fresh directory and removes it afterwards, so
// files, links and pipes can be made freely; the file store, printer and path tests use it under
// alias names. The tests of pure text or locale mapping need no directory, and the one for the
// printer path changes environment variables through a guard that puts them back.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pcprimer-host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const fs::path& path, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators keep white space and line ends as they are; a file that cannot
        // be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

using DirectoryFileStoreTest = TempDir;

TEST_F(DirectoryFileStoreTest, ReadsPlainFilesWithinTheLimitOnly) {
    const fs::path data = dir_ / "data";
    fs::create_directories(data / "SUB");
    write(data / "C0PGTBL.COL", "0123456789");
    write(dir_ / "SECRET", "outside");
    // The link's name is fine and its target is readable, but the target lies outside the data
    // directory, so the store must refuse it.
    fs::create_symlink(dir_ / "SECRET", data / "LINK.COL");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
    // instead of giving unreadable.
    ASSERT_EQ(::mkfifo((data / "FIFO").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::size_t maxBytes;
        FileError error;
    };
    // The limit is inclusive: the 10-byte file passes with 10 and is too large with 9. Names are
    // judged before the disk is: SUB/X does not exist, yet it is badName and not missing.
    const Case cases[] = {
        {"C0PGTBL.COL", 10, FileError::none},     {"C0PGTBL.COL", 9, FileError::tooLarge},
        {"MISSING.COL", 100, FileError::missing}, {"../SECRET", 100, FileError::badName},
        {"SUB/X", 100, FileError::badName},       {"", 100, FileError::badName},
        {"LINK.COL", 100, FileError::unreadable}, {"SUB", 100, FileError::unreadable},
        {"FIFO", 100, FileError::unreadable},
    };
    DirectoryFileStore store(data.string());
    for (const Case& c : cases) {
        // The 42 is a marker: a failed read that cleared or partly filled the vector would change
        // it.
        std::vector<uint8_t> out = {42};
        EXPECT_EQ(store.read(c.name, c.maxBytes, out), c.error) << c.name;
        if (c.error == FileError::none)
            EXPECT_EQ(std::string(out.begin(), out.end()), "0123456789") << c.name;
        else
            EXPECT_EQ(out, std::vector<uint8_t>{42}) << c.name << ": output untouched";
    }
}

TEST_F(DirectoryFileStoreTest, MissingDirectoryHasNoFiles) {
    // The constructor accepts a directory that does not exist; the lack shows only when a file is
    // read.
    DirectoryFileStore store((dir_ / "nowhere").string());
    std::vector<uint8_t> out;
    EXPECT_EQ(store.read("SCOREADU.CIM", 100, out), FileError::missing);
}

TEST(PrinterText, BecomesUtf8WithUnixLineEndsAndFormFeeds) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The bytes are code page 437. A carriage return is dropped even without a line feed after it,
    // so "x\ry" becomes "xy". The last case needs its explicit length, since the zero byte in the
    // middle, which prints as a space, would otherwise end the string.
    const Case cases[] = {
        {"AB\r\nC\n", "AB\nC\n"},
        {"x\ry", "xy"},
        {"\f", "\f"},
        {"\xC9\xCD\xBB", "╔═╗"},
        {std::string("\x01\0\xE1", 3), "☺ ß"},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(printerTextToUtf8({p, c.bytes.size()}), c.text) << c.bytes;
    }
}

using FilePrinterTest = TempDir;

PrinterStatus print(FilePrinter& printer, std::string_view text) {
    return printer.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST_F(FilePrinterTest, AppendsEachPrintCreatingTheDirectory) {
    // The directory "new" does not exist until the first print.
    const fs::path path = dir_ / "new" / "printout.txt";
    FilePrinter printer(path.string(), true);
    EXPECT_EQ(print(printer, "LINE 1\r\n"), PrinterStatus::ok);
    EXPECT_EQ(print(printer, "\xC4\xC4\r\n\f"), PrinterStatus::ok);
    EXPECT_EQ(read(path), "LINE 1\n──\n\f");
}

TEST_F(FilePrinterTest, PlaceThatCannotBeOpenedIsNotAvailable) {
    // A directory cannot be opened for writing, so the print fails before a byte is written; a
    // failure during writing gets another status, as the next tests show.
    FilePrinter printer(dir_.string()); // a directory
    EXPECT_EQ(print(printer, "x"), PrinterStatus::notAvailable);
}

TEST_F(FilePrinterTest, FullDiskIsOutOfPaper) {
    // On Linux this device opens normally and then fails each write with "no space left";
    // elsewhere it may not exist.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FilePrinter printer("/dev/full");
    EXPECT_EQ(print(printer, "x\n"), PrinterStatus::outOfPaper);
}

TEST_F(FilePrinterTest, FailedPrintLeavesTheEarlierOnesWhole) {
    // A file size limit makes the second print fail half-way.
    const fs::path path = dir_ / "printout.txt";
    FilePrinter printer(path.string());
    ASSERT_EQ(print(printer, std::string(60, 'a')), PrinterStatus::ok);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write beyond the limit fail with
    // an error the printer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // may raise the soft one again.
    rlimit small = saved;
    // The file already holds 60 bytes, so 40 of the next 60 fit and the rest fail.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The status is checked only after the limit and the handler are back, so that the test's own
    // output is not subject to them.
    const PrinterStatus status = print(printer, std::string(60, 'b'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, PrinterStatus::deviceFault);
    // The b's that did fit must be gone again, leaving exactly the first print.
    EXPECT_EQ(read(path), std::string(60, 'a'));
}

using PathsTest = TempDir;

TEST_F(PathsTest, DataDirectoryIsTheOptionOrTheFirstPlaceHoldingTheEdition) {
    const fs::path root = dir_ / "data";
    fs::create_directories(root / "us");
    fs::create_directories(root / "de");
    const std::string rootDir = root.string();
    // A directory given as the option is returned as it stands, without looking for the edition's
    // file in it.
    EXPECT_EQ(findDataDirectory(std::string("/some/where"), "pcprimer", rootDir.c_str(), "de"),
              "/some/where");
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", rootDir.c_str(), "us"), std::nullopt)
        << "the build data lacks SCOREADU.CIM";
    write(root / "us" / "SCOREADU.CIM", "x");
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", rootDir.c_str(), "us"),
              (root / "us").string());
    // The us data found above is no substitute here: this function looks for the named edition
    // only.
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", rootDir.c_str(), "de"), std::nullopt);
    write(root / "de" / "SCOREADU.CIM", "x");
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", rootDir.c_str(), "de"),
              (root / "de").string());
    // Joined to the root, this name would lead back to the de directory, which does hold the file
    // by now. It is refused all the same, so an edition name cannot be used as a path.
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", rootDir.c_str(), "../data/de"),
              std::nullopt);
    EXPECT_EQ(findDataDirectory(std::nullopt, "pcprimer", nullptr, "us"), std::nullopt);
}

TEST_F(PathsTest, TheLocalesEditionGivesWayWhenItIsMissingButAnAskedOneDoesNot) {
    const fs::path root = dir_ / "data";
    fs::create_directories(root / "us");
    write(root / "us" / "SCOREADU.CIM", "x");
    const std::string rootDir = root.string();
    const std::string us = (root / "us").string();
    // The locale's de is only a preference, so us is used; in the next check de was asked for by
    // name, and a missing edition gives nothing.
    EXPECT_EQ(findEditionData(std::nullopt, std::nullopt, "de", "pcprimer", rootDir.c_str()), us);
    EXPECT_EQ(findEditionData(std::nullopt, std::string("de"), "us", "pcprimer", rootDir.c_str()),
              std::nullopt);
    fs::create_directories(root / "de");
    write(root / "de" / "SCOREADU.CIM", "x");
    const std::string de = (root / "de").string();
    EXPECT_EQ(findEditionData(std::nullopt, std::nullopt, "de", "pcprimer", rootDir.c_str()), de);
    EXPECT_EQ(findEditionData(std::nullopt, std::string("us"), "de", "pcprimer", rootDir.c_str()),
              us);
    // An explicit directory wins over both the asked edition and the locale.
    EXPECT_EQ(findEditionData(std::string("/my/data"), std::string("de"), "de", "pcprimer",
                              rootDir.c_str()),
              "/my/data");
}

TEST(Paths, TheLocalesLanguageChoosesTheEdition) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* edition;
    };
    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides alone. Its
    // language must be exactly "de", ending there or at '_', '.' or '@'.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "us"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, "de_AT@euro", "de"},
        {nullptr, nullptr, "de.UTF-8", "de"},
        {nullptr, nullptr, "en_US.UTF-8", "us"},
        {nullptr, nullptr, "C", "us"},
        {nullptr, nullptr, "default", "us"}, // not a German locale, though it starts with de
        {"", "", "de_CH.UTF-8", "de"},       // empty ones do not count
        {nullptr, "de_DE.UTF-8", "en_GB.UTF-8", "de"},
        {nullptr, "C", "de_DE.UTF-8", "us"}, // LC_MESSAGES before LANG
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "us"}, // LC_ALL before both
        {"de_DE.UTF-8", "C", "C", "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editionOfLocale(c.lcAll, c.lcMessages, c.lang), c.edition)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Restores one environment variable when it goes out of scope, so that a failed check cannot leak
// a changed value into later tests.
class Environment {
  public:
    explicit Environment(const char* name) : name_(name) {
        // The value is copied because a later setenv may overwrite what getenv points to. With no
        // value saved_ stays empty, which keeps "unset" apart from "set to an empty string".
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~Environment() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the literals used below do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Paths, PrinterPathFollowsXdgDataHomeElseHome) {
    Environment xdg("XDG_DATA_HOME");
    Environment home("HOME");
    home.set("/home/learner");
    struct Case {
        const char* xdg;
        const char* path;
    };
    // Only an absolute XDG_DATA_HOME counts; a relative, empty or unset one falls back to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/pcprimer/printout.txt"},
        {nullptr, "/home/learner/.local/share/pcprimer/printout.txt"},
        {"relative/dir", "/home/learner/.local/share/pcprimer/printout.txt"},
        {"", "/home/learner/.local/share/pcprimer/printout.txt"},
    };
    for (const Case& c : cases) {
        xdg.set(c.xdg);
        EXPECT_EQ(defaultPrinterPath(), c.path) << (c.xdg ? c.xdg : "(unset)");
    }
}

} // namespace
} // namespace pcp::hosts
