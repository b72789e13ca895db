#pragma once

// The command line shared by the build-time picture generators:
//
//   <generator> <output folder>
//
// writes <name>@2x.png and <name>@3x.png for every picture of a table whose
// rows have a `name`, a `size` in points and a `draw(Canvas&)`.
#include "Canvas.h"

#include <cstdio>
#include <string>

template <class Pictures>
int writePictures(int argc, char** argv, const Pictures& pictures) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& picture : pictures) {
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
