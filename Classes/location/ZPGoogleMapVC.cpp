/*
 * Shows a full-screen map in one of two modes: picking a place to send, or showing the first entry
 * of locations. init() builds the map, lays the mode's controls on it and then starts locating or
 * places the marker. While picking, camera movement feeds the geocoder, whose newest answer
 * becomes the row under the map, and the resting camera sets latitude and longitude.
 * sendLocation() turns the tapped row, or else those coordinates, into a ZPMapData with a map
 * picture and hands it to didSelect. The screen must be owned by a shared_ptr before init(), since
 * its callbacks are made from shared_from_this().
 */
#include "ZPGoogleMapVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Canvas.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPMapHandOff.h"
#include "ZPMapPrepare.h"
#include "ZPNearMarkCell.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <fmt/format.h>

#include <cmath>

using platform::Rect;

namespace {

// Place texts that stand for none.
bool googleMapVCIsNoPlaceText(const std::string& text) { return text.empty() || text == "null" || text == "(null)"; }

bool googleMapVCMayLocate(platform::LocationAuthorizationStatus status) {
    // Permission for always covers the screen's use as much as permission
    // while in use does.
    return status == platform::LocationAuthorizationStatus::AuthorizedWhenInUse ||
           status == platform::LocationAuthorizationStatus::AuthorizedAlways;
}

} // namespace

ZPGoogleMapVC::ZPGoogleMapVC() : TGBaseViewController(kScreenDefaults) {}

// Stops the updates also when the screen is released without actionQuit().
ZPGoogleMapVC::~ZPGoogleMapVC() {
    if (locationManager) locationManager->stopUpdatingLocation();
}

void ZPGoogleMapVC::init() {
    setTitle(localized("Quvo_ZPUserInfo_QuvoVC_Loation"));
    // Show mode has no header height: its own back button lies on the map instead.
    qv_heightHeader = isShowMode() ? 0 : standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
    // The map has to exist first, because the controls of both modes are added to it and
    // startLocating() puts the marker on it.
    buildMap();
    if (isShowMode()) addShowControls();
    else addPickControls();
    startLocating();
}

void ZPGoogleMapVC::buildMap() {
    // Latitude decides for both values, so a given coordinate is not mixed with a default one:
    // latitude 51 with longitude 0 is kept as it is.
    const double startLatitude = latitude != 0 ? latitude : kDefaultLatitude;
    const double startLongitude = latitude != 0 ? longitude : kDefaultLongitude;
    ZPMapPrepare();
    gooMapView = platform::GMSMapView::mapWithFrame(
        {}, platform::GMSCameraPosition::cameraWithLatitude(startLatitude, startLongitude, kZoom));
    gooMapView->delegate = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    gooMapView->setFrame(platform::Screen::bounds());
    // The map is the screen's view: the bars and controls lie on it.
    setView(gooMapView);
    // setView() has just replaced the screen's view, so the header is moved onto the map to remain
    // visible.
    if (qv_tableHeader) gooMapView->addSubview(qv_tableHeader);
    geocoder_ = platform::GMSGeocoder::geocoder();
}

void ZPGoogleMapVC::addPickControls() {
    const Rect screen = platform::Screen::bounds();
    const double w = screen.width();
    const double h = screen.height();
    // The screen keeps the button and the button keeps its handler, so a strong pointer in the
    // handler would hold the screen alive for good.
    std::weak_ptr<ZPGoogleMapVC> weak = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    if (isSend && qv_tableHeader) {
        sendButton = UIFactory::QV_create_QVCommonButton(localized("ZP_Send"), [weak](platform::Control&) {
            if (auto self = weak.lock()) self->sendLocation();
        });
        // A status bar taller than 20 points pushes the button down: at 44 its top is 54, at 20 it
        // is 30.
        sendButton->setFrame(Rect(w - 60, platform::Screen::statusBarHeight() > 20 ? 54 : 30, 60, 24));
        sendButton->setBackgroundImage(nullptr, platform::ControlState::Normal);
        sendButton->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
        sendButton->setTitleColor(platform::Color::greenColor());
        qv_tableHeader->addSubview(sendButton);
    }
    locateButton = std::make_shared<platform::Button>(Rect(w - 50, h - 50, 30, 30));
    locateButton->setImage(QV_SkinManage::imageNamed(kLocateImage));
    locateButton->addTarget(platform::ControlEvent::TouchUpInside, [](platform::Control&) {
        AppDelegateHooks::shared().showAlert(localized("ZPLoc_StartLocNotice"));
    });
    gooMapView->addSubview(locateButton);
    centrePin = std::make_shared<platform::ImageView>(Rect((w - 30) / 2, (h - 64) / 2 + 24, 30, 50));
    centrePin->setImage(QV_SkinManage::imageNamed(kPinImage));
    // Touches pass through the pin, so the map can be dragged from under it.
    centrePin->setUserInteractionEnabled(false);
    gooMapView->addSubview(centrePin);
    placeList = std::make_shared<platform::TableView>(Rect(0, h - 100, w, 100), platform::TableViewStyle::Plain);
    placeList->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    placeList->registerCellClass(ZPNearMarkCell::kReuseIdentifier, [] { return std::make_shared<ZPNearMarkCell>(); });
    auto self = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    placeList->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    placeList->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    gooMapView->addSubview(placeList);
}

