// Build-time generator of the skin's template images: white shapes on
// transparency that QV_SkinManage tints with the theme colour.
//
//   zpchat_skin_images <output folder>
//
// writes navBarBackground@2x.png and navBarBackground@3x.png: a 30 x 30
// point rounded rectangle (corner radius 3 points), stretched with 10-point
// cap insets where it is used.
#include "Canvas.h"
#include "Color.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (int scale : {2, 3}) {
        platform::Canvas canvas({30, 30}, scale);
        canvas.fillRoundedRect(platform::Rect(0, 0, 30, 30), 3, platform::Color::whiteColor());
        const std::string path = folder + "/navBarBackground@" + std::to_string(scale) + "x.png";
        if (!canvas.writePng(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
