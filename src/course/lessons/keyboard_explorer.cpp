// SPDX-License-Identifier: GPL-2.0-or-later
#include "course/lessons/keyboard_explorer.h"

#include <string>

#include "platform/bios.h"

namespace pcp::course {

using keyboard::KeyRect;

namespace {
namespace kbflag = platform::kbflag;

// These key numbers do three jobs: readKeyCode delivers them, n - 1 indexes s_.keyRect, and
// descriptionBase + n gives the page that describes the key.
constexpr int16_t capsLockKey = 58, numLockKey = 69, scrollLockKey = 70;
constexpr int16_t enterKey = 28, ctrlKey = 29, leftShiftKey = 42, backslashKey = 43,
                  rightShiftKey = 54, altKey = 56;
constexpr int16_t pauseKey = 86, printScreenKey = 87;
constexpr int16_t practicePage = 14, practiceIdlePage = 15;

constexpr int16_t descriptionBase = 15; // key n is described on page 15 + n
// idleSeconds runs from the last key shown in the practice, blinkSeconds is the length of one
// blink phase. Both are compared with elapsedSeconds.
constexpr float idleSeconds = 15.0f;
constexpr float blinkSeconds = 0.4f;

bool isLockKey(int16_t key) {
    return key == capsLockKey || key == numLockKey || key == scrollLockKey;
}
} // namespace

// The pages after the key descriptions move with the number of keys. With k = 88 the descriptions
// fill pages 16 to 103, so capsTextOn is 104 and emptyDescription is 114; one key more shifts all
// eleven by one. The values are matched to the fields by position, so their order must stay that
// of the struct.
KeyboardExplorerModule::Pages KeyboardExplorerModule::pagesFor(int16_t k) {
    return Pages{
        static_cast<int16_t>(k + 16), static_cast<int16_t>(k + 17), static_cast<int16_t>(k + 18),
        static_cast<int16_t>(k + 19), static_cast<int16_t>(k + 20), static_cast<int16_t>(k + 21),
        static_cast<int16_t>(k + 22), static_cast<int16_t>(k + 23), static_cast<int16_t>(k + 24),
        static_cast<int16_t>(k + 25), static_cast<int16_t>(k + 26)};
}

void KeyboardExplorerModule::entry() {
    // keyCount comes first because validKey and pagesFor both depend on it: a wrong count would
    // reject a real key or shift the overlay pages.
    s_.keyCount = static_cast<int16_t>(keyboard::firstEditionKeys + (c_.st.foreignEdition ? 1 : 0));
    // Slots past keyCount keep an empty rectangle, and validKey stops paintKey from reaching them.
    s_.keyRect = {};
    for (int k = 1; k <= s_.keyCount; ++k)
        s_.keyRect[k - 1] = keyboard::keyRects[k - 1];

    c_.loadUnlessKept();
    if (!c_.st.monoDisplay) {
        c_.clearScreen();
        c_.blinkOn();
    }
    c_.setColours(7, 1, 1);
    c_.setKeyboardMode(components::mode::normal);
    c_.st.previousPage = 0;
    c_.st.leavePageLoop = false;
    // Each pass runs one page and then navigates. A page routine returns either with an action
    // pending or, as after a lock key or the idle timeout, with none, and then relies on
    // previousPage to tell a repeat from a fresh arrival.
    while (!c_.st.leavePageLoop) {
        const int16_t page = c_.st.currentPage;
        if (page != practicePage && page != practiceIdlePage) c_.pollAction();
        // Leaving the practice by any page key gives the ordinary keys back, and going back
        // to page 13 leaves none of the practice's keys lit.
        if (page != practicePage && page != practiceIdlePage && c_.st.previousPage > 13) {
            c_.setKeyboardMode(components::mode::normal);
            if (page == 13) redrawUnit2();
        }
        pageRoutine();
        // Stored after the routine, which may itself change currentPage, and before navigation
        // moves on. Stored later it would always equal currentPage, and the practice would never
        // see that it had just been entered.
        c_.st.previousPage = c_.st.currentPage;
        c_.runNavigation();
        // Cleared only once navigation has used it. An action left over would end the key loops of
        // the next page at once.
        c_.st.pendingAction = action::none;
    }
    // Leaving the practice must not leave the next module with every key turned into a key
    // number and navigation keys that need pressing twice.
    c_.setKeyboardMode(components::mode::normal);
}

void KeyboardExplorerModule::pageRoutine() {
    const Pages pages = pagesFor(s_.keyCount);
    switch (c_.st.currentPage) {
    case 5:
        lockDemonstration(capsLockKey, kbflag::capsLock, pages.capsTextOn, pages.capsTextOff,
                          pages.capsOn, pages.capsOff);
        return;
    case 8:
        lockDemonstration(numLockKey, kbflag::numLock, pages.numTextOn, pages.numTextOff,
                          pages.numOn, pages.numOff);
        return;
    case 11:
        // Never shown: the page between the Ctrl and Alt page and the Pause page is skipped
        // in both directions.
        c_.st.currentPage = c_.st.previousPage == 10 ? 12 : 10;
        return;
    case practicePage:
    case practiceIdlePage:
        freePractice();
        return;
    default:
        if (c_.st.currentPage >= 1 && c_.st.currentPage <= 13) {
            lessonPage();
            return;
        }
        // A page the module has no routine for waits for the learner to move on.
        c_.waitForAction();
        return;
    }
}

// Pages 1 and 2 light no keys and return early. The others clear only the rows below the picture,
// light their keys and leave through endPage, which puts them out again.
void KeyboardExplorerModule::lessonPage() {
    const int16_t page = c_.st.currentPage;
    if (page == 1) {
        c_.clearScreen();
        c_.showPage();
        c_.waitForAction();
        return;
    }
    if (page == 2) {
        // Page 1 has used the whole screen, so it is cleared when coming from there; from other
        // pages the picture can stay.
        if (c_.st.previousPage == 1) c_.clearScreen();
        c_.showPage();
        c_.waitForAction();
        return;
    }
    clearLowerArea();
    c_.showPage();
    switch (page) {
    case 3:
        highlight(keyboard::typewriterKeys[0]);
        c_.waitSeconds(0.04f);
        highlight(keyboard::typewriterKeys[1]);
        c_.waitSeconds(0.04f);
        break;
    case 4:
        // The foreign Enter key is not a single rectangle, so it is lit in two parts.
        if (c_.st.foreignEdition) {
            highlight(keyboard::foreignEnterTop);
            highlight(keyboard::foreignEnterFoot);
        } else {
            highlight(s_.keyRect[enterKey - 1]);
        }
        highlight(keyboard::keypadEnter);
        break;
    case 6:
        highlight(keyboard::cursorBlockArea);
        break;
    case 7:
        for (const KeyRect& r : keyboard::keypadCursorKeys)
            highlight(r);
        break;
    case 9:
        highlight(keyboard::functionKeyRow);
        break;
    case 10:
        highlight(s_.keyRect[ctrlKey - 1]);
        highlight(keyboard::rightCtrl);
        highlight(s_.keyRect[altKey - 1]);
        highlight(keyboard::rightAlt);
        break;
    case 12:
        highlight(s_.keyRect[pauseKey - 1]);
        break;
    case 13:
        highlight(s_.keyRect[printScreenKey - 1]);
        break;
    default:
        break;
    }
    endPage();
}

// The picture is redrawn only after the learner has acted, so the highlights last as long as the
// page and the next one starts with an unlit picture.
void KeyboardExplorerModule::endPage() {
    c_.waitForAction();
    redrawUnit2();
}

// Shows the lock's present state, then waits for one press of its key or for an action. A press
// returns without an action, so that the next call reads the flags again and shows the new state.
void KeyboardExplorerModule::lockDemonstration(int16_t lockKey, uint8_t stateBit, int16_t textOn,
                                               int16_t textOff, int16_t indicatorOn,
                                               int16_t indicatorOff) {
    const bool on = (c_.pc.readKeyboardFlags() & stateBit) != 0;
    c_.showOverlayPage(on ? indicatorOn : indicatorOff);
    c_.showOverlayPage(on ? textOn : textOff);
    // paintKey takes its key from keyCode, so the lock key is put there although nobody has
    // pressed it yet.
    s_.keyCode = lockKey;
    paintFore_ = litForeground();
    paintBack_ = 0;
    paintKey();
    // Only a fresh arrival draws the page text. After a press of the lock key the page is the same
    // as before, and its text is left standing.
    if (c_.st.currentPage != c_.st.previousPage) {
        clearLowerArea();
        c_.showPage();
    }
    c_.setKeyboardMode(components::mode::keyPractice);
    s_.keyCode = 0;
    // Other keys are read and dropped; only the lock key or an action ends the wait.
    do {
        readKeyCode();
    } while (s_.keyCode != lockKey && c_.st.pendingAction == action::none);
    // An action wins over a lock key read in the same pass. The indicator is drawn unlit on the
    // way out, whatever the real lock state, because the following pages do not follow it.
    if (c_.st.pendingAction != action::none) {
        redrawUnit2();
        c_.setKeyboardMode(components::mode::normal);
        c_.showOverlayPage(indicatorOff);
        return;
    }
    // keyCode still holds the lock key here, so this inverts it for a tenth of a second as an
    // answer to the press.
    paintFore_ = 0;
    paintBack_ = 7;
    paintKey();
    c_.waitSeconds(0.1f);
}

// Shows each key pressed and blinks it until the next one. It ends with an action, or after the
// idle time by moving to page 15 with idleTimedOut still set, which makes the next call restore
// the opening text without redrawing the picture.
void KeyboardExplorerModule::freePractice() {
    c_.setKeyboardMode(components::mode::keyPractice);
    if (c_.st.previousPage != c_.st.currentPage) {
        // Keys pressed on a page before the practice were ordinary keys, not key numbers:
        // read here they would light and describe another key (Enter's 13 is the = key) or
        // blank the text.
        if (c_.st.previousPage != practicePage && c_.st.previousPage != practiceIdlePage)
            c_.flushKeyboard();
        redrawUnit2();
        clearLowerArea();
        c_.showPage();
        s_.keyCode = 0;
        s_.lastKey = 0;
        s_.keyTaken = false;
        s_.capsShown = s_.numShown = s_.scrollShown = false;
        s_.lockDone = false;
        s_.idleTimedOut = false;
    }
    if (s_.idleTimedOut) {
        blankDescription();
        clearLowerArea();
        c_.showPage();
        s_.keyCode = 0;
        s_.lastKey = 0;
        s_.keyTaken = false;
        s_.idleTimedOut = false;
    }
    while (!s_.idleTimedOut) {
        // Saved before readKeyCode overwrites keyCode, usually with 0. blinkKey needs the number
        // to go on blinking the key.
        if (s_.keyCode != 0) s_.lastKey = s_.keyCode;
        // A key that blinkKey has already read is waiting in keyCode; reading again would lose it.
        if (!s_.keyTaken) readKeyCode();
        if (c_.st.pendingAction != action::none) {
            practiceAction();
            return;
        }
        if (s_.keyCode != 0) {
            s_.lockDone = false;
            s_.blinkPhase = 0;
            showKey();
            // Restarts the idle count with each key shown.
            c_.startTimer();
            s_.keyTaken = false;
        }
        // Before the first key lastKey is 0, so nothing blinks and the idle time cannot run out,
        // since only blinkKey checks it.
        if (s_.keyCode == 0 && s_.lastKey != 0) {
            blinkKey();
            if (s_.keyTaken) {
                blankDescription();
                s_.lockDone = false;
            }
        }
    }
    c_.st.currentPage = practiceIdlePage;
}

void KeyboardExplorerModule::readKeyCode() {
    c_.pollAction();
    const std::string key = c_.pc.readKey();
    // The last byte of the key string is the key number, and an empty string means no key. The
    // cast to unsigned keeps values above 127 from turning negative.
    s_.keyCode = key.empty() ? 0 : static_cast<uint8_t>(key.back());
}

void KeyboardExplorerModule::paintKey() {
    // Key numbers outside the picture have no rectangle.
    if (!validKey(s_.keyCode)) return;
    paintRect(s_.keyRect[s_.keyCode - 1]);
}

void KeyboardExplorerModule::paintRect(const KeyRect& rect) {
    c_.drawBlock(rect.row, rect.column, rect.height, rect.width,
                 components::ScreenWriter::codeRecolour, paintFore_, paintBack_);
}

// Grey on black lights a key on the blue picture of a colour screen. A monochrome screen shows
// the picture itself grey on black, so there a lit key is bright.
int16_t KeyboardExplorerModule::litForeground() const {
    return c_.st.monoDisplay ? 15 : 7;
}

void KeyboardExplorerModule::highlight(const KeyRect& rect) {
    paintFore_ = litForeground();
    paintBack_ = 0;
    paintRect(rect);
}

// Blanks rows 16 to 25, leaving the picture above untouched.
void KeyboardExplorerModule::clearLowerArea() {
    c_.blankRows(16, 10, 7, 1);
}

void KeyboardExplorerModule::blankDescription() {
    c_.showOverlayPage(pagesFor(s_.keyCount).emptyDescription);
}

void KeyboardExplorerModule::redrawUnit2() {
    c_.showUnit(keyboard::pictureUnit);
}

// Paints the key in keyCode together with its twins elsewhere on the keyboard, lit in blink phase
// 0 and inverted in phase 1. For a lock key it also switches the indicator, once per press.
void KeyboardExplorerModule::paintKeyState() {
    // The switch below may change keyCode to paint a partner, so the tests here use this copy of
    // the pressed key.
    const int16_t key = s_.keyCode;
    if (!validKey(key)) return;
    paintFore_ = s_.blinkPhase == 0 ? litForeground() : 0;
    paintBack_ = s_.blinkPhase == 0 ? 0 : 7;
    const bool foreign = c_.st.foreignEdition;
    const bool lock = isLockKey(key);

    if (!lock) {
        if (foreign && key == enterKey) {
            paintRect(keyboard::foreignEnterTop);
            paintRect(keyboard::foreignEnterFoot);
        } else if (foreign && key == leftShiftKey) {
            paintRect(keyboard::foreignLeftShift);
        } else if (foreign && key == backslashKey) {
            paintRect(keyboard::foreignBackslash);
        } else {
            paintKey();
        }
    } else if (!s_.lockDone) {
        paintKey();
    }

    switch (key) {
    case enterKey:
        paintRect(keyboard::keypadEnter);
        break;
    case ctrlKey:
        paintRect(keyboard::rightCtrl);
        break;
    case altKey:
        paintRect(keyboard::rightAlt);
        break;
    case leftShiftKey:
        s_.keyCode = rightShiftKey;
        paintKey();
        break;
    case rightShiftKey:
        if (foreign) {
            paintRect(keyboard::foreignLeftShift);
        } else {
            s_.keyCode = leftShiftKey;
            paintKey();
        }
        break;
    default:
        // Keypad keys that share their number with a key of the separate cursor block light that
        // one too.
        for (const keyboard::CursorPartner& partner : keyboard::cursorBlock)
            if (partner.key == key) paintRect(partner.rect);
        break;
    }

    if (lock && !s_.lockDone) {
        const Pages pages = pagesFor(s_.keyCount);
        bool& shown = key == capsLockKey  ? s_.capsShown
                      : key == numLockKey ? s_.numShown
                                          : s_.scrollShown;
        // Each press flips the remembered state, which starts as off: three presses of Caps Lock
        // show on, off, on.
        shown = !shown;
        if (key == capsLockKey) c_.showOverlayPage(shown ? pages.capsOn : pages.capsOff);
        if (key == numLockKey) c_.showOverlayPage(shown ? pages.numOn : pages.numOff);
        if (key == scrollLockKey) c_.showOverlayPage(shown ? pages.scrollOn : pages.scrollOff);
        s_.lockDone = true;
    }
}

void KeyboardExplorerModule::showKey() {
    blankDescription();
    clearLowerArea();
    paintKeyState();
    // The practice stays on the page it is on: the first press of a navigation key pair is a
    // key like any other, so turning page 15 back into 14 here would keep the learner from
    // ever leaving forward or reaching the menu.
    const int16_t page = c_.st.currentPage;
    // showPage draws whatever currentPage names, so the description's number is lent to it for the
    // call. Enter, key 28, shows page 43. A number outside the picture gets no description, only
    // the cleared area.
    c_.st.currentPage = static_cast<int16_t>(descriptionBase + s_.keyCode);
    if (validKey(s_.keyCode)) c_.showPage();
    c_.st.currentPage = page;
}

// Waits one blink phase while still reading keys, so a press cuts the phase short. If none comes,
// the key changes phase, or the idle timeout is set once 15 seconds have passed since the last key
// was shown.
void KeyboardExplorerModule::blinkKey() {
    c_.updateTimer();
    s_.blinkStart = c_.st.elapsedSeconds;
    while (s_.keyCode == 0 && c_.st.pendingAction == action::none &&
           c_.st.elapsedSeconds - s_.blinkStart < blinkSeconds) {
        readKeyCode();
        c_.updateTimer();
    }
    if (s_.keyCode == 0 && c_.st.pendingAction == action::none) {
        s_.keyTaken = false;
        c_.updateTimer();
        if (c_.st.elapsedSeconds < idleSeconds) {
            // paintKeyState works on keyCode, so the last key is lent to it and then taken back, 0
            // meaning that no new key was pressed.
            s_.keyCode = s_.lastKey;
            s_.blinkPhase = static_cast<int16_t>(1 - s_.blinkPhase);
            paintKeyState();
            s_.keyCode = 0;
        } else {
            s_.idleTimedOut = true;
        }
        return;
    }
    // Tells freePractice that a key or an action has arrived and that it must not read again
    // before handling it.
    s_.keyTaken = true;
}

// Puts out the three lock lights before the practice is left, then adjusts the action so that
// pages 14 and 15 behave as one practice.
void KeyboardExplorerModule::practiceAction() {
    const Pages pages = pagesFor(s_.keyCount);
    c_.showOverlayPage(pages.capsOff);
    c_.showOverlayPage(pages.numOff);
    c_.showOverlayPage(pages.scrollOff);
    // Going back from page 15 starts from 14, so that it leaves the practice instead of landing on
    // its other page.
    if (c_.st.pendingAction == action::previousPage && c_.st.currentPage == practiceIdlePage)
        c_.st.currentPage = practicePage;
    // On page 14 the menu key counts as next page; only on page 15 does it stay a menu request.
    if (c_.st.pendingAction == action::menu && c_.st.currentPage != practiceIdlePage)
        c_.st.pendingAction = action::nextPage;
}

} // namespace pcp::course
