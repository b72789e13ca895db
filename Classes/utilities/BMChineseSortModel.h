#pragma once

#include "BMChineseSortElement.h"

#include <string>

// One element while the name sort runs: its display name, its sort key (the
// initials, e.g. "ZS" for 张三; the special title for a name that does not
// begin with a letter or has none) and the element itself.
struct BMChineseSortModel {
    std::string string;
    std::string pinYin;
    BMChineseSortElement object;
};
