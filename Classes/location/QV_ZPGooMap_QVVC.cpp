/*
 * Shows nearby people as avatar markers on a Google map, tied to a strip of the same rows. When
 * the camera comes to rest, its centre is stored and the people around it are requested;
 * rowsReplaced() then rebuilds the markers from `nearbyData`. A marker's picture is composed once
 * its avatar load ends and kept in `originalIcons_`, from which applyIcon() derives the shown
 * size. Map and strip share the selection through `lastMarkerView` and `currentIndex`, a row
 * number that the marker carries as its userData.
 */
#include "QV_ZPGooMap_QVVC.h"

#include "ImageView.h"
#include "Log.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPMapPrepare.h"
#include "ZPServer.h"
#include "ZPSystemAccounts.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using platform::Rect;

QV_ZPGooMap_QVVC::QV_ZPGooMap_QVVC() = default;
QV_ZPGooMap_QVVC::~QV_ZPGooMap_QVVC() = default;

std::shared_ptr<QV_ZPGooMap_QVVC> QV_ZPGooMap_QVVC::initWithFrame(const Rect& frame, int32_t type) {
    auto screen = std::make_shared<QV_ZPGooMap_QVVC>();
    // Loading the view makes the map, which takes the frame.
    screen->view()->setFrame(frame);
    screen->nearbyData = nlohmann::json::array();
    screen->allMarkerView.clear();
    screen->dataType = type;
    screen->zoomLevel = float(kDefaultZoom);
    // Needs the map and the frame from above: the controls are built on `gooMapView` and placed by
    // the view's height.
    screen->customView();
    return screen;
}

void QV_ZPGooMap_QVVC::loadView() { initGoogleMapView(); }

void QV_ZPGooMap_QVVC::initGoogleMapView() {
    // `locY` is the latitude and `locX` the longitude. A latitude of 0 counts as no position,
    // whatever `locX` holds, and the default place is used.
    const auto camera = locY != 0 ? platform::GMSCameraPosition::cameraWithLatitude(locY, locX, kDefaultZoom)
                                  : platform::GMSCameraPosition::cameraWithLatitude(kDefaultLatitude,
                                                                                    kDefaultLongitude, kDefaultZoom);
    ZPMapPrepare();
    gooMapView = platform::GMSMapView::mapWithFrame(Rect(), camera);
    setView(gooMapView);
    // shared_from_this() needs a screen already owned by a shared_ptr, which is why the map is
    // made on loading the view and not in the constructor.
    gooMapView->delegate = std::dynamic_pointer_cast<platform::GMSMapViewDelegate>(shared_from_this());
    gooMapView->setMyLocationEnabled(true);
    gooMapView->settings().myLocationButton = true;
    // The map's own position when it has one already; without one the
    // stored and the shared position stay as they are.
    if (auto mine = gooMapView->myLocation()) storePosition(mine->coordinate.latitude, mine->coordinate.longitude);
    QV_getServerData();
}

void QV_ZPGooMap_QVVC::customView() {
    buildStripAndZoom(gooMapView, Rect(20, height() - 40, 90, 30));
}

void QV_ZPGooMap_QVVC::moveControls(bool stripShown) {
    // The strip lifts the controls by 105 points: in a view 600 high they go from 560 to 455.
    scaleView->setFrame(Rect(20, height() - (stripShown ? 145 : 40), 90, 30));
}

// Takes the markers off the map as soon as it moves; `allMarkerView` keeps its list until the next
// rows replace it.
void QV_ZPGooMap_QVVC::mapViewWillMove(platform::GMSMapView& mapView, bool) { mapView.clear(); }

void QV_ZPGooMap_QVVC::mapViewIdleAtCameraPosition(platform::GMSMapView&, const platform::GMSCameraPosition& position) {
    storePosition(position.target.latitude, position.target.longitude);
    requestAround(position.target.latitude, position.target.longitude);
}

// The folder is the id's last four digits without leading zeros: 1234567 gives
// "avatar/t/4567/1234567.jpg", 10005 gives "avatar/t/5/10005.jpg". No "/" is put after the base,
// so the configured URL has to end in one.
std::string QV_ZPGooMap_QVVC::markerAvatarUrl(int64_t userId) {
    const auto& config = ZPServer::sharedServer().config;
    const std::string base = config ? config->downloadAvatarUrl : std::string();
    return fmt::format("{}avatar/t/{}/{}.jpg", base, userId % 10000, userId);
}

platform::ImageRef QV_ZPGooMap_QVVC::originalIconOf(const std::shared_ptr<platform::GMSMarker>& marker) const {
    auto it = originalIcons_.find(marker);
    return it == originalIcons_.end() ? nullptr : it->second;
}

// Does nothing while the marker's picture is not ready. A marker chosen that early still gets its
// larger icon, because creatMarker() calls this again when the picture is done.
void QV_ZPGooMap_QVVC::applyIcon(const std::shared_ptr<platform::GMSMarker>& marker) {
    auto original = originalIconOf(marker);
    if (!original) return;
    // Always from the original, so that choosing and leaving a marker
    // again and again does not blur or grow it.
    marker->icon = marker == lastMarkerView ? Photo::scaleImage(original, float(kSelectedScale)) : original;
    // A marker that was taken off the map has none to redraw.
    if (marker->map()) marker->map()->setNeedsDisplay();
}

