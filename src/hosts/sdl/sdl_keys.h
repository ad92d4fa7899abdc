// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's physical key codes as PC keys: set-1 scan codes with the extended (E0) flag.
#pragma once

#include <cstdint>
#include <optional>

namespace pcp::sdl {

struct PcKey {
    uint8_t scan = 0;
    bool extended = false;
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The PC key in the place of SDL scancode `scancode` (an SDL_Scancode value); none for keys
// the PC keyboard does not have.
std::optional<PcKey> pcKeyForScancode(int scancode);

} // namespace pcp::sdl