void ZPGoogleMapVC::addShowControls() {
    const Rect screen = platform::Screen::bounds();
    const double w = screen.width();
    const double h = screen.height();
    std::weak_ptr<ZPGoogleMapVC> weak = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    auto back = std::make_shared<platform::Button>(
        Rect(15, platform::Screen::statusBarHeight() > 20 ? 50 : 26, 31, 31));
    back->setBackgroundImage(QV_SkinManage::imageNamed(kBackImage));
    back->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->actionQuit();
    });
    gooMapView->addSubview(back);
    auto panel = std::make_shared<platform::View>(Rect(0, h - 100, w, 100));
    panel->setBackgroundColor(platform::Color::whiteColor());
    gooMapView->addSubview(panel);
    placeLabel = std::make_shared<platform::Label>(Rect(20, 40, w - 120, 20));
    placeLabel->setText(placeNames);
    panel->addSubview(placeLabel);
    navigationButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        std::string(kNavigationImage), std::nullopt, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->showNavigationSheet();
        });
    // For a width of 375 the label ends at 275, and the button runs from 295 to 355, which leaves
    // 20 points at the right edge.
    navigationButton->setFrame(Rect(placeLabel->frame().maxX() + 20, 20, 60, 60));
    panel->addSubview(navigationButton);
    // One button brings the camera back; a second one at the panel's corner
    // would lie over the navigation button.
    locateButton = std::make_shared<platform::Button>(Rect(w - 65, h - 150, 30, 30));
    locateButton->setImage(QV_SkinManage::imageNamed(kLocateImage));
    locateButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->recentre();
    });
    gooMapView->addSubview(locateButton);
}

// Show mode returns before a location manager is made, so locationManager stays null there; the
// other methods test it for that reason.
void ZPGoogleMapVC::startLocating() {
    if (isShowMode()) {
        if (locations.empty()) {
            ZPLOG_WARN("google map: show mode without a place");
            return;
        }
        const ZPMapData& first = locations.front();
        const auto [lat, lng] = first.coordinate2D();
        latitude = lat;
        longitude = lng;
        setTitle(first.title);
        auto marker = platform::GMSMarker::markerWithPosition({latitude, longitude});
        marker->title = first.title;
        marker->icon = QV_SkinManage::imageNamed(kPinImage);
        marker->setMap(gooMapView.get());
        // buildMap() set the camera before these coordinates were read, so it is moved to the
        // place now.
        recentre();
        return;
    }
    locationManager = std::make_shared<platform::LocationManager>();
    const auto status = platform::LocationManager::authorizationStatus();
    if (status == platform::LocationAuthorizationStatus::NotDetermined) {
        // The delegate is set before asking, so that the user's answer reaches
        // didChangeAuthorization(), which starts the updates.
        locationManager->delegate = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
        locationManager->requestWhenInUseAuthorization();
    } else if (googleMapVCMayLocate(status)) {
        locationManager->delegate = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
        locationManager->startUpdatingLocation();
    }
}

void ZPGoogleMapVC::didChangeAuthorization(platform::LocationManager& manager,
                                           platform::LocationAuthorizationStatus status) {
    if (googleMapVCMayLocate(status)) manager.startUpdatingLocation();
}

