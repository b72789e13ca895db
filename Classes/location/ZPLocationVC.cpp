/*
 * Drives a map screen that either lets the user pick a place to send or shows places handed to it.
 * init() builds the map and the controls of one mode; viewDidAppear() then pins the given places
 * or starts the location service. In pick mode a fix, a failure or a map move leads to
 * reverseGeocode(), whose answer fills the place list, sets the chosen model and reveals Send.
 * sendLocation() packs the chosen model, or else the map's centre, with a snapshot, and closes the
 * screen. Latitude and longitude both 0 stand for "no position yet".
 */
#include "ZPLocationVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Canvas.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPServer+Avatar.h"
#include "ZPMapHandOff.h"
#include "ZPMapPrepare.h"
#include "ZPServer.h"

#include <fmt/format.h>

using platform::LocationCoordinate;
using platform::Rect;

namespace {

// Tells the two header layouts apart by the status bar: a height of 44 gives a header of 88, while
// exactly 20 is not above the limit and gives 64. The button positions below use the same test, so
// change them together.
bool locationVCTall() { return platform::Screen::statusBarHeight() > 20; }
double locationVCHeaderHeight() { return locationVCTall() ? 88 : 64; }

// A place text that names nothing.
bool locationVCNoPlaceText(const std::string& text) { return text.empty() || text == "null" || text == "(null)"; }

LocationCoordinate locationVCCoordinateOf(const ZPMapData& place) {
    const auto [lat, lng] = place.coordinate2D();
    return {lat, lng};
}

} // namespace

// ---- ZPLocationVC

ZPLocationVC::ZPLocationVC() : TGBaseViewController(kScreenDefaults) {}

// Stops the service here too, for a screen that goes away without passing through actionQuit().
ZPLocationVC::~ZPLocationVC() {
    locations.clear();
    didSelect = nullptr;
    if (locService_) locService_->stopUserLocationService();
}

std::string ZPLocationVC::screenTitle() const { return localized("Quvo_ZPUserInfo_QuvoVC_Loation"); }

// Null while no shared_ptr owns the screen (its buttons then do nothing).
std::shared_ptr<ZPLocationVC> ZPLocationVC::self() {
    return std::static_pointer_cast<ZPLocationVC>(weak_from_this().lock());
}

// Needs a shared_ptr that already owns the screen: the build methods take weak pointers from
// self() once, and handlers built around an empty one would stay dead even if an owner came later.
// Set the mode, the place text and isSend before the call, because the controls are built from
// them here.
void ZPLocationVC::init() {
    setTitle(screenTitle());
    // Show mode has no header, so the map starts at the top and buildShowControls() adds its own
    // back button. The height is set ahead of createHeadAndFoot().
    qv_heightHeader = showMode() ? 0 : static_cast<int32_t>(locationVCHeaderHeight());
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    address = ZPServer::sharedServer().address;
    nearMarkArray_.clear();
    createHeadAndFoot();
    // Without a body no map is made and mapView stays null, which is why the later methods test it
    // before use.
    if (!qv_tableBody) return;
    const Rect body = qv_tableBody->bounds();
    // Must stay ahead of the creation of the map view.
    ZPMapPrepare();
    mapView = std::make_shared<platform::BMKMapView>(Rect(0, 0, body.width(), body.height()));
    mapView->setZoomLevel(kMapZoomLevel);
    mapView->setMinZoomLevel(kMapMinZoomLevel);
    mapView->setShowsUserLocation(true);
    qv_tableBody->addSubview(mapView);
    if (showMode()) buildShowControls();
    else buildPickControls();
    const double h = platform::Screen::height();
    qv_tableBody->setContentSize(platform::Size(0, h - locationVCHeaderHeight()));
}

