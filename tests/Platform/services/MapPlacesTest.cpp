// The map's place names: the list the build made from the gazetteer, read
// back, and the names on street-zoom tiles (the dot on the place, the text
// beside it, across tile edges alike, none covering another).

#include "Image.h"
#include "MapBase.h"
#include "MapPlaces.h"
#include "MapTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using platform::Color;
using platform::Image;
using platform::LocationCoordinate;
using platform::MapPlaces;
using platform::MapTileKey;
using platform::MapTileRenderer;
namespace mercator = platform::mercator;

namespace {

// Qianhai Bay Plaza, one of our POIs.
constexpr LocationCoordinate kMapPlacesPlaza{22.5436, 113.9006};

std::shared_ptr<const MapPlaces> mapPlacesFixture(const std::string& lines) {
    const std::string path = ::testing::TempDir() + "/map_places_fixture.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << lines;
    auto places = MapPlaces::load(path);
    std::remove(path.c_str());
    return places;
}

// Text ink: darker than anything the map itself draws (its darkest, the
// borders, is above 0.6 in some channel).
bool mapPlacesIsText(Color c) { return std::max({c.red, c.green, c.blue}) < 0.55; }

int mapPlacesTextPixels(const Image& tile, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 256); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, 256); ++x)
            n += mapPlacesIsText(tile.pixel(x, y));
    return n;
}

bool mapPlacesSamePixels(const Image& a, const Image& b) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (a.rawPixel(x, y) != b.rawPixel(x, y))
                return false;
    return true;
}

struct MapPlacesTileSpot {
    MapTileKey key;
    int x, y; // the point's pixel in the tile
};

MapPlacesTileSpot mapPlacesSpot(LocationCoordinate c, int zoom) {
    const platform::Point p = mercator::project(c, zoom);
    return {{zoom, int(p.x / 256), int(p.y / 256)}, int(p.x) % 256, int(p.y) % 256};
}

// The point whose pixel at a zoom is (x, y) of tile `key`.
LocationCoordinate mapPlacesAt(MapTileKey key, double x, double y) {
    return mercator::unproject({key.x * 256.0 + x, key.y * 256.0 + y}, key.zoom);
}

std::string mapPlacesLine(char kind, LocationCoordinate c, const std::string& name) {
    char line[160];
    std::snprintf(line, sizeof line, "%c\t%.7f\t%.7f\t%s\t\n", kind, c.latitude, c.longitude, name.c_str());
    return line;
}

} // namespace

TEST(MapPlacesTest, TheBuildsListHoldsTheGazetteersCitiesAndOurPlaces) {
    ASSERT_FALSE(MapPlaces::defaultPath().empty());
    auto places = MapPlaces::shared();
    ASSERT_NE(places, nullptr) << MapPlaces::defaultPath();
    EXPECT_GT(places->places().size(), 1000u);
    const platform::MapPlace* shenzhen = nullptr;
    const platform::MapPlace* plaza = nullptr;
    for (const auto* p : places->placesIn(22.4, 113.8, 22.7, 114.2)) {
        if (p->name == "Shenzhen" && p->isCity) shenzhen = p;
        if (p->name == "Qianhai Bay Plaza" && !p->isCity) plaza = p;
    }
    ASSERT_NE(shenzhen, nullptr);
    ASSERT_NE(plaza, nullptr);
    EXPECT_EQ(shenzhen->label(), "\u6df1\u5733");
    EXPECT_EQ(plaza->label(), "\u524d\u6d77\u6e7e\u5e7f\u573a");
    EXPECT_NEAR(plaza->coordinate.latitude, kMapPlacesPlaza.latitude, 1e-6);
    EXPECT_NEAR(plaza->coordinate.longitude, kMapPlacesPlaza.longitude, 1e-6);
    // A box elsewhere finds none of them.
    for (const auto* p : places->placesIn(-10, -30, -9, -29)) ADD_FAILURE() << p->name;
}

