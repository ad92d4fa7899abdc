// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>

#include "render/screen_image.h"

namespace pcp::render {

// Resamples a picture by area: each target pixel is mapped back to a rectangle of the source, and
// the source pixels under it are summed by channel, weighted by their overlap. Target sides below
// 1 become 1, and an empty source gives a black picture.
Image shrinkImage(const Image& from, int width, int height) {
    Image out;
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    if (from.width <= 0 || from.height <= 0) return out;
    const double stepX = static_cast<double>(from.width) / out.width;
    const double stepY = static_cast<double>(from.height) / out.height;
    for (int y = 0; y < out.height; ++y) {
        const double y0 = y * stepY, y1 = (y + 1) * stepY;
        for (int x = 0; x < out.width; ++x) {
            const double x0 = x * stepX, x1 = (x + 1) * stepX;
            double sum[3] = {0, 0, 0};
            double weight = 0;
            for (int sy = static_cast<int>(y0); sy < from.height && sy < y1; ++sy) {
                // The overlap is cut at both edges. Going from 5 pixels to 2, the step is 2.5:
                // target 0 takes source 0 and 1 whole and half of 2, target 1 the other half, then
                // 3 and 4.
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < from.width && sx < x1; ++sx) {
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const uint32_t p =
                        from.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(from.width) +
                                    static_cast<std::size_t>(sx)];
                    sum[0] += w * ((p >> 16) & 0xFF);
                    sum[1] += w * ((p >> 8) & 0xFF);
                    sum[2] += w * (p & 0xFF);
                    weight += w;
                }
            }
            uint32_t p = 0;
            // Adding 0.5 rounds to the nearest value, and the shifts rebuild 0x00RRGGBB from red
            // to blue.
            for (const double channel : sum)
                p = (p << 8) | static_cast<uint32_t>(weight > 0 ? channel / weight + 0.5 : 0);
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] = p;
        }
    }
    return out;
}

} // namespace pcp::render