void ZPLocationVC::buildPickControls() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // The handlers hold the screen weakly. The screen owns the buttons and the buttons own their
    // handlers, so a strong pointer here would form a cycle and the screen would never be freed.
    std::weak_ptr<ZPLocationVC> weak = self();
    if (isSend && qv_tableHeader) {
        sendButton = UIFactory::QV_create_QVCommonButton(localized("ZP_Send"), [weak](platform::Control&) {
            if (auto me = weak.lock()) me->sendLocation();
        });
        sendButton->setFrame(Rect(w - 60, locationVCTall() ? 54 : 30, 60, 24));
        // With no background picture in either state, just the green title shows on the header.
        sendButton->setBackgroundImage(nullptr, platform::ControlState::Normal);
        sendButton->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
        sendButton->setTitleColor(platform::Color::fromRgb(0x00FF00));
        // Hidden until onGetReverseGeoCodeResult() has run once, so that nothing can be sent
        // before the geocoder has replied.
        sendButton->setHidden(true);
        qv_tableHeader->addSubview(sendButton);
    }
    relocateButton = std::make_shared<platform::Button>(Rect(w - 50, h - 50, 30, 30));
    relocateButton->setImage(QV_SkinManage::imageNamed(kRelocateImage));
    relocateButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto me = weak.lock()) me->relocate();
    });
    view()->addSubview(relocateButton);
    centrePin = std::make_shared<platform::ImageView>(Rect((w - 30) / 2, (h - 64) / 2 + 24, 30, 50));
    centrePin->setImage(QV_SkinManage::imageNamed(kPinImage));
    // Lets touches pass through the pin, so a drag that begins on it still moves the map.
    centrePin->setUserInteractionEnabled(false);
    view()->addSubview(centrePin);
    tableView = std::make_shared<platform::TableView>(Rect(0, h - kPlaceListHeight, w, kPlaceListHeight),
                                                      platform::TableViewStyle::Plain);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(weak);
    tableView->setDelegate(weak);
    view()->addSubview(tableView);
    buildZoomControl(h - kPlaceListHeight - 20, 20);
}

// Here bottom is the y of the control's lower edge on the screen, while right is the gap to the
// screen's right edge. Two square buttons are stacked, so the control is twice as high as it is
// wide.
void ZPLocationVC::buildZoomControl(double bottom, double right) {
    const double w = platform::Screen::width();
    std::weak_ptr<ZPLocationVC> weak = self();
    zoomControl = std::make_shared<platform::View>(
        Rect(w - right - kZoomControlWidth, bottom - 2 * kZoomControlWidth, kZoomControlWidth, 2 * kZoomControlWidth));
    zoomControl->setBackgroundColor(platform::Color::whiteColor());
    // Half the width as the radius makes round ends; clipping keeps the square buttons inside that
    // shape.
    zoomControl->setCornerRadius(kZoomControlWidth / 2);
    zoomControl->setClipsToBounds(true);
    // The helper captures by reference because it is used only inside this method. The tap handler
    // outlives the method, so it takes its own copies of weak and in.
    auto make = [&](double y, const char* image, const char* key, bool in) {
        auto button = std::make_shared<platform::Button>(Rect(0, y, kZoomControlWidth, kZoomControlWidth));
        button->setImage(QV_SkinManage::imageNamed(image));
        button->setAccessibilityLabel(localized(key));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, in](platform::Control&) {
            auto me = weak.lock();
            if (!me || !me->mapView) return;
            if (in) me->mapView->zoomIn();
            else me->mapView->zoomOut();
        });
        zoomControl->addSubview(button);
        return button;
    };
    zoomInButton = make(0, "map_zoom_in", "ZP_MapZoomIn", true);
    zoomOutButton = make(kZoomControlWidth, "lose", "ZP_MapZoomOut", false);
    view()->addSubview(zoomControl);
}

