// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/bios.h"

namespace pcp::platform {

namespace {
// head and tail are plain bytes that course code may set (flushKeyboard); an odd or
// out-of-range value is pulled back into the buffer rather than used past it.
void repair(uint8_t& head, uint8_t& tail) {
    if (head < KeyBuffer::start || head >= KeyBuffer::end || (head & 1) != 0)
        head = KeyBuffer::start;
    if (tail < KeyBuffer::start || tail >= KeyBuffer::end || (tail & 1) != 0) tail = head;
}
} // namespace

bool KeyBuffer::push(uint16_t key) {
    repair(head, tail);
    const uint8_t after = next(tail);
    if (after == head) return false;
    words_[(tail - start) / 2] = key;
    tail = after;
    return true;
}

bool KeyBuffer::pop(uint16_t& key) {
    repair(head, tail);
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
