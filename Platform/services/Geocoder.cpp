/*
 * Turns a position into placemarks with an HTTP GET to a configured base address and a tolerant
 * reading of the JSON reply. The base address is one string shared by the whole process and is
 * read when a request starts, so changing it affects later requests only. Each request carries its
 * Geocoder as owner, which is how cancelGeocode() and the destructor find what that object still
 * has running.
 */
#include "Geocoder.h"

#include "DeviceInfo.h"
#include "HttpClient.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "RunLoop.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Allocated once and never freed, so it stays usable while other statics are destroyed at exit.
std::string& geocoderServiceUrl() {
    static auto* url = new std::string();
    return *url;
}

// A missing key, a value that is not a string and "" all become nullopt, so callers have one kind
// of absence to test.
std::optional<std::string> placemarkText(const nlohmann::json& place, const char* key) {
    const auto it = place.find(key);
    if (it == place.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

// A number written as a JSON string counts as missing and gives the fallback.
double placemarkNumber(const nlohmann::json& place, const char* key, double fallback) {
    const auto it = place.find(key);
    return it != place.end() && it->is_number() ? it->get<double>() : fallback;
}

Placemark placemarkFrom(const nlohmann::json& place, const LocationCoordinate& asked) {
    Placemark p;
    // Each coordinate falls back on its own: a place with only a latitude takes the longitude that
    // was asked for.
    p.coordinate = {placemarkNumber(place, "latitude", asked.latitude),
                    placemarkNumber(place, "longitude", asked.longitude)};
    p.name = placemarkText(place, "name");
    p.locality = placemarkText(place, "locality");
    p.administrativeArea = placemarkText(place, "administrativeArea");
    p.isoCountryCode = placemarkText(place, "ISOcountryCode");
    p.country = placemarkText(place, "country");
    // Points into `p`, so the fields must be filled first.
    const std::pair<const char*, const std::optional<std::string>*> keys[] = {
        {"Name", &p.name},
        {"City", &p.locality},
        {"State", &p.administrativeArea},
        {"CountryCode", &p.isoCountryCode},
        {"Country", &p.country},
    };
    for (const auto& [key, value] : keys)
        if (*value) p.addressDictionary.emplace(key, **value);
    return p;
}

} // namespace

std::string locationServiceAddress(std::string baseUrl, std::string_view path) {
    // Tested before the path is added; otherwise no service would yield the bare path instead of
    // an empty address.
    if (baseUrl.empty()) return {};
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    return baseUrl.append(path);
}

Geocoder::~Geocoder() { cancelGeocode(); }

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    const auto& at = location.coordinate;
    // Without a service the empty address fails like any unusable one.
    const std::string address = locationServiceAddress(serviceUrl(), "/geocoder/reverse");
    // Placemarks come named in the person's language, as a phone's do.
    auto request = HttpRequest::get(PercentEncoding::appendQuery(
        address, {{"latitude", fmt::format("{}", at.latitude)},
                  {"longitude", fmt::format("{}", at.longitude)},
                  {"language", DeviceInfo::preferredLanguage()}}));
    request.owner = this;
    // Capturing `at` copies the coordinate, although it is a reference here, so the caller's
    // location may be gone when the reply comes.
    HttpClient::shared().start(std::move(request), [completion = std::move(completion), at](const HttpResponse& r) {
        // With exceptions off, malformed JSON gives a discarded value, which is no object and so
        // ends in the error below.
        const auto reply = r.isSuccess() ? nlohmann::json::parse(r.body, nullptr, false) : nlohmann::json();
        const auto places = reply.is_object() ? reply.find("placemarks") : reply.end();
        if (!reply.is_object() || places == reply.end() || !places->is_array()) {
            ZPLOG_WARN("geocoder: no answer ({} {})", r.status, httpErrorName(r.error));
            completion({}, LocationError{LocationErrorCode::Network, "the geocoding service gave no answer"});
            return;
        }
        // An empty array is a success with no placemarks; entries that are not objects are
        // skipped.
        std::vector<Placemark> placemarks;
        for (const auto& place : *places)
            if (place.is_object()) placemarks.push_back(placemarkFrom(place, at));
        completion(placemarks, std::nullopt);
    });
}

void Geocoder::cancelGeocode() { HttpClient::shared().cancelAll(this); }

void Geocoder::setServiceUrl(std::string baseUrl) { geocoderServiceUrl() = std::move(baseUrl); }

std::string Geocoder::serviceUrl() { return geocoderServiceUrl(); }

void Geocoder::resetForTesting() { geocoderServiceUrl().clear(); }

} // namespace platform