void ZPLocationVC::buildShowControls() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    std::weak_ptr<ZPLocationVC> weak = self();
    backButton = std::make_shared<platform::Button>(Rect(15, locationVCTall() ? 50 : 26, 31, 31));
    backButton->setBackgroundImage(QV_SkinManage::imageNamed(kBackImage));
    backButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto me = weak.lock()) me->actionQuit();
    });
    view()->addSubview(backButton);
    auto panel = std::make_shared<platform::View>(Rect(0, h - kShowPanelHeight, w, kShowPanelHeight));
    panel->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(panel);
    placeLabel = std::make_shared<platform::Label>(Rect(20, 40, w - 120, 20));
    placeLabel->setText(placeNames);
    panel->addSubview(placeLabel);
    navigationButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        std::string(kNavigationImage), std::nullopt, [weak](platform::Control&) {
            if (auto me = weak.lock()) me->showNavigationSheet();
        });
    // The label runs from 20 to w - 100, so the button starts at w - 80 and leaves 20 points at
    // the right edge. At a width of 375 the label ends at 275 and the button covers 295 to 355.
    navigationButton->setFrame(Rect(placeLabel->frame().maxX() + 20, 20, 60, 60));
    panel->addSubview(navigationButton);
    recentreButton = std::make_shared<platform::Button>(Rect(w - 65, h - 150, 30, 30));
    recentreButton->setImage(QV_SkinManage::imageNamed(kRelocateImage));
    recentreButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto me = weak.lock()) me->recentre();
    });
    view()->addSubview(recentreButton);
    // Lines the zoom control up with the recentre button. On a 375 by 667 screen that button
    // covers x 310 to 340 from y 517 down; the control also ends at x 340, and its lower edge is
    // at 507, ten points higher.
    buildZoomControl(h - 150 - 10, 35);
}

// ---- appearing

void ZPLocationVC::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    if (!mapView) return;
    mapView->viewWillAppear();
    // Set on each appearance and taken away in viewWillDisappear(), so the map reports to this
    // screen only between the two. Keep the pair balanced: without the delegate, map moves no
    // longer update the centre or the place list.
    mapView->delegate = self();
}

void ZPLocationVC::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    if (!mapView) return;
    mapView->viewWillDisappear();
    mapView->delegate.reset();
}

void ZPLocationVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    if (!mapView) return;
    if (showMode()) {
        // An empty list leaves the map where it is, with no pin and the title from init().
        if (locations.empty()) return;
        centreOn(locationVCCoordinateOf(locations.front()));
        addLocationAnnotations();
        setTitle(locations.front().title);
        return;
    }
    // The service is made once and kept, but it is started on each appearance, because the first
    // fix or failure stops it.
    if (!locService_) {
        locService_ = std::make_unique<platform::BMKLocationService>();
        locService_->delegate = self();
        // The best the device gives.
        locService_->desiredAccuracy = -1;
    }
    locService_->startUserLocationService();
}

// Moves the map with animation to a fixed span around the point, fitted to the map's shape first.
// When the map reports the change in pick mode, mapViewRegionDidChangeAnimated() takes the new
// centre and geocodes it, just as after a drag.
void ZPLocationVC::centreOn(LocationCoordinate point) {
    if (!mapView) return;
    platform::BMKCoordinateRegion region;
    region.center = point;
    region.span = {kCentreSpan, kCentreSpan};
    mapView->setRegion(mapView->regionThatFits(region), true);
}

void ZPLocationVC::addLocationAnnotations() {
    for (const ZPMapData& place : locations) {
        auto pin = std::make_shared<platform::BMKPointAnnotation>();
        pin->setCoordinate(locationVCCoordinateOf(place));
        pin->setTitle(place.title);
        pin->setSubtitle(place.subtitle);
        annotations_.push_back(pin);
        mapView->addAnnotation(pin);
    }
}

