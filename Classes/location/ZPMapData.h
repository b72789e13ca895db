#pragma once

#include <string>

// A place on the map as the location screens give it: the position in
// degrees written as text, its name and address, and the local file of
// the map's picture around it.
struct ZPMapData {
    std::string latitude;
    std::string longitude;
    std::string title;
    // The address text.
    std::string subtitle;
    // The map snapshot's local file; empty when none was made.
    std::string imageUrl;
};
