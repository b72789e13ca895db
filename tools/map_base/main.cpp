// Writes the map's vector base: land, lakes and national borders from the
// binned GSHHG shorelines, and urban areas and rivers from Natural Earth
// (1:50m, as Debian's marble-qt-data packs it), in three detail bands
// (Douglas-Peucker), into one compact file that platform::MapBase reads
// (format in MapBase.h).
//
//   zpchat_map_base <out file> <gshhg folder> [<natural earth folder>]
//
// Without the Natural Earth files the base has no urban areas or rivers
// (a line says so).
//
// The high-resolution files are used inside a box round the default
// positions of the app (Shenzhen and Hong Kong), the low ones elsewhere.
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct MbPoint {
    double lat;
    double lon;
};

struct MbRecord {
    uint8_t kind; // 0 filled ring, 1 border line, 2 urban area, 3 river
    uint8_t level;
    uint8_t band;
    std::vector<MbPoint> points;
};

// The box read from the high-resolution files (whole bins of both).
constexpr double kMbHighSouth = 20, kMbHighNorth = 24, kMbHighWest = 112, kMbHighEast = 116;
// Douglas-Peucker tolerance per band, in degrees (about half a pixel at the
// band's largest zoom); the bands serve zooms 3-5, 6-8 and 9 up.
constexpr double kMbBandTolerance[3] = {0.02, 0.0025, 0.0002};

