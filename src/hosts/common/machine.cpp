// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/common/machine.h"

namespace pcp::hosts {

void setUpPc(platform::Pc& pc, platform::FileStore& files, const MachineOptions& options) {
    // Only the address is kept, so files must outlive its use through pc.
    pc.files = &files;
    // Only the bits in 0x30 change. With both options set, display40 decides this byte while the
    // adapter is still mono.
    if (options.display40)
        pc.bios.equipmentByte = (pc.bios.equipmentByte & ~0x30) | platform::equipment::colour40;
    else if (options.mono)
        pc.bios.equipmentByte = (pc.bios.equipmentByte & ~0x30) | platform::equipment::mono80;
    pc.video.setAdapter(options.mono ? platform::Adapter::mono : platform::Adapter::colour);
    if (options.clock)
        pc.clock.setStart(*options.clock);
    else
        pc.clock.setStart(options.localMicros);
}

} // namespace pcp::hosts
