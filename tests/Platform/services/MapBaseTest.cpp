// The map's vector base as the build made it, read back, and the tiles
// drawn from it.

#include "Image.h"
#include "MapBase.h"
#include "MapTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using platform::LocationCoordinate;
using platform::MapBase;
using platform::MapTileKey;
using platform::MapTileRenderer;
namespace mercator = platform::mercator;

namespace {

const MapBase& mapBaseTestBase() {
    static std::shared_ptr<const MapBase> base = MapBase::shared();
    return *base;
}

struct MapBaseTestPlace {
    const char* name;
    LocationCoordinate at;
    bool land;
};

// Places on either side of coastlines, inside and outside the detailed box.
const MapBaseTestPlace kMapBaseTestPlaces[] = {
    {"Shenzhen, Futian", {22.545, 114.055}, true},
    {"Shenzhen Bay", {22.47, 113.97}, false},
    {"Kowloon", {22.32, 114.17}, true},
    {"Victoria Harbour", {22.289, 114.175}, false},
    {"Hong Kong Island", {22.262, 114.19}, true},
    {"South China Sea", {21.5, 114.5}, false},
    {"Paris", {48.857, 2.352}, true},
    {"Bay of Biscay", {45.5, -4.0}, false},
    {"Mid-Atlantic", {0, -30}, false},
    {"Central Asia", {45.5, 82.3}, true},
    {"Lake Victoria", {-1.5, 33.2}, false},
    {"Sydney", {-33.87, 151.0}, true},
    {"Rio de Janeiro", {-22.9, -43.3}, true},
};

} // namespace

TEST(MapBaseTest, GeneratedBaseKnowsLandAndSeaAtEveryBand) {
    ASSERT_NE(MapBase::shared(), nullptr) << MapBase::defaultPath();
    for (const auto& place : kMapBaseTestPlaces)
        EXPECT_EQ(mapBaseTestBase().isLand(place.at, 2), place.land) << place.name;
    // The coarse bands agree away from the coast.
    for (int band : {0, 1}) {
        EXPECT_TRUE(mapBaseTestBase().isLand({45.5, 82.3}, band));
        EXPECT_FALSE(mapBaseTestBase().isLand({0, -30}, band));
    }
}