struct MbNcFile {
    int id = -1;
    explicit MbNcFile(const std::string& path) {
        if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR) {
            std::fprintf(stderr, "map base: cannot open %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~MbNcFile() { nc_close(id); }
    int scalar(const char* name) const {
        int v = 0, var = 0;
        if (nc_inq_varid(id, name, &var) != NC_NOERR || nc_get_var_int(id, var, &v) != NC_NOERR) {
            std::fprintf(stderr, "map base: no %s\n", name);
            std::exit(1);
        }
        return v;
    }
    template <class T> std::vector<T> array(const char* name) const {
        int var = 0, dims[4] = {};
        int nd = 0;
        if (nc_inq_varid(id, name, &var) != NC_NOERR) {
            std::fprintf(stderr, "map base: no %s\n", name);
            std::exit(1);
        }
        nc_inq_varndims(id, var, &nd);
        nc_inq_vardimid(id, var, dims);
        size_t len = 1;
        for (int k = 0; k < nd; ++k) {
            size_t l = 0;
            nc_inq_dimlen(id, dims[k], &l);
            len *= l;
        }
        std::vector<T> out(len);
        int rc = NC_NOERR;
        if constexpr (sizeof(T) == 2)
            rc = nc_get_var_short(id, var, reinterpret_cast<short*>(out.data()));
        else if constexpr (sizeof(T) == 1)
            rc = nc_get_var_schar(id, var, reinterpret_cast<signed char*>(out.data()));
        else
            rc = nc_get_var_int(id, var, reinterpret_cast<int*>(out.data()));
        if (rc != NC_NOERR) {
            std::fprintf(stderr, "map base: cannot read %s\n", name);
            std::exit(1);
        }
        return out;
    }
};

bool mbInHighBox(double south, double west, double size) {
    return south >= kMbHighSouth && south + size <= kMbHighNorth && west >= kMbHighWest && west + size <= kMbHighEast;
}

// Position along the bin's edge, counter-clockwise from the south-west
// corner: 0..1 south, 1..2 east, 2..3 north, 3..4 west (x, y in 0..1).
double mbPerimeter(double x, double y) {
    const double e = 1e-9;
    if (y <= e)
        return x;
    if (x >= 1 - e)
        return 1 + y;
    if (y >= 1 - e)
        return 2 + (1 - x);
    if (x <= e)
        return 3 + (1 - y);
    // Not on the edge (should not happen): the nearest side.
    double d[4] = {y, 1 - x, 1 - y, x};
    int side = int(std::min_element(d, d + 4) - d);
    return mbPerimeter(side == 3 ? 0 : (side == 1 ? 1 : x), side == 0 ? 0 : (side == 2 ? 1 : y));
}

struct MbSegment {
    std::vector<MbPoint> pts; // normalised x (lon), y (lat) in 0..1, as lat=y lon=x
    double entry = 0, exit = 0;
    bool closed = false;
};

// Closes the bin's open segments of one level into rings along the bin's
// edge, walking it clockwise or counter-clockwise from each exit to the
// next entry, in normalised units.
std::vector<std::vector<MbPoint>> mbAssemble(std::vector<MbSegment> segs, bool clockwise) {
    std::vector<std::vector<MbPoint>> rings;
    std::vector<bool> used(segs.size(), false);
    for (size_t s = 0; s < segs.size(); ++s) {
        if (used[s])
            continue;
        if (segs[s].closed) {
            used[s] = true;
            rings.push_back(segs[s].pts);
            continue;
        }
        std::vector<MbPoint> ring;
        size_t cur = s;
        for (size_t guard = 0; guard <= segs.size(); ++guard) {
            used[cur] = true;
            ring.insert(ring.end(), segs[cur].pts.begin(), segs[cur].pts.end());
            double at = segs[cur].exit;
            // The next entry along the edge in the walk's direction (the
            // start's entry included, which closes the ring).
            size_t best = segs.size();
            double bestDist = 10;
            for (size_t k = 0; k < segs.size(); ++k) {
                if (segs[k].closed || (used[k] && k != s))
                    continue;
                double d = clockwise ? at - segs[k].entry : segs[k].entry - at;
                if (d < 0)
                    d += 4;
                if (d < bestDist) {
                    bestDist = d;
                    best = k;
                }
            }
            if (best == segs.size())
                break;
            // Corners passed on the way (perimeter position k is corner k:
            // south-west, south-east, north-east, north-west).
            static const MbPoint kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; // lat, lon
            if (clockwise)
                for (double c = std::ceil(at) - 1; c > at - bestDist; c -= 1)
                    ring.push_back(kCorners[((int(c) % 4) + 4) % 4]);
            else
                for (double c = std::floor(at) + 1; c < at + bestDist; c += 1)
                    ring.push_back(kCorners[int(c) % 4]);
            if (best == s)
                break;
            cur = best;
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

void mbSimplify(const std::vector<MbPoint>& in, double tol, size_t a, size_t b, std::vector<bool>& keep) {
    if (b <= a + 1)
        return;
    double ax = in[a].lon, ay = in[a].lat, bx = in[b].lon, by = in[b].lat;
    double dx = bx - ax, dy = by - ay;
    double len = std::hypot(dx, dy);
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
        double d = len > 0 ? std::fabs(dx * (ay - in[i].lat) - dy * (ax - in[i].lon)) / len
                           : std::hypot(in[i].lon - ax, in[i].lat - ay);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst > tol) {
        keep[at] = true;
        mbSimplify(in, tol, a, at, keep);
        mbSimplify(in, tol, at, b, keep);
    }
}

std::vector<MbPoint> mbDouglasPeucker(const std::vector<MbPoint>& in, double tol, bool ring) {
    if (in.size() < 3)
        return in;
    std::vector<bool> keep(in.size(), false);
    keep.front() = keep.back() = true;
    size_t last = in.size() - 1;
    if (ring) {
        // Split a ring at its farthest point from the first so both halves
        // have distinct ends.
        size_t far = 0;
        double fd = -1;
        for (size_t i = 1; i < in.size(); ++i) {
            double d = std::hypot(in[i].lon - in[0].lon, in[i].lat - in[0].lat);
            if (d > fd)
                fd = d, far = i;
        }
        keep[far] = true;
        mbSimplify(in, tol, 0, far, keep);
        mbSimplify(in, tol, far, last, keep);
    } else {
        mbSimplify(in, tol, 0, last, keep);
    }
    std::vector<MbPoint> out;
    for (size_t i = 0; i < in.size(); ++i)
        if (keep[i])
            out.push_back(in[i]);
    return out;
}

bool mbInside(const std::vector<std::vector<MbPoint>>& rings, MbPoint p) {
    bool inside = false;
    for (const auto& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].lat > p.lat) != (r[j].lat > p.lat) &&
                p.lon < (r[j].lon - r[i].lon) * (p.lat - r[i].lat) / (r[j].lat - r[i].lat) + r[i].lon)
                inside = !inside;
    return inside;
}

double mbRingArea(const std::vector<MbPoint>& r) {
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += (r[j].lon * r[i].lat - r[i].lon * r[j].lat);
    return std::fabs(a) / 2;
}

void mbAddBands(std::vector<MbRecord>& out, uint8_t kind, uint8_t level, const std::vector<MbPoint>& pts) {
    for (uint8_t band = 0; band < 3; ++band) {
        double tol = kMbBandTolerance[band];
        const bool ring = kind == 0 || kind == 2;
        std::vector<MbPoint> s = mbDouglasPeucker(pts, tol, ring);
        if (ring && (s.size() < 3 || mbRingArea(s) < tol * tol * 4))
            continue;
        if (!ring && s.size() < 2)
            continue;
        out.push_back({kind, level, band, std::move(s)});
    }
}

// The outlines or lines of one Natural Earth file in Marble's packed form
// (big-endian): a version byte, a 32-bit polygon count and, from version
// 2, a byte telling whether each feature carries a colour index; then per
// feature its type (0 line, 1 closed line, 2 outer ring, 3 inner ring, 4
// several of these), a 32-bit feature id, the colour byte (not for inner
// rings), and a 32-bit count of absolute nodes, each two 16-bit degrees in
// 1/120ths and a 16-bit count of nodes after it as 8-bit differences from
// it; a type 4 has a byte count of parts instead, each a type, an id, a
// count and nodes. Inner rings (holes) are left out; rings become `kind`.
bool mbReadPn2(const std::string& path, uint8_t kind, std::vector<MbRecord>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "map base: no %s; the base goes without it\n", path.c_str());
        return false;
    }
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    bool ok = true;
    auto u8 = [&]() -> unsigned {
        if (at + 1 > d.size()) return ok = false, 0u;
        return uint8_t(d[at++]);
    };
    auto u16 = [&]() -> int {
        if (at + 2 > d.size()) return ok = false, 0;
        const int v = int16_t(uint16_t(uint8_t(d[at]) << 8 | uint8_t(d[at + 1])));
        at += 2;
        return v;
    };
    auto u32 = [&]() -> uint32_t {
        if (at + 4 > d.size()) return ok = false, 0u;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | uint8_t(d[at++]);
        return v;
    };
    const unsigned version = u8();
    u32();
    const bool colours = version >= 2 && u8() != 0;
    auto part = [&](unsigned type) {
        const uint32_t absolute = u32();
        std::vector<MbPoint> pts;
        for (uint32_t i = 0; ok && i < absolute; ++i) {
            const int lat = u16(), lon = u16(), children = u16();
            pts.push_back({lat / 120.0, lon / 120.0});
            for (int c = 0; ok && c < children; ++c) {
                const int dlat = int8_t(u8()), dlon = int8_t(u8());
                pts.push_back({(lat + dlat) / 120.0, (lon + dlon) / 120.0});
            }
        }
        // Areas keep their outer rings, lines every part.
        if (!ok || type == 3 || (kind == 2 && type == 0)) return;
        mbAddBands(out, kind, 1, pts);
    };
    while (ok && at < d.size()) {
        const unsigned type = u8();
        u32();
        if (colours && type != 3) u8();
        if (type == 4) {
            const unsigned parts = u8();
            for (unsigned k = 0; ok && k < parts; ++k) {
                const unsigned inner = u8();
                u32();
                part(inner);
            }
        } else if (type <= 3) {
            part(type);
        } else {
            ok = false;
        }
    }
    if (!ok) std::fprintf(stderr, "map base: %s is not of the packed form; read up to byte %zu\n", path.c_str(), at);
    return ok;
}

