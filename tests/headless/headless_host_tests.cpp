// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "components/keyboard_handler.h"
#include "course/shell/course_state.h"
#include "hosts/common/file_printer.h"
#include "hosts/headless/headless_host.h"
#include "platform/pc.h"

namespace pcp::hosts {
namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

// Key events as the host sends them, with the course time of each.
struct RecordedKey {
    int64_t atUs = 0;
    bool press = true;
    uint8_t scan = 0;
    bool extended = false;
    // Lets the tests compare whole event lists, so order, time, direction and the extended flag
    // must all match at once.
    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

// GoogleTest prints a mismatched list through this operator; an "e" after the scan code marks an
// extended key.
std::ostream& operator<<(std::ostream& os, const RecordedKey& k) {
    return os << (k.press ? "press " : "release ") << int(k.scan) << (k.extended ? "e" : "")
              << " at " << k.atUs;
}

// Takes the keyboard handler's place behind the host and stamps each event with the Pc's time at
// delivery, since these tests check when a key arrives as well as which.
class RecordingSink : public platform::KeyEventSink {
  public:
    explicit RecordingSink(const platform::Pc& pc) : pc_(pc) {}
    void keyEvent(const KeyEvent& e) override {
        // Checked on each delivery, so every test that uses this sink also proves that the host
        // names no character itself and leaves it to the layout.
        EXPECT_EQ(e.character, KeyEvent::fromLayout);
        events.push_back({pc_.nowUs(), e.type == KeyEvent::Type::press, e.scan, e.extended});
    }
    std::vector<RecordedKey> events;

  private:
    const platform::Pc& pc_;
};

// An ASSERT cannot be used in a function that returns a value, so a bad script is reported here
// and the test goes on with whatever was parsed.
Script parse(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(parseScript(text, script, error)) << error;
    return script;
}

// Runs the script with a stub course that only polls (doing `course` first, if given);
// returns the number of polls until QuitRequested.
struct ScriptRun {
    // Declared before the sink, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    platform::Pc pc;
    RecordingSink sink{pc};
    std::ostringstream out;

    using PrinterDestinationSetter = std::function<void(HeadlessHost&)>;

