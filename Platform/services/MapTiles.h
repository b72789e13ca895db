#pragma once

#include "Color.h"
#include "Image.h"
#include "LocationService.h"
#include "MapBase.h"
#include "MapPlaces.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace platform {

// Web-Mercator tile arithmetic (256-pixel tiles, zoom z: 2^z tiles a side).
namespace mercator {
inline constexpr int kTileSize = 256;
// World pixels at zoom z (fractional zooms allowed).
double worldSize(double zoom);
// The point's world pixel position at a zoom.
Point project(LocationCoordinate c, double zoom);
LocationCoordinate unproject(Point p, double zoom);
// Metres one pixel spans at a latitude and zoom.
double metresPerPixel(double latitude, double zoom);
} // namespace mercator

struct MapTileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    bool operator==(const MapTileKey&) const = default;
};

// Draws tiles of the vector base with Cairo: sea, land (lakes and their
// islands), urban areas and rivers (up to zoom 11), national borders, and
// at street zooms (14 and up) a scale grid whose spacing is a round number
// of metres; the names of the cities from zoom 8 on, and at street zooms
// those of the POIs too (cities first, then POIs; a name that would cover
// one placed before it is left out). Names are laid out once per tile, over
// the tile and a margin round it in the same order for every tile, so a
// name across a tile's edge is drawn on both sides alike. tile() keeps the
// latest `capacity` tiles (least recently used goes first; a tile is 256
// KB, so 128 of them hold several screens of a phone's map in 32 MB). Main
// thread only.
class MapTileRenderer {
public:
    static constexpr int kMinZoom = 3;
    static constexpr int kMaxZoom = 21;
    static constexpr int kGridZoom = 14;
    static Color seaColor() { return Color::fromRgb(0xAAD3DF); }
    static Color landColor() { return Color::fromRgb(0xF2EFE9); }
    static Color borderColor() { return Color::fromRgb(0x9E8AB0); }
    static Color gridColor() { return Color::fromRgb(0xD9D4CB); }
    // Towns and rivers come at a 1:50m scale (a point every kilometre or
    // so): drawn up to this zoom, left to the streets' scale beyond.
    static constexpr int kRegionalMaxZoom = 11;
    static Color urbanColor() { return Color::fromRgb(0xE6DDD0); }
    static Color riverColor() { return Color::fromRgb(0x9CC9DC); }

    // POI names from the street zooms on, city names from this zoom.
    static constexpr int kLabelZoom = kGridZoom;
    static constexpr int kCityLabelZoom = 8;
    static Color labelColor() { return Color::fromRgb(0x333333); }
    static Color cityLabelColor() { return Color::fromRgb(0x1F1F1F); }
    static Color placeDotColor() { return Color::fromRgb(0x7A6A5A); }
    // A name's text starts this far right of its place's dot.
    static constexpr double kLabelOffset = 7;

    // `places`: the names drawn at street zooms (none when null).
    explicit MapTileRenderer(std::shared_ptr<const MapBase> base, size_t capacity = 128,
                             std::shared_ptr<const MapPlaces> places = nullptr);

    // The cached tile, drawn now when it is not cached. x wraps round the
    // world; y outside the world or a zoom outside 3..21 gives a sea tile.
    std::shared_ptr<const Image> tile(MapTileKey key);
    // A tile drawn now, not cached.
    std::shared_ptr<Image> renderTile(MapTileKey key) const;

    // Whether names are written in Chinese (where a place has a Chinese
    // name) or in English; at first as the device's language. A change
    // empties the cache.
    bool chineseNames() const { return chineseNames_; }
    void setChineseNames(bool chinese);

    size_t cachedCount() const { return cache_.size(); }
    size_t capacity() const { return capacity_; }
    void clearCache();
    // The grid spacing at a latitude and zoom, in metres (0 below the grid zoom).
    static double gridSpacingMetres(double latitude, int zoom);

private:
    struct KeyHash {
        size_t operator()(const MapTileKey& k) const {
            return std::hash<uint64_t>()((uint64_t(k.zoom) << 58) ^ (uint64_t(uint32_t(k.x)) << 29) ^ uint32_t(k.y));
        }
    };
    using Entry = std::pair<MapTileKey, std::shared_ptr<const Image>>;
    void drawPlaceNames(Image& tile, MapTileKey key) const;
    std::shared_ptr<const MapBase> base_;
    std::shared_ptr<const MapPlaces> places_;
    size_t capacity_;
    bool chineseNames_;
    std::list<Entry> order_; // most recent first
    std::unordered_map<MapTileKey, std::list<Entry>::iterator, KeyHash> cache_;
};

} // namespace platform
