#pragma once

#include <string>

// A file as the file screens pass it around: its name, its address and its
// size in bytes as decimal text.
class QV_ZPShareFileObject {
public:
    std::string fileName;
    std::string url;
    std::string size;
};
