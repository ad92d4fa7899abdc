// SPDX-License-Identifier: GPL-2.0-or-later
#include "coursec/source_parser.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "components/formats.h"
#include "coursec/utf8.h"
#include "platform/cp437.h"

namespace pcp::coursec {

namespace {

namespace format = components::format;

// Turns the text of one module source into a ParsedModule of units, records and pages, and adds
// any faults to the caller's list of errors. Lines are handled one at a time: a line starting with
// "|" feeds the open text block, and any other line closes that block before being read as a
// comment, an include or a statement. An included file goes through the same line reader, so both
// files share one set of units, records and pages. Checks on what pages and links name wait until
// the last line, since the things named may come later. Errors are held with their places until
// then and handed over in reading order.
constexpr int screenRows = 25;
constexpr int screenColumns = 80;
constexpr int maxForeground = 31; // 16..31 blink
constexpr int maxBackground = 15; // 8..15 only while blinking is off
constexpr int lastModule = 9;
// Text codes the screen writer reads as commands, never as records.
constexpr int scrollCode = 254;
constexpr int recolourCode = 255;
// Numbers longer than this are out of every range; the cap keeps the arithmetic safe.
constexpr int numberCap = 1'000'000'000;

// A place in the module's file or in a file it includes; order counts the lines read, so
// that errors can be listed in reading order across files.
struct Position {
    int line = 0;
    int column = 0;
    int file = 0; // index into the parser's file names; 0 is the module's own file
    // Lines count from 1. The missing-module error is placed with order 0 and so would sort ahead
    // of any error on a line.
    int order = 0;
};

// For a number, text keeps the digits as written, so a range message can show them even when value
// has been capped.
struct Token {
    enum class Kind : uint8_t { word, number, comma, colon };
    Kind kind = Kind::word;
    std::string text;
    int value = 0;
    int column = 0;
};

// The text lines that may follow the statement just read.
struct Block {
    // ignored is the state after a faulty statement: its text lines are swallowed silently, so one
    // mistake does not bring a further error for each line below it. none instead reports a text
    // line as misplaced.
    enum class Kind : uint8_t { none, unit, record, ignored };
    Kind kind = Kind::none;
    int number = 0;
    int height = 0;
    int width = 0;
    Position at;
    bool blank = false;
    bool linked = false;
    // Set at the first line beyond the height, so that a block gives this error once however many
    // lines too many it has.
    bool overflowReported = false;
    std::vector<std::string> rows;
};

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t';
}
// ASCII letters only, which is why the lexer and the include reader can cast these characters to
// char without loss.
bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Holds the state of a single parse. run moves the result out at the end, so each source needs a
// new Parser.
class Parser {
  public:
    Parser(std::string_view file, Diagnostics& errors, const IncludeReader& reader)
        : errors_(errors), reader_(reader) {
        result_.file = file;
        files_.push_back(std::string(file));
    }

    ParsedModule run(std::string_view text) {
        readLines(text);
        // A block is stored only when something closes it. Without this call, a unit or record at
        // the end of the source would be lost, and links to it would be reported as missing.
        closeBlock();
        // Only when nothing else went wrong: a faulty module statement says enough.
        if (!moduleSeen_ && !firstStatementReported_ && errorPlaces_.empty())
            error({1, 1}, "missing " + quoted("module N") + " statement");
        crossChecks();
        // In reading order, an included file's errors where it is included.
        std::vector<std::size_t> order(local_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indexes, not the diagnostics, because the place that decides the order is in a
        // parallel vector. The order number differs for each line read in any file, so the file
        // need not be compared; errors at the same place stay in the order found.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            const Position& pa = errorPlaces_[a];
            const Position& pb = errorPlaces_[b];
            return pa.order != pb.order ? pa.order < pb.order : pa.column < pb.column;
        });
        for (const std::size_t i : order)
            errors_.push_back(std::move(local_[i]));
        return std::move(result_);
    }

