/*
 * Draws map tiles from vector outlines and place names, with the Web Mercator maths that ties
 * coordinates to pixels. tile() looks in a least-recently-used cache and calls renderTile on a
 * miss; that paints sea, land, towns, rivers, grid and borders in this order, then has
 * drawPlaceNames add the labels. Positions are worked out in world pixels at the tile's zoom and
 * then shifted by the tile's origin, so that lines run on between tiles. The labels are part of
 * the cached picture, so a change of name language empties the cache.
 */
#include "MapTiles.h"

#include "Canvas.h"
#include "DeviceInfo.h"
#include "TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace platform {

namespace mercator {

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

// x grows eastwards from longitude -180 and y southwards from the northern limit. At that limit,
// 85.05112878 degrees, the logarithm equals pi and y is 0; at the equator it is 0 and y is half
// the world's size. Without the clamp a pole would land far outside the world.
Point project(LocationCoordinate c, double zoom) {
    const double size = worldSize(zoom);
    const double lat = std::clamp(c.latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180;
    const double x = (c.longitude + 180) / 360 * size;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * size;
    return {x, y};
}

// The inverse of project within its latitude limit. Nothing is clamped, so a point left of the
// world gives a longitude below -180.
LocationCoordinate unproject(Point p, double zoom) {
    const double size = worldSize(zoom);
    const double lon = p.x / size * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * p.y / size);
    const double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {lat, lon};
}

// The scale shrinks with the cosine of the latitude: at 60 degrees a pixel covers half the metres
// it does at the equator. Each zoom step halves it again.
double metresPerPixel(double latitude, double zoom) {
    return 40075016.686 * std::cos(latitude * std::numbers::pi / 180) / worldSize(zoom);
}

} // namespace mercator

namespace {

void mapTilesSetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

} // namespace

// A capacity of 0 is raised to 1, so the tile just drawn stays cached. base and places may be
// null: the tiles are then plain sea, or have no names.
MapTileRenderer::MapTileRenderer(std::shared_ptr<const MapBase> base, size_t capacity,
                                 std::shared_ptr<const MapPlaces> places)
    : base_(std::move(base)), places_(std::move(places)), capacity_(std::max<size_t>(capacity, 1)),
      chineseNames_(DeviceInfo::preferredLanguage().starts_with("zh")) {}

void MapTileRenderer::setChineseNames(bool chinese) {
    if (chinese == chineseNames_)
        return;
    chineseNames_ = chinese;
    clearCache();
}

void MapTileRenderer::clearCache() {
    cache_.clear();
    order_.clear();
}

double MapTileRenderer::gridSpacingMetres(double latitude, int zoom) {
    if (zoom < kGridZoom)
        return 0;
    // The smallest 1-2-5 step at least 64 pixels wide.
    const double minimum = 64 * mercator::metresPerPixel(latitude, zoom);
    // With 0.6 metres a pixel the minimum is 38.4: 1, 2, 5, 10 and 20 fall short and 50 is
    // returned, about 83 pixels. The result is never under 1 metre.
    for (double decade = 1;; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * decade >= minimum)
                return m * decade;
}

std::shared_ptr<const Image> MapTileRenderer::tile(MapTileKey key) {
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // order_ runs from most to least recently used. splice moves the node without invalidating
        // the iterator that cache_ holds to it.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }
    std::shared_ptr<const Image> img = renderTile(key);
    order_.emplace_front(key, img);
    cache_[key] = order_.begin();
    while (cache_.size() > capacity_) {
        // The map entry goes first, because its key is read from the list node that pop_back
        // destroys.
        cache_.erase(order_.back().first);
        order_.pop_back();
    }
    return img;
}