TEST(MapBaseTest, RefusesFilesThatAreNotAMapBase) {
    std::string path = ::testing::TempDir() + "/not_a_map_base.bin";
    for (const std::string& bytes : {std::string("nothing"), std::string("ZPMAPB1\0\x05\0\0\0\0\0\x09", 15)}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(MapBase::load(path), nullptr);
    }
    EXPECT_EQ(MapBase::load(path + ".missing"), nullptr);

    // A well-formed file whose ring lies far off the earth loads, and is
    // nowhere.
    std::string far("ZPMAPB1\0\x01\0\0\0", 12);
    far += std::string("\0\x01\x02\x03", 4);
    auto varint = [&](uint64_t v) {
        for (; v >= 0x80; v >>= 7)
            far.push_back(char(v | 0x80));
        far.push_back(char(v));
    };
    for (int64_t d : {int64_t(1) << 40, int64_t(1) << 40, int64_t(5), int64_t(0), int64_t(0), int64_t(5)})
        varint(uint64_t(d) << 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << far;
    auto loaded = MapBase::load(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->paths().size(), 1u);
    EXPECT_FALSE(loaded->isLand({22.5, 114.0}));
    std::remove(path.c_str());
}

TEST(MapBaseTest, TilePixelsShowLandAndSeaWhereTheyAre) {
    MapTileRenderer renderer(MapBase::shared());
    for (int zoom : {5, 8, 12, 16}) {
        for (const auto& place : kMapBaseTestPlaces) {
            if (std::fabs(place.at.latitude) > 60)
                continue;
            platform::Point p = mercator::project(place.at, zoom);
            MapTileKey key{zoom, int(p.x / 256), int(p.y / 256)};
            auto tile = renderer.tile(key);
            int px = int(p.x) % 256, py = int(p.y) % 256;
            platform::Color c = tile->pixel(px, py);
            // A line of the scale grid may pass there: the pixel beside it.
            const platform::Color grid = MapTileRenderer::gridColor();
            if (std::fabs(c.red - grid.red) < 0.02 && std::fabs(c.blue - grid.blue) < 0.02)
                c = tile->pixel((px + 3) % 256, (py + 3) % 256);
            platform::Color want = place.land ? MapTileRenderer::landColor() : MapTileRenderer::seaColor();
            // A town on the land, at the zooms that draw towns; a river
            // through it: the pixel beside it.
            const platform::Color urban = MapTileRenderer::urbanColor();
            const auto is = [](platform::Color a, platform::Color b) {
                return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
            };
            if (place.land && zoom <= MapTileRenderer::kRegionalMaxZoom) {
                if (!is(c, want) && !is(c, urban))
                    c = tile->pixel((px + 3) % 256, (py + 3) % 256);
                if (is(c, urban))
                    want = urban;
            }
            // Coarse bands may move a shore a few pixels: only the places
            // well away from one are asked at low zooms.
            if (zoom < 12 && (place.at.latitude > 22 && place.at.latitude < 23))
                continue;
            EXPECT_NEAR(c.red, want.red, 0.02) << place.name << " zoom " << zoom;
            EXPECT_NEAR(c.blue, want.blue, 0.02) << place.name << " zoom " << zoom;
        }
    }
}

TEST(MapBaseTest, StreetZoomsDrawTheScaleGridAndTheCacheKeepsTheNewest) {
    EXPECT_EQ(MapTileRenderer::gridSpacingMetres(22.5, 13), 0);
    double spacing = MapTileRenderer::gridSpacingMetres(22.5, 16);
    EXPECT_GE(spacing / mercator::metresPerPixel(22.5, 16), 64);
    EXPECT_LT(spacing / mercator::metresPerPixel(22.5, 16), 64 * 2.5);

    MapTileRenderer renderer(MapBase::shared(), 2);
    platform::Point p = mercator::project({22.545, 114.055}, 16);
    MapTileKey key{16, int(p.x / 256), int(p.y / 256)};
    auto tile = renderer.renderTile(key);
    // Some column of the tile is grid colour all the way down.
    int gridColumns = 0;
    for (int x = 0; x < 256; ++x) {
        bool all = true;
        for (int y = 0; y < 256 && all; y += 16)
            all = std::fabs(tile->pixel(x, y).red - MapTileRenderer::gridColor().red) < 0.02;
        gridColumns += all;
    }
    EXPECT_GE(gridColumns, 1);

    auto first = renderer.tile(key);
    EXPECT_EQ(renderer.tile(key), first);
    renderer.tile({16, key.x + 1, key.y});
    renderer.tile({16, key.x + 2, key.y});
    EXPECT_EQ(renderer.cachedCount(), 2u);
    EXPECT_NE(renderer.tile(key), first); // pushed out, drawn again
    // Outside the world or the zooms: sea.
    auto outside = renderer.renderTile({2, 0, 0});
    EXPECT_NEAR(outside->pixel(100, 100).blue, MapTileRenderer::seaColor().blue, 0.02);
}


TEST(MapBaseTest, TownsAndRiversOfNaturalEarthAreDrawnOverTheLand) {
    if (!std::ifstream("/usr/share/marble/data/naturalearth/ne_50m_urban_areas.pn2"))
        GTEST_SKIP() << "marble-qt-data is not installed: the base has no towns or rivers";
    int urban = 0, rivers = 0;
    for (const auto& p : mapBaseTestBase().pathsIn(2, 22.0, 113.0, 23.5, 115.0)) {
        urban += p->kind == 2;
        rivers += p->kind == 3;
    }
    EXPECT_GT(urban, 0) << "the Pearl River Delta's towns";
    EXPECT_GT(rivers, 0) << "the Pearl River";
    // Tiles of the delta at a regional zoom show both in their colours,
    // street zooms neither.
    MapTileRenderer renderer(MapBase::shared(), 4);
    const platform::Point at = mercator::project({22.8, 113.6}, 8);
    auto tile = renderer.renderTile({8, int(at.x / 256), int(at.y / 256)});
    const auto near = [](platform::Color a, platform::Color b) {
        return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
    };
    int urbanPixels = 0, riverPixels = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            urbanPixels += near(tile->pixel(x, y), MapTileRenderer::urbanColor());
            riverPixels += near(tile->pixel(x, y), MapTileRenderer::riverColor());
        }
    EXPECT_GT(urbanPixels, 200);
    EXPECT_GT(riverPixels, 20);
    const platform::Point street = mercator::project({22.545, 114.055}, 15);
    auto streetTile = renderer.renderTile({15, int(street.x / 256), int(street.y / 256)});
    EXPECT_FALSE(near(streetTile->pixel(int(street.x) % 256, int(street.y) % 256), MapTileRenderer::urbanColor()));
}
