#pragma once

#include <string>

namespace platform {
struct BMKPoiInfo;
struct MapItem;
struct Placemark;
} // namespace platform

// One row of a place list: a candidate place near the map centre.
struct ZPPlaceMarkModel {
    double longitude = 0;
    double latitude = 0;
    // The row's first line (a POI or street name) and its second.
    std::string placeName;
    std::string address;
    // The city of a POI.
    std::string city;
    // Never filled here; the place's picture when a screen sets one.
    std::string imageUrl;
    // The place's title when it is sent, or the place text a pick screen
    // sends.
    std::string name;

    // A POI of the first map service's search: its point, its name as the
    // first line and as the title, its address and city.
    static ZPPlaceMarkModel modelByBMKPoiInfo(const platform::BMKPoiInfo& poi);
    // A platform placemark: its position, its own name as the first line,
    // and as the address that name without the country's name and then
    // without the state's; no title, no city.
    static ZPPlaceMarkModel modelByCLPlacemark(const platform::Placemark& placemark);
    // A platform map item: its placemark's position, its own name as the
    // first line and its placemark's street as the address; no title, no
    // city.
    static ZPPlaceMarkModel modelByMKMapItem(const platform::MapItem& item);

    // For the log: the title, the position (longitude first), the first
    // line, the address and the city, with their labels.
    std::string description() const;
};
