#pragma once

#include "LocationService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The map's vector base, made at build time from the GSHHG shorelines and
// borders and Natural Earth's urban areas and rivers (tools/map_base):
// land, lakes, islands in lakes and ponds as filled rings (level 1 land, 2
// lake, 3 island, 4 pond), national borders as lines, urban areas as
// filled rings and rivers as lines, each in three detail bands (zooms 3-5,
// 6-8, 9 and up).
//
// File: "ZPMAPB1\0", a 32-bit record count (little-endian), then per
// record its kind (0 ring, 1 border, 2 urban area, 3 river), level and band (a byte each), a
// varint point count and the points as zigzag varint deltas of latitude
// and longitude in units of 1e-5 degree.
struct MapBasePath {
    uint8_t kind = 0;
    uint8_t level = 0;
    uint8_t band = 0;
    double south = 0, north = 0, west = 0, east = 0;
    std::vector<LocationCoordinate> points;
};

class MapBase {
public:
    // Null (logged) when the file is missing or not such a file.
    static std::shared_ptr<const MapBase> load(const std::string& path);
    // The build's base (or the one setDefaultPath names), loaded once.
    static std::shared_ptr<const MapBase> shared();
    static void setDefaultPath(std::string path);
    static std::string defaultPath();

    static int bandForZoom(double zoom);

    const std::vector<MapBasePath>& paths() const { return paths_; }
    // The paths of a band whose bounds meet the box, each once.
    std::vector<const MapBasePath*> pathsIn(int band, double south, double west, double north, double east) const;
    // Whether the point is on land (an island in a lake included) in the
    // band's detail.
    bool isLand(LocationCoordinate point, int band = 2) const;

private:
    std::vector<MapBasePath> paths_;
    // Per band, one-degree cells (180 x 360) holding path indices.
    std::vector<std::vector<uint32_t>> cells_[3];
    static int mapBaseCellIndex(int lat, int lon);
};

} // namespace platform
