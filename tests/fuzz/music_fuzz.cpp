// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a music string, played on a PC whose host jumps course time to the end of the
// queue, so even the longest notes cost nothing. Two strings in a row check the carried state.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace {

class JumpingHost final : public pcp::platform::HostHooks {
  public:
    void poll(pcp::platform::Pc& pc) override {
        const int64_t end = pc.speaker.queueEndUs();
        pc.setNowUs(end > pc.nowUs() ? end : pc.nowUs() + 1000);
        pc.speaker.takeCommands();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JumpingHost host;
    pcp::platform::Pc pc;
    pc.setHost(&host);
    const std::size_t half = size / 2;
    pc.playMusic(text.substr(0, half));
    pc.playMusic(text.substr(half));
    const pcp::platform::MusicState& s = pc.music;
    if (s.tempo < 32 || s.tempo > 255 || s.length < 1 || s.length > 64 || s.octave < 0 ||
        s.octave > 6)
        __builtin_trap();
    return 0;
}
