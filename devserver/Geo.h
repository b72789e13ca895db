#pragma once

#include <map>
#include <optional>
#include <string>

namespace devserver {

// One reply of the location services: an HTTP status and a JSON body.
struct GeoReply {
    int status = 200;
    std::string body;
};

// The stack's stand-ins for the outside location services the client
// calls, plain GETs without a signature, answered from the gazetteer
// (Gazetteer.h: the weather library's cities and our POIs). A point is
// answered with its places within kGazetteerReachKm, nearest first (at most
// ten); "language=zh" (or "zh-CN", "zh_Hans"...) asks for the Chinese names
// where the gazetteer has them:
// - "geocoder/reverse?latitude=..&longitude=..": the platform geocoder,
//   {"placemarks": [{"name", "locality", "administrativeArea",
//   "ISOcountryCode", "country", "latitude", "longitude", "distance"
//   (metres from the point)}]}, an empty list when nothing is near; 400 for
//   a missing or bad position;
// - "maps/api/geocode/json?latlng=LAT,LNG": the web geocoding service, in
//   its own form: {"status": "OK" | "ZERO_RESULTS" | "INVALID_REQUEST",
//   "results": [{"formatted_address", "address_components": [{"long_name",
//   "short_name", "types"}]}]};
// - "geo": the IP-location service, {"ip", "city", "region", "country",
//   "loc": "LAT,LNG", "timezone"}; every address is placed at the
//   gazetteer's home, in Shenzhen (the stack has no address database).
// nullopt for any other path. `path` has no leading "/".
std::optional<GeoReply> answerGeoRequest(const std::string& path,
                                         const std::multimap<std::string, std::string>& query,
                                         const std::string& remoteAddress);

inline constexpr double kGazetteerReachKm = 100;

} // namespace devserver
