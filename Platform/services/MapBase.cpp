/*
 * Loads a binary file of map paths and answers which paths meet a box and whether a point is on
 * land. load() decodes the records, works out each path's bounds and lists its index in every
 * one-degree cell those bounds touch. pathsIn() then reads only the cells under a box, and
 * isLand() tests the rings it returns for a single point. The returned pointers lead into the
 * MapBase's own vector, so the caller must keep the base alive while using them.
 */
#include "MapBase.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

namespace platform {

namespace {

std::string& mapBaseDefaultPathStorage() {
#ifdef ZPCHAT_MAP_BASE_FILE
    static std::string path = ZPCHAT_MAP_BASE_FILE;
#else
    static std::string path;
#endif
    return path;
}

// Reads seven bits per byte, lowest first, while the high bit says more follow: AC 02 gives 44 +
// (2 << 7) = 300. `at` ends up after the last byte read.
bool mapBaseVarint(const std::string& s, size_t& at, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= s.size())
            return false;
        uint8_t b = uint8_t(s[at++]);
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    // Ten bytes all asking for another: too long for 64 bits.
    return false;
}

bool mapBaseSigned(const std::string& s, size_t& at, int64_t& v) {
    uint64_t u = 0;
    if (!mapBaseVarint(s, at, u))
        return false;
    // Undoes zigzag coding, where the lowest bit carries the sign: 0, 1, 2, 3 become 0, -1, 1, -2.
    v = int64_t(u >> 1) ^ -int64_t(u & 1);
    return true;
}

// The whole degree at or below `v`, within [lo, hi] (a damaged file's
// points may lie anywhere).
int mapBaseCellFloor(double v, int lo, int hi) {
    // Written as a negation so that NaN also lands here and never reaches the conversion to int.
    if (!(v >= lo))
        return lo;
    if (v >= hi)
        return hi;
    // Floor, not truncation: -0.5 belongs to cell -1, while a plain cast would give 0.
    return int(std::floor(v));
}

} // namespace

int MapBase::mapBaseCellIndex(int lat, int lon) {
    lat = std::clamp(lat, -90, 89);
    lon = std::clamp(lon, -180, 179);
    // Rows of 360 cells from the south: (31, 121) is 121 * 360 + 301 = 43861, and the last cell,
    // (89, 179), is 64799.
    return (lat + 90) * 360 + (lon + 180);
}

std::shared_ptr<const MapBase> MapBase::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        ZPLOG_WARN("map base: cannot open {}", path);
        return nullptr;
    }
    // The file was opened at its end, so tellg() is its size; a failed tellg() gives -1, taken as
    // 0.
    std::string s(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(s.data(), std::streamsize(s.size()));
    if (s.size() < 12 || std::memcmp(s.data(), "ZPMAPB1\0", 8) != 0) {
        ZPLOG_WARN("map base: {} is not a map base", path);
        return nullptr;
    }
    uint32_t count = 0;
    std::memcpy(&count, s.data() + 8, 4);
    auto base = std::shared_ptr<MapBase>(new MapBase());
    // A record takes at least four bytes, so the file's size limits the reservation even when a
    // damaged count is huge.
    base->paths_.reserve(std::min<uint32_t>(count, uint32_t(s.size() / 4)));
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 3 > s.size()) {
            ZPLOG_WARN("map base: {} is cut short", path);
            return nullptr;
        }
        MapBasePath p;
        p.kind = uint8_t(s[at]), p.level = uint8_t(s[at + 1]), p.band = uint8_t(s[at + 2]);
        at += 3;
        uint64_t n = 0;
        // A point takes at least two bytes, so a count above the file's size must be wrong and is
        // refused before memory is reserved. The band indexes cells_, which has three entries.
        if (!mapBaseVarint(s, at, n) || n > s.size() || p.band > 2) {
            ZPLOG_WARN("map base: {} has a bad record", path);
            return nullptr;
        }
        p.points.reserve(n);
        // Deltas are summed as integers and scaled only afterwards, so rounding does not build up
        // along a path. Latitude deltas 3123000 and 5 give 31.23 and 31.23005.
        int64_t lat = 0, lon = 0;
        // Starts inside out, so the first point sets all four bounds.
        p.south = 90, p.north = -90, p.west = 180, p.east = -180;
        for (uint64_t k = 0; k < n; ++k) {
            int64_t dlat = 0, dlon = 0;
            if (!mapBaseSigned(s, at, dlat) || !mapBaseSigned(s, at, dlon)) {
                ZPLOG_WARN("map base: {} is cut short", path);
                return nullptr;
            }
            lat += dlat, lon += dlon;
            LocationCoordinate c{lat * 1e-5, lon * 1e-5};
            p.south = std::min(p.south, c.latitude), p.north = std::max(p.north, c.latitude);
            p.west = std::min(p.west, c.longitude), p.east = std::max(p.east, c.longitude);
            p.points.push_back(c);
        }
        base->paths_.push_back(std::move(p));
    }
    for (auto& cells : base->cells_)
        cells.resize(180 * 360);
    for (uint32_t i = 0; i < base->paths_.size(); ++i) {
        const auto& p = base->paths_[i];
        if (p.points.empty())
            continue;
        // Bounds of 30.5 to 32.2 north and 120.9 to 121.1 east cover rows 30 to 32 and columns 120
        // to 121, six cells.
        const int south = mapBaseCellFloor(p.south, -90, 89), north = mapBaseCellFloor(p.north, -90, 89);
        const int west = mapBaseCellFloor(p.west, -180, 179), east = mapBaseCellFloor(p.east, -180, 179);
        for (int la = south; la <= north; ++la)
            for (int lo = west; lo <= east; ++lo)
                base->cells_[p.band][mapBaseCellIndex(la, lo)].push_back(i);
    }
    return base;
}

