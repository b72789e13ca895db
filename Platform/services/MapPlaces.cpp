/*
 * Reads the tab-separated list of place names and answers which places lie in a box. load checks
 * each line, keeps the good ones and sorts them by longitude, the order placesIn needs for its
 * binary search. shared() loads the default path once, so another path has to be set before its
 * first call.
 */
#include "MapPlaces.h"

#include "Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

std::string& mapPlacesDefaultPathStorage() {
#ifdef ZPCHAT_MAP_PLACES_FILE
    static std::string path = ZPCHAT_MAP_PLACES_FILE;
#else
    static std::string path;
#endif
    return path;
}

// The fields of one line split at tabs.
std::vector<std::string_view> mapPlacesFields(std::string_view line) {
    // The views point into the caller's line and are good only as long as it is unchanged. An
    // empty last field still counts, which lets a place without a Chinese name pass the five-field
    // check.
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

// A number in the C form, whatever the locale.
bool mapPlacesNumber(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12x" fails; from_chars accepts "inf" and "nan", which
    // isfinite turns away.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

} // namespace

std::shared_ptr<const MapPlaces> MapPlaces::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ZPLOG_WARN("map places: cannot open {}", path);
        return nullptr;
    }
    std::string line;
    // The file is read as binary, so if its lines end in CR LF the CR stays and the signature does
    // not match.
    if (!std::getline(in, line) || line != "ZPMAPP1") {
        ZPLOG_WARN("map places: {} is not a list of map places", path);
        return nullptr;
    }
    auto out = std::shared_ptr<MapPlaces>(new MapPlaces());
    size_t skipped = 0;
    while (std::getline(in, line)) {
        const auto fields = mapPlacesFields(line);
        MapPlace place;
        const bool ok = fields.size() == 5 && (fields[0] == "c" || fields[0] == "p") && !fields[3].empty() &&
                        mapPlacesNumber(fields[1], place.coordinate.latitude) &&
                        mapPlacesNumber(fields[2], place.coordinate.longitude) &&
                        std::abs(place.coordinate.latitude) <= 90 && std::abs(place.coordinate.longitude) <= 180;
        if (!ok) {
            ++skipped;
            continue;
        }
        place.isCity = fields[0] == "c";
        place.name = fields[3];
        place.nameZh = fields[4];
        out->places_.push_back(std::move(place));
    }
    if (skipped) ZPLOG_WARN("map places: {} lines of {} skipped", skipped, path);
    std::stable_sort(out->places_.begin(), out->places_.end(), [](const MapPlace& a, const MapPlace& b) {
        return a.coordinate.longitude < b.coordinate.longitude;
    });
    return out;
}

void MapPlaces::setDefaultPath(std::string path) { mapPlacesDefaultPathStorage() = std::move(path); }
std::string MapPlaces::defaultPath() { return mapPlacesDefaultPathStorage(); }

std::shared_ptr<const MapPlaces> MapPlaces::shared() {
    static std::once_flag once;
    static std::shared_ptr<const MapPlaces> places;
    // A failed load is kept too: places stays null and later calls do not try again.
    std::call_once(once, [] { places = load(defaultPath()); });
    return places;
}

std::vector<const MapPlace*> MapPlaces::placesIn(double south, double west, double north, double east) const {
    std::vector<const MapPlace*> out;
    // Starts at the first place not west of the box and walks east to its far side, testing
    // latitude on the way; all four edges count as inside. The pointers are good only while this
    // MapPlaces lives.
    auto it = std::lower_bound(places_.begin(), places_.end(), west,
                               [](const MapPlace& p, double lon) { return p.coordinate.longitude < lon; });
    for (; it != places_.end() && it->coordinate.longitude <= east; ++it)
        if (it->coordinate.latitude >= south && it->coordinate.latitude <= north) out.push_back(&*it);
    return out;
}

} // namespace platform
