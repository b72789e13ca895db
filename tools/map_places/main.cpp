// Writes the map's place names: every place of the stack's gazetteer (the
// weather library's cities, with their Chinese names where its catalogue
// has them, and our POIs round the default positions) as one line each,
// for platform::MapPlaces (format in MapPlaces.h).
//
//   zpchat_map_places <out file>
#include "Gazetteer.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Names never carry the file's separators.
std::string mapPlacesClean(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out file>\n", argv[0]);
        return 2;
    }
    const auto& places = devserver::gazetteer();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "ZPMAPP1\n";
    char coordinates[64];
    for (const auto& place : places) {
        std::snprintf(coordinates, sizeof coordinates, "%.6f\t%.6f", place.latitude, place.longitude);
        out << (place.isCity ? 'c' : 'p') << '\t' << coordinates << '\t' << mapPlacesClean(place.name) << '\t'
            << mapPlacesClean(place.nameZh) << '\n';
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("map places: %zu places\n", places.size());
    return 0;
}
