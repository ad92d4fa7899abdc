// SPDX-License-Identifier: GPL-2.0-or-later
// The Ctrl+] letters: the key hints and titles name exactly the entries each host offers.
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "hosts/common/host_texts.h"
#include "hosts/common/stand_in_keys.h"

namespace pcp::hosts {
namespace {

using Kind = StandIn::Kind;

// Whether the part of a hint after the prefix names the letter: "c Caps", "l/r Shift".
bool namesLetter(std::string_view hint, char letter) {
    std::size_t prefix = hint.find("+]");
    if (prefix == std::string_view::npos) return false;
    const std::string_view rest = hint.substr(prefix);
    const std::string forms[] = {std::string(" ") + letter + " ", std::string(" ") + letter + "/",
                                 std::string("/") + letter + " "};
    for (const std::string& f : forms)
        if (rest.find(f) != std::string_view::npos) return true;
    return false;
}

// Quit has its own key (Ctrl+Q) in every hint, and Ctrl+] twice is not named.
bool hinted(const StandIn& s) { return s.kind != Kind::quit && s.kind != Kind::prefixKey; }

TEST(StandInKeys, TheHintsNameTheLettersEachHostOffers) {
    for (const char* edition : {"us", "de"}) {
        const HostTexts& texts = hostTexts(edition);
        struct Hint {
            std::string_view text;
            StandInsOffered host;
        };
        const Hint hints[] = {{texts.keyHint, terminalStandIns},
                              {texts.terminalTitle, terminalStandIns},
                              {texts.windowTitle, windowStandIns}};
        for (const Hint& h : hints)
            for (const StandIn& s : standInKeys) {
                if (!hinted(s)) continue;
                EXPECT_EQ(namesLetter(h.text, s.letter), h.host.offers(s))
                    << edition << ": " << s.letter << " in \"" << h.text << '"';
            }
        // The short hint's lines together.
        for (const StandIn& s : standInKeys) {
            if (!hinted(s)) continue;
            EXPECT_TRUE(namesLetter(texts.shortKeyHint, s.letter)) << edition << ": " << s.letter;
        }
    }
}

TEST(StandInKeys, LettersInEitherCaseAndTheHostsOwnGaps) {
    ASSERT_NE(standInFor('C'), nullptr);
    EXPECT_EQ(standInFor('C'), standInFor('c'));
    EXPECT_EQ(standInFor('x'), nullptr);
    EXPECT_EQ(standInFor('\0'), nullptr);
    EXPECT_NE(terminalStandIns.find('z'), nullptr);
    EXPECT_EQ(windowStandIns.find('z'), nullptr);
    EXPECT_NE(windowStandIns.find('q'), nullptr);
    EXPECT_EQ(browserStandIns.find('q'), nullptr);
    EXPECT_EQ(browserStandIns.find('z'), nullptr);
    EXPECT_NE(browserStandIns.find(']'), nullptr);
}

TEST(LockSender, SendsOnlyAChangeOfTheHostsBitsWithTheFlippedOnes) {
    LockSender locks;
    EXPECT_EQ(locks.change(), uint8_t{0}); // the first state always goes out
    EXPECT_EQ(locks.change(), std::nullopt);
    locks.setHost(platform::kbflag::numLock);
    EXPECT_EQ(locks.change(), platform::kbflag::numLock);
    locks.flip(platform::kbflag::capsLock);
    EXPECT_EQ(locks.change(), platform::kbflag::numLock | platform::kbflag::capsLock);
    // The host's Caps Lock going on too cancels the flip.
    locks.setHost(platform::kbflag::numLock | platform::kbflag::capsLock);
    EXPECT_EQ(locks.change(), platform::kbflag::numLock);
}

} // namespace
} // namespace pcp::hosts
