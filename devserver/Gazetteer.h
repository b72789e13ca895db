#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace devserver {

// One named place of the stack's gazetteer: a city (from the weather
// library's location list, every city of every country, with its state and
// country) or a point of interest of ours (a street address or a landmark
// near the client's default positions). Names come in English and, where
// the location list's Chinese catalogue has one, in Chinese (empty when not).
struct GazetteerPlace {
    std::string name, nameZh;         // the place itself: the city, or the POI
    std::string locality, localityZh; // its city (a city's own name)
    std::string adminArea, adminAreaZh; // the state or province; empty where none
    std::string isoCode;              // two letters
    std::string country, countryZh;
    std::string timezone;             // an IANA name, when known
    double latitude = 0, longitude = 0;
    bool isCity = false;
};

struct GazetteerHit {
    const GazetteerPlace* place;
    double distanceKm;
};

// Reads a location list in the weather library's XML form and its Chinese
// message catalogue (a gettext .mo file); a missing or unreadable catalogue
// leaves the Chinese names empty, a missing list gives no cities.
std::vector<GazetteerPlace> readGazetteerCities(const std::string& locationsXmlPath,
                                                const std::string& chineseCataloguePath);

// The stack's gazetteer: the installed location list's cities (a built-in
// handful when the list is not installed) and our POIs, read once.
const std::vector<GazetteerPlace>& gazetteer();

// Where the IP-location service places everyone: our first POI, in Shenzhen.
const GazetteerPlace& gazetteerHome();

// The places within `radiusKm` of a point, nearest first, at most `limit`.
std::vector<GazetteerHit> placesNear(double latitude, double longitude, double radiusKm, std::size_t limit);

// Kilometres along the great circle.
double gazetteerDistanceKm(double lat1, double lng1, double lat2, double lng2);

} // namespace devserver
