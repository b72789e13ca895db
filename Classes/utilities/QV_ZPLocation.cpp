/*
 * Turns a position fix, or failing that the device's network address, into a country code, city,
 * city id and address text. The sources form a chain: the platform geocoder comes first, the web
 * geocoder when that returns no placemark, and the IP lookup when the web geocoder gives no usable
 * answer or no fix arrives. A source that answers writes what it found into the shared public
 * fields, then calls reportPlace(), which hands those fields to the delegate as they stand. The
 * asynchronous callbacks hold a weak reference and return when the object is gone.
 */
#include "QV_ZPLocation.h"

#include "BuildSettings.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Url.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

// `text` with every occurrence of `part` taken out.
std::string withoutEvery(std::string text, const std::string& part) {
    // An empty `part` is found at every position and erasing it removes nothing, so without this
    // return the loop would never end.
    if (part.empty()) return text;
    // The search goes on from the point of removal, so a match formed across the gap with earlier
    // text is not taken out: "aabb" without "ab" gives "ab".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

std::optional<std::string> ipReplyText(const nlohmann::json& reply, const char* key) {
    return ZPText(ZPEntry(reply, key));
}

// The reply of a web service as a JSON object; null when the request failed
// or the body is none.
nlohmann::json webServiceObject(const platform::HttpResponse& response) {
    if (!response.isSuccess()) return nullptr;
    // Exceptions are turned off for this parse; a malformed body gives a discarded value, which is
    // no object and so becomes null below.
    auto reply = nlohmann::json::parse(response.body, nullptr, false);
    return reply.is_object() ? reply : nlohmann::json();
}

// The first of `components` whose first type is `type`.
const nlohmann::json* firstComponentOfType(const nlohmann::json& components, const char* type) {
    if (!components.is_array()) return nullptr;
    for (const auto& c : components) {
        const auto& types = ZPValueIn(c, "types");
        // Only the first type counts: a component typed "political", "locality" is not found when
        // "locality" is asked for.
        if (types.is_array() && !types.empty() && types.front() == type) return &c;
    }
    return nullptr;
}

// Whether a web service may be asked at `address`: over https, whose
// certificate and host name the HTTP client verifies, or on this machine
// (the local server stack, the tests' loopback servers). Logged when not.
bool locationServiceMayBeAsked(const std::string& address, const char* service) {
    const auto url = platform::Url::parse(address);
    if (url && url->staysPrivate()) return true;
    ZPLOG_WARN("location: the {} is not asked: its address is {}", service,
               address.empty() ? "not set" : "neither https nor this machine");
    return false;
}

// The city's id in the region table; "0" for a city the table does not know.
std::string locationCityIdOf(const std::string& city) {
    const auto id = QV_ZPConstant::sharedConstant().getCityID(city);
    return id && !id->empty() ? *id : std::string("0");
}

} // namespace

QV_ZPLocation::QV_ZPLocation() : location(std::make_shared<platform::LocationManager>()) {
    applyDeviceSettings();
    location->requestWhenInUseAuthorization();
}

// Requests carry this object's address as their owner, so they are cancelled by that address
// before it stops being valid.
QV_ZPLocation::~QV_ZPLocation() { platform::HttpClient::shared().cancelAll(this); }

void QV_ZPLocation::applyDeviceSettings() {
    const auto& settings = BuildSettings::shared();
    platform::LocationDeviceSettings device;
    const auto enabled = settings.value("locationServicesEnabled");
    // A setting that is absent or no boolean counts as location services switched off.
    device.servicesEnabled = enabled.is_boolean() && enabled.get<bool>();
    const auto status = ZPInteger(settings.value("locationAuthorizationStatus"));
    // The range check comes before the cast, so a number outside the enum leaves the device's
    // default status in place.
    if (status >= 0 && status <= static_cast<int>(platform::LocationAuthorizationStatus::AuthorizedWhenInUse))
        device.authorizationStatus = static_cast<platform::LocationAuthorizationStatus>(status);
    const auto position = settings.value("locationPosition");
    if (position.is_object())
        device.position = platform::LocationCoordinate{ZPReal(ZPEntry(position, "latitude")),
                                                       ZPReal(ZPEntry(position, "longitude"))};
    platform::LocationService::configure(device);
    platform::Geocoder::setServiceUrl(settings.string("geocoderBaseUrl"));
}

bool QV_ZPLocation::locatesByAddressWhenRefused() {
    const auto allowed = BuildSettings::shared().value("locateByAddressWhenRefused");
    return allowed.is_boolean() && allowed.get<bool>();
}

void QV_ZPLocation::locationStart() {
    chainLookedUpByAddress_ = false;
    // weak_from_this() is still empty inside the constructor, so the manager gets its delegate
    // here, and before the updates start so that no callback is missed.
    location->delegate = weak_from_this();
    location->startUpdatingLocation();
    location->stopUpdatingHeading();
}

