// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "hosts/headless/script.h"
#include "platform/cp437.h"

namespace pcp::hosts {

using Kind = ScriptCommand::Kind;

namespace {

// Long enough for any lesson, short enough that microseconds cannot overflow.
constexpr double maxWaitSeconds = 1e7;

// Pairs a script word with its kind. The table is read both ways, by parseLine from word to kind
// and by commandName from kind to word.
struct CommandWord {
    std::string_view word;
    Kind kind;
};
// The words must stay string literals: commandName hands out their data as a C string, which needs
// the terminating zero. A kind without a row cannot be written in a script, and its name would be
// "?".
constexpr CommandWord commandWords[] = {
    {"wait", Kind::wait},     {"key", Kind::key},         {"down", Kind::down},
    {"up", Kind::up},         {"type", Kind::type},       {"screen", Kind::screen},
    {"attrs", Kind::attrs},   {"cursor", Kind::cursor},   {"state", Kind::state},
    {"sounds", Kind::sounds}, {"printer", Kind::printer}, {"clock", Kind::clock},
    {"png", Kind::png},
};

// A carriage return is not blank; parseScript takes it off the end of the line itself.
bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks inside the text stay, which lets a png file name contain spaces.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The results are views into s, so they are valid only as long as its text. Runs of blanks count
// as one separator, and a blank string gives no words.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i]))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && !blank(s[i]))
            ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Plain decimal seconds: digits with at most one point, no sign, no exponent.
bool parseSeconds(std::string_view text, int64_t& us) {
    // The characters are checked first because from_chars alone would also take a minus sign, an
    // exponent or "inf". A lone point has no digit and is refused.
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) return false;
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must have been read. The limit is written as a negated comparison, so a value
    // that compares false with everything would fail as well.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds <= maxWaitSeconds))
        return false;
    // Rounded, not cut, so a product that lands just below a whole microsecond is not one short.
    // 1.5 gives 1,500,000.
    us = std::llround(seconds * 1e6);
    return true;
}

// Decodes UTF-8; false on a malformed sequence.
bool decodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    // No step in the loop head: platform::decodeUtf8 moves i past each character it reads.
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        if (!platform::decodeUtf8(s, i, c)) return false;
        out.push_back(c);
    }
    return true;
}

// Visible characters appear in quotes. Control characters, including 0x7F and 0x80 to 0x9F, would
// garble the message and appear as a code, a tab as U+0009.
std::string describe(char32_t c) {
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
        std::string s = "'";
        platform::appendUtf8(s, c);
        return s + "'";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Splits at each plus sign, so Ctrl+Alt+Del gives three keys in that order, the order in which
// they are pressed. A plus sign at the end or two in a row leave an empty name, which gets its own
// message.
bool parseKeys(std::string_view token, std::vector<ScriptKey>& keys, std::string& problem) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = token.find('+', start);
        const std::string_view name = token.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        const auto key = keyByName(name);
        if (!key) {
            problem = name.empty() ? "empty key name in '" + std::string(token) + "'"
                                   : "unknown key '" + std::string(name) + "'";
            return false;
        }
        keys.push_back(*key);
        if (plus == std::string_view::npos) return true;
        start = plus + 1;
    }
}

// One non-blank, non-comment line; false with the problem (without the line prefix).
bool parseLine(std::string_view line, ScriptCommand& command, std::string& problem,
               ScriptLayout layout) {
    // A line with no blank has no position to find; the minimum then makes the whole line the
    // word.
    const std::size_t wordEnd = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view word = line.substr(0, wordEnd);
    const CommandWord* found = nullptr;
    for (const CommandWord& w : commandWords)
        if (w.word == word) found = &w;
    if (found == nullptr) {
        problem = "unknown command '" + std::string(word) + "'";
        return false;
    }
    command.kind = found->kind;

    if (command.kind == Kind::type) {
        // Everything after the one space is the text, '#' and trailing spaces included.
        if (wordEnd >= line.size() || line[wordEnd] != ' ') {
            problem = "type needs one space and then the text to type";
            return false;
        }
        // An empty text after the space is accepted and types nothing. A second space is already
        // part of the text.
        std::vector<char32_t> chars;
        if (!decodeUtf8(line.substr(wordEnd + 1), chars)) {
            problem = "type text is not valid UTF-8";
            return false;
        }
        const bool german = layout == ScriptLayout::german;
        // Each character is turned into its key now, so one the chosen keyboard lacks stops the
        // script before any of it runs.
        for (const char32_t c : chars) {
            const auto typed = german ? germanLayoutKey(c) : usLayoutKey(c);
            if (!typed) {
                problem = "cannot type " + describe(c) + (german ? " on a German keyboard"
                                                                 : " on a US keyboard");
                return false;
            }
            command.typed.push_back(*typed);
        }
        return true;
    }

    std::string_view rest = line.substr(wordEnd);
    // Applies to all the remaining commands, so a png file name cannot contain '#'.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const std::vector<std::string_view> args = words(rest);
    const std::string name(word);
    switch (command.kind) {
    case Kind::wait:
        if (args.size() != 1) {
            problem = "wait needs one number of seconds";
            return false;
        }
        if (!parseSeconds(args[0], command.waitUs)) {
            problem = "bad number '" + std::string(args[0]) + "'";
            return false;
        }
        return true;
    case Kind::key:
    case Kind::down:
    case Kind::up:
        if (args.size() != 1) {
            problem = name + " needs one key name";
            return false;
        }
        if (!parseKeys(args[0], command.keys, problem)) return false;
        // parseKeys succeeds only with at least one key, so any other count here means a chord.
        // Only `key` takes one.
        if (command.kind != Kind::key && command.keys.size() != 1) {
            problem = name + " takes one key, not a chord";
            return false;
        }
        return true;
    case Kind::png:
        // Taken from the rest of the line and not from the split words, to keep spaces within the
        // name.
        command.path = std::string(trim(rest));
        if (command.path.empty()) {
            problem = "png needs a file name";
            return false;
        }
        return true;
    default:
        if (!args.empty()) {
            problem = name + " takes no arguments";
            return false;
        }
        return true;
    }
}

} // namespace

// Also names the command in the header line of each output block.
const char* commandName(Kind kind) {
    for (const CommandWord& w : commandWords)
        if (w.kind == kind) return w.word.data();
    return "?";
}

// Builds the commands in a local script and hands them over only when every line was good, so on
// failure the caller's script is untouched. The first bad line ends the parse.
bool parseScript(std::string_view text, Script& script, std::string& error,
                 ScriptLayout layout) {
    Script parsed;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        std::string_view line = text.substr(
            at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        at = newline == std::string_view::npos ? text.size() : newline + 1;
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the script's text.
        ++lineNumber;
        // Without this a script with CR LF line ends would carry the carriage return into the text
        // of `type`. Blanks at the end are left alone, as `type` needs them.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;

        ScriptCommand command;
        // Kept with the command for problems that show up only when it runs, such as a picture
        // that cannot be written.
        command.line = lineNumber;
        std::string problem;
        if (!parseLine(line, command, problem, layout)) {
            error = "script line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        parsed.commands.push_back(std::move(command));
    }
    script = std::move(parsed);
    return true;
}

} // namespace pcp::hosts