std::shared_ptr<Image> MapTileRenderer::renderTile(MapTileKey key) const {
    constexpr int S = mercator::kTileSize;
    auto img = std::make_shared<Image>(S, S, 1.0);
    // Cairo draws straight into the image's bytes, so img must outlive the surface and its rows
    // must be S * 4 bytes apart.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(img->mutableData(), CAIRO_FORMAT_ARGB32, S, S, S * 4);
    cairo_t* cr = cairo_create(surface);
    mapTilesSetColor(cr, seaColor());
    cairo_paint(cr);
    const int tiles = 1 << std::clamp(key.zoom, 0, 30);
    // A key outside the zooms or rows still gets a picture, the bare sea painted above.
    const bool valid = key.zoom >= kMinZoom && key.zoom <= kMaxZoom && key.y >= 0 && key.y < tiles;
    if (valid && base_) {
        const int x = ((key.x % tiles) + tiles) % tiles;
        const double z = key.zoom;
        const Point origin{double(x) * S, double(key.y) * S};
        // A pixel's margin round the tile so strokes at the edge join.
        const LocationCoordinate nw = mercator::unproject({origin.x - 2, origin.y - 2}, z);
        const LocationCoordinate se = mercator::unproject({origin.x + S + 2, origin.y + S + 2}, z);
        const int band = MapBase::bandForZoom(z);
        auto paths = base_->pathsIn(band, se.latitude, nw.longitude, nw.latitude, se.longitude);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        auto addPath = [&](const MapBasePath& p, bool close) {
            bool first = true;
            // Each path starts with a move, so many of them gather in one cairo path and share one
            // fill or stroke, which then clears it for the next kind.
            for (const auto& c : p.points) {
                Point q = mercator::project(c, z);
                if (first)
                    cairo_move_to(cr, q.x - origin.x, q.y - origin.y);
                else
                    cairo_line_to(cr, q.x - origin.x, q.y - origin.y);
                first = false;
            }
            if (close)
                cairo_close_path(cr);
        };
        // Rising order matters: even levels paint sea colour over the land before them, so a level
        // 3 shape inside a level 2 one shows as land again.
        for (int level = 1; level <= 4; ++level) {
            bool any = false;
            for (const MapBasePath* p : paths)
                if (p->kind == 0 && p->level == level) {
                    addPath(*p, true);
                    any = true;
                }
            if (!any)
                continue;
            mapTilesSetColor(cr, level % 2 ? landColor() : seaColor());
            cairo_fill(cr);
        }
        // Towns over the land, rivers over both, where their scale holds.
        auto addKind = [&](uint8_t kind, bool close) {
            bool any = false;
            for (const MapBasePath* p : paths)
                if (p->kind == kind) {
                    addPath(*p, close);
                    any = true;
                }
            return any;
        };
        const bool regional = key.zoom <= kRegionalMaxZoom;
        if (regional && addKind(2, true)) {
            mapTilesSetColor(cr, urbanColor());
            cairo_fill(cr);
        }
        if (regional && addKind(3, false)) {
            mapTilesSetColor(cr, riverColor());
            cairo_set_line_width(cr, key.zoom >= 9 ? 2.5 : 1.2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        if (key.zoom >= kGridZoom) {
            // One spacing for every tile of the same zoom-6 tile, so the
            // lines run on across tile edges.
            const double band6 = std::floor(key.y / std::exp2(key.zoom - 6)) + 0.5;
            // For zoom 16 and y 27000, band6 is floor(27000 / 1024) + 0.5 = 26.5, the middle of
            // zoom-6 row 26. Tiles under that row share this latitude and so the same spacing.
            const double latitude = mercator::unproject({0, band6 * S}, 6).latitude;
            const double metres = gridSpacingMetres(latitude, key.zoom);
            const double step = metres / mercator::metresPerPixel(latitude, z);
            mapTilesSetColor(cr, gridColor());
            cairo_set_line_width(cr, 1);
            // Lines sit at multiples of step from the world's edge, not the tile's: with origin.x
            // 1024 and step 80 the first is 13 * 80 = 1040, drawn at 16.5. The half pixel centres
            // the line on one pixel column, which keeps it sharp.
            for (double gx = std::ceil(origin.x / step) * step; gx < origin.x + S; gx += step) {
                cairo_move_to(cr, std::floor(gx - origin.x) + 0.5, 0);
                cairo_line_to(cr, std::floor(gx - origin.x) + 0.5, S);
            }
            for (double gy = std::ceil(origin.y / step) * step; gy < origin.y + S; gy += step) {
                cairo_move_to(cr, 0, std::floor(gy - origin.y) + 0.5);
                cairo_line_to(cr, S, std::floor(gy - origin.y) + 0.5);
            }
            cairo_stroke(cr);
        }
        bool anyBorder = false;
        for (const MapBasePath* p : paths)
            if (p->kind == 1) {
                addPath(*p, false);
                anyBorder = true;
            }
        if (anyBorder) {
            mapTilesSetColor(cr, borderColor());
            cairo_set_line_width(cr, key.zoom >= 9 ? 2 : 1);
            const double dash[2] = {4, 2};
            // The dash stays set on cr, so a solid stroke added after this one would have to clear
            // it.
            cairo_set_dash(cr, dash, 2, 0);
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    // The drawing has to be in the image's bytes before drawPlaceNames reads them.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (valid && places_ && key.zoom >= kCityLabelZoom)
        drawPlaceNames(*img, key);
    return img;
}

namespace {

// A name laid out in world pixels of its tile's zoom.
struct MapTilesLabel {
    const MapPlace* place;
    Point anchor;
    Rect text;
    Rect extent; // the dot and the text, with room round them
    std::optional<TextLayout> layout;
};

// Names wider than this are cut short.
constexpr double kMapTilesLabelWidth = 180;
// How far round a tile names are laid out: the widest name, and a line.
constexpr double kMapTilesMarginX = kMapTilesLabelWidth + 2 * MapTileRenderer::kLabelOffset;
// Has to exceed half a name's height with its room, or a name anchored in the next row of tiles
// could reach in unseen.
constexpr double kMapTilesMarginY = 40;
constexpr double kMapTilesDotRadius = 3;

TextLayout mapTilesLayout(const MapPlace& place, bool chinese) {
    TextLayout::Options options;
    options.font = place.isCity ? Font::boldSystemFont(13) : Font::systemFont(12);
    options.color = place.isCity ? MapTileRenderer::cityLabelColor() : MapTileRenderer::labelColor();
    // kMapTilesMarginX counts on this limit: a wider name could reach into a tile that never
    // considered it.
    options.maxWidth = kMapTilesLabelWidth;
    options.maxLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    return TextLayout(place.label(chinese), options);
}

} // namespace

// Lays out the names in and round the tile, lets them claim space in one fixed order, and draws
// those that touch the tile. The shift needs a zoom from 0 to 30; renderTile calls this for valid
// keys only.
void MapTileRenderer::drawPlaceNames(Image& tile, MapTileKey key) const {
    constexpr int S = mercator::kTileSize;
    const int tiles = 1 << key.zoom;
    const double z = key.zoom;
    const Point origin{double(((key.x % tiles) + tiles) % tiles) * S, double(key.y) * S};
    const LocationCoordinate nw = mercator::unproject({origin.x - kMapTilesMarginX, origin.y - kMapTilesMarginY}, z);
    const LocationCoordinate se =
        mercator::unproject({origin.x + S + kMapTilesMarginX, origin.y + S + kMapTilesMarginY}, z);
    auto candidates = places_->placesIn(se.latitude, nw.longitude, nw.latitude, se.longitude);
    // Below the street zooms the cities alone.
    if (key.zoom < kLabelZoom)
        std::erase_if(candidates, [](const MapPlace* p) { return !p->isCity; });
    if (candidates.empty())
        return;
    // One order for every tile: cities first, then north to south, west to east.
    std::sort(candidates.begin(), candidates.end(), [](const MapPlace* a, const MapPlace* b) {
        // The order decides which name wins a collision, so ties run down to the name itself: two
        // places at one point should not swap between tiles.
        if (a->isCity != b->isCity)
            return a->isCity;
        if (a->coordinate.latitude != b->coordinate.latitude)
            return a->coordinate.latitude > b->coordinate.latitude;
        if (a->coordinate.longitude != b->coordinate.longitude)
            return a->coordinate.longitude < b->coordinate.longitude;
        return a->name < b->name;
    });
    std::vector<MapTilesLabel> placed;
    const Rect tileRect{{origin.x, origin.y}, {double(S), double(S)}};
    bool anyHere = false;
    for (const MapPlace* place : candidates) {
        MapTilesLabel label{place, mercator::project(place->coordinate, z), {}, {}, mapTilesLayout(*place, chineseNames_)};
        const Size size = label.layout->size();
        label.text = {{label.anchor.x + kLabelOffset, label.anchor.y - size.height / 2}, size};
        const Rect dot{{label.anchor.x - kMapTilesDotRadius, label.anchor.y - kMapTilesDotRadius},
                       {2 * kMapTilesDotRadius, 2 * kMapTilesDotRadius}};
        // For an anchor at y 500 and a text 16 high, the dot spans 497 to 503 and the text 492 to
        // 508; with the room added the extent runs from 490 to 510.
        label.extent = dot.unionWith(label.text).inset(-2, -2);
        // A name that meets one already placed is dropped whole, its dot included.
        if (std::any_of(placed.begin(), placed.end(),
                        [&](const MapTilesLabel& other) { return other.extent.intersects(label.extent); }))
            continue;
        anyHere = anyHere || label.extent.intersects(tileRect);
        // Names outside the tile are kept as well, since they hold their space against later ones
        // that reach in.
        placed.push_back(std::move(label));
    }
    if (!anyHere)
        return;
    Canvas canvas(Size{double(S), double(S)}, 1.0);
    canvas.drawImage(tile, Rect{{0, 0}, {double(S), double(S)}});
    for (const MapTilesLabel& label : placed) {
        if (!label.extent.intersects(tileRect))
            continue;
        const Point at{label.anchor.x - origin.x, label.anchor.y - origin.y};
        canvas.fillEllipse({{at.x - kMapTilesDotRadius - 1, at.y - kMapTilesDotRadius - 1},
                            {2 * kMapTilesDotRadius + 2, 2 * kMapTilesDotRadius + 2}},
                           Color::whiteColor());
        canvas.fillEllipse({{at.x - kMapTilesDotRadius, at.y - kMapTilesDotRadius},
                            {2 * kMapTilesDotRadius, 2 * kMapTilesDotRadius}},
                           placeDotColor());
        const Point text{label.text.origin.x - origin.x, label.text.origin.y - origin.y};
        // A white halo keeps the name readable over coast and grid lines.
        label.layout->drawOutline(canvas, text, Color::whiteColor(), 3);
        label.layout->draw(canvas, text);
    }
    const uint8_t* pixels = canvas.pixels();
    // Without pixels the tile stays as it came, a map without names.
    if (!pixels)
        return;
    const size_t row = size_t(S) * 4;
    // Copied row by row, because the two pictures each have their own stride.
    for (int y = 0; y < S; ++y)
        std::memcpy(tile.mutableData() + size_t(y) * size_t(tile.stride()),
                    pixels + size_t(y) * size_t(canvas.pixelStride()), row);
}

} // namespace platform