TEST(MapPlacesTest, RefusesOtherFilesAndSkipsLinesThatDoNotParse) {
    EXPECT_EQ(mapPlacesFixture(""), nullptr);
    EXPECT_EQ(mapPlacesFixture("ZPMAPB1\nc\t1\t2\tx\t\n"), nullptr);
    EXPECT_EQ(MapPlaces::load(::testing::TempDir() + "/no_such_places.txt"), nullptr);
    auto places = mapPlacesFixture("ZPMAPP1\n"
                                   "c\t22.5\t114.1\tGood\tzh\n"
                                   "p\t22,5\t114.1\tComma\t\n"  // a decimal comma
                                   "x\t22.5\t114.1\tKind\t\n"
                                   "p\t95\t114.1\tOff the earth\t\n"
                                   "p\t22.5\t114.1\t\t\n" // no name
                                   "p\t22.5\t114.1\tShort\n"
                                   "p\t22.6\t114.2\tAlso good\t\n");
    ASSERT_NE(places, nullptr);
    ASSERT_EQ(places->places().size(), 2u);
    EXPECT_EQ(places->places()[0].label(), "zh");
    EXPECT_EQ(places->places()[1].label(), "Also good");
}

TEST(MapPlacesTest, StreetTilesShowANameBesideItsPlaceAndNoneBelowTheStreetZooms) {
    MapTileRenderer named(MapBase::shared(), 8, MapPlaces::shared());
    MapTileRenderer bare(MapBase::shared(), 8);
    for (int zoom : {15, 19}) {
        SCOPED_TRACE(zoom);
        const MapPlacesTileSpot spot = mapPlacesSpot(kMapPlacesPlaza, zoom);
        ASSERT_LT(spot.x, 256 - 40) << "the name would start on the next tile";
        auto tile = named.tile(spot.key);
        // The dot on the place, the text to its right on the same line.
        EXPECT_NEAR(tile->pixel(spot.x, spot.y).red, MapTileRenderer::placeDotColor().red, 0.05);
        EXPECT_NEAR(tile->pixel(spot.x, spot.y).blue, MapTileRenderer::placeDotColor().blue, 0.05);
        const int text = mapPlacesTextPixels(*tile, spot.x + 7, spot.y - 9, spot.x + 7 + 80, spot.y + 9);
        EXPECT_GT(text, 40);
        EXPECT_EQ(mapPlacesTextPixels(*tile, spot.x - 60, spot.y - 9, spot.x - 4, spot.y + 9), 0);
        EXPECT_EQ(mapPlacesTextPixels(*bare.tile(spot.key), spot.x + 7, spot.y - 9, spot.x + 87, spot.y + 9), 0);
    }
    // Below the street zooms the tiles are the same with POIs or without:
    // the cities' names alone.
    std::string cityLines = "ZPMAPP1\n";
    for (const auto& p : MapPlaces::shared()->places())
        if (p.isCity) {
            char line[400];
            std::snprintf(line, sizeof line, "c\t%.7f\t%.7f\t%s\t%s\n", p.coordinate.latitude, p.coordinate.longitude,
                          p.name.c_str(), p.nameZh.c_str());
            cityLines += line;
        }
    MapTileRenderer cities(MapBase::shared(), 8, mapPlacesFixture(cityLines));
    named.setChineseNames(true), cities.setChineseNames(true);
    for (int zoom : {MapTileRenderer::kCityLabelZoom, MapTileRenderer::kLabelZoom - 1}) {
        const MapPlacesTileSpot far = mapPlacesSpot(kMapPlacesPlaza, zoom);
        EXPECT_TRUE(mapPlacesSamePixels(*named.renderTile(far.key), *cities.renderTile(far.key))) << zoom;
    }
    // Below the cities' zoom no name at all.
    const MapPlacesTileSpot farther = mapPlacesSpot(kMapPlacesPlaza, MapTileRenderer::kCityLabelZoom - 1);
    EXPECT_TRUE(mapPlacesSamePixels(*named.renderTile(farther.key), *bare.renderTile(farther.key)));
}

TEST(MapPlacesTest, CityNamesAreWrittenFromTheRegionalZooms) {
    MapTileRenderer named(MapBase::shared(), 8, MapPlaces::shared());
    MapTileRenderer bare(MapBase::shared(), 8);
    const platform::MapPlace* shenzhen = nullptr;
    for (const auto* p : MapPlaces::shared()->placesIn(22.4, 113.8, 22.7, 114.2))
        if (p->name == "Shenzhen" && p->isCity) shenzhen = p;
    ASSERT_NE(shenzhen, nullptr);
    for (int zoom : {MapTileRenderer::kCityLabelZoom, 10, 13}) {
        SCOPED_TRACE(zoom);
        const MapPlacesTileSpot spot = mapPlacesSpot(shenzhen->coordinate, zoom);
        if (spot.x > 256 - 40) continue; // its name starts on the next tile
        EXPECT_GT(mapPlacesTextPixels(*named.tile(spot.key), spot.x + 7, spot.y - 9, spot.x + 87, spot.y + 9), 20);
        EXPECT_EQ(mapPlacesTextPixels(*bare.tile(spot.key), spot.x + 7, spot.y - 9, spot.x + 87, spot.y + 9), 0);
    }
}

