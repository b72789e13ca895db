#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>

struct ZPPlaceMarkModel;

// A place on the map as the location screens give it: the position in
// degrees written as text ("%f": six decimals, a point whatever the
// locale), its name and address, and the local file of the map's picture
// around it.
struct ZPMapData {
    std::string latitude;
    std::string longitude;
    std::string title;
    // The address text.
    std::string subtitle;
    // The map snapshot's local file; empty when none was made.
    std::string imageUrl;

    // "latitude", "longitude", "title" and "subtitle" of `dict` (texts;
    // numbers written as "%f"); a missing key leaves its field empty, and
    // the picture is never read from it.
    static ZPMapData initWithDictionary(const nlohmann::json& dict);
    // The chosen row: its numbers as "%f", `name` as the title, `address`
    // as the subtitle, its picture.
    static ZPMapData modelWithZPPlaceMarkModel(const ZPPlaceMarkModel& model);
    // (latitude, longitude) read back from the texts; 0 for a part that is
    // missing or no number.
    std::pair<double, double> coordinate2D() const;
};