void ZPGoogleMapVC::didUpdateLocations(platform::LocationManager& manager,
                                       const std::vector<platform::Location>& fixes) {
    if (fixes.empty()) return;
    const platform::LocationCoordinate fix = fixes.back().coordinate;
    // One fix is enough, so the updates end with the first non-empty delivery.
    manager.stopUpdatingLocation();
    // The fix only gives Send its centre until the camera rests somewhere.
    std::weak_ptr<ZPGoogleMapVC> weak = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    platform::RunLoop::main().post([weak, fix] {
        if (auto self = weak.lock()) {
            self->longitude = fix.longitude;
            self->latitude = fix.latitude;
        }
    });
}

void ZPGoogleMapVC::mapViewDidChangeCameraPosition(platform::GMSMapView&, const platform::GMSCameraPosition& position) {
    if (!geocoder_) return;
    // Each camera change takes a new number, and just the answer carrying the latest one counts.
    // If the camera moves twice, as questions 7 and 8, an answer to 7 that arrives after 8 was
    // asked is dropped, so a slow reply cannot put an old street in the row.
    const uint64_t question = ++geocodeQuestion_;
    std::weak_ptr<ZPGoogleMapVC> weak = std::static_pointer_cast<ZPGoogleMapVC>(shared_from_this());
    geocoder_->reverseGeocodeCoordinate(position.target,
                                        [weak, question](const platform::GMSReverseGeocodeResponse& response,
                                                         const std::optional<platform::LocationError>&) {
                                            if (auto self = weak.lock()) self->geocodeAnswered(question, response);
                                        });
}

void ZPGoogleMapVC::geocodeAnswered(uint64_t question, const platform::GMSReverseGeocodeResponse& response) {
    if (question != geocodeQuestion_) {
        ZPLOG_INFO("google map: an answer for an earlier centre dropped");
        return;
    }
    const platform::GMSAddress* first = response.firstResult();
    // Without a result both the address and the row stay as they were.
    if (!first) return;
    // Written before the check below, so an empty street clears address even though the old row
    // stays on screen; sendLocation() then has a fallback. A street that is missing altogether
    // also clears it, but still makes a new row with the locality.
    address = first->thoroughfare.value_or("");
    // An empty street keeps the row as it is.
    if (first->thoroughfare && first->thoroughfare->empty()) return;
    ZPPlaceMarkModel row;
    row.placeName = first->locality.value_or("");
    row.address = address;
    nearMarkArray = {row};
    // Show mode has no list, yet its camera changes are geocoded too.
    if (placeList) placeList->reloadData();
}

void ZPGoogleMapVC::mapViewIdleAtCameraPosition(platform::GMSMapView&, const platform::GMSCameraPosition& position) {
    // In show mode latitude and longitude must stay those of the shown place, because recentre()
    // brings the camera back to them after the user has moved the map.
    if (locationType != kLocationTypePick) return;
    latitude = position.target.latitude;
    longitude = position.target.longitude;
}

int ZPGoogleMapVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(nearMarkArray.size()); }

std::shared_ptr<platform::TableViewCell> ZPGoogleMapVC::cellForRow(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZPNearMarkCell>(tableView.dequeueReusableCell(ZPNearMarkCell::kReuseIdentifier));
    // Covers a table that has no registered or reusable cell to give.
    if (!cell) cell = std::make_shared<ZPNearMarkCell>();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(nearMarkArray.size()))
        cell->refreshWithModel(nearMarkArray[indexPath.row]);
    // Cells are reused, so the mark is set anew each time; model tells whether a row was tapped at
    // all, which the index alone does not.
    cell->setSelected(indexPath.row == selIndex_ && model.has_value());
    return cell;
}

double ZPGoogleMapVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return 44.0 * static_cast<double>(nearMarkArray.size());
}

void ZPGoogleMapVC::didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(nearMarkArray.size())) return;
    selIndex_ = indexPath.row;
    ZPPlaceMarkModel& place = nearMarkArray[indexPath.row];
    // The row takes the screen's current coordinates, as the geocoder's answer was stored without
    // any. The street goes into name, which sendLocation() uses as the subtitle.
    place.longitude = longitude;
    place.latitude = latitude;
    place.name = address;
    // A copy, so later answers that replace nearMarkArray do not change what was tapped.
    model = place;
    auto cell = std::dynamic_pointer_cast<ZPNearMarkCell>(tableView.cellForRowAtIndexPath(indexPath));
    // The table may have no cell for the row when it is off screen, hence the null checks; the
    // previous cell loses its mark unless it is the same one.
    if (lastCell && lastCell != cell) lastCell->setSelected(false);
    if (cell) cell->setSelected(true);
    lastCell = cell;
}