void QV_ZPLocation::didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations) {
    // Of several positions in one batch the last is used; an empty batch changes nothing and the
    // updates go on.
    if (!locations.empty()) getAddressInfo(locations.back());
}

// The updates stop: one error, at most one lookup.
void QV_ZPLocation::didFailWithError(platform::LocationManager&, const platform::LocationError& error) {
    location->stopUpdatingLocation();
    // A refusal ends the chain without a call to the delegate unless the setting permits the
    // lookup. Any other error code goes on to the IP lookup.
    if (error.code == platform::LocationErrorCode::Denied && !locatesByAddressWhenRefused()) {
        ZPLOG_INFO("location: no fix ({}); access refused, not locating by address", error.message);
        return;
    }
    ZPLOG_INFO("location: no fix ({}); locating by address", error.message);
    locateByAddressOnce();
}

void QV_ZPLocation::locateByAddressOnce() {
    if (chainLookedUpByAddress_) return;
    // Set before the lookup starts, so a further error in the same chain finds it taken;
    // locationStart() clears it again.
    chainLookedUpByAddress_ = true;
    getLocationWithIp();
}

void QV_ZPLocation::rememberCountry() const {
    // Without a country code the value stored earlier stays in the defaults.
    if (countryCode) platform::UserDefaults::standard().set("kISOcountryCode", *countryCode);
}

// Works on cityName, so callers must set that first. Without a city the id is cleared, so that no
// id of an earlier city is reported beside a missing name, while the stored "kCityId" keeps its
// old value.
void QV_ZPLocation::takeWebCity() {
    if (!cityName) {
        cityId.reset();
        return;
    }
    cityId = locationCityIdOf(*cityName);
    platform::UserDefaults::standard().set("kCityId", *cityId);
}

void QV_ZPLocation::getAddressInfo(const platform::Location& fix) {
    // Must come before reverseGeocode(), which uses the geocoder without checking that there is
    // one.
    if (!geocoder) geocoder = std::make_shared<platform::Geocoder>();
    reverseGeocode(fix);
    location->stopUpdatingLocation();
}

void QV_ZPLocation::reverseGeocode(const platform::Location& fix) {
    geocoder->reverseGeocodeLocation(fix, [weak = weak_from_this(), fix](const auto& placemarks, const auto& error) {
        auto self = weak.lock();
        if (!self) return;
        // An error ends the chain here with nothing reported; only an answer without placemarks
        // moves on to the web geocoder.
        if (error) {
            ZPLOG_INFO("location: the geocoder failed ({}); no place", error->message);
            return;
        }
        if (placemarks.empty()) return self->reverseGeocodeWithGoogleapi(fix);
        const platform::Placemark& place = placemarks.front();
        // The region stands in where the placemark has no locality, and the id is then looked up
        // for the region's name.
        if (const auto& city = place.locality ? place.locality : place.administrativeArea) {
            self->cityName = city;
            self->cityId = locationCityIdOf(*city);
        }
        self->countryCode = place.isoCountryCode;
        self->rememberCountry();
        const auto& entries = place.addressDictionary;
        const auto name = entries.find("Name");
        const auto state = entries.find("State");
        // The street is the "Name" entry with the country and state names taken out. With country
        // "中国", state "广东省", city "深圳市" and name "中国广东省深南大道1号", the street is "深南大道1号" and the
        // address "深圳市深南大道1号".
        std::string street = withoutEvery(name == entries.end() ? "" : name->second, place.country.value_or(""));
        if (state != entries.end()) street = withoutEvery(street, state->second);
        self->address = self->cityName.value_or("") + street;
        self->reportPlace(fix.coordinate.latitude, fix.coordinate.longitude);
    });
}

void QV_ZPLocation::reverseGeocodeWithGoogleapi(const platform::Location& fix) {
    // Latitude goes first, and both numbers are written with six decimals, so 22.5 becomes
    // "22.500000".
    const std::string address =
        platform::locationServiceAddress(BuildSettings::shared().string("webGeocoderBaseUrl"),
                                         fmt::format("/maps/api/geocode/json?latlng={:f},{:f}&sensor=true",
                                                     fix.coordinate.latitude, fix.coordinate.longitude));
    if (!locationServiceMayBeAsked(address, "web geocoder")) return getLocationWithIp();
    auto request = platform::HttpRequest::get(address);
    request.owner = this;
    platform::HttpClient::shared().start(std::move(request), [weak = weak_from_this(), fix](const auto& response) {
        auto self = weak.lock();
        if (!self) return;
        const auto reply = webServiceObject(response);
        const auto& results = ZPValueIn(reply, "results");
        // One test covers a failed request, a status other than "OK" and an empty result list;
        // each leads to the IP lookup.
        if (ZPValueIn(reply, "status") != "OK" || !results.is_array() || results.empty()) {
            ZPLOG_INFO("location: the web geocoder found no place (HTTP {}); locating by address", response.status);
            return self->getLocationWithIp();
        }
        const auto& result = results.front();
        const auto& components = ZPValueIn(result, "address_components");
        if (const auto* country = firstComponentOfType(components, "country"))
            self->countryCode = ZPText(ZPEntry(*country, "short_name"));
        self->rememberCountry();
        // The city; its region only where the answer names no city.
        const auto* city = firstComponentOfType(components, "locality");
        if (!city) city = firstComponentOfType(components, "administrative_area_level_1");
        if (city) self->cityName = ZPText(ZPEntry(*city, "long_name"));
        // Has to follow the assignment of cityName, from which it derives the id.
        self->takeWebCity();
        self->address = ZPText(ZPEntry(result, "formatted_address"));
        self->reportPlace(fix.coordinate.latitude, fix.coordinate.longitude);
    });
}

