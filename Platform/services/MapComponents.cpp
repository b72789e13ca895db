#include "MapComponents.h"

#include "Log.h"
#include "RunLoop.h"

namespace platform {

// ---- BMKLocationService

class BMKLocationService::Relay : public LocationManagerDelegate {
public:
    explicit Relay(BMKLocationService* owner) : owner_(owner) {}
    void detach() { owner_ = nullptr; }
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
        if (!owner_ || locations.empty())
            return;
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
    userLocation_.updating = false;
    if (manager_)
        manager_->stopUpdatingLocation();
}

// ---- BMKGeoCodeSearch

BMKGeoCodeSearch::BMKGeoCodeSearch() : geocoder_(std::make_unique<Geocoder>()), alive_(std::make_shared<bool>(true)) {}

BMKGeoCodeSearch::~BMKGeoCodeSearch() { *alive_ = false; }

bool BMKGeoCodeSearch::reverseGeoCode(const BMKReverseGeoCodeOption& option) {
    if (Geocoder::serviceUrl().empty()) {
        ZPLOG_WARN("reverse geocode: no geocoding service");
        return false;
    }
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
            if (error)
                code = BMK_SEARCH_NETWOKR_ERROR;
            else if (placemarks.empty())
                code = BMK_SEARCH_RESULT_NOT_FOUND;
            for (const auto& p : placemarks) {
                BMKPoiInfo poi;
                poi.name = p.name.value_or("");
                poi.city = p.locality.value_or("");
                poi.address = p.administrativeArea.value_or("");
                if (p.locality && *p.locality != poi.address)
                    poi.address += *p.locality;
                poi.pt = p.coordinate;
                result.poiList.push_back(std::move(poi));
            }
            if (!placemarks.empty()) {
                const auto& first = placemarks.front();
                result.address = first.administrativeArea.value_or("");
                if (first.locality && *first.locality != result.address)
                    result.address += *first.locality;
                if (first.name && *first.name != first.locality.value_or(""))
                    result.address += *first.name;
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
