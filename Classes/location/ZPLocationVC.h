#pragma once

#include "MapComponents.h"
#include "MapViews.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPMapData.h"
#include "ZPNearMarkCell.h"
#include "ZPPlaceMarkModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Image;
class ImageView;
class Label;
} // namespace platform

// The location screen on the first map service, in two modes chosen by its
// opener before init():
// - pick (locationType other than 2, isSend for the Send button): the map
//   starts at the device's position; a fixed pin marks its centre; every
//   change of the map's region reverse-geocodes the centre and lists the
//   places around it; Send hands the chosen place (or the centre with its
//   address) with a snapshot of the map in the user's tmp folder to
//   didSelect on a later turn of the main loop, and closes;
// - show (locationType 2): `locations` as pins, the first one in focus,
//   `placeNames` in a panel at the bottom, and a button that offers the
//   navigation apps installed (their URL schemes) and the desktop's maps
//   (a "geo:" address).
// Main thread only.
class ZPLocationVC : public TGBaseViewController,
                     public platform::BMKMapViewDelegate,
                     public platform::BMKLocationServiceDelegate,
                     public platform::BMKGeoCodeSearchDelegate,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate {
public:
    static constexpr uint64_t kLocationTypePick = 0;
    static constexpr uint64_t kLocationTypeShow = 2;
    // "Centre on P": a region of this span around P (the single-precision
    // 0.0001 the map service takes).
    static constexpr double kCentreSpan = static_cast<double>(0.0001f);
    static constexpr double kMapZoomLevel = 13;
    static constexpr double kMapMinZoomLevel = 6;
    static constexpr double kPlaceListHeight = 200;
    static constexpr double kShowPanelHeight = 100;
    // The zoom control: two 30-point buttons, one above the other.
    static constexpr double kZoomControlWidth = 30;
    // The snapshot: the screen's width by width / 2.2 points, composited at
    // one pixel a point with the pin drawn 40 x 80 over the centre.
    static constexpr double kSnapshotAspect = 2.2;
    static constexpr int kSnapshotPinWidth = 40;
    static constexpr int kSnapshotPinHeight = 80;
    static constexpr const char* kPinImage = "position";
    static constexpr const char* kRelocateImage = "ic_greeting_checked";
    static constexpr const char* kBackImage = "map_back";
    static constexpr const char* kNavigationImage = "adress_navigation";
    static constexpr const char* kPinReuseIdentifier = "myAnnotation";

    ZPLocationVC();
    ~ZPLocationVC() override;

    // Reads locationType and keeps the locations given; builds the view.
    void init();

    // ---- set by the opener before init()
    uint64_t locationType = kLocationTypePick;
    // Pick mode: the centre; starts at 0, 0.
    double latitude = 0;
    double longitude = 0;
    // The address of the centre; starts as the API client's address.
    std::string address;
    // Show mode: the panel's text and the places to pin (the first is the
    // focus).
    std::string placeNames;
    std::vector<ZPMapData> locations;
    // The result receiver: called once at most, on a later loop turn.
    std::function<void(const ZPMapData& place)> didSelect;
    bool isSend = false;

    // ---- the screen's parts
    std::shared_ptr<platform::Button> sendButton;
    // The chosen place, once there is one.
    std::optional<ZPPlaceMarkModel> model;
    // The row showing its check mark.
    std::shared_ptr<ZPNearMarkCell> lastCell;
    std::shared_ptr<platform::BMKMapView> mapView;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<platform::ImageView> centrePin;
    std::shared_ptr<platform::Button> relocateButton;
    std::shared_ptr<platform::Button> backButton;
    std::shared_ptr<platform::Label> placeLabel;
    std::shared_ptr<platform::Button> navigationButton;
    std::shared_ptr<platform::Button> recentreButton;
    // The zoom control over the map's right edge: one level in, one out.
    std::shared_ptr<platform::View> zoomControl;
    std::shared_ptr<platform::Button> zoomInButton;
    std::shared_ptr<platform::Button> zoomOutButton;
    const std::vector<ZPPlaceMarkModel>& nearMarkArray() const { return nearMarkArray_; }
    int selIndex() const { return selIndex_; }

    // ---- actions
    void sendLocation();
    void relocate();
    // Builds the zoom control with its bottom at `bottom`, its right edge
    // `right` points from the screen's.
    void buildZoomControl(double bottom, double right);
    void recentre();
    // The navigation sheet of show mode (ZPMapHandOff) for the first place,
    // the route from the user's position when the map or the API client
    // knows it.
    void showNavigationSheet();
    // The map's snapshot as Send writes it (null when the map is gone).
    std::shared_ptr<const platform::Image> snapshotImage() const;

    // ---- the screen's life
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void actionQuit() override;

    // ---- the map, the location service and the search
    void mapViewRegionDidChangeAnimated(platform::BMKMapView& mapView, bool animated) override;
    std::shared_ptr<platform::BMKAnnotationView>
    mapViewViewForAnnotation(platform::BMKMapView& mapView,
                             const std::shared_ptr<platform::BMKAnnotation>& annotation) override;
    void didUpdateBMKUserLocation(const platform::BMKUserLocation& userLocation) override;
    // No position on this device: says so, and looks up the places around
    // the given point or the map's middle, so that moving the map picks.
    void didFailToLocateUserWithError(const platform::LocationError& error) override;
    void onGetReverseGeoCodeResult(platform::BMKGeoCodeSearch& searcher,
                                   const platform::BMKReverseGeoCodeResult& result, int errorCode) override;

    // ---- the place list
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

protected:
    virtual std::string screenTitle() const;

private:
    bool showMode() const { return locationType == kLocationTypeShow; }
    std::shared_ptr<ZPLocationVC> self();
    void buildPickControls();
    void buildShowControls();
    void centreOn(platform::LocationCoordinate point);
    void addLocationAnnotations();
    void reverseGeocode(platform::LocationCoordinate point);

    std::unique_ptr<platform::BMKLocationService> locService_;
    std::unique_ptr<platform::BMKGeoCodeSearch> geocodesearch_;
    platform::BMKReverseGeoCodeOption reverseGeocodeOption_;
    int selIndex_ = 0;
    std::vector<ZPPlaceMarkModel> nearMarkArray_;
    std::vector<std::shared_ptr<platform::BMKAnnotation>> annotations_;
};
