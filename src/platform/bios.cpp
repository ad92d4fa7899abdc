// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/bios.h"

namespace pcp::platform {

bool KeyBuffer::push(uint16_t key) {
    const uint8_t after = next(tail);
    if (after == head) return false;
    words_[(tail - start) / 2] = key;
    tail = after;
    return true;
}

bool KeyBuffer::pop(uint16_t& key) {
    // head and tail are plain bytes that course code may set (flushKeyboard); an odd or
    // out-of-range value is pulled back into the buffer rather than read past it.
    if (head < start || head >= end || (head & 1) != 0) head = start;
    if (tail < start || tail >= end || (tail & 1) != 0) tail = head;
    if (head == tail) return false;
    key = words_[(head - start) / 2];
    head = next(head);
    return true;
}

int KeyBuffer::count() const {
    const int n = (tail - head) / 2;
    return n < 0 ? n + slots : n;
}

} // namespace pcp::platform
