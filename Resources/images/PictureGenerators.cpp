// The build-time picture generators' program:
//
//   zpchat_pictures <generator> <output folder>
//
// draws the pictures of the generator of that name (one of the files beside
// this one) into the folder.
#include "PictureGenerator.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <generator> <output folder>\n", argv[0]);
        return 2;
    }
    for (const auto& group : pictures::groups())
        if (std::strcmp(group.name, argv[1]) == 0) return pictures::writePictures(argv[2], group.table());
    std::fprintf(stderr, "%s: no generator named %s\n", argv[0], argv[1]);
    return 2;
}
