// SPDX-License-Identifier: GPL-2.0-or-later
// Module 6's layout: where its window, prompt, lesson area and diskette pictures lie, and
// which records and units hold its messages. The module draws by these numbers and its data
// requirements check the course data against the same ones.
#pragma once

#include <cstdint>

namespace pcp::course::dos {

// The window: rows 1 to 8, its lines written from column 13 to column 55.
inline constexpr int16_t windowLastRow = 8;
inline constexpr int16_t windowTextColumn = 13;
inline constexpr int16_t windowLastColumn = 55;
inline constexpr int windowWidth = windowLastColumn - windowTextColumn + 1;
// The line typed after the prompt: columns 15 to 52.
inline constexpr int16_t promptInputColumn = 15;
inline constexpr int16_t promptLastColumn = 52;
// The characters a DATE or TIME answer has after its question, as far as the window reaches.
inline constexpr int16_t dialogAnswerRoom = 10;

// The lesson area below the window, blanked before each lesson or answer unit: rows 12 to 25.
inline constexpr int16_t lessonRow = 12, lessonHeight = 14;

// The diskette pictures and the panels inside them where the file names are written:
// 18-character columns from row 15.
inline constexpr int16_t pictureA = 79, pictureB = 80, pictureAFiles = 125, pictureBFiles = 126;
inline constexpr int16_t filesColumnA = 6, filesColumnB = 54;
inline constexpr int filesFirstRow = 15;

// The prompt's messages: message k is record 126 + k up to 36, then the two file names.
inline constexpr int messageCount = 38;
inline constexpr int16_t firstMessageRecord = 127, lastMessageRecord = 162;
inline constexpr int16_t fileName1Record = 29, fileName2Record = 30;
constexpr int messageRecord(int k) {
    return k <= lastMessageRecord - firstMessageRecord + 1
               ? firstMessageRecord - 1 + k
               : (k == 37 ? fileName1Record : fileName2Record);
}

// The prompt pages' lesson units: 54 on page 18, one more on each page up to 59 on page 23.
inline constexpr int16_t firstPromptUnit = 54, lastPromptUnit = 59;
inline constexpr int16_t lastPromptPage = 23;

} // namespace pcp::course::dos
