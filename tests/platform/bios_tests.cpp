// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/bios.h"

#include <gtest/gtest.h>

namespace pcp::platform {
namespace {

// Equal head and tail mean empty, so a full buffer has to keep one slot unused. That is why the
// sixteenth key is refused although fifteen fit.
TEST(KeyBuffer, HoldsFifteenKeysInOrder) {
    KeyBuffer buffer;
    for (uint16_t k = 1; k <= 15; ++k)
        ASSERT_TRUE(buffer.push(k)) << k;
    EXPECT_EQ(buffer.count(), 15);
    EXPECT_FALSE(buffer.push(16)) << "one slot stays free";
    uint16_t key = 0;
    for (uint16_t k = 1; k <= 15; ++k) {
        ASSERT_TRUE(buffer.pop(key));
        EXPECT_EQ(key, k);
    }
    EXPECT_FALSE(buffer.pop(key));
    EXPECT_TRUE(buffer.empty());
}

TEST(KeyBuffer, WrapsAroundItsEnd) {
    KeyBuffer buffer;
    uint16_t key = 0;
    uint16_t next = 0;
    // Three keys go in and out in each round, so the buffer never fills while 150 keys pass
    // through it. This moves head round the end several times, and next checks that no key is lost
    // or repeated.
    for (int round = 0; round < 50; ++round) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(buffer.push(static_cast<uint16_t>(round * 3 + k)));
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(buffer.pop(key));
            EXPECT_EQ(key, next++) << "round " << round;
        }
        EXPECT_GE(buffer.head, KeyBuffer::start);
        EXPECT_LT(buffer.head, KeyBuffer::end);
    }
    // Full again across the wrap.
    for (int k = 0; k < 15; ++k)
        ASSERT_TRUE(buffer.push(static_cast<uint16_t>(k)));
    EXPECT_EQ(buffer.count(), 15);
    EXPECT_FALSE(buffer.push(99));
}

TEST(KeyBuffer, FlushingByMovingTheHeadToTheTailEmptiesIt) {
    KeyBuffer buffer;
    for (uint16_t k = 0; k < 5; ++k)
        buffer.push(k);
    // The keys are not erased, only skipped. The push and pop that follow show that the buffer
    // goes on working from the place where tail stood.
    buffer.head = buffer.tail;
    uint16_t key = 0;
    EXPECT_TRUE(buffer.empty());
    EXPECT_FALSE(buffer.pop(key));
    ASSERT_TRUE(buffer.push(0x1E61));
    ASSERT_TRUE(buffer.pop(key));
    EXPECT_EQ(key, 0x1E61);
}

TEST(KeyBuffer, DamagedPointersNeverReachOutsideTheBuffer) {
    const uint8_t bad[] = {0, 0x1F, 0x3E, 0x40, 0xFF};
    for (uint8_t value : bad) {
        // Each bad value is tried in head and in tail alone, with the other pointer left as the
        // push set it.
        for (bool damageHead : {true, false}) {
            KeyBuffer buffer;
            buffer.push(1);
            (damageHead ? buffer.head : buffer.tail) = value;
            uint16_t key = 0;
            // Twenty pushes are more than the buffer can hold, so the damaged pointer also meets
            // the full case. Their results do not matter here.
            for (int k = 0; k < 20; ++k)
                buffer.push(static_cast<uint16_t>(k));
            int popped = 0;
            // The limit of 100 ends the loop if pop should keep giving keys, so a broken buffer
            // fails the test instead of hanging it.
            while (buffer.pop(key) && popped < 100)
                ++popped;
            EXPECT_LE(popped, 15) << int(value);
            EXPECT_GE(buffer.tail, KeyBuffer::start) << int(value);
            EXPECT_LT(buffer.tail, KeyBuffer::end) << int(value);
        }
    }
}

} // namespace
} // namespace pcp::platform