// Arms a timer of its own beside the request's time-out; the shared Lookup record lets only the
// first of the two callbacks act. An object reply goes to takeIpReply(), while a failure goes to
// the delegate's getLocationError() and leaves the place fields untouched.
void QV_ZPLocation::getLocationWithIp() {
    const std::string address =
        platform::locationServiceAddress(BuildSettings::shared().string("ipLocationBaseUrl"), "/geo");
    if (!locationServiceMayBeAsked(address, "IP-location service")) {
        // Told later, as a failed request would be.
        platform::RunLoop::main().post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate.lock()) d->getLocationError(*self, "the IP-location service is not usable");
        });
        return;
    }
    auto request = platform::HttpRequest::get(address);
    request.timeout = kIpLookupTimeout;
    request.owner = this;
    // The time-out runs on the loop's clock too; whichever comes first ends
    // the lookup.
    struct Lookup {
        platform::HttpRequestId id = 0;
        platform::TimerRef timeout;
        bool ended = false;
    };
    auto lookup = std::make_shared<Lookup>();
    lookup->id = platform::HttpClient::shared().start(std::move(request), [weak = weak_from_this(),
                                                                          lookup](const auto& response) {
        if (lookup->ended) return;
        lookup->ended = true;
        // The timer does not exist yet if the response arrives while start() is still running.
        if (lookup->timeout) lookup->timeout->invalidate();
        auto self = weak.lock();
        if (!self) return;
        const auto reply = webServiceObject(response);
        if (reply.is_object()) return self->takeIpReply(reply);
        // The most specific cause wins: a transport error's own message, then a successful reply
        // with an unusable body, then the bare status, such as "HTTP 503".
        const std::string error = response.error != platform::HttpError::None ? response.errorMessage
                                  : response.isSuccess() ? std::string("the reply is no JSON object")
                                                         : fmt::format("HTTP {}", response.status);
        ZPLOG_INFO("location: locating by address failed: {}", error);
        if (auto d = self->delegate.lock()) d->getLocationError(*self, error);
    });
    // The request may already have completed inside start(); a timer armed now would have nothing
    // left to end.
    if (lookup->ended) return;
    lookup->timeout = platform::RunLoop::main().postAfter(kIpLookupTimeout, [weak = weak_from_this(), lookup] {
        if (lookup->ended) return;
        // Set before the cancel, so that the response callback returns at once should cancelling
        // invoke it.
        lookup->ended = true;
        platform::HttpClient::shared().cancel(lookup->id);
        auto self = weak.lock();
        if (!self) return;
        ZPLOG_INFO("location: locating by address timed out");
        if (auto d = self->delegate.lock()) d->getLocationError(*self, "the IP lookup timed out");
    });
}

// Overwrites all four place fields, so a key the reply lacks clears its field instead of keeping
// an earlier source's value; the address is the exception and becomes an empty text.
void QV_ZPLocation::takeIpReply(const nlohmann::json& reply) {
    countryCode = ipReplyText(reply, "country");
    rememberCountry();
    const auto city = ipReplyText(reply, "city");
    const auto region = ipReplyText(reply, "region");
    cityName = city;
    takeWebCity();
    address = region.value_or("") + city.value_or("");
    // "latitude,longitude"; without a comma there is no position.
    const std::string loc = ipReplyText(reply, "loc").value_or("");
    const auto comma = loc.find(',');
    double latitude = 0;
    double longitude = 0;
    // "22.54,114.06" is split into 22.54 and 114.06. Each half is wrapped as a JSON string because
    // ZPReal() reads JSON values. Without a comma both stay 0, and the place is still reported, at
    // 0, 0.
    if (comma != std::string::npos) {
        const nlohmann::json before = loc.substr(0, comma);
        const nlohmann::json after = loc.substr(comma + 1);
        latitude = ZPReal(&before);
        longitude = ZPReal(&after);
    }
    reportPlace(latitude, longitude);
    if (auto d = delegate.lock()) d->getLocationWithIp(*this, reply);
}

void QV_ZPLocation::reportPlace(double latitude, double longitude) {
    // The delegate is held weakly; once it is gone the place is dropped, though the fields keep
    // it.
    if (auto d = delegate.lock()) d->location(*this, countryCode, cityName, cityId, address, latitude, longitude);
}