void QV_ZPGooMap_QVVC::rowsReplaced() { addPointMarker(); }

void QV_ZPGooMap_QVVC::addPointMarker() {
    for (const auto& marker : allMarkerView) marker->setMap(nullptr);
    allMarkerView.clear();
    // The chosen marker keeps its picture (the next choice shrinks it).
    std::erase_if(originalIcons_, [&](const auto& entry) { return !lastMarkerView || entry.first.lock() != lastMarkerView; });
    for (size_t row = 0; row < nearbyData.size(); ++row) creatMarker(row);
}

void QV_ZPGooMap_QVVC::creatMarker(size_t row) {
    const nlohmann::json& record = nearbyData[row];
    double latitude = 0, longitude = 0;
    if (!record.is_object() || !positionOf(record, latitude, longitude)) return;
    const int64_t userId = ZPInteger(ZPValueIn(record, "userId"));
    // The system's accounts have no marker.
    if (zpaccount::isSystemId(userId)) return;
    auto marker = platform::GMSMarker::markerWithPosition({latitude, longitude});
    auto holder = std::make_shared<platform::View>(Rect(0, 0, kMarkerWidth, kMarkerHeight));
    holder->setBackgroundColor(std::nullopt);
    auto pin = std::make_shared<platform::ImageView>(Rect(0, 0, kMarkerWidth, kMarkerHeight));
    pin->setImage(QV_SkinManage::imageNamed("locationAcc2"));
    holder->addSubview(pin);
    auto avatar = std::make_shared<platform::ImageView>(Rect(5, 3, 40, 40));
    avatar->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    avatar->setClipsToBounds(true);
    holder->addSubview(avatar);
    // The row, not the place in `allMarkerView`: if row 1 of three is skipped above, the list
    // holds two markers that carry 0 and 2.
    marker->userData = int64_t(row);
    marker->setMap(gooMapView.get());
    allMarkerView.push_back(marker);

    std::weak_ptr<platform::ViewController> weakSelf = weak_from_this();
    std::weak_ptr<platform::GMSMarker> weakMarker = marker;
    // May run long after the rows were replaced, hence the weak screen and marker. The holder and
    // avatar views are on no screen and live through this capture until the snapshot is taken.
    auto finish = [weakSelf, weakMarker, holder, avatar](platform::ImageRef image, bool) {
        auto self = std::dynamic_pointer_cast<QV_ZPGooMap_QVVC>(weakSelf.lock());
        auto marker = weakMarker.lock();
        if (!self || !marker) return;
        if (image) avatar->setImage(image);
        self->originalIcons_[marker] = Photo::viewSnapshot(holder, holder->bounds());
        self->applyIcon(marker);
    };
    const auto& loader = ZPServer::sharedServer().imageLoader;
    if (!loader) {
        ZPLOG_WARN("nearby map: no picture loader; the markers go without avatars");
        // Still needed without a loader: it is what gives the marker its icon, here the pin
        // without an avatar.
        finish(nullptr, true);
        return;
    }
    loader->loadImageWithUrl(markerAvatarUrl(userId), ZPImageLoader::None, finish);
}

bool QV_ZPGooMap_QVVC::mapViewDidTapMarker(platform::GMSMapView&, platform::GMSMarker& tapped) {
    if (lastMarkerView && &tapped == lastMarkerView.get()) return false;
    auto marker = tapped.shared_from_this();
    // One above the last choice, so the newest lies on top: the first chosen marker gets 1, the
    // next 2.
    marker->zIndex = lastMarkerView ? lastMarkerView->zIndex + 1 : 1;
    auto previous = lastMarkerView;
    // Has to change before the two applyIcon() calls, which pick the size by comparing with
    // `lastMarkerView`; the previous marker would otherwise stay large.
    lastMarkerView = marker;
    if (previous) applyIcon(previous);
    applyIcon(marker);
    if (!isStripShown()) showStrip();
    currentIndex = int32_t(marker->userData);
    setData(currentIndex);
    return true;
}

// The reverse of a tap: `currentIndex` is already set and its marker is looked up. A row without a
// marker, such as a system account, leaves the earlier choice in place.
void QV_ZPGooMap_QVVC::selectionFollowedStrip() {
    auto previous = lastMarkerView;
    for (const auto& marker : allMarkerView)
        if (marker->userData == currentIndex) lastMarkerView = marker;
    if (previous && previous != lastMarkerView) applyIcon(previous);
    if (lastMarkerView) applyIcon(lastMarkerView);
}

void QV_ZPGooMap_QVVC::mapViewDidTapAtCoordinate(platform::GMSMapView&, platform::LocationCoordinate) {
    hideStrip(false);
}

// Steps the screen's own zoom level by one; a tag of neither button returns before the map is
// animated.
void QV_ZPGooMap_QVVC::doScale(int tag) {
    if (tag == kZoomOutTag) zoomLevel -= 1;
    else if (tag == kZoomInTag) zoomLevel += 1;
    else return;
    gooMapView->animateToZoom(zoomLevel);
}
