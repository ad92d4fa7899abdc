// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS data bytes the course reads and writes, with the type-ahead key buffer.
#pragma once

#include <array>
#include <cstdint>

namespace pcp::platform {

// Keyboard flag byte 0040:0017.
namespace kbflag {
inline constexpr uint8_t rightShift = 0x01;
inline constexpr uint8_t leftShift = 0x02;
inline constexpr uint8_t ctrl = 0x04;
inline constexpr uint8_t alt = 0x08;
inline constexpr uint8_t scrollLock = 0x10;
inline constexpr uint8_t numLock = 0x20;
inline constexpr uint8_t capsLock = 0x40;
inline constexpr uint8_t insert = 0x80;
} // namespace kbflag

// Equipment byte 0040:0010, bits 4-5: the initial video mode.
namespace equipment {
inline constexpr uint8_t videoMask = 0x30;
inline constexpr uint8_t colour40 = 0x10;
inline constexpr uint8_t colour80 = 0x20;
inline constexpr uint8_t mono80 = 0x30;
} // namespace equipment

// The BIOS type-ahead buffer at 0040:001E: 16 words, head and tail kept as the byte offsets
// the BIOS uses (0x1E to 0x3C). One slot always stays free, so it holds 15 keys.
class KeyBuffer {
  public:
    static constexpr uint8_t start = 0x1E;
    static constexpr uint8_t end = 0x3E;
    static constexpr int slots = 16;

    // Stores a key word (scan code << 8 | character). False when the buffer is full: the
    // key is dropped and the caller beeps.
    bool push(uint16_t key);
    // Takes the oldest key; false when empty.
    bool pop(uint16_t& key);
    bool empty() const { return head == tail; }
    int count() const;

    uint8_t head = start; // 0040:001A
    uint8_t tail = start; // 0040:001C

  private:
    static uint8_t next(uint8_t offset) {
        return static_cast<uint8_t>(offset + 2 >= end ? start : offset + 2);
    }
    std::array<uint16_t, slots> words_{};
};

struct BiosData {
    uint8_t equipmentByte = equipment::colour80 | 0x01; // colour 80 x 25, diskettes present
    uint8_t keyboardFlags = 0;
    uint8_t printerTimeout = 20; // 0040:0078, seconds for the first parallel port
    KeyBuffer keyBuffer;
};

} // namespace pcp::platform
