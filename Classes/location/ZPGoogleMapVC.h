#pragma once

#include "LocationService.h"
#include "MapViews.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPMapData.h"
#include "ZPPlaceMarkModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class ZPNearMarkCell;

// The location screen on the second map service, opened instead of the
// first one's when the user's map setting asks for it. The map fills the
// screen and everything else lies on it.
//
// Pick mode (locationType 0, isSend): a fixed pin marks the map's centre;
// every camera move asks the geocoder for the centre's street, and the one
// place row shows the newest answer (the street and the city; an answer to
// an older question is dropped). The device's fix and the camera coming to
// rest give the centre that Send packs, with the street and a picture of
// the map around the pin, into a ZPMapData for didSelect, called on the
// next run-loop turn, at most once; then the screen closes.
//
// Show mode (locationType 2): the first of `locations` as a marker, the
// place text (placeNames) in a white panel with the button that offers the
// installed navigation apps, and a button that brings the camera back.
//
// Create, set the entry fields, init(), push. Main thread only.
class ZPGoogleMapVC : public TGBaseViewController,
                      public platform::GMSMapViewDelegate,
                      public platform::LocationManagerDelegate,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate {
public:
    static constexpr int kLocationTypePick = 0;
    static constexpr int kLocationTypeShow = 2;
    // Where the camera starts without a position of the opener's.
    static constexpr double kDefaultLatitude = 22.290664;
    static constexpr double kDefaultLongitude = 114.195304;
    static constexpr double kZoom = 14;
    static constexpr const char* kPinImage = "position";
    static constexpr const char* kLocateImage = "ic_greeting_checked";
    static constexpr const char* kBackImage = "map_back";
    static constexpr const char* kNavigationImage = "adress_navigation";

    ZPGoogleMapVC();
    ~ZPGoogleMapVC() override;

    void init();

    // ---- set by the opener before init()
    int locationType = kLocationTypePick;
    bool isSend = false;
    // Pick mode: the centre that Send uses, 0, 0 until one is known. A
    // latitude other than 0 also places the starting camera.
    double latitude = 0;
    double longitude = 0;
    // The street of the newest geocoding answer (empty at the start).
    std::string address;
    // Show mode: the place text of the panel, and the places (the first
    // one is shown).
    std::string placeNames;
    std::vector<ZPMapData> locations;
    // The result, once.
    std::function<void(const ZPMapData& place)> didSelect;

    // ---- the screen's parts
    std::shared_ptr<platform::GMSMapView> gooMapView;
    std::shared_ptr<platform::LocationManager> locationManager;
    // The place list's rows (at most one).
    std::vector<ZPPlaceMarkModel> nearMarkArray;
    // The chosen row's place, when one was tapped.
    std::optional<ZPPlaceMarkModel> model;
    std::shared_ptr<ZPNearMarkCell> lastCell;
    std::shared_ptr<platform::Button> sendButton;
    // Pick mode: the button that only says locating runs; show mode: the one
    // that brings the camera back to the place.
    std::shared_ptr<platform::Button> locateButton;
    std::shared_ptr<platform::ImageView> centrePin;
    std::shared_ptr<platform::TableView> placeList;
    std::shared_ptr<platform::Label> placeLabel;
    std::shared_ptr<platform::Button> navigationButton;

    // Send: the picture, the place, the call, the way out.
    void sendLocation();
    // The map's picture around the centre pin: the screen's width by its
    // width / 2.2 points, one pixel a point (null when nothing can be drawn).
    platform::ImageRef mapSnapshot();
    // Show mode: the camera back on the place.
    void recentre();
    // The sheet of the navigation apps for the shown place.
    void showNavigationSheet();

    // ---- GMSMapViewDelegate
    void mapViewDidChangeCameraPosition(platform::GMSMapView& mapView,
                                        const platform::GMSCameraPosition& position) override;
    void mapViewIdleAtCameraPosition(platform::GMSMapView& mapView, const platform::GMSCameraPosition& position) override;
    // ---- LocationManagerDelegate
    void didUpdateLocations(platform::LocationManager& manager, const std::vector<platform::Location>& locations) override;
    void didChangeAuthorization(platform::LocationManager& manager, platform::LocationAuthorizationStatus status) override;
    // ---- the place list
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    void actionQuit() override;

private:
    bool isShowMode() const { return locationType == kLocationTypeShow; }
    void buildMap();
    void addPickControls();
    void addShowControls();
    void startLocating();
    void geocodeAnswered(uint64_t question, const platform::GMSReverseGeocodeResponse& response);

    int selIndex_ = -1;
    std::shared_ptr<platform::GMSGeocoder> geocoder_;
    // The newest geocoding question; answers to others are dropped.
    uint64_t geocodeQuestion_ = 0;
    bool sent_ = false;
};
