#pragma once

// What the build-time picture generators share: a table of pictures, each
// drawn with Cairo in points, written as <name>@2x.png and <name>@3x.png
// into the folder named on the command line.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Picture {
    const char* name;
    std::function<void(platform::Canvas&)> draw;
    // Empty: the generator fills in its own default size.
    platform::Size size{};
};

// Strokes in `color`, `width` points wide, with round caps and joins: the
// line icons' pen.
inline void roundPen(platform::Canvas& c, platform::Color color, double width) {
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.setLineCap(platform::LineCap::Round);
    c.setLineJoin(platform::LineJoin::Round);
}

// The generator's main: `<program> <output folder>`.
inline int writePictures(int argc, char** argv, const std::vector<Picture>& table) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& picture : table) {
        for (int scale : {2, 3}) {
            platform::Canvas canvas(picture.size, scale);
            picture.draw(canvas);
            const std::string path = folder + "/" + picture.name + "@" + std::to_string(scale) + "x.png";
            if (!canvas.writePng(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

} // namespace pictures
