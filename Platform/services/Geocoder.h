#pragma once

#include "LocationService.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A place the geocoder found for a position. Each field is missing when
// the service did not name it.
struct Placemark {
    LocationCoordinate coordinate;
    // The place's own name: a street address or a landmark.
    std::optional<std::string> name;
    // The city.
    std::optional<std::string> locality;
    // The state or province.
    std::optional<std::string> administrativeArea;
    // Two letters ("CN").
    std::optional<std::string> isoCountryCode;
    std::optional<std::string> country;
    // The same fields under the platform's address-dictionary keys: "Name",
    // "City", "State", "CountryCode", "Country" (only those that are set).
    std::map<std::string, std::string> addressDictionary;
};

// A location service's address: `baseUrl` ("http://host:port", a trailing
// "/" or not) followed by `path` (which starts with "/"); empty when
// `baseUrl` is.
std::string locationServiceAddress(std::string baseUrl, std::string_view path);

// The platform's geocoder: places for a position, asked of the geocoding
// service of the local server stack over HTTP
// (GET <service>/geocoder/reverse?latitude=..&longitude=.., answered with
// {"placemarks": [{"name", "locality", "administrativeArea",
// "ISOcountryCode", "country", "latitude", "longitude"}, ...]}).
// Completions run on the main run loop. Main thread only.
class Geocoder {
public:
    // The places, nearest first (none when nothing is near), or an error
    // (Network: no service configured, no reply, a failure status or a
    // reply that is not such a JSON object).
    using Completion = std::function<void(const std::vector<Placemark>& placemarks,
                                          const std::optional<LocationError>& error)>;

    Geocoder() = default;
    // Cancels what is still running.
    ~Geocoder();
    Geocoder(const Geocoder&) = delete;
    Geocoder& operator=(const Geocoder&) = delete;

    void reverseGeocodeLocation(const Location& location, Completion completion);
    // The completions of the running requests are not called.
    void cancelGeocode();

    // The geocoding service's base address (a setting of the app); empty:
    // none, so every request fails.
    static void setServiceUrl(std::string baseUrl);
    static std::string serviceUrl();
    static void resetForTesting();
};

} // namespace platform
