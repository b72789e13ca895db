#include "Geo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace devserver {

namespace {

struct GazetteerCity {
    const char* name;
    const char* adminArea;
    const char* isoCode;
    const char* country;
    double latitude;
    double longitude;
    // A street address in the city centre, the name of its places.
    const char* street;
    const char* timezone;
};

// The first city is where the IP-location service places everyone.
constexpr GazetteerCity kGazetteer[] = {
    {"Shenzhen", "Guangdong", "CN", "China", 22.5431, 114.0579, "Shennan Avenue 1", "Asia/Shanghai"},
    {"Guangzhou", "Guangdong", "CN", "China", 23.1291, 113.2644, "Tianhe Road 1", "Asia/Shanghai"},
    {"Beijing", "Beijing", "CN", "China", 39.9042, 116.4074, "Chang'an Avenue 1", "Asia/Shanghai"},
    {"Shanghai", "Shanghai", "CN", "China", 31.2304, 121.4737, "Nanjing Road 1", "Asia/Shanghai"},
    {"Hong Kong", "Hong Kong", "HK", "Hong Kong", 22.3193, 114.1694, "Nathan Road 1", "Asia/Hong_Kong"},
    {"Singapore", "Singapore", "SG", "Singapore", 1.3521, 103.8198, "Orchard Road 1", "Asia/Singapore"},
    {"Tokyo", "Tokyo", "JP", "Japan", 35.6762, 139.6503, "Ginza 1", "Asia/Tokyo"},
    {"London", "England", "GB", "United Kingdom", 51.5072, -0.1276, "Whitehall 1", "Europe/London"},
    {"New York", "New York", "US", "United States", 40.7128, -74.0060, "Broadway 1", "America/New_York"},
    {"San Francisco", "California", "US", "United States", 37.7749, -122.4194, "Market Street 1",
     "America/Los_Angeles"},
};

// Kilometres along the great circle (spherical law of cosines).
double gazetteerDistanceKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double toRadians = std::numbers::pi / 180;
    const double cosine = std::sin(lat1 * toRadians) * std::sin(lat2 * toRadians) +
                          std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * std::cos((lng2 - lng1) * toRadians);
    return 6371.0 * std::acos(std::clamp(cosine, -1.0, 1.0));
}

const GazetteerCity* nearestCity(double latitude, double longitude) {
    const GazetteerCity* nearest = nullptr;
    double best = kGazetteerReachKm;
    for (const auto& city : kGazetteer) {
        const double d = gazetteerDistanceKm(latitude, longitude, city.latitude, city.longitude);
        if (d <= best) {
            best = d;
            nearest = &city;
        }
    }
    return nearest;
}

// A whole decimal number within [-limit, limit]; nullopt otherwise.
std::optional<double> coordinateOf(const std::string& text, double limit) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
    return value;
}

std::optional<std::string> queryValue(const std::multimap<std::string, std::string>& query, const char* key) {
    const auto it = query.find(key);
    return it == query.end() ? std::nullopt : std::optional<std::string>(it->second);
}

GeoReply geoJson(const nlohmann::json& body, int status = 200) {
    return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

GeoReply platformGeocoderReply(const std::multimap<std::string, std::string>& query) {
    const auto latitude = coordinateOf(queryValue(query, "latitude").value_or(""), 90);
    const auto longitude = coordinateOf(queryValue(query, "longitude").value_or(""), 180);
    if (!latitude || !longitude) return geoJson({{"error", "give latitude and longitude in degrees"}}, 400);
    auto placemarks = nlohmann::json::array();
    if (const auto* city = nearestCity(*latitude, *longitude))
        placemarks.push_back({{"name", city->street},
                              {"locality", city->name},
                              {"administrativeArea", city->adminArea},
                              {"ISOcountryCode", city->isoCode},
                              {"country", city->country},
                              {"latitude", *latitude},
                              {"longitude", *longitude}});
    return geoJson({{"placemarks", placemarks}});
}

nlohmann::json addressComponent(const std::string& longName, const std::string& shortName, const char* type) {
    return {{"long_name", longName}, {"short_name", shortName}, {"types", nlohmann::json::array({type, "political"})}};
}

GeoReply webGeocoderReply(const std::multimap<std::string, std::string>& query) {
    const std::string latlng = queryValue(query, "latlng").value_or("");
    const auto comma = latlng.find(',');
    const auto latitude = comma == std::string::npos ? std::nullopt : coordinateOf(latlng.substr(0, comma), 90);
    const auto longitude = comma == std::string::npos ? std::nullopt : coordinateOf(latlng.substr(comma + 1), 180);
    if (!latitude || !longitude)
        return geoJson({{"status", "INVALID_REQUEST"},
                        {"error_message", "latlng must be LATITUDE,LONGITUDE"},
                        {"results", nlohmann::json::array()}});
    const auto* city = nearestCity(*latitude, *longitude);
    if (!city) return geoJson({{"status", "ZERO_RESULTS"}, {"results", nlohmann::json::array()}});
    // Google's form leaves out a part that repeats the one before it.
    std::string formatted = std::string(city->street) + ", " + city->name;
    for (const std::string part : {city->adminArea, city->country})
        if (formatted.size() < part.size() || formatted.compare(formatted.size() - part.size(), part.size(), part) != 0)
            formatted += ", " + part;
    nlohmann::json components = nlohmann::json::array();
    components.push_back(
        {{"long_name", city->street}, {"short_name", city->street}, {"types", nlohmann::json::array({"route"})}});
    components.push_back(addressComponent(city->name, city->name, "locality"));
    components.push_back(addressComponent(city->adminArea, city->adminArea, "administrative_area_level_1"));
    components.push_back(addressComponent(city->country, city->isoCode, "country"));
    nlohmann::json result = {{"formatted_address", formatted},
                             {"address_components", components},
                             {"geometry", {{"location", {{"lat", city->latitude}, {"lng", city->longitude}}}}},
                             {"types", nlohmann::json::array({"street_address"})}};
    return geoJson({{"status", "OK"}, {"results", nlohmann::json::array({result})}});
}

GeoReply ipLocationReply(const std::string& remoteAddress) {
    const GazetteerCity& home = kGazetteer[0];
    char loc[64];
    std::snprintf(loc, sizeof loc, "%.4f,%.4f", home.latitude, home.longitude);
    return geoJson({{"ip", remoteAddress},
                    {"city", home.name},
                    {"region", home.adminArea},
                    {"country", home.isoCode},
                    {"loc", loc},
                    {"timezone", home.timezone}});
}

} // namespace

std::optional<GeoReply> answerGeoRequest(const std::string& path,
                                         const std::multimap<std::string, std::string>& query,
                                         const std::string& remoteAddress) {
    if (path == "geocoder/reverse") return platformGeocoderReply(query);
    if (path == "maps/api/geocode/json") return webGeocoderReply(query);
    if (path == "geo") return ipLocationReply(remoteAddress);
    return std::nullopt;
}

} // namespace devserver