std::shared_ptr<platform::BMKAnnotationView>
ZPLocationVC::mapViewViewForAnnotation(platform::BMKMapView&, const std::shared_ptr<platform::BMKAnnotation>& annotation) {
    // Null leaves annotations of other kinds to the map's own drawing.
    if (!std::dynamic_pointer_cast<platform::BMKPointAnnotation>(annotation)) return nullptr;
    auto pin = std::make_shared<platform::BMKPinAnnotationView>(annotation, kPinReuseIdentifier);
    pin->pinColor = platform::BMKPinAnnotationColorGreen;
    pin->animatesDrop = true;
    auto image = QV_SkinManage::imageNamed(kPinImage);
    // By default the view's middle lies on the coordinate, so it has to move up by half the
    // picture's height: a picture 50 points high gets an offset of -25.
    pin->setImage(image);
    // The pin's tip (the picture's bottom middle) stands on the place.
    if (image) pin->centerOffset = {0, -image->size().height / 2};
    return pin;
}

// ---- locating and geocoding

void ZPLocationVC::didUpdateBMKUserLocation(const platform::BMKUserLocation& userLocation) {
    LocationCoordinate point{latitude, longitude};
    // A position that is already set wins over the fix. Both values must be 0 to count as unset,
    // so latitude 0 with longitude 30 is kept as a real place on the equator.
    if (latitude == 0 && longitude == 0) {
        if (!userLocation.location) {
            AppDelegateHooks::shared().showAlert(localized("ZPLoc_StartLocNotice"));
            return;
        }
        point = userLocation.location->coordinate;
        latitude = point.latitude;
        longitude = point.longitude;
    }
    // One usable fix is enough. The early return above leaves the service running, so that a later
    // update can still bring a position.
    if (locService_) locService_->stopUserLocationService();
    centreOn(point);
    // The geocoder is created here or in didFailToLocateUserWithError(), whichever comes first.
    // Until then reverseGeocode() returns at once, so early map moves store the centre but ask
    // nothing.
    if (!geocodesearch_) {
        geocodesearch_ = std::make_unique<platform::BMKGeoCodeSearch>();
        geocodesearch_->delegate = self();
    }
    reverseGeocode(point);
}

void ZPLocationVC::didFailToLocateUserWithError(const platform::LocationError& error) {
    if (showMode()) return;
    ZPLOG_INFO("location screen: no position ({}); the places around the map's middle instead", error.message);
    if (locService_) locService_->stopUserLocationService();
    AppDelegateHooks::shared().showAlert(localized("ZPLoc_NoPositionMoveTheMap"));
    LocationCoordinate point{latitude, longitude};
    // With no known position the map's present middle is taken and the map need not move. With a
    // known one the map is brought there instead.
    if (latitude == 0 && longitude == 0) {
        if (!mapView) return;
        point = mapView->getMapStatus().targetGeoPt;
        latitude = point.latitude;
        longitude = point.longitude;
    } else {
        centreOn(point);
    }
    if (!geocodesearch_) {
        geocodesearch_ = std::make_unique<platform::BMKGeoCodeSearch>();
        geocodesearch_->delegate = self();
    }
    reverseGeocode(point);
}

void ZPLocationVC::reverseGeocode(LocationCoordinate point) {
    if (!geocodesearch_) return;
    reverseGeocodeOption_.reverseGeoPoint = point;
    // A request that is refused is only logged; the rows and the chosen model stay as they were.
    if (!geocodesearch_->reverseGeoCode(reverseGeocodeOption_))
        ZPLOG_INFO("location screen: the reverse geocoding did not go out");
}

void ZPLocationVC::mapViewRegionDidChangeAnimated(platform::BMKMapView& map, bool) {
    // In show mode the user may move the map freely; the shown place and its text must not follow.
    if (showMode()) return;
    const LocationCoordinate target = map.getMapStatus().targetGeoPt;
    latitude = target.latitude;
    longitude = target.longitude;
    reverseGeocode(target);
}