    // The setter runs before the host is attached, and the course before the counted polls. Polls
    // the course makes itself advance the script too but are not in the result.
    int run(const std::string& text, const std::function<void(platform::Pc&)>& course = {},
            const course::CourseState* state = nullptr,
            const components::KeyboardHandler* handler = nullptr,
            PrinterDestinationSetter setter = {}) {
        HeadlessHost host(parse(text), out, sink, state, handler);
        if (setter) setter(host);
        pc.setHost(&host);
        if (course) course(pc);
        // The bound turns a script that never quits into a test failure instead of a hang.
        for (int polls = 1; polls < 10'000'000; ++polls) {
            try {
                pc.poll();
            } catch (const platform::QuitRequested&) {
                // The host is a local of this function while pc lives on in the struct, so the
                // pointer must go before the return.
                pc.setHost(nullptr);
                return polls;
            }
        }
        ADD_FAILURE() << "script never ended";
        return -1;
    }
};

// getline drops the line ends, and a final newline adds no empty entry, so the size is the number
// of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(HeadlessHost, ChordsPressInOrderAndReleaseInReverse) {
    ScriptRun r;
    r.run("key Ctrl+Alt+Del\n");
    // Held for 25 ms, so a course polling the key state sees the whole chord down.
    const std::vector<RecordedKey> expected = {
        {1000, true, scan::ctrl, false},   {1000, true, scan::alt, false},
        {1000, true, scan::del, true},     {26000, false, scan::del, true},
        {26000, false, scan::alt, false},  {26000, false, scan::ctrl, false},
    };
    EXPECT_EQ(r.sink.events, expected);
}

TEST(HeadlessHost, TypeHoldsShiftAroundShiftedCharactersOnePerTenthOfASecond) {
    ScriptRun r;
    r.run("type aB!\n");
    // Characters start 100 ms apart and each key is held for 25 ms. Shift goes down before its key
    // and up after it at the same instants, so the order in the list is what proves the nesting.
    // Scan code 48 is the B key.
    const std::vector<RecordedKey> expected = {
        {1000, true, scan::a, false},
        {26000, false, scan::a, false},
        {101000, true, scan::leftShift, false},
        {101000, true, 48, false},
        {126000, false, 48, false},
        {126000, false, scan::leftShift, false},
        {201000, true, scan::leftShift, false},
        {201000, true, scan::digit1, false},
        {226000, false, scan::digit1, false},
        {226000, false, scan::leftShift, false},
    };
    EXPECT_EQ(r.sink.events, expected);
}

TEST(HeadlessHost, DownAndUpSendOneEventEach) {
    ScriptRun r;
    r.run("down RShift\nup RShift\n");
    // The second command runs 50 ms after the first, the same time a `key` command takes.
    const std::vector<RecordedKey> expected = {{1000, true, scan::rightShift, false},
                                               {51000, false, scan::rightShift, false}};
    EXPECT_EQ(r.sink.events, expected);
}

TEST(HeadlessHost, CommandsRunOnVirtualTimeAndQuitAfterTheLast) {
    struct Case {
        const char* script;
        int polls;            // polls until QuitRequested
        const char* lastHead; // header of the last block, if any
    };
    // Each poll is 1 ms of course time, and the poll that finds the script finished counts too. In
    // the fifth case 1000 ms of wait, 50 for the key, 500 of wait and 2 times 100 for the typing
    // make 1750 ms, hence 1751 polls and a header of @1.75. Commands that take no time share one
    // poll.
    const Case cases[] = {
        {"", 1, nullptr},
        {"screen\n", 1, "@0.00 screen"},
        {"wait 0.01\n", 11, nullptr},
        {"wait 1\nkey A\nwait 0.5\ntype ab\nclock\n", 1751, "@1.75 clock"},
        {"key A\nkey B\ncursor\n", 101, "@0.10 cursor"},
        {"type xyz\n", 301, nullptr},
        {"wait 24\nstate\n", 24001, "@24.00 state"},
        {"type \nwait 0\nclock\n", 1, "@0.00 clock"},
    };
    for (const Case& c : cases) {
        ScriptRun r;
        EXPECT_EQ(r.run(c.script), c.polls) << c.script;
        const auto out = lines(r.out.str());
        if (c.lastHead == nullptr) {
            EXPECT_TRUE(out.empty()) << c.script;
            continue;
        }
        std::string head;
        for (const auto& l : out)
            if (!l.empty() && l[0] == '@') head = l;
        EXPECT_EQ(head, c.lastHead) << c.script;
    }
}

TEST(HeadlessHost, ScreenShowsEachRowAsEightyCharactersOfUtf8) {
    ScriptRun r;
    r.run("screen\n", [](platform::Pc& pc) {
        // The text is CP437, where these three bytes are double-line box characters; the screen
        // dump must turn them into UTF-8. Row and column count from 1.
        pc.video.putText(1, 1, "\xC9\xCD\xBB Hi", 0x1F);
        pc.video.putText(25, 80, "\x01", 0x07);
        // The length is given because a plain C string would end at the NUL.
        pc.video.putText(2, 1, std::string("\0x", 2), 0x07);
    });
    const auto out = lines(r.out.str());
    // One header and 25 rows. Trailing blanks are kept: the 6 characters of the first row are
    // followed by 74 blanks.
    ASSERT_EQ(out.size(), 26u);
    EXPECT_EQ(out[0], "@0.00 screen");
    EXPECT_EQ(out[1], "╔═╗ Hi" + std::string(74, ' '));
    EXPECT_EQ(out[2], " x" + std::string(78, ' ')) << "NUL shows as a blank";
    EXPECT_EQ(out[25], std::string(79, ' ') + "☺");
}

TEST(HeadlessHost, AttrsAndCursorShowTheVideoState) {
    ScriptRun r;
    r.run("attrs\ncursor\n", [](platform::Pc& pc) {
        pc.video.putText(1, 1, "ab", 0x1F);
        pc.video.putText(25, 80, "z", 0xCE);
        pc.video.setCursorPosition(12, 34);
        pc.video.setCursorShape(6, 7);
        pc.video.setCursorVisible(true);
    });
    const auto out = lines(r.out.str());
    // A header and 25 rows for `attrs`, then a header and one line for `cursor`. Each attribute is
    // two hex digits, so a row has 160 characters and column 80 starts at offset 158; untouched
    // cells read 07.
    ASSERT_EQ(out.size(), 28u);
    EXPECT_EQ(out[0], "@0.00 attrs");
    EXPECT_EQ(
        out[1], "1F1F" + [] {
            std::string s;
            for (int i = 0; i < 78; ++i)
                s += "07";
            return s;
        }());
    EXPECT_EQ(out[25].size(), 160u);
    EXPECT_EQ(out[25].substr(158), "CE");
    EXPECT_EQ(out[26], "@0.00 cursor");
    EXPECT_EQ(out[27], "cursor 12 34 on 6 7");
}

TEST(HeadlessHost, StateShowsTheCourseAndHandlerBytes) {
    ScriptRun r;
    course::CourseState state;
    state.currentModule = 6;
    state.currentPage = 12;
    components::KeyboardHandler handler(r.pc);
    handler.bytes.mode = components::mode::printWait;
    handler.bytes.soundSwitch = 1;
    r.run("state\n", {}, &state, &handler);
    EXPECT_EQ(lines(r.out.str()),
              (std::vector<std::string>{"@0.00 state", "state module 6 page 12 mode 5 sound 1"}));

    // State and handler are optional: with null pointers the line keeps its form and shows zeros.
    ScriptRun none;
    none.run("state\n");
    EXPECT_EQ(lines(none.out.str())[1], "state module 0 page 0 mode 0 sound 0");
}

TEST(HeadlessHost, SoundsListsWhatStartedSinceTheLastSounds) {
    ScriptRun r;
    r.run("sounds\nwait 0.2\nsounds\nsounds\n", [](platform::Pc& pc) {
        pc.sound(75, 1);
        pc.sound(150, 1.8);
        pc.sound(32767, 0.5);
        platform::SoundEvent music;
        music.kind = platform::SoundEvent::Kind::music;
        music.music = "MBT120L8CDE";
        pc.speaker.recordEvent(music);
        // A duration of zero is listed as "stop", not as a tone. The last `sounds` prints its
        // header alone because the one before has already shown everything.
        pc.sound(37, 0);
    });
    // The first tone starts at once and the host shows it on its first poll; the later ones
    // each wait, polling, for the tone before, and all have started by 0.2 s.
    EXPECT_EQ(
        lines(r.out.str()),
        (std::vector<std::string>{"@0.00 sounds", "tone 75 1", "@0.20 sounds", "tone 150 1.8",
                                  "tone 32767 0.5", "music MBT120L8CDE", "stop", "@0.20 sounds"}));
}

TEST(HeadlessHost, PrinterShowsWhatWasPrintedSinceTheLastPrinterAsText) {
    ScriptRun r;
    std::vector<platform::PrinterStatus> statuses;
    r.run("wait 0.01\nprinter\nprinter\n", [&](platform::Pc& pc) {
        pc.poll(); // the host attaches its printer on its first poll
        statuses.push_back(pc.printer.send(std::string_view("HELLO\r\n\xC4\xC4\f")));
        statuses.push_back(pc.printer.send(std::string_view("no newline")));
    });
    EXPECT_EQ(statuses, (std::vector<platform::PrinterStatus>(2, platform::PrinterStatus::ok)));
    // The carriage return goes, the form feed stays and CP437 becomes UTF-8. A newline is added
    // after text that lacks one, so the next header starts a line of its own.
    EXPECT_EQ(r.out.str(), "@0.01 printer\nHELLO\n──\fno newline\n@0.01 printer\n");
}

TEST(HeadlessHost, PrinterBehindTheCaptureDecidesTheOutcome) {
    ScriptRun r;
    AbsentPrinter absent;
    platform::PrinterStatus status = platform::PrinterStatus::ok;
    r.run(
        "wait 0.01\nprinter\n",
        [&](platform::Pc& pc) {
            pc.poll();
            status = pc.printer.send(std::string_view("lost\n"));
        },
        nullptr, nullptr, [&](HeadlessHost& host) { host.setPrinterDestination(&absent); });
    // The course gets the destination's answer, not the capture's, and text the destination
    // refused does not appear in the `printer` output.
    EXPECT_EQ(status, platform::PrinterStatus::notAvailable);
    EXPECT_EQ(r.out.str(), "@0.01 printer\n");
}

TEST(HeadlessHost, ClockShowsTheCourseClockAtTheCourseTime) {
    ScriptRun r;
    // Two seconds before midnight, so three seconds of waiting must carry into the next day:
    // 23:59:58 becomes 00:00:01 on June 4.
    r.pc.clock.setStart(platform::DateTime{1985, 6, 3, 23, 59, 58, 0});
    r.run("wait 3\nclock\n");
    EXPECT_EQ(lines(r.out.str()),
              (std::vector<std::string>{"@3.00 clock", "clock 1985-06-04 00:00:01"}));
}

TEST(HeadlessHost, PngWritesAPictureOfTheScreen) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("pcprimer-headless-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "screen.png";
    ScriptRun r;
    r.run("png " + path.string() + "\n");
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    // Removed before the checks, so a failed ASSERT leaves no folder behind; the bytes are already
    // in memory.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.out.str(), "@0.00 png\n");
    // The size fields read below end at byte 23, so a shorter file must stop the test here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // PNG stores numbers with the high byte first; the width is at offset 16 and the height at 20,
    // right after the signature and the header chunk's length and type.
    auto be32 = [&](std::size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
               png[at + 3];
    };
    EXPECT_EQ(be32(16), 640u + 2 * HeadlessHost::pngBorderPixels);
    EXPECT_EQ(be32(20), 400u + 2 * HeadlessHost::pngBorderPixels);
}

TEST(HeadlessHost, TypedTextReachesTheKeyBufferThroughTheHandler) {
    platform::Pc pc;
    components::KeyboardHandler handler(pc);
    std::ostringstream out;
    // The handler serves twice: as the sink that turns key events into buffer words, and as the
    // source for the `state` command.
    HeadlessHost host(parse("type Hi, \"PC\"!\n"), out, handler, nullptr, &handler);
    pc.setHost(&host);
    std::string typed;
    try {
        for (int i = 0; i < 100'000; ++i) {
            const std::string key = pc.readKey();
            if (key.size() == 1) typed += key; // Shift alone also leaves (0, 42)
        }
    } catch (const platform::QuitRequested&) {
    }
    // The host is destroyed before pc, being declared later, so it is detached first.
    pc.setHost(nullptr);
    EXPECT_EQ(typed, "Hi, \"PC\"!");
}

// The German edition's `type` presses each character's key on the German keyboard, with Shift
// or AltGr (the right Alt) where that keyboard needs them, and the course receives the
// character with that key's scan code, as a German PC's keyboard driver gives it.
TEST(HeadlessHost, TypeOnTheGermanKeyboardGivesTheGermanKeysAndCharacters) {
    platform::Pc pc;
    components::KeyboardHandler handler(pc);
    std::ostringstream out;
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript("type Gr\u00fc\u00dfe zY@\u00c4\\\n", script, error, ScriptLayout::german))
        << error;
    HeadlessHost host(std::move(script), out, handler, nullptr, &handler);
    pc.setHost(&host);
    std::vector<uint16_t> words;
    try {
        // Words with a low byte of zero carry no character, such as those from Shift alone, and
        // are skipped. Polling is what moves the script on, and it ends the loop by throwing
        // QuitRequested.
        for (int i = 0; i < 100'000; ++i)
            if (uint16_t w = 0; pc.bios.keyBuffer.pop(w) && (w & 0xFF) != 0)
                words.push_back(w);
            else
                pc.poll();
    } catch (const platform::QuitRequested&) {
    }
    pc.setHost(nullptr);
    // The high byte is the scan code, the low byte the CP437 character: 0x81, 0xE1 and 0x8E are ü,
    // ß and Ä. Z and Y sit on each other's US keys (21 and 44), @ is on the Q key (16), and ß and
    // the backslash share key 12.
    const std::vector<uint16_t> expected = {
        34 << 8 | 'G', 19 << 8 | 'r', 26 << 8 | 0x81, 12 << 8 | 0xE1, 18 << 8 | 'e',
        57 << 8 | ' ', 21 << 8 | 'z', 44 << 8 | 'Y', 16 << 8 | '@', 40 << 8 | 0x8E,
        12 << 8 | '\\'};
    EXPECT_EQ(words, expected);
}

} // namespace
} // namespace pcp::hosts