void ZPGoogleMapVC::recentre() {
    if (gooMapView)
        gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(latitude, longitude, kZoom));
}

void ZPGoogleMapVC::showNavigationSheet() {
    // The destination is read from locations, so without an entry there is nothing to hand over
    // and no sheet appears.
    if (locations.empty()) return;
    const auto [lat, lng] = locations.front().coordinate2D();
    ZPMapHandOffShowSheet({lat, lng}, locations.front().title, ZPMapHandOffUserPosition());
}

// Renders a band of the map, as wide as the screen and 1/2.2 as high, then redraws it at one pixel
// a point. Null comes back when there is no map or the first drawing gives no image.
platform::ImageRef ZPGoogleMapVC::mapSnapshot() {
    if (!gooMapView) return nullptr;
    // Keeps the mark of the user's own position out of the picture.
    gooMapView->setMyLocationEnabled(false);
    const double w = platform::Screen::bounds().width();
    const platform::Size size(w, w / 2.2);
    const Rect frame = gooMapView->frame();
    const double middle = frame.y() + frame.height() / 2;
    platform::Canvas drawn(size, platform::Screen::scale());
    drawn.save();
    // Shifts the map up so that the wanted band falls on the canvas. With a 440 by 880 map at the
    // origin and a header of 64, the canvas is 200 high and the shift is 200 - 440 - 64 = -304, so
    // the picture shows the map from 304 to 504, a stretch that contains the centre pin.
    drawn.translate(-frame.x(), size.height - middle - standardHeaderHeight() - frame.y());
    gooMapView->render(drawn);
    drawn.restore();
    auto image = drawn.makeImage();
    if (!image) return nullptr;
    // One pixel a point; the centre pin lies on the map and came with it.
    const platform::Size pixels(std::floor(size.width), std::floor(size.height));
    platform::Canvas composite(pixels, 1);
    composite.drawImage(*image, Rect(0, 0, pixels.width, pixels.height));
    return composite.makeImage();
}

void ZPGoogleMapVC::sendLocation() {
    // A second tap does nothing, so one screen sends at most one place.
    if (sent_) return;
    sent_ = true;
    const std::string path = FileInfo::getUUIDFileName("jpg");
    if (!path.empty()) platform::FileSystem::createDirectories(FileInfo::temporaryMediaFolder());
    auto picture = mapSnapshot();
    // A failed picture is logged but does not stop the sending.
    if (!picture || !ZPServer::Avatars::QV_saveImageToFileWithImage(picture, path, false))
        ZPLOG_WARN("google map: the map picture could not be written");
    ZPMapData place;
    // A tapped row wins over where the camera rests now. Coordinates are written with six
    // decimals, so 39.9 becomes "39.900000".
    if (model) {
        place.latitude = fmt::format("{:f}", model->latitude);
        place.longitude = fmt::format("{:f}", model->longitude);
        place.subtitle = model->name;
    } else {
        place.latitude = fmt::format("{:f}", latitude);
        place.longitude = fmt::format("{:f}", longitude);
        place.subtitle = address;
    }
    if (googleMapVCIsNoPlaceText(place.subtitle)) place.subtitle = ZPServer::sharedServer().address;
    place.imageUrl = path;
    // The receiver is posted with its own copy of the place, so it runs after this method has
    // closed the screen and does not depend on the screen still existing.
    if (auto receiver = std::move(didSelect)) {
        platform::RunLoop::main().post([receiver = std::move(receiver), place] { receiver(place); });
    }
    // A moved-from function object is left in an unspecified state, so it is emptied explicitly.
    didSelect = nullptr;
    actionQuit();
}

// Cuts off the sources of late calls before closing: position updates stop, the map loses its
// delegate, and no geocoder is left to ask.
void ZPGoogleMapVC::actionQuit() {
    if (locationManager) locationManager->stopUpdatingLocation();
    if (gooMapView) gooMapView->delegate.reset();
    geocoder_.reset();
    // Makes the number of a question still under way outdated, so geocodeAnswered() drops its
    // answer.
    ++geocodeQuestion_;
    TGBaseViewController::actionQuit();
}
