// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes, arriving in chunks at arbitrary times, must decode without a crash or a hang,
// with the look-ahead buffer bounded and every wait resolved by its deadline, with the kitty
// keyboard protocol on or off.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/terminal/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pcp::terminal::InputDecoder decoder;
    int64_t now = 0;
    std::size_t i = 0;
    // The first byte chooses the kitty keyboard protocol's flags (0: legacy keys only).
    if (size > 0) decoder.setKeyboardProtocol(data[i++] & 0x1F);
    while (i < size) {
        // Each chunk: one byte of control (time step and chunk length), then the bytes.
        const uint8_t control = data[i++];
        now += static_cast<int64_t>(control & 0x0F) * 7'000; // 0..105 ms
        const std::size_t length = std::min<std::size_t>((control >> 4) + 1, size - i);
        decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
        i += length;
        if (decoder.bufferedBytes() > pcp::terminal::InputDecoder::maxSequenceBytes) std::abort();
        if (control & 0x80) decoder.expire(now);
        if (decoder.take().size() > 64 * length + 64) std::abort();
    }
    // Past every deadline, nothing may still wait.
    decoder.expire(now + pcp::terminal::InputDecoder::pasteTimeoutUs);
    if (decoder.deadlineUs() != -1) std::abort();
    decoder.take();
    return 0;
}
