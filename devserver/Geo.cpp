/*
 * Turns location queries into JSON replies built from gazetteer places. answerGeoRequest matches
 * the path exactly and hands the query to one handler. The two geocoder handlers parse a point,
 * collect the places around it through geoPlacesAt, pick the names with geoNamesOf and lay them
 * out in their own reply form, while the IP handler ignores the query and describes
 * gazetteerHome(). The functions here keep no state between requests. A bad position becomes a
 * reply with an error in it, and nullopt is kept for paths that are not answered here.
 */
#include "Geo.h"

#include "Gazetteer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace devserver {

namespace {

// At most this many places answer a point.
constexpr std::size_t kGeoPlacesPerAnswer = 10;

std::vector<GazetteerHit> geoPlacesAt(double latitude, double longitude) {
    // Both geocoders come through here, so they share one reach and one cap and list the same
    // places for the same point.
    return placesNear(latitude, longitude, kGazetteerReachKm, kGeoPlacesPerAnswer);
}

// Names in Chinese for a "language" of "zh", "zh-CN", "zh_Hans" and the
// like, where the gazetteer has them; English otherwise.
struct GeoNames {
    std::string name, locality, adminArea, country;
};

// The choice is made field by field: a place with a Chinese city name but no Chinese state gives
// the first in Chinese and the second in English.
GeoNames geoNamesOf(const GazetteerPlace& place, bool chinese) {
    const auto pick = [chinese](const std::string& english, const std::string& zh) {
        return chinese && !zh.empty() ? zh : english;
    };
    return {pick(place.name, place.nameZh), pick(place.locality, place.localityZh),
            pick(place.adminArea, place.adminAreaZh), pick(place.country, place.countryZh)};
}

// A whole decimal number within [-limit, limit]; nullopt otherwise.
std::optional<double> coordinateOf(const std::string& text, double limit) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text, so "22.5x" fails, and isfinite refuses "nan" and "inf",
    // which strtod accepts. The limit itself is allowed: 90 passes as a latitude, 90.1 does not.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
    return value;
}

// When a parameter is repeated, find may return whichever of its values the multimap holds.
std::optional<std::string> queryValue(const std::multimap<std::string, std::string>& query, const char* key) {
    const auto it = query.find(key);
    return it == query.end() ? std::nullopt : std::optional<std::string>(it->second);
}