TEST(MapPlacesTest, NamesAreWrittenInTheInterfaceLanguage) {
    const MapPlacesTileSpot spot = mapPlacesSpot(kMapPlacesPlaza, 17);
    const std::string at = mapPlacesLine('p', kMapPlacesPlaza, "Qianhai Bay Plaza");
    const std::string english = at.substr(0, at.size() - 1); // the line without its empty Chinese name
    auto both = mapPlacesFixture("ZPMAPP1\n" + english + "\u524d\u6d77\u6e7e\u5e7f\u573a\n");
    auto onlyEnglish = mapPlacesFixture("ZPMAPP1\n" + at);
    auto onlyChinese = mapPlacesFixture("ZPMAPP1\n" + mapPlacesLine('p', kMapPlacesPlaza, "\u524d\u6d77\u6e7e\u5e7f\u573a"));
    ASSERT_TRUE(both && onlyEnglish && onlyChinese);
    MapTileRenderer named(MapBase::shared(), 8, both);
    MapTileRenderer expected(MapBase::shared(), 8, onlyEnglish);
    MapTileRenderer expectedZh(MapBase::shared(), 8, onlyChinese);
    named.setChineseNames(false);
    auto inEnglish = named.tile(spot.key);
    EXPECT_TRUE(mapPlacesSamePixels(*inEnglish, *expected.renderTile(spot.key)));
    // Switching the language draws the cached tile again.
    named.setChineseNames(true);
    auto inChinese = named.tile(spot.key);
    EXPECT_TRUE(mapPlacesSamePixels(*inChinese, *expectedZh.renderTile(spot.key)));
    EXPECT_FALSE(mapPlacesSamePixels(*inEnglish, *inChinese));
}

TEST(MapPlacesTest, ANameAcrossATileEdgeGoesOnAndNoNameCoversAnother) {
    const MapTileKey key = mapPlacesSpot(kMapPlacesPlaza, 17).key;
    const LocationCoordinate nearEdge = mapPlacesAt(key, 230.5, 128.5);
    auto one = mapPlacesFixture("ZPMAPP1\n" + mapPlacesLine('p', nearEdge, "Edge Street Market Hall"));
    ASSERT_NE(one, nullptr);
    MapTileRenderer renderer(nullptr, 8, one);
    const MapTileKey next{key.zoom, key.x + 1, key.y};
    // The text starts on this tile and goes on over the next one's left edge.
    EXPECT_GT(mapPlacesTextPixels(*renderer.tile(key), 237, 118, 256, 139), 5);
    EXPECT_GT(mapPlacesTextPixels(*renderer.tile(next), 0, 118, 60, 139), 20);
    EXPECT_EQ(mapPlacesTextPixels(*renderer.tile(next), 0, 0, 256, 110), 0);

    // A city and a POI on one spot, and a second POI beside the first: the
    // city's name is drawn, the others would cover it and are left out.
    const LocationCoordinate middle = mapPlacesAt(key, 60.5, 128.5);
    const std::string city = mapPlacesLine('c', middle, "City");
    auto crowded = mapPlacesFixture("ZPMAPP1\n" + mapPlacesLine('p', middle, "Covered Place") + city +
                                    mapPlacesLine('p', mapPlacesAt(key, 70.5, 130.5), "Another Covered Place"));
    auto alone = mapPlacesFixture("ZPMAPP1\n" + city);
    ASSERT_NE(crowded, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(mapPlacesSamePixels(*MapTileRenderer(nullptr, 1, crowded).renderTile(key),
                                    *MapTileRenderer(nullptr, 1, alone).renderTile(key)));
    EXPECT_GT(mapPlacesTextPixels(*MapTileRenderer(nullptr, 1, alone).renderTile(key), 67, 118, 120, 139), 20);
}