void ZPLocationVC::onGetReverseGeoCodeResult(platform::BMKGeoCodeSearch&, const platform::BMKReverseGeoCodeResult& result,
                                             int errorCode) {
    // The address and the Send button are handled before the error test, so a failed lookup still
    // lets the user send the centre. If the address is then empty and no model is chosen,
    // sendLocation() falls back on the server object's address.
    address = result.address;
    if (sendButton) sendButton->setHidden(false);
    if (errorCode != platform::BMK_SEARCH_NO_ERROR) return;
    nearMarkArray_.clear();
    for (const auto& poi : result.poiList) nearMarkArray_.push_back(ZPPlaceMarkModel::modelByBMKPoiInfo(poi));
    selIndex_ = 0;
    if (!nearMarkArray_.empty()) {
        // The first row gets the full address of the point before it is copied into model.
        // Reversing the two lines would leave the copy with the old address.
        nearMarkArray_.front().address = result.address;
        model = nearMarkArray_.front();
        if (locService_) locService_->stopUserLocationService();
    }
    // The remembered cell belongs to the old rows. With it dropped before the reload, cellForRow()
    // sets no row as selected until the next tap.
    lastCell.reset();
    if (tableView) tableView->reloadData();
}

// ---- the place list

int ZPLocationVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(nearMarkArray_.size()); }

std::shared_ptr<platform::TableViewCell> ZPLocationVC::cellForRow(platform::TableView& table,
                                                                  const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZPNearMarkCell>(table.dequeueReusableCell(ZPNearMarkCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ZPNearMarkCell>();
    // The cast turns a negative row into a huge number, so the single comparison with the size
    // rejects both ends of the range.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < nearMarkArray_.size()) cell->refreshWithModel(nearMarkArray_[row]);
    cell->setSelected(cell == lastCell);
    return cell;
}

void ZPLocationVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= nearMarkArray_.size()) return;
    if (locService_) locService_->stopUserLocationService();
    selIndex_ = indexPath.row;
    model = nearMarkArray_[row];
    // The table may have no cell for a row that is not on screen, hence the null test below. The
    // old cell loses its mark only if it is a different one, so tapping the same row twice keeps
    // it marked.
    auto cell = std::dynamic_pointer_cast<ZPNearMarkCell>(table.cellForRowAtIndexPath(indexPath));
    if (lastCell && lastCell != cell) lastCell->setSelected(false);
    if (cell) cell->setSelected(true);
    lastCell = cell;
    const ZPMapData place = ZPMapData::modelWithZPPlaceMarkModel(*model);
    centreOn(locationVCCoordinateOf(place));
    addLocationAnnotations();
    setTitle(place.title);
}

void ZPLocationVC::relocate() {
    // Reads the last fix that the service holds and does not start it again. Without a service or
    // a fix the user gets a notice and the map stays put.
    const auto& fix = locService_ ? locService_->userLocation().location : std::nullopt;
    if (!fix) {
        AppDelegateHooks::shared().showAlert(localized("ZPLoc_StartLocNotice"));
        return;
    }
    centreOn(fix->coordinate);
}

void ZPLocationVC::recentre() {
    if (!locations.empty()) centreOn(locationVCCoordinateOf(locations.front()));
}

// ---- Send

