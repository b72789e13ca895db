#pragma once

#include "LocationService.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

class QV_ZPLocation;

namespace platform {
class Geocoder;
}

// Receives the results of a QV_ZPLocation. The service calls only what the
// delegate overrides; each does nothing by default.
class ZPLocationDelegate {
public:
    virtual ~ZPLocationDelegate() = default;
    // A place was found by any source: the service's country code, city
    // name, city id and address text as they are now, and the position in
    // degrees.
    virtual void location(QV_ZPLocation& location, const std::optional<std::string>& countryCode,
                          const std::optional<std::string>& cityName, const std::optional<std::string>& cityId,
                          const std::optional<std::string>& address, double latitude, double longitude) {
        (void)location, (void)countryCode, (void)cityName, (void)cityId, (void)address, (void)latitude,
            (void)longitude;
    }
    // After the place call of an IP lookup: the lookup's whole reply (a JSON
    // object).
    virtual void getLocationWithIp(QV_ZPLocation& location, const nlohmann::json& reply) {
        (void)location, (void)reply;
    }
    // The IP lookup failed: no reply, a failure status, a time-out or a
    // reply that is no JSON object.
    virtual void getLocationError(QV_ZPLocation& location, const std::string& error) { (void)location, (void)error; }
};

// The locating service a screen makes with itself as delegate and hands to
// the API client before it asks for a position (ZPServer::locate). One fix
// of the platform's location manager is turned into place names by the
// platform's geocoder; when that finds no place, by the web geocoding
// service; when the fix or the web service fails, the user is located by
// IP address. The base addresses of the two web services are the settings
// "webGeocoderBaseUrl" and "ipLocationBaseUrl", asked only over https
// (the HTTP client verifies the certificate and host name) or on this
// machine over http (the local server stack, the tests): a service at any
// other address counts as failed, unasked. The device itself is as the
// settings describe it (applyDeviceSettings).
//
// A chain (locationStart to its one report, error or silence) makes at most
// one IP lookup: an error of the location manager stops the updates. When
// access is refused (or location services are off) no lookup is made
// unless the setting "locateByAddressWhenRefused" (off by default) allows
// it. Every source that answers leaves the country code in the user
// defaults under "kISOcountryCode". Each source's city comes with its own id
// in the region table ("0" for a city the table does not know); the web and
// IP paths report the city (not its region) and leave its id under
// "kCityId".
//
// Made as a shared object (std::make_shared): results are delivered only
// while it is alive. Main thread only.
class QV_ZPLocation : public std::enable_shared_from_this<QV_ZPLocation>, public platform::LocationManagerDelegate {
public:
    // Makes the location manager and asks for permission to locate while
    // the app is in use.
    QV_ZPLocation();
    ~QV_ZPLocation() override;

    std::weak_ptr<ZPLocationDelegate> delegate;
    std::shared_ptr<platform::LocationManager> location;
    // Made on first use.
    std::shared_ptr<platform::Geocoder> geocoder;
    // What the last source gave.
    std::optional<std::string> cityName;
    // The id of `cityName` in the constants database's region table ("0"
    // for a city the table does not know), from the source that named it.
    std::optional<std::string> cityId;
    std::optional<std::string> countryCode;
    std::optional<std::string> address;

    // The platform's location device and geocoder as this build's settings
    // describe them: "locationServicesEnabled" (true / false),
    // "locationAuthorizationStatus" (the platform's number, 0 to 4),
    // "locationPosition" ({"latitude", "longitude"} in degrees; none: the
    // device has no position) and "geocoderBaseUrl".
    static void applyDeviceSettings();

    // Starts location updates (the delegate hears of the place found); a
    // new chain.
    void locationStart();
    // The chain's IP lookup, unless it has made one already.
    void locateByAddressOnce();
    // Whether a refusal of access still allows the IP lookup (the setting
    // "locateByAddressWhenRefused").
    static bool locatesByAddressWhenRefused();
    // Locates by the device's network address: GET "/geo" of the
    // IP-location service, 5 seconds at most on the run loop's clock.
    void getLocationWithIp();
    // A fix: the platform geocoder's places for it; updates stop.
    void getAddressInfo(const platform::Location& fix);
    void reverseGeocode(const platform::Location& fix);
    // The web geocoding service's address for the fix.
    void reverseGeocodeWithGoogleapi(const platform::Location& fix);

    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) override;

    // The IP lookup's time-out, seconds.
    static constexpr double kIpLookupTimeout = 5;

private:
    void reportPlace(double latitude, double longitude);
    void takeIpReply(const nlohmann::json& reply);
    // The id of the city just taken (nullopt without a city, "0" for one
    // the region table does not know), kept in the defaults with the
    // country code.
    void takeWebCity();
    void rememberCountry() const;

    bool chainLookedUpByAddress_ = false;
};