  private:
    // The one place that adds to local_ and errorPlaces_. They must grow together, since run pairs
    // them by index.
    void error(Position at, std::string message) {
        local_.push_back(
            {files_[static_cast<std::size_t>(at.file)], at.line, at.column, std::move(message)});
        errorPlaces_.push_back(at);
    }

    // The place of a column on the line being read.
    Position here(int column) const { return Position{line_, column, file_, order_}; }

    // Where an earlier statement stands, for messages: its line, and its file when that is
    // not the one being read.
    std::string where(Position at) const {
        // Compares with the file being read now, so the same earlier statement is named by line
        // alone from its own file and by line and path from another.
        std::string text = "line " + std::to_string(at.line);
        if (at.file != file_) text += " of " + files_[static_cast<std::size_t>(at.file)];
        return text;
    }

    // Runs again for an included file while the outer call is still in its loop. The line count is
    // a local variable so that the outer file carries on with its own numbers. A line feed at the
    // very end does not make an extra empty line.
    void readLines(std::string_view text) {
        // Drops a UTF-8 byte order mark, which would otherwise count as part of the first line and
        // hide a "|" or a keyword there.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        int lineNumber = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Lets files with CR LF line ends read the same as those with LF alone.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            handleLine(lineNumber, line);
            start = end + 1;
        }
    }

    void handleLine(int lineNumber, std::string_view bytes) {
        line_ = lineNumber;
        ++order_;
        const DecodedLine decoded = decodeUtf8(bytes);
        // Decided from the raw bytes, because the kind of line must be known even when decoding
        // fails.
        const bool isText = !bytes.empty() && bytes.front() == '|';
        if (!decoded.error.empty()) {
            error(here(decoded.errorColumn), decoded.error);
            // An undecodable statement still ends the block before it, and the text lines below it
            // are ignored because their owner is unknown.
            if (!isText) {
                closeBlock();
                block_.kind = Block::Kind::ignored;
            } else if (block_.kind == Block::Kind::unit || block_.kind == Block::Kind::record) {
                block_.rows.emplace_back(); // keeps the line count right
            }
            return;
        }
        if (isText) {
            textLine(decoded.chars);
            return;
        }
        // Empty lines and comments close the block too, so a "|" line after one of them is an
        // error. An empty row inside a text must be written as a lone "|".
        closeBlock();
        const auto first = std::find_if_not(decoded.chars.begin(), decoded.chars.end(), isBlank);
        if (first == decoded.chars.end() || *first == '#') return;
        // Tested before the lexer runs, because file names may hold characters such as "." and "_"
        // that the lexer rejects.
        if (isInclude(decoded.chars, first)) {
            includeStatement(decoded.chars,
                             static_cast<std::size_t>(first - decoded.chars.begin()));
            return;
        }
        statement(decoded.chars);
    }

    // --- include

    static bool isInclude(const std::u32string& chars, std::u32string::const_iterator first) {
        static constexpr std::u32string_view keyword = U"include";
        const auto rest = static_cast<std::size_t>(chars.end() - first);
        if (rest < keyword.size() || !std::equal(keyword.begin(), keyword.end(), first))
            return false;
        // The keyword must stand alone: "includes" is left to be reported as an unknown statement,
        // while a bare "include" is accepted here so that it gets the message about the missing
        // name.
        return rest == keyword.size() || isBlank(*(first + keyword.size()));
    }

    // Path separators are not in the set, so a name cannot lead into another directory. The check
    // for a leading "." in includeStatement also rules out "..".
    static bool isNameChar(char32_t c) {
        return isLetter(c) || isDigit(c) || c == '.' || c == '-' || c == '_';
    }

    // include NAME: the statements of the file NAME beside this one, read as if they stood here.
    void includeStatement(const std::u32string& chars, std::size_t start) {
        const int keywordColumn = static_cast<int>(start) + 1;
        // 7 is the length of "include", so i stands on the first character after the keyword.
        std::size_t i = start + 7;
        while (i < chars.size() && isBlank(chars[i]))
            ++i;
        const int nameColumn = static_cast<int>(i) + 1;
        std::string name;
        for (; i < chars.size() && !isBlank(chars[i]) && chars[i] != '#'; ++i) {
            if (!isNameChar(chars[i])) {
                error(here(static_cast<int>(i) + 1),
                      "include takes the plain name of a file beside this one (letters, digits, "
                      "'.', '-', '_'), not " +
                          describeChar(chars[i]));
                return;
            }
            name += static_cast<char>(chars[i]);
        }
        while (i < chars.size() && isBlank(chars[i]))
            ++i;
        if (i < chars.size() && chars[i] != '#') {
            error(here(static_cast<int>(i) + 1), "include takes one file name");
            return;
        }
        if (name.empty()) {
            error(here(nameColumn), "include needs a file name");
            return;
        }
        if (name.front() == '.') {
            error(here(nameColumn), "include takes the plain name of a file beside this one");
            return;
        }
        // Includes go one level deep. The restoring of file_ to 0 below depends on this rule, and
        // it also keeps a file from including itself without end.
        if (file_ != 0) {
            error(here(keywordColumn), "an included file cannot include another");
            return;
        }
        // The error is noted but the file is still read, so its own faults are found too. The flag
        // keeps its first statement from repeating the message.
        if (!moduleSeen_ && !firstStatementReported_) {
            error(here(keywordColumn), "the first statement must be " + quoted("module N"));
            firstStatementReported_ = true;
        }
        IncludedFile included;
        std::string why;
        // The reader gets the module's own path as well as the name, to find the file beside it.
        // An empty reader counts as a failure with no reason given.
        if (!reader_ || !reader_(result_.file, name, included, why)) {
            error(here(nameColumn),
                  "cannot read " + quoted(name) + (why.empty() ? std::string() : ": " + why));
            return;
        }
        // Added before anything is read, because errors in the included lines look up their file
        // name by this index.
        files_.push_back(included.path);
        // Reading the included lines overwrites line_, so it is saved here and put back
        // afterwards. order_ is deliberately not put back: it runs on, so lines after the include
        // sort behind the included ones.
        const int savedLine = line_;
        file_ = static_cast<int>(files_.size()) - 1;
        readLines(included.text);
        closeBlock(); // a text block ends with its file
        file_ = 0;
        line_ = savedLine;
    }

    // --- text lines

    void textLine(const std::u32string& chars) {
        const Position at = here(1);
        switch (block_.kind) {
        case Block::Kind::ignored:
            return;
        case Block::Kind::none:
            error(at, "text line outside a unit or text block");
            return;
        case Block::Kind::unit:
            if (block_.linked || block_.blank) {
                error(at, "unit " + std::to_string(block_.number) + " is " +
                              (block_.linked ? "linked" : "blank") + " and takes no text lines");
                // Ignoring the rest of the block limits this to one error per unit.
                block_.kind = Block::Kind::ignored;
                return;
            }
            break;
        case Block::Kind::record:
            break;
        }
        const char* owner = block_.kind == Block::Kind::unit ? "unit" : "record";
        // Rows beyond the height are dropped, so the rows already taken stay as they are.
        if (static_cast<int>(block_.rows.size()) >= block_.height) {
            if (!block_.overflowReported)
                error(at, "more text lines than the " + std::string(owner) + "'s height " +
                              std::to_string(block_.height));
            block_.overflowReported = true;
            return;
        }
        std::string row;
        // The leading "|" is not part of the text.
        const int length = static_cast<int>(chars.size()) - 1;
        // i is both the index into chars and the 1-based place in the row, and the source column
        // is one more because of the bar. With width 10 and 12 characters of text, the loop stops
        // at i = 11 and reports column 12; the first ten characters are kept.
        for (int i = 1; i <= length; ++i) {
            const Position place = here(i + 1);
            if (i > block_.width) {
                error(place, "text is " + std::to_string(length) + " characters wide; the " +
                                 owner + " is " + std::to_string(block_.width));
                break;
            }
            const char32_t c = chars[static_cast<std::size_t>(i)];
            if (c == 0) {
                error(place, "the zero byte cannot be written");
                break;
            }
            const std::optional<uint8_t> byte = platform::unicodeToCp437(c);
            if (!byte) {
                error(place, "character " + describeChar(c) + " is not in code page 437");
                break;
            }
            row += static_cast<char>(*byte);
        }
        // Done before the new row is added, while back() is still the row above. Rows hold one
        // code page 437 byte per character, so byte offsets in them are screen columns.
        if (!block_.rows.empty()) checkUnderline(block_.rows.back(), row);
        block_.rows.push_back(std::move(row));
    }

    // A title underlined by the next line (a run of one of ═ ─ = -) is underlined exactly:
    // the line starts where the title starts and is as long.
    void checkUnderline(const std::string& title, const std::string& line) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) return;
        const char mark = line[start];
        // The code page 437 bytes of ═ and ─, since the rows have already been converted when they
        // are compared.
        constexpr char doubleBar = '\xCD', singleBar = '\xC4';
        if (mark != doubleBar && mark != singleBar && mark != '=' && mark != '-') return;
        const std::size_t end = line.find_first_not_of(mark, start);
        const std::size_t length = (end == std::string::npos ? line.size() : end) - start;
        // A run of fewer than three marks, or one followed by anything but spaces, is taken as
        // ordinary text and not as an underline.
        if (length < 3 || (end != std::string::npos &&
                           line.find_first_not_of(' ', end) != std::string::npos))
            return;
        const std::size_t titleStart = title.find_first_not_of(' ');
        if (titleStart == std::string::npos) return;
        // A title is words; a line of marks above is a rule or a picture's edge.
        if (title.find_first_not_of(std::string(" ") + doubleBar + singleBar + "=-") ==
            std::string::npos)
            return;
        // Counts from the first to the last character that is not a space, so spaces between words
        // count: "  Unit One" starts at offset 2 and has length 8, and its underline needs two
        // spaces and eight marks.
        const std::size_t titleLength = title.find_last_not_of(' ') + 1 - titleStart;
        if (titleStart == start && titleLength == length) return;
        // start is a 0-based offset in the row; one is added for the bar and one for 1-based
        // columns, so offset 2 is column 4 of the source. The columns inside the message count
        // within the text, without the bar.
        error(here(static_cast<int>(start) + 2),
              "the underline is " + std::to_string(length) + " characters long from column " +
                  std::to_string(start + 1) + "; the title above it is " +
                  std::to_string(titleLength) + " from column " + std::to_string(titleStart + 1));
    }

    // Ends the open block and resets it to none, so calling this again, as happens after an
    // include, does nothing. A linked unit stores no record of its own, a blank one stores a
    // record of spaces, and a unit left without rows is an error and stores nothing.
    void closeBlock() {
        if (block_.kind == Block::Kind::unit && !block_.linked) {
            if (!block_.blank && block_.rows.empty())
                error(block_.at, "unit " + std::to_string(block_.number) +
                                     " has no text lines (mark it " + quoted("blank") +
                                     " if that is meant)");
            else
                storeRecord();
        } else if (block_.kind == Block::Kind::record) {
            storeRecord();
        }
        block_ = Block{};
    }

    // Builds the record as rows run together without separators, each padded to the full width. A
    // block of height 2 and width 5 with the single row "ab" becomes "ab" and eight spaces, ten
    // characters in all.
    void storeRecord() {
        course::ModuleData::Record record;
        record.height = block_.height;
        record.width = block_.width;
        const auto width = static_cast<std::size_t>(block_.width);
        for (std::string& row : block_.rows) {
            row.resize(width, ' ');
            record.text += row;
        }
        // Adds rows of spaces when fewer lines were given than the height.
        record.text.resize(static_cast<std::size_t>(block_.height) * width, ' ');
        // Does not overwrite an earlier record, because claimRecord has already refused a number
        // given twice.
        result_.data.records[block_.number] = std::move(record);
    }

    // --- statements

    void statement(const std::u32string& chars) {
        tokens_.clear();
        pos_ = 0;
        failed_ = false;
        // handleLine has already passed over empty lines and comments, so when lex succeeds there
        // is at least one token and front() below is valid.
        if (!lex(chars)) {
            block_.kind = Block::Kind::ignored;
            return;
        }
        const Token& keyword = tokens_.front();
        if (keyword.kind != Token::Kind::word ||
            (keyword.text != "module" && keyword.text != "unit" && keyword.text != "text" &&
             keyword.text != "page")) {
            error(here(keyword.column), "unknown statement " + quoted(keyword.text));
            block_.kind = Block::Kind::ignored;
            return;
        }
        // Reported once per source, and the statement is still parsed, so that its other errors
        // show up in the same run.
        if (keyword.text != "module" && !moduleSeen_ && !firstStatementReported_) {
            error(here(keyword.column), "the first statement must be " + quoted("module N"));
            firstStatementReported_ = true;
        }
        ++pos_;
        if (keyword.text == "module")
            moduleStatement(keyword);
        else if (keyword.text == "unit")
            unitStatement(keyword);
        else if (keyword.text == "text")
            textStatement(keyword);
        else
            pageStatement();
        // The handlers open a block only as their last step, so a failed statement has none, and
        // its text lines are to be skipped without further errors.
        if (failed_) block_.kind = Block::Kind::ignored;
    }

    // Splits the line where the kind of character changes, so blanks are optional between a number
    // and a word: "5x40" gives the number 5, the word "x" and the number 40. Everything from "#"
    // on is dropped.
    bool lex(const std::u32string& chars) {
        std::size_t i = 0;
        while (i < chars.size()) {
            const char32_t c = chars[i];
            const int column = static_cast<int>(i) + 1;
            if (isBlank(c)) {
                ++i;
            } else if (c == '#') {
                break;
            } else if (isLetter(c)) {
                Token t{Token::Kind::word, "", 0, column};
                for (; i < chars.size() && isLetter(chars[i]); ++i)
                    t.text += static_cast<char>(chars[i]);
                tokens_.push_back(std::move(t));
            } else if (isDigit(c)) {
                Token t{Token::Kind::number, "", 0, column};
                for (; i < chars.size() && isDigit(chars[i]); ++i) {
                    t.text += static_cast<char>(chars[i]);
                    // The largest value that is still multiplied is 99,999,999, which gives at
                    // most 999,999,999 and fits an int. From 100,000,000 on, another digit sets
                    // the cap, and the value then stays there.
                    t.value = t.value >= numberCap / 10
                                  ? numberCap
                                  : t.value * 10 + static_cast<int>(chars[i] - '0');
                }
                tokens_.push_back(std::move(t));
            } else if (c == ',' || c == ':') {
                tokens_.push_back({c == ',' ? Token::Kind::comma : Token::Kind::colon,
                                   std::string(1, static_cast<char>(c)), 0, column});
                ++i;
            } else if (c == '|') {
                error(here(column), "text lines begin with \"|\" in the first column");
                return false;
            } else {
                error(here(column), "unexpected character " + describeChar(c));
                return false;
            }
        }
        // One past the last character, a trailing comment included; errors about something missing
        // at the end are placed here.
        endColumn_ = static_cast<int>(chars.size()) + 1;
        return !tokens_.empty();
    }

    bool atEnd() const { return pos_ >= tokens_.size(); }
    int column() const { return atEnd() ? endColumn_ : tokens_[pos_].column; }
    std::string found() const {
        return atEnd() ? std::string(" at the end of the line")
                       : " but found " + quoted(tokens_[pos_].text);
    }

    // Reports only the first fault of a statement. Once failed_ is set, word, punct, number and
    // end return false at once, so callers can chain them with && and need no messages of their
    // own. Use error instead when parsing should go on.
    void fail(int column, std::string message) {
        if (failed_) return;
        failed_ = true;
        error(here(column), std::move(message));
    }

    // Steps past the token only when it matches; on a mismatch the position stays, so that the
    // message names the token actually found.
    bool word(std::string_view w) {
        if (failed_) return false;
        if (!atEnd() && tokens_[pos_].kind == Token::Kind::word && tokens_[pos_].text == w) {
            ++pos_;
            return true;
        }
        fail(column(), "expected " + quoted(w) + found());
        return false;
    }

    bool punct(Token::Kind kind, std::string_view text) {
        if (failed_) return false;
        if (!atEnd() && tokens_[pos_].kind == kind) {
            ++pos_;
            return true;
        }
        fail(column(), "expected " + quoted(text) + found());
        return false;
    }

    // A number in lo..hi; what names it in messages.
    bool number(std::string_view what, int lo, int hi, int& out, Position* at = nullptr) {
        if (failed_) return false;
        if (atEnd() || tokens_[pos_].kind != Token::Kind::number) {
            fail(column(), "expected a number (" + std::string(what) + ")" + found());
            return false;
        }
        const Token& t = tokens_[pos_];
        if (t.value < lo || t.value > hi) {
            fail(t.column, std::string(what) + " " + t.text + " is out of range " +
                               std::to_string(lo) + ".." + std::to_string(hi));
            return false;
        }
        // at and out are written only when the number is in range, so a failed call leaves the
        // caller's values alone.
        if (at) *at = here(t.column);
        out = t.value;
        ++pos_;
        return true;
    }

    // Rejects leftover tokens, for statements with a fixed form. Units and pages instead loop
    // until the tokens run out.
    bool end() {
        if (failed_) return false;
        if (atEnd()) return true;
        fail(column(), "unexpected " + quoted(tokens_[pos_].text));
        return false;
    }

    void moduleStatement(const Token& keyword) {
        if (file_ != 0) {
            fail(keyword.column, "an included file cannot give the module number");
            return;
        }
        int module = 0;
        Position at;
        // Read into a local variable, so a faulty or repeated statement does not change the module
        // number already set.
        if (!number("module", 1, lastModule, module, &at) || !end()) return;
        if (moduleSeen_) {
            fail(keyword.column,
                 "module is already given at line " + std::to_string(result_.moduleLine));
            return;
        }
        moduleSeen_ = true;
        result_.moduleLine = at.line;
        result_.moduleColumn = at.column;
        result_.data.module = module;
    }

    // row, column, height and width of a rectangle that must lie on the screen.
    bool rectangle(std::string_view owner, course::ModuleData::Unit& u) {
        // Row and column are read first because the size is checked against them.
        if (!number("row", 1, screenRows, u.row)) return false;
        if (!punct(Token::Kind::comma, ",")) return false;
        if (!number("column", 1, screenColumns, u.column)) return false;
        return sizeClause(owner, u.row, u.column, u.height, u.width);
    }

    bool sizeClause(std::string_view owner, int row, int column, int& height, int& width) {
        if (!word("size")) return false;
        // Remembered before the number is read, so that the error below can point at the height
        // although parsing has moved past it. The this-> is needed because a parameter is also
        // called column.
        const int heightColumn = this->column();
        if (!number("height", 1, screenRows, height)) return false;
        if (!word("x")) return false;
        const int widthColumn = this->column();
        if (!number("width", 1, screenColumns, width)) return false;
        // The first row counts as part of the height: row 20 with height 6 ends on row 25 and
        // fits, while height 7 would end on row 26 and fails. The same holds for columns below.
        // Records pass row 1 and column 1, so only the screen size limits them.
        if (row + height - 1 > screenRows) {
            fail(heightColumn, std::string(owner) + " runs past row " + std::to_string(screenRows) +
                                   " (row " + std::to_string(row) + ", height " +
                                   std::to_string(height) + ")");
            return false;
        }
        if (column + width - 1 > screenColumns) {
            fail(widthColumn, std::string(owner) + " runs past column " +
                                  std::to_string(screenColumns) + " (column " +
                                  std::to_string(column) + ", width " + std::to_string(width) +
                                  ")");
            return false;
        }
        return true;
    }

    // Reads "7 on 0" and serves both the colour and the mono clause. The && chain is the order of
    // the words, so the operands cannot be swapped.
    bool colours(int& foreground, int& background) {
        return number("foreground", 0, maxForeground, foreground) && word("on") &&
               number("background", 0, maxBackground, background);
    }

    // A record number may be given once, by a unit with text or by a text block.
    bool claimRecord(int number, Position at) {
        // Units with text and text blocks draw on the same numbers: unit 5 with its own text
        // stores record 5, so "text 5" is then refused. A linked unit does not claim its number,
        // which leaves it free for a text block.
        const auto it = recordAt_.find(number);
        if (it != recordAt_.end()) {
            fail(at.column,
                 "record " + std::to_string(number) + " is already given at " + where(it->second));
            return false;
        }
        recordAt_[number] = at;
        return true;
    }

    void unitStatement(const Token& keyword) {
        int number = 0;
        Position numberAt;
        course::ModuleData::Unit u;
        if (!this->number("unit", 1, format::maxUnits, number, &numberAt) || !word("at") ||
            !rectangle("unit", u) || !word("colour") || !colours(u.foreground, u.background))
            return;
        bool mono = false, blank = false;
        bool linked = false;
        Position linkAt;
        // The optional clauses may come in any order, each at most once. A clause that fails sets
        // failed_, which ends the loop.
        while (!failed_ && !atEnd()) {
            const Token& t = tokens_[pos_];
            const int clauseColumn = t.column;
            if (t.kind == Token::Kind::word && t.text == "mono") {
                if (mono) return fail(clauseColumn, quoted("mono") + " is given twice");
                ++pos_;
                mono = colours(u.monoForeground, u.monoBackground);
            } else if (t.kind == Token::Kind::word && t.text == "link") {
                if (linked) return fail(clauseColumn, quoted("link") + " is given twice");
                ++pos_;
                linked = this->number("link", 1, format::maxTextRecords, u.textLink, &linkAt);
                if (linked && (u.textLink == scrollCode || u.textLink == recolourCode))
                    return fail(linkAt.column, "link " + std::to_string(u.textLink) +
                                                   " is a screen writer code, not a record");
            } else if (t.kind == Token::Kind::word && t.text == "blank") {
                if (blank) return fail(clauseColumn, quoted("blank") + " is given twice");
                ++pos_;
                blank = true;
            } else {
                return fail(clauseColumn, "expected " + quoted("mono") + ", " + quoted("link") +
                                              " or " + quoted("blank") + found());
            }
        }
        if (failed_) return;
        if (linked && blank)
            return fail(keyword.column, "a linked unit shows its link's text and cannot be blank");
        // Checked before claimRecord, which registers the number as it checks it; a repeated unit
        // must not claim a record. Nothing is stored until both checks pass, so the first unit
        // with a number is the one kept.
        if (const auto it = unitAt_.find(number); it != unitAt_.end())
            return fail(numberAt.column, "unit " + std::to_string(number) +
                                             " is already given at " + where(it->second));
        if (!linked && !claimRecord(number, numberAt)) return;
        unitAt_[number] = numberAt;
        if (linked) linkAt_[number] = linkAt;
        result_.data.units[number] = u;
        // A linked unit opens a block too, so that a text line under it gets the message about the
        // link and not the general one about text outside a block. The place is that of the
        // keyword, for errors found only when the block closes.
        block_ = Block{Block::Kind::unit,
                       number,
                       u.height,
                       u.width,
                       here(keyword.column),
                       blank,
                       linked,
                       false,
                       {}};
    }

    void textStatement(const Token& keyword) {
        int number = 0, height = 0, width = 0;
        Position numberAt;
        // claimRecord stands last in the chain, so a statement with a fault elsewhere does not use
        // up its number.
        if (!this->number("record", 1, format::maxTextRecords, number, &numberAt) ||
            !sizeClause("record", 1, 1, height, width) || !end() || !claimRecord(number, numberAt))
            return;
        block_ = Block{Block::Kind::record,
                       number,
                       height,
                       width,
                       here(keyword.column),
                       false,
                       false,
                       false,
                       {}};
    }

    void pageStatement() {
        int page = 0;
        Position pageAt;
        if (!number("page", 1, format::maxPages, page, &pageAt) || !punct(Token::Kind::colon, ":"))
            return;
        std::vector<int> entries;
        std::vector<Position> positions;
        while (!failed_ && !atEnd()) {
            // Tested before each further entry, so a full page passes and the error points at the
            // first unit too many. A page with nothing after the colon is accepted as an empty
            // list.
            if (static_cast<int>(entries.size()) == format::pageWords)
                return fail(column(),
                            "a page has at most " + std::to_string(format::pageWords) + " units");
            int unit = 0;
            Position at;
            if (!number("unit", 1, format::maxUnits, unit, &at)) return;
            entries.push_back(unit);
            positions.push_back(at);
        }
        if (const auto it = pageAt_.find(page); it != pageAt_.end())
            return fail(pageAt.column, "page " + std::to_string(page) + " is already given at " +
                                           where(it->second));
        pageAt_[page] = pageAt;
        // Kept in step with the page's entries, so that crossChecks can place an error at the very
        // number that names a missing unit.
        pageEntryAt_[page] = std::move(positions);
        result_.data.pages[page] = std::move(entries);
    }

    // Checks that need the whole file: pages and links name what exists.
    void crossChecks() {
        const course::ModuleData& data = result_.data;
        // The maps run by number, not by place in the source; the sorting in run puts the errors
        // found here into reading order.
        for (const auto& [page, entries] : data.pages) {
            const std::vector<Position>& at = pageEntryAt_[page];
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!data.units.contains(entries[i]))
                    error(at[i], "page " + std::to_string(page) + " names unit " +
                                     std::to_string(entries[i]) + ", which does not exist");
        }
        for (const auto& [number, at] : linkAt_) {
            // at cannot throw here: unitStatement adds a link's place and its unit together, so
            // each number in linkAt_ has a unit.
            const course::ModuleData::Unit& u = data.units.at(number);
            const std::string link = "link " + std::to_string(u.textLink) + ": ";
            const auto record = data.records.find(u.textLink);
            if (record == data.records.end()) {
                error(at, link + "record " + std::to_string(u.textLink) + " does not exist");
            } else if (record->second.width != u.width) {
                error(at, link + "record " + std::to_string(u.textLink) + " has width " +
                              std::to_string(record->second.width) + ", unit " +
                              std::to_string(number) + " has width " + std::to_string(u.width));
            } else if (record->second.height < u.height) {
                error(at, link + "record " + std::to_string(u.textLink) + " has height " +
                              std::to_string(record->second.height) + ", unit " +
                              std::to_string(number) + " needs at least " +
                              std::to_string(u.height));
            }
        }
    }

    Diagnostics& errors_;
    // Borrowed, not copied, so the caller's reader must live as long as the Parser.
    const IncludeReader& reader_;
    Diagnostics local_;
    std::vector<Position> errorPlaces_; // where each of local_ stands, for the reading order
    std::vector<std::string> files_;    // the module's file, then each file it includes
    int file_ = 0;                      // the file being read
    int order_ = 0;                     // lines read so far, over all files
    ParsedModule result_;
    Block block_;
    int line_ = 0;
    bool moduleSeen_ = false;
    bool firstStatementReported_ = false;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int endColumn_ = 1;
    bool failed_ = false;
    // This map and the next two hold where each number was first given, both to detect a repeat
    // and to name the earlier place in the message.
    std::map<int, Position> unitAt_;
    std::map<int, Position> recordAt_;
    std::map<int, Position> pageAt_;
    std::map<int, Position> linkAt_;
    std::map<int, std::vector<Position>> pageEntryAt_;
};

} // namespace

// Adds to errors without clearing it, so one list can collect several sources. A result comes back
// even when there are errors, holding whatever was stored, so the caller must look at errors
// before relying on it.
ParsedModule parseModuleSource(std::string_view file, std::string_view text, Diagnostics& errors,
                               const IncludeReader& reader) {
    return Parser(file, errors, reader).run(text);
}

} // namespace pcp::coursec