// The bins of one shoreline file (all, or only those inside or outside the
// high box) as filled rings per level.
void mbReadShores(const std::string& path, bool insideBox, std::vector<MbRecord>& out) {
    MbNcFile f(path);
    const double size = f.scalar("Bin_size_in_minutes") / 60.0;
    const int nx = f.scalar("N_bins_in_360_longitude_range");
    const int nbins = f.scalar("N_bins_in_file");
    auto firstSeg = f.array<int32_t>("Id_of_first_segment_in_a_bin");
    auto nodeLevels = f.array<int16_t>("Embedded_node_levels_in_a_bin");
    auto nSegs = f.array<int16_t>("N_segments_in_a_bin");
    auto segInfo = f.array<int32_t>("Embedded_npts_levels_exit_entry_for_a_segment");
    auto firstPt = f.array<int32_t>("Id_of_first_point_in_a_segment");
    auto antFlag = f.array<int8_t>("Embedded_ANT_flag");
    auto dx = f.array<int16_t>("Relative_longitude_from_SW_corner_of_bin");
    auto dy = f.array<int16_t>("Relative_latitude_from_SW_corner_of_bin");
    for (int b = 0; b < nbins; ++b) {
        const double south = 90 - (b / nx + 1) * size;
        const double west = (b % nx) * size;
        if (mbInHighBox(south, west, size) != insideBox)
            continue;
        unsigned info = uint16_t(nodeLevels[b]);
        // The corners' levels, south-west, south-east, north-east, north-west.
        int cornerLevel[4];
        int baseLevel = 7;
        for (int k = 0; k < 4; ++k) {
            cornerLevel[k] = int((info >> (9 - 3 * k)) & 7);
            baseLevel = std::min(baseLevel, cornerLevel[k]);
        }
        std::map<int, std::vector<MbSegment>> byLevel;
        for (int s = firstSeg[b]; s < firstSeg[b] + nSegs[b]; ++s) {
            if (antFlag[s] == 2) // the grounding line of Antarctica: the ice front serves
                continue;
            unsigned si = uint32_t(segInfo[s]);
            int n = int(si >> 9), level = int((si >> 6) & 7), entry = int((si >> 3) & 7), exit = int(si & 7);
            MbSegment seg;
            for (int p = firstPt[s]; p < firstPt[s] + n; ++p)
                seg.pts.push_back({uint16_t(dy[p]) / 65535.0, uint16_t(dx[p]) / 65535.0});
            if (seg.pts.size() < 2)
                continue;
            seg.closed = entry == 4 || exit == 4;
            if (!seg.closed) {
                seg.entry = mbPerimeter(seg.pts.front().lon, seg.pts.front().lat);
                seg.exit = mbPerimeter(seg.pts.back().lon, seg.pts.back().lat);
            }
            byLevel[level].push_back(std::move(seg));
        }
        for (int level = 1; level <= 4; ++level) {
            std::vector<std::vector<MbPoint>> rings;
            auto it = byLevel.find(level);
            bool hasOpen = false;
            if (it != byLevel.end()) {
                for (auto& s : it->second)
                    hasOpen = hasOpen || !s.closed;
                rings = mbAssemble(it->second, true);
                if (hasOpen) {
                    // The segments keep the area on one side, but which
                    // side varies: the south-west corner's level decides.
                    bool cornerIn = mbInside(rings, {1e-7, 1e-7});
                    if (cornerIn != (cornerLevel[0] >= level))
                        rings = mbAssemble(it->second, false);
                }
            }
            if (!hasOpen && baseLevel >= level)
                rings.push_back({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
            for (auto& r : rings) {
                for (auto& p : r)
                    p = {south + p.lat * size, west + p.lon * size};
                mbAddBands(out, 0, uint8_t(level), r);
            }
        }
    }
}

void mbReadBorders(const std::string& path, bool insideBox, std::vector<MbRecord>& out) {
    MbNcFile f(path);
    const double size = f.scalar("Bin_size_in_minutes") / 60.0;
    const int nx = f.scalar("N_bins_in_360_longitude_range");
    const int nbins = f.scalar("N_bins_in_file");
    auto firstSeg = f.array<int32_t>("Id_of_first_segment_in_a_bin");
    auto nSegs = f.array<int16_t>("N_segments_in_a_bin");
    auto nPts = f.array<int16_t>("N_points_for_a_segment");
    auto level = f.array<int16_t>("Hierarchial_level_of_a_segment");
    auto firstPt = f.array<int32_t>("Id_of_first_point_in_a_segment");
    auto dx = f.array<int16_t>("Relative_longitude_from_SW_corner_of_bin");
    auto dy = f.array<int16_t>("Relative_latitude_from_SW_corner_of_bin");
    for (int b = 0; b < nbins; ++b) {
        const double south = 90 - (b / nx + 1) * size;
        const double west = (b % nx) * size;
        if (mbInHighBox(south, west, size) != insideBox)
            continue;
        for (int s = firstSeg[b]; s < firstSeg[b] + nSegs[b]; ++s) {
            if (level[s] != 1) // national borders only
                continue;
            std::vector<MbPoint> pts;
            for (int p = firstPt[s]; p < firstPt[s] + nPts[s]; ++p)
                pts.push_back({south + uint16_t(dy[p]) / 65535.0 * size, west + uint16_t(dx[p]) / 65535.0 * size});
            mbAddBands(out, 1, 1, pts);
        }
    }
}

void mbVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

void mbSigned(std::string& out, int64_t v) { mbVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <out file> <gshhg folder> [<natural earth folder>]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[2];
    std::vector<MbRecord> records;
    mbReadShores(dir + "/binned_GSHHS_l.nc", false, records);
    mbReadShores(dir + "/binned_GSHHS_h.nc", true, records);
    mbReadBorders(dir + "/binned_border_l.nc", false, records);
    mbReadBorders(dir + "/binned_border_h.nc", true, records);
    if (argc == 4) {
        const std::string ne = argv[3];
        mbReadPn2(ne + "/ne_50m_urban_areas.pn2", 2, records);
        mbReadPn2(ne + "/ne_50m_rivers_lake_centerlines.pn2", 3, records);
    }

    std::string body;
    for (const auto& r : records) {
        body.push_back(char(r.kind));
        body.push_back(char(r.level));
        body.push_back(char(r.band));
        mbVarint(body, r.points.size());
        int64_t plat = 0, plon = 0;
        for (const auto& p : r.points) {
            // Longitudes from -180 to 180.
            double lon = p.lon > 180 ? p.lon - 360 : p.lon;
            int64_t lat = std::llround(p.lat * 1e5), ln = std::llround(lon * 1e5);
            mbSigned(body, lat - plat);
            mbSigned(body, ln - plon);
            plat = lat, plon = ln;
        }
    }
    std::string head = "ZPMAPB1";
    head.push_back('\0');
    uint32_t n = uint32_t(records.size());
    head.append(reinterpret_cast<const char*>(&n), 4);
    std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << head << body;
        if (!o) {
            std::fprintf(stderr, "map base: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0)
        return 1;
    return 0;
}
