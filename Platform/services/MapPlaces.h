#pragma once

#include "LocationService.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The names the map writes at street zooms: the gazetteer's cities and our
// POIs, made at build time (tools/map_places) from the stack's gazetteer.
//
// File: the line "ZPMAPP1", then one line per place: its kind ("c" a city,
// "p" a POI), latitude and longitude (degrees, a point for the decimals),
// the English name and the Chinese name (empty where none), tab-separated.
struct MapPlace {
    LocationCoordinate coordinate;
    std::string name;
    std::string nameZh;
    bool isCity = false;
    // The name the map shows: in Chinese the Chinese one where there is
    // one, else the English one where there is one.
    const std::string& label(bool chinese = true) const {
        if (chinese)
            return nameZh.empty() ? name : nameZh;
        return name.empty() ? nameZh : name;
    }
};

class MapPlaces {
public:
    // Null (logged) when the file is missing or not such a file; lines that
    // do not parse are skipped.
    static std::shared_ptr<const MapPlaces> load(const std::string& path);
    // The build's names (or those of the file setDefaultPath names), loaded once.
    static std::shared_ptr<const MapPlaces> shared();
    static void setDefaultPath(std::string path);
    static std::string defaultPath();

    const std::vector<MapPlace>& places() const { return places_; }
    // The places inside the box (longitudes west to east, not across 180).
    std::vector<const MapPlace*> placesIn(double south, double west, double north, double east) const;

private:
    std::vector<MapPlace> places_; // by longitude
};

} // namespace platform
