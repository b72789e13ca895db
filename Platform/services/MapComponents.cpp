/*
 * Turns the platform's location and geocoding services into the callbacks of two map components.
 * Fixes run from LocationManager through a Relay into the service's stored position and on to its
 * delegate; geocoder answers are rebuilt as each component's own result types and handed to a
 * delegate or a handler. Delegates are held weakly and looked up when an answer comes, so one that
 * has gone is skipped. The location service and the search also guard against answers that come
 * after their own end.
 */
#include "MapComponents.h"

#include "DeviceInfo.h"
#include "Log.h"
#include "RunLoop.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// An address from its parts, larger first, in the person's language: Chinese
// and Japanese run them together ("广东省深圳市前海湾广场"), other languages
// part them with ", ". A missing or empty part, and one that repeats the
// part before it (a city that is its own province), are left out.
std::string mapAddressLine(const std::vector<std::optional<std::string>>& parts) {
    const std::string language = DeviceInfo::preferredLanguage();
    const bool together = language.rfind("zh", 0) == 0 || language.rfind("ja", 0) == 0;
    std::string line, last;
    for (const auto& part : parts) {
        // last holds the last part kept, so a gap between two equal parts does not hide the
        // repeat: "Shanghai", missing, "Shanghai", "Bund" gives "Shanghai, Bund". Equal parts with
        // a different one between them both stay.
        if (!part || part->empty() || *part == last)
            continue;
        if (!line.empty() && !together)
            line += ", ";
        line += *part;
        last = *part;
    }
    return line;
}

} // namespace

// ---- BMKLocationService

class BMKLocationService::Relay : public LocationManagerDelegate {
public:
    explicit Relay(BMKLocationService* owner) : owner_(owner) {}
    // After this both callbacks return at once, so a relay that something still holds cannot reach
    // the destroyed service.
    void detach() { owner_ = nullptr; }
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
        if (!owner_ || locations.empty())
            return;
        // Only the last fix of a batch is kept. It is stored before the delegate runs, so
        // userLocation() already agrees with what the delegate is told.
        owner_->userLocation_.location = locations.back();
        if (auto d = owner_->delegate.lock())
            d->didUpdateBMKUserLocation(owner_->userLocation_);
    }
    void didFailWithError(LocationManager&, const LocationError& error) override {
        if (!owner_)
            return;
        if (auto d = owner_->delegate.lock())
            d->didFailToLocateUserWithError(error);
    }

private:
    BMKLocationService* owner_;
};

BMKLocationService::BMKLocationService() : relay_(std::make_shared<Relay>(this)) {}

BMKLocationService::~BMKLocationService() {
    // Detaching comes first, so that nothing the stop sets off can call back into a half-destroyed
    // service.
    relay_->detach();
    if (manager_)
        manager_->stopUpdatingLocation();
}

void BMKLocationService::startUserLocationService() {
    if (!manager_) {
        manager_ = std::make_shared<LocationManager>();
        manager_->delegate = relay_;
    }
    userLocation_.updating = true;
    manager_->requestWhenInUseAuthorization();
    manager_->startUpdatingLocation();
}

void BMKLocationService::stopUserLocationService() {
    // The last fix stays readable through userLocation(); only the flag changes.
    userLocation_.updating = false;
    if (manager_)
        manager_->stopUpdatingLocation();
}

// ---- BMKGeoCodeSearch

BMKGeoCodeSearch::BMKGeoCodeSearch() : geocoder_(std::make_unique<Geocoder>()), alive_(std::make_shared<bool>(true)) {}

BMKGeoCodeSearch::~BMKGeoCodeSearch() { *alive_ = false; }

bool BMKGeoCodeSearch::reverseGeoCode(const BMKReverseGeoCodeOption& option) {
    // false means no request and no delegate call; after true, failures reach the delegate as a
    // code.
    if (Geocoder::serviceUrl().empty()) {
        ZPLOG_WARN("reverse geocode: no geocoding service");
        return false;
    }
    // The callback holds the flag weakly and tests it before touching this: once the search is
    // destroyed the lock fails or the flag reads false, and the answer is dropped.
    std::weak_ptr<bool> alive = alive_;
    const LocationCoordinate point = option.reverseGeoPoint;
    geocoder_->reverseGeocodeLocation(
        Location{point, 0}, [this, alive, point](const std::vector<Placemark>& placemarks,
                                                 const std::optional<LocationError>& error) {
            auto live = alive.lock();
            if (!live || !*live)
                return;
            BMKReverseGeoCodeResult result;
            result.location = point;
            int code = BMK_SEARCH_NO_ERROR;
            // An error outranks an empty list, so a failed request without placemarks reports 4,
            // not 2.
            if (error)
                code = BMK_SEARCH_NETWOKR_ERROR;
            else if (placemarks.empty())
                code = BMK_SEARCH_RESULT_NOT_FOUND;
            for (const auto& p : placemarks) {
                BMKPoiInfo poi;
                poi.name = p.name.value_or("");
                poi.city = p.locality.value_or("");
                poi.address = mapAddressLine({p.administrativeArea, p.locality});
                poi.pt = p.coordinate;
                result.poiList.push_back(std::move(poi));
            }
            if (!placemarks.empty()) {
                const auto& first = placemarks.front();
                // The result's address takes in the first place's name, while a POI's address
                // stops at the city and leaves the name to its own field.
                result.address = mapAddressLine({first.administrativeArea, first.locality, first.name});
            }
            if (auto d = delegate.lock())
                d->onGetReverseGeoCodeResult(*this, result, code);
        });
    return true;
}

// ---- GMSGeocoder

std::shared_ptr<GMSGeocoder> GMSGeocoder::geocoder() { return std::make_shared<GMSGeocoder>(); }

GMSGeocoder::GMSGeocoder() : geocoder_(std::make_unique<Geocoder>()) {}
GMSGeocoder::~GMSGeocoder() = default;

void GMSGeocoder::reverseGeocodeCoordinate(LocationCoordinate coordinate, Handler handler) {
    geocoder_->reverseGeocodeLocation(
        Location{coordinate, 0},
        [handler = std::move(handler)](const std::vector<Placemark>& placemarks,
                                       const std::optional<LocationError>& error) {
            GMSReverseGeocodeResponse response;
            // results stays missing on an error as well as on an empty answer, so firstResult()
            // gives null for both and the handler has to look at error to tell them apart.
            if (!error && !placemarks.empty()) {
                response.results.emplace();
                for (const auto& p : placemarks) {
                    GMSAddress a;
                    a.coordinate = p.coordinate;
                    a.thoroughfare = p.name;
                    a.locality = p.locality;
                    a.administrativeArea = p.administrativeArea;
                    a.country = p.country;
                    response.results->push_back(std::move(a));
                }
            }
            if (handler)
                handler(response, error);
        });
}

} // namespace platform