void MapBase::setDefaultPath(std::string path) { mapBaseDefaultPathStorage() = std::move(path); }
std::string MapBase::defaultPath() { return mapBaseDefaultPathStorage(); }

std::shared_ptr<const MapBase> MapBase::shared() {
    static std::string loadedPath;
    static std::shared_ptr<const MapBase> base;
    // A failed load leaves `base` null, so the next call tries again. After a path change, holders
    // of the old base keep it alive.
    if (!base || loadedPath != defaultPath()) {
        loadedPath = defaultPath();
        base = load(loadedPath);
    }
    return base;
}

int MapBase::bandForZoom(double zoom) {
    if (zoom < 6)
        return 0;
    if (zoom < 9)
        return 1;
    return 2;
}

// The box does not wrap at 180 degrees: west must not exceed east, or no cell is visited and the
// result is empty.
std::vector<const MapBasePath*> MapBase::pathsIn(int band, double south, double west, double north, double east) const {
    std::vector<const MapBasePath*> out;
    band = std::clamp(band, 0, 2);
    std::vector<uint32_t> ids;
    const int firstLat = mapBaseCellFloor(south, -90, 89), lastLat = mapBaseCellFloor(north, -90, 89);
    const int firstLon = mapBaseCellFloor(west, -180, 179), lastLon = mapBaseCellFloor(east, -180, 179);
    for (int la = firstLat; la <= lastLat; ++la)
        for (int lo = firstLon; lo <= lastLon; ++lo) {
            const auto& cell = cells_[band][mapBaseCellIndex(la, lo)];
            ids.insert(ids.end(), cell.begin(), cell.end());
        }
    // A path listed in several visited cells was collected several times; sorting lets unique()
    // drop the repeats and returns the paths in file order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (uint32_t id : ids) {
        const auto& p = paths_[id];
        // Sharing a cell is only a rough match, so the exact bounds decide; touching edges count
        // as meeting.
        if (p.north >= south && p.south <= north && p.east >= west && p.west <= east)
            out.push_back(&p);
    }
    return out;
}

bool MapBase::isLand(LocationCoordinate point, int band) const {
    const double y = point.latitude, x = point.longitude;
    int deepest = 0;
    for (const MapBasePath* p : pathsIn(band, y, x, y, x)) {
        if (p->kind != 0 || p->level <= deepest)
            continue;
        bool inside = false;
        const auto& r = p->points;
        // Counts the edges crossed east of the point; an odd count means inside. `j` starts at the
        // last point, which closes the ring, and empty paths are never indexed, so size() - 1
        // cannot wrap.
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            // True only when the edge's ends differ in latitude, so the division below never has a
            // zero divisor.
            if ((r[i].latitude > y) != (r[j].latitude > y) &&
                x < (r[j].longitude - r[i].longitude) * (y - r[i].latitude) / (r[j].latitude - r[i].latitude) +
                        r[i].longitude)
                inside = !inside;
        }
        if (inside)
            deepest = p->level;
    }
    // Odd levels are land: on an island in a lake the rings of levels 1, 2 and 3 all contain the
    // point, and 3 is odd. No ring leaves 0, which is water.
    return deepest % 2 == 1;
}

} // namespace platform
