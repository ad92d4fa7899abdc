// SPDX-License-Identifier: GPL-2.0-or-later
// icongen: the program's desktop icon, drawn at build time from a picture of the course: a
// page rendered as the window shows it, a square of its cells cut out and scaled down
// (area-averaged) to each icon size.
//
//   icongen SOURCE.course PAGE COLUMN ROW COLUMNS ROWS OUT_PREFIX SIZE...
//
// writes OUT_PREFIX<SIZE>.png for each size; COLUMNS x 8 must equal ROWS x 16 (a square).
#include <cstdio>
#include <string>
#include <vector>

#include "coursec/diagnostic.h"
#include "coursec/show.h"
#include "coursec/source_parser.h"
#include "render/screen_image.h"

namespace {

using pcp::render::Image;

Image cut(const Image& from, int x0, int y0, int size) {
    Image out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.pixels[static_cast<std::size_t>(y * size + x)] =
                from.pixels[static_cast<std::size_t>((y0 + y) * from.width + x0 + x)];
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 9) {
        std::fprintf(stderr, "usage: icongen SOURCE PAGE COLUMN ROW COLUMNS ROWS OUT_PREFIX SIZE...\n");
        return 2;
    }
    const std::string source = argv[1];
    const int page = std::stoi(argv[2]), column = std::stoi(argv[3]), row = std::stoi(argv[4]);
    const int columns = std::stoi(argv[5]), rows = std::stoi(argv[6]);
    const std::string prefix = argv[7];
    if (columns * 8 != rows * 16 || column < 1 || row < 1 || column + columns - 1 > 80 ||
        row + rows - 1 > 25) {
        std::fprintf(stderr, "icongen: the cells must make a square inside the screen\n");
        return 2;
    }
    pcp::coursec::Diagnostics errors;
    const pcp::coursec::ParsedModule parsed = pcp::coursec::parseModuleFile(source, errors);
    for (const auto& e : errors)
        std::fprintf(stderr, "%s\n", pcp::coursec::formatDiagnostic(e).c_str());
    if (!errors.empty()) return 1;
    pcp::platform::Video video;
    pcp::coursec::drawPage(parsed.data, page, pcp::coursec::Display::colour, video);
    const Image screen = pcp::render::renderScreen(video);
    const Image square = cut(screen, (column - 1) * 8, (row - 1) * 16, columns * 8);
    for (int i = 8; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const std::string path = prefix + std::to_string(size) + ".png";
        std::string error;
        if (size < 1 || size > square.width ||
            !pcp::render::writePng(path, size == square.width ? square : pcp::render::shrinkImage(square, size, size),
                                   error)) {
            std::fprintf(stderr, "icongen: cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