std::shared_ptr<const platform::Image> ZPLocationVC::snapshotImage() const {
    // A map outside the view tree gives no picture. sendLocation() takes the map out at its end,
    // so the snapshot has to come first.
    if (!mapView || !mapView->superview()) return nullptr;
    const double w = platform::Screen::width();
    const platform::Size size(w, w / kSnapshotAspect);
    // The map's tree as the screen shows it, shifted so that its middle
    // comes near the picture's.
    mapView->superview()->layoutIfNeeded();
    const auto drawnMap = mapView->renderToImage(platform::Screen::scale());
    platform::Canvas drawn(size, platform::Screen::scale());
    const double middle = mapView->frame().midY();
    if (drawnMap)
        drawn.drawImage(*drawnMap, Rect(0, size.height - middle - locationVCHeaderHeight(), mapView->bounds().width(),
                                        mapView->bounds().height()));
    const auto drawnImage = drawn.makeImage();
    // At one pixel a point, the pin over the middle.
    const int pw = static_cast<int>(size.width);
    const int ph = static_cast<int>(size.height);
    platform::Canvas composite(platform::Size(pw, ph), 1);
    if (drawnImage) composite.drawImage(*drawnImage, Rect(0, 0, pw, ph));
    if (auto pin = QV_SkinManage::imageNamed(kPinImage)) {
        const int left = (pw - kSnapshotPinWidth) / 2;
        // Counted from the bottom edge and turned into a top-down y below. At a height of 170 it
        // is 75, so the pin's lower edge lies at 170 - 75 = 95, ten pixels below the middle.
        const int bottomUp = ph / 2 - 10;
        composite.drawImage(*pin, Rect(left, ph - bottomUp - kSnapshotPinHeight, kSnapshotPinWidth, kSnapshotPinHeight));
    }
    return composite.makeImage();
}

void ZPLocationVC::sendLocation() {
    const std::string path = FileInfo::getUUIDFileName("jpg");
    // Mode 0700 opens the folder to its owner alone. It must exist before the picture is written.
    if (!path.empty()) platform::FileSystem::createDirectories(FileInfo::temporaryMediaFolder(), 0700);
    const auto picture = snapshotImage();
    // The tests run from left to right, so nothing is written without a path and a picture. A
    // failure is logged and does not hold back the place.
    if (path.empty() || !picture || !ZPServer::Avatars::QV_saveImageToFileWithImage(picture, path, false))
        ZPLOG_WARN("location screen: the map's snapshot was not written");
    ZPMapData chosen;
    if (model) {
        // The format writes six digits after the point, so 22.5 becomes 22.500000.
        chosen.latitude = fmt::format("{:f}", model->latitude);
        chosen.longitude = fmt::format("{:f}", model->longitude);
        chosen.subtitle = model->name;
    } else {
        chosen.latitude = fmt::format("{:f}", latitude);
        chosen.longitude = fmt::format("{:f}", longitude);
        chosen.subtitle = address;
    }
    // Also catches the literal texts "null" and "(null)", which would otherwise reach the receiver
    // as a place name.
    if (locationVCNoPlaceText(chosen.subtitle)) chosen.subtitle = ZPServer::sharedServer().address;
    chosen.imageUrl = path;
    // The receiver is moved into the posted task together with a copy of the place, so the task
    // does not depend on this screen still existing.
    if (didSelect)
        platform::RunLoop::main().post([receiver = std::move(didSelect), chosen] { receiver(chosen); });
    // A moved-from std::function has no specified state; clearing it makes sure that a second call
    // posts nothing.
    didSelect = nullptr;
    // Closing may release the last outside owner, and mapView is still used afterwards, so this
    // pointer keeps the screen alive until the method ends.
    auto keep = self();
    actionQuit();
    if (mapView) mapView->removeFromSuperview();
}

void ZPLocationVC::actionQuit() {
    // Stopped before the base class closes the screen, so locating does not go on behind a screen
    // that has been left.
    if (locService_) locService_->stopUserLocationService();
    TGBaseViewController::actionQuit();
}

// ---- the navigation sheet

void ZPLocationVC::showNavigationSheet() {
    if (locations.empty()) return;
    // The map's own user position is tried first, then the one from the hand-off code. If both are
    // missing, the sheet still opens and gets an empty origin.
    std::optional<LocationCoordinate> origin = mapView ? mapView->userPosition() : std::nullopt;
    if (!origin) origin = ZPMapHandOffUserPosition();
    ZPMapHandOffShowSheet(locationVCCoordinateOf(locations.front()), locations.front().title, origin);
}