GeoReply geoJson(const nlohmann::json& body, int status = 200) {
    // The replace handler puts U+FFFD where a string holds invalid UTF-8; with the default handler
    // dump would throw instead.
    return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

bool geoWantsChinese(const std::multimap<std::string, std::string>& query) {
    const std::string language = queryValue(query, "language").value_or("");
    // The size tests come first so that no index runs past the end. "zh" passes by its length and
    // "zh-CN" by its third character, while "zha" is refused.
    return language.size() >= 2 && (language[0] == 'z' || language[0] == 'Z') &&
           (language[1] == 'h' || language[1] == 'H') && (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

GeoReply platformGeocoderReply(const std::multimap<std::string, std::string>& query) {
    // A missing parameter becomes an empty string, which coordinateOf refuses just like a
    // malformed one, so both end in the 400 below.
    const auto latitude = coordinateOf(queryValue(query, "latitude").value_or(""), 90);
    const auto longitude = coordinateOf(queryValue(query, "longitude").value_or(""), 180);
    if (!latitude || !longitude) return geoJson({{"error", "give latitude and longitude in degrees"}}, 400);
    auto placemarks = nlohmann::json::array();
    const bool chinese = geoWantsChinese(query);
    for (const auto& hit : geoPlacesAt(*latitude, *longitude)) {
        const GeoNames names = geoNamesOf(*hit.place, chinese);
        // The distance goes from kilometres to whole metres: 1.2346 km is sent as 1235.
        placemarks.push_back({{"name", names.name},
                              {"locality", names.locality},
                              {"administrativeArea", names.adminArea},
                              {"ISOcountryCode", hit.place->isoCode},
                              {"country", names.country},
                              {"latitude", hit.place->latitude},
                              {"longitude", hit.place->longitude},
                              {"distance", std::round(hit.distanceKm * 1000)}});
    }
    return geoJson({{"placemarks", placemarks}});
}

nlohmann::json addressComponent(const std::string& longName, const std::string& shortName, const char* type) {
    return {{"long_name", longName}, {"short_name", shortName}, {"types", nlohmann::json::array({type, "political"})}};
}

GeoReply webGeocoderReply(const std::multimap<std::string, std::string>& query) {
    const std::string latlng = queryValue(query, "latlng").value_or("");
    // The split is at the first comma, so "1,2,3" leaves "2,3" as the longitude, and that fails to
    // parse. A space after the comma does no harm, since strtod skips leading blanks.
    const auto comma = latlng.find(',');
    const auto latitude = comma == std::string::npos ? std::nullopt : coordinateOf(latlng.substr(0, comma), 90);
    const auto longitude = comma == std::string::npos ? std::nullopt : coordinateOf(latlng.substr(comma + 1), 180);
    // This form reports its errors in the body's "status" field; the HTTP status stays 200, unlike
    // the platform geocoder's 400.
    if (!latitude || !longitude)
        return geoJson({{"status", "INVALID_REQUEST"},
                        {"error_message", "latlng must be LATITUDE,LONGITUDE"},
                        {"results", nlohmann::json::array()}});
    const auto hits = geoPlacesAt(*latitude, *longitude);
    if (hits.empty()) return geoJson({{"status", "ZERO_RESULTS"}, {"results", nlohmann::json::array()}});
    const bool chinese = geoWantsChinese(query);
    nlohmann::json results = nlohmann::json::array();
    for (const auto& hit : hits) {
        const GazetteerPlace& place = *hit.place;
        const GeoNames names = geoNamesOf(place, chinese);
        // Google's form leaves out a part that repeats the one before it.
        std::string formatted = names.name;
        // Each part is compared with the end of the text so far: name "Shenzhen", locality
        // "Shenzhen", state "Guangdong", country "China" give "Shenzhen, Guangdong, China". The
        // size test must come first, because the subtraction would wrap around for a part longer
        // than the text.
        for (const std::string& part : {names.locality, names.adminArea, names.country})
            if (!part.empty() && (formatted.size() < part.size() ||
                                  formatted.compare(formatted.size() - part.size(), part.size(), part) != 0))
                formatted += ", " + part;
        nlohmann::json components = nlohmann::json::array();
        // For a point of interest the place's own name leads the components as a "route"; for a
        // city the locality component below already carries it.
        if (!place.isCity)
            components.push_back(
                {{"long_name", names.name}, {"short_name", names.name}, {"types", nlohmann::json::array({"route"})}});
        components.push_back(addressComponent(names.locality, names.locality, "locality"));
        if (!names.adminArea.empty())
            components.push_back(addressComponent(names.adminArea, names.adminArea, "administrative_area_level_1"));
        // The short name is the two-letter code in either language; the long name follows the
        // requested one.
        components.push_back(addressComponent(names.country, place.isoCode, "country"));
        results.push_back({{"formatted_address", formatted},
                           {"address_components", components},
                           {"geometry", {{"location", {{"lat", place.latitude}, {"lng", place.longitude}}}}},
                           {"types", nlohmann::json::array({place.isCity ? "locality" : "street_address"})}});
    }
    return geoJson({{"status", "OK"}, {"results", results}});
}

GeoReply ipLocationReply(const std::string& remoteAddress) {
    const GazetteerPlace& home = gazetteerHome();
    char loc[64];
    // The widest position, "-90.0000,-180.0000", takes 18 characters, well within the buffer.
    std::snprintf(loc, sizeof loc, "%.4f,%.4f", home.latitude, home.longitude);
    return geoJson({{"ip", remoteAddress},
                    {"city", home.locality},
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
