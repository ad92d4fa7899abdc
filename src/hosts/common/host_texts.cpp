// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/host_texts.h"

namespace pcp::hosts {

namespace {

// Holds the hosts' own messages as one constant table for each language, with the helpers that fit
// a message to its place. hostTexts picks the table, fillIn puts values into its marks, and
// textColumns and firstColumns measure and cut UTF-8 by characters instead of bytes. The tables
// are views onto literals, so a reference to one stays good for the whole run. A field left out of
// a table would be an empty text, and a mark spelt differently in one language would be shown
// unfilled.
constexpr HostTexts english{
    .keyHint = "PgDn next  PgUp back  Esc menu  Ctrl+S sound  Ctrl+Q quit  Ctrl+] then c Caps "
               "Lock, n Num Lock, s Scroll Lock, l/r Shift, t Ctrl, a Alt, d Ctrl+Alt+Del, "
               "b Ctrl+Break, p Shift+PrtSc, z suspend",
    .shortKeyHint = "Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock, l/r Shift, t Ctrl, a Alt\n"
                    "Ctrl+] then d Ctrl+Alt+Del, b Ctrl+Break, p Shift+PrtSc, z suspend",
    .terminalTitle = "pcprimer \u2014 PgDn next, PgUp back, Esc menu, Ctrl+S sound, Ctrl+Q quit, "
                     "Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock, l/r Shift, t Ctrl, "
                     "a Alt, d Ctrl+Alt+Del, b Ctrl+Break, p Shift+PrtSc, z suspend",
    .enlargeRequest = "Please make the terminal at least 80 x 25.",
    .sizeNow = "It is {columns} x {rows} now.",
    .windowTitle = "pcprimer \u2014 PgDn next, PgUp back, Esc menu, Ctrl+S sound, Ctrl+Q quit, "
                   "Alt+Enter full screen, Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock, "
                   "l/r Shift, t Ctrl, a Alt, d Ctrl+Alt+Del, b Ctrl+Break, p Shift+PrtSc",
    .pasteCut = "the pasted text was too long: the rest of it was left out",
    .printoutLost = "printout lost: ",
    .diskFull = "the disk is full: {file}",
    .cannotWrite = "cannot write to {file}",
    .writeFailed = "writing to {file} failed",
    .noSpooler = "there is no print spooler: the command lp could not be run",
    .spoolerRefused = "the print spooler (lp) did not take the job",
    .noPrinter = "no printer is attached (--printer none)",
    .wentToFile = {"{n} printout went to {file}", "{n} printouts went to {file}"},
    .wentToSpooler = {"{n} printout went to the print spooler (lp)",
                      "{n} printouts went to the print spooler (lp)"},
    .lost = {"{n} printout was lost", "{n} printouts were lost"},
    .spoolerName = "the print spooler (lp)",
    .noPrinterName = "no printer (--printer none)",
    .spoolerSlow = "the print spooler (lp) is still busy with a printout after {n} s; left to it",
    .spoolerBusyAtEnd = {"the print spooler (lp) was still busy with {n} printout at the end; "
                         "it is left to it",
                         "the print spooler (lp) was still busy with {n} printouts at the end; "
                         "they are left to it"},
};

// The key names as a German keyboard and the German lessons write them; ] is Alt Gr+9 there.
constexpr HostTexts german{
    .keyHint = "Bild\u2193 weiter  Bild\u2191 zur\u00fcck  Esc Men\u00fc  Strg+S Ton  "
               "Strg+Q Ende  Strg+] (Strg+Alt Gr+9), dann c Feststelltaste, n Num, s Rollen, "
               "l/r Umschalttaste, t Strg, a Alt, d Strg+Alt+Entf, b Untbr, p Druck, z anhalten",
    .shortKeyHint = "Strg+] (Strg+Alt Gr+9), dann c Feststelltaste, n Num, s Rollen, t Strg, a Alt\n"
                    "Strg+], dann l/r Umschalttaste, d Strg+Alt+Entf, b Untbr, p Druck, z anhalten",
    .terminalTitle = "pcprimer \u2014 Bild\u2193 weiter, Bild\u2191 zur\u00fcck, Esc Men\u00fc, "
                     "Strg+S Ton, Strg+Q Ende, Strg+] (Strg+Alt Gr+9), dann c Feststelltaste, "
                     "n Num, s Rollen, l/r Umschalttaste, t Strg, a Alt, d Strg+Alt+Entf, "
                     "b Untbr, p Druck, z anhalten",
    .enlargeRequest = "Bitte das Terminal auf mindestens 80 x 25 vergr\u00f6\u00dfern.",
    .sizeNow = "Jetzt ist es {columns} x {rows} gro\u00df.",
    .windowTitle = "pcprimer \u2014 Bild\u2193 weiter, Bild\u2191 zur\u00fcck, Esc Men\u00fc, "
                   "Strg+S Ton, Strg+Q Ende, Alt+Eingabe Vollbild, Strg+] (Strg+Alt Gr+9), dann "
                   "c Feststelltaste, n Num, s Rollen, l/r Umschalttaste, t Strg, a Alt, "
                   "d Strg+Alt+Entf, b Untbr, p Druck",
    .pasteCut = "eingef\u00fcgter Text zu lang: der Rest wurde weggelassen",
    .printoutLost = "Ausdruck verloren: ",
    .diskFull = "der Datentr\u00e4ger ist voll: {file}",
    .cannotWrite = "{file} l\u00e4sst sich nicht beschreiben",
    .writeFailed = "das Schreiben in {file} ist misslungen",
    .noSpooler = "es gibt keinen Druckdienst: der Befehl lp lie\u00df sich nicht starten",
    .spoolerRefused = "der Druckdienst (lp) hat den Auftrag nicht angenommen",
    .noPrinter = "kein Drucker angeschlossen (--printer none)",
    .wentToFile = {"{n} Ausdruck ging in die Datei {file}",
                   "{n} Ausdrucke gingen in die Datei {file}"},
    .wentToSpooler = {"{n} Ausdruck ging an den Druckdienst (lp)",
                      "{n} Ausdrucke gingen an den Druckdienst (lp)"},
    .lost = {"{n} Ausdruck ging verloren", "{n} Ausdrucke gingen verloren"},
    .spoolerName = "Druckdienst lp",
    .noPrinterName = "kein Drucker, --printer none",
    .spoolerSlow = "der Druckdienst (lp) braucht l\u00e4nger als {n} s; der Ausdruck bleibt "
                   "ihm \u00fcberlassen",
    .spoolerBusyAtEnd = {"der Druckdienst (lp) hatte am Ende noch {n} Ausdruck in Arbeit; er "
                         "bleibt ihm \u00fcberlassen",
                         "der Druckdienst (lp) hatte am Ende noch {n} Ausdrucke in Arbeit; sie "
                         "bleiben ihm \u00fcberlassen"},
};

// In UTF-8 the bytes after a character's first have 10 as their top bits. The u umlaut is C3 BC:
// BC masked with C0 gives 80, a continuation, while C3 gives C0, a start.
bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// The match is exact, so a locale name such as "de_DE" gets the English table; it has to be
// reduced to its edition first.
const HostTexts& hostTexts(std::string_view edition) {
    return edition == "de" ? german : english;
}

// One call fills one name and leaves other marks standing: "{n} printouts went to {file}" with n
// as 3 gives "3 printouts went to {file}", ready for a second call. That second call also searches
// the value put in by the first, so a value that may hold braces, such as a path, is best filled
// in last.
std::string fillIn(std::string_view text, std::string_view name, std::string_view value) {
    const std::string mark = "{" + std::string(name) + "}";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(mark); at != std::string_view::npos;
         at = text.find(mark, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        // Goes on behind the mark in the source text, so a value that contains the mark itself is
        // not filled again. The mark has at least its two braces, so the search moves forward each
        // time and ends.
        from = at + mark.size();
    }
    // What follows the last mark; when none was found, from is still 0 and this is the whole text.
    out.append(text.substr(from));
    return out;
}

int textColumns(std::string_view utf8) {
    int n = 0;
    for (char c : utf8)
        if (!continuationByte(c)) ++n;
    return n;
}

// The result is a view onto the caller's bytes and lasts only as long as they do. columns must not
// be negative, since n would never equal it and the text would come back uncut.
std::string_view firstColumns(std::string_view utf8, int columns) {
    int n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (continuationByte(utf8[i])) continue;
        if (n == columns) return utf8.substr(0, i);
        ++n;
    }
    // The text has no more characters than columns, so there is nothing to cut; it is not padded
    // to the width.
    return utf8;
}

} // namespace pcp::hosts
