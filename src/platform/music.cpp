// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc.h"

namespace pcp::platform {

bool Pc::playMusic(std::string_view text) {
    SoundEvent event;
    event.kind = SoundEvent::Kind::music;
    event.music = std::string(text);
    event.atUs = nowUs_;
    speaker.recordEvent(event);
    return true; // the notes themselves are not parsed yet
}

} // namespace pcp::platform
