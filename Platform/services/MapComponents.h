#pragma once

#include "Geocoder.h"
#include "LocationService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

// The non-visual parts of the two map components the location screens use:
// the first (BMK...: location service, reverse geocode search, point
// annotations) and the second (GMS...: camera positions, the geocoder).
// Their map views are in views/MapViews.h. Coordinates pass unchanged
// (degrees, WGS 84). Main thread only; every answer comes later on the main
// run loop.

// ---- The first component

struct BMKCoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct BMKCoordinateRegion {
    LocationCoordinate center;
    BMKCoordinateSpan span;
};

// What the map shows now: the coordinate at its centre and its zoom level.
struct BMKMapStatus {
    LocationCoordinate targetGeoPt;
    double fLevel = 0;
};

// What a map view can show a view for. The texts come back as they were set.
class BMKAnnotation {
public:
    virtual ~BMKAnnotation() = default;
    virtual LocationCoordinate coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

class BMKPointAnnotation : public BMKAnnotation {
public:
    LocationCoordinate coordinate() const override { return coordinate_; }
    void setCoordinate(LocationCoordinate c) { coordinate_ = c; }
    std::string title() const override { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string s) { subtitle_ = std::move(s); }

private:
    LocationCoordinate coordinate_;
    std::string title_;
    std::string subtitle_;
};

// The user's position as the location service found it; `location` is
// missing until a fix arrived.
struct BMKUserLocation {
    std::optional<Location> location;
    bool updating = false;
};

class BMKLocationService;

class BMKLocationServiceDelegate {
public:
    virtual ~BMKLocationServiceDelegate() = default;
    virtual void didUpdateBMKUserLocation(const BMKUserLocation& userLocation) { (void)userLocation; }
    virtual void didFailToLocateUserWithError(const LocationError& error) { (void)error; }
};

// Follows the device's position (LocationManager) and reports every fix to
// its delegate until stopped.
class BMKLocationService {
public:
    BMKLocationService();
    ~BMKLocationService();
    BMKLocationService(const BMKLocationService&) = delete;
    BMKLocationService& operator=(const BMKLocationService&) = delete;

    std::weak_ptr<BMKLocationServiceDelegate> delegate;
    // Metres; the desktop's one position has one accuracy.
    double desiredAccuracy = -1;

    void startUserLocationService();
    void stopUserLocationService();
    const BMKUserLocation& userLocation() const { return userLocation_; }

private:
    class Relay;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<LocationManager> manager_;
    BMKUserLocation userLocation_;
};

struct BMKReverseGeoCodeOption {
    LocationCoordinate reverseGeoPoint;
};

struct BMKPoiInfo {
    std::string name;
    std::string address;
    std::string city;
    LocationCoordinate pt;
};

struct BMKReverseGeoCodeResult {
    std::string address;
    LocationCoordinate location;
    std::vector<BMKPoiInfo> poiList;
};

// Error codes of the search's answer.
inline constexpr int BMK_SEARCH_NO_ERROR = 0;
inline constexpr int BMK_SEARCH_RESULT_NOT_FOUND = 2;
inline constexpr int BMK_SEARCH_NETWOKR_ERROR = 4;

class BMKGeoCodeSearch;

class BMKGeoCodeSearchDelegate {
public:
    virtual ~BMKGeoCodeSearchDelegate() = default;
    virtual void onGetReverseGeoCodeResult(BMKGeoCodeSearch& searcher, const BMKReverseGeoCodeResult& result,
                                           int errorCode) {
        (void)searcher, (void)result, (void)errorCode;
    }
};

// Reverse geocoding over the platform geocoder: one answer per request,
// the nearest place's name as the address and every place found as a POI.
class BMKGeoCodeSearch {
public:
    BMKGeoCodeSearch();
    ~BMKGeoCodeSearch();
    BMKGeoCodeSearch(const BMKGeoCodeSearch&) = delete;
    BMKGeoCodeSearch& operator=(const BMKGeoCodeSearch&) = delete;

    std::weak_ptr<BMKGeoCodeSearchDelegate> delegate;
    // Whether the request went out.
    bool reverseGeoCode(const BMKReverseGeoCodeOption& option);

private:
    std::unique_ptr<Geocoder> geocoder_;
    std::shared_ptr<bool> alive_;
};

// ---- The second component

struct GMSCameraPosition {
    LocationCoordinate target;
    double zoom = 0;
    static GMSCameraPosition cameraWithLatitude(double latitude, double longitude, double zoom) {
        return {{latitude, longitude}, zoom};
    }
};

struct GMSAddress {
    LocationCoordinate coordinate;
    std::optional<std::string> thoroughfare;
    std::optional<std::string> locality;
    std::optional<std::string> administrativeArea;
    std::optional<std::string> country;
};

struct GMSReverseGeocodeResponse {
    // Missing when nothing was found.
    std::optional<std::vector<GMSAddress>> results;
    const GMSAddress* firstResult() const { return results && !results->empty() ? &results->front() : nullptr; }
};

// Reverse geocoding over the platform geocoder; the handler gets the
// response (or an error) on the main run loop.
class GMSGeocoder {
public:
    using Handler = std::function<void(const GMSReverseGeocodeResponse& response,
                                       const std::optional<LocationError>& error)>;
    static std::shared_ptr<GMSGeocoder> geocoder();
    GMSGeocoder();
    ~GMSGeocoder();
    void reverseGeocodeCoordinate(LocationCoordinate coordinate, Handler handler);

private:
    std::unique_ptr<Geocoder> geocoder_;
};

// ---- The platform's maps

// A place as the platform's maps take it: its placemark (whose name is the
// street) and the name shown for it.
struct MapItem {
    Placemark placemark;
    std::optional<std::string> name;
};

} // namespace platform
