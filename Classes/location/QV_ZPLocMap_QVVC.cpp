/*
 * Puts the people of nearbyData on a map as avatar pins and keeps the chosen pin and the card
 * strip in step. A usable location update or a large enough map move stores a position and
 * requests people. The reply reaches rowsReplaced, which adds annotations titled with their row
 * number, and the map then asks mapViewViewForAnnotation for their views. That title is the link
 * from a pin back to its record, while the subtitle "YES" or "NO" says whether its view comes up
 * enlarged. Choosing a pin, by tap or by swiping the strip, replaces its annotation with a marked
 * copy.
 */
#include "QV_ZPLocMap_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPJsonRead.h"
#include "ZPMapPrepare.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

using platform::Rect;

namespace {

// Degrees of latitude and longitude asked for around a centre, about 11 m of latitude; centreOn
// lets regionThatFits turn this into a region the map can show.
constexpr double kLocMapSpan = 0.0001;

// The row a pin's title names; -1 for none.
int64_t locMapRowOfTitle(const std::string& title) {
    // The whole title has to be a number: "12" gives 12, while "12a" and an empty title give -1. A
    // title such as "-5" parses to -5, so callers test for a negative row, not for -1 alone.
    int64_t row = -1;
    const auto [end, ec] = std::from_chars(title.data(), title.data() + title.size(), row);
    return ec == std::errc() && end == title.data() + title.size() ? row : -1;
}

} // namespace

// ---- the pin view

QV_ZPLocPerImage_QVVC::QV_ZPLocPerImage_QVVC(std::shared_ptr<platform::BMKAnnotation> annotation,
                                             std::string reuseIdentifier)
    : platform::BMKAnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

// The constructor leaves the three view pointers null, so a pin made without this function has
// nothing to show or animate.
std::shared_ptr<QV_ZPLocPerImage_QVVC> QV_ZPLocPerImage_QVVC::initWithAnnotation(
    std::shared_ptr<platform::BMKAnnotation> annotation, std::string reuseIdentifier) {
    auto view = std::make_shared<QV_ZPLocPerImage_QVVC>(std::move(annotation), std::move(reuseIdentifier));
    view->creatUI();
    return view;
}

void QV_ZPLocPerImage_QVVC::creatUI() {
    // The offsets put the picture's bottom centre on the pin view's origin: x runs from -25 to 25
    // and y from -60 to 0. A new size needs matching offsets, or the tip leaves the person's
    // position.
    qv_headView = std::make_shared<platform::View>(Rect(-25, -60, 50, 60));
    qv_headView->setBackgroundColor(std::nullopt);
    qv_pointImage = std::make_shared<platform::ImageView>(Rect(0, 0, 50, 60));
    qv_pointImage->setImage(QV_SkinManage::imageNamed("locationAcc2"));
    qv_headView->addSubview(qv_pointImage);
    qv_headImage = std::make_shared<QV_ZPImageView>(Rect(5, 3, 40, 40));
    qv_headImage->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    qv_headImage->setClipsToBounds(true);
    qv_headView->addSubview(qv_headImage);
    addSubview(qv_headView);
}

// The picture is loaded into qv_headImage by user id, with the nickname passed along, so creatUI
// has to have run before.
void QV_ZPLocPerImage_QVVC::qv_setData(const nlohmann::json& record, int32_t) {
    const int64_t userId = ZPInteger(ZPValueIn(record, "userId"));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(
        fmt::format("{}", userId), ZPStringOrEmpty(ZPValueIn(record, "nickname")), qv_headImage);
}

void QV_ZPLocPerImage_QVVC::qv_selectAnimation() {
    platform::View::animate(QV_ZPNearMap_QVBase::kSlideSeconds, [this] {
        // The larger picture keeps its tip in place: x from -30 to 30, y from -70 to 0. The
        // 48-wide avatar at x 6 leaves 6 on either side of the 60-wide picture.
        qv_headView->setFrame(Rect(-30, -70, 60, 70));
        qv_pointImage->setFrame(Rect(0, 0, 60, 70));
        qv_headImage->setFrame(Rect(6, 2, 48, 48));
    });
}

void QV_ZPLocPerImage_QVVC::qv_cancelSelectAnimation() {
    // These are the frames creatUI starts with, so running this on a pin that was never enlarged
    // changes nothing; deselectLastPin relies on that.
    platform::View::animate(QV_ZPNearMap_QVBase::kSlideSeconds, [this] {
        qv_headView->setFrame(Rect(-25, -60, 50, 60));
        qv_pointImage->setFrame(Rect(0, 0, 50, 60));
        qv_headImage->setFrame(Rect(5, 3, 40, 40));
    });
}

std::shared_ptr<platform::View> QV_ZPLocPerImage_QVVC::hitTest(platform::Point p) {
    if (auto hit = platform::BMKAnnotationView::hitTest(p)) return hit;
    if (isHidden() || !qv_headImage) return nullptr;
    // The frame is empty: the avatar is what takes the tap.
    const platform::Point inHead = qv_headImage->convertPointFrom(p, this);
    return qv_headImage->bounds().contains(inHead) ? std::static_pointer_cast<platform::View>(qv_headImage) : nullptr;
}

// A tap on the avatar selects the pin; it goes no further (the map would
// take it for a tap on the blank map).
void QV_ZPLocPerImage_QVVC::touchesBegan(const std::vector<platform::Touch>&) {}
void QV_ZPLocPerImage_QVVC::touchesMoved(const std::vector<platform::Touch>&) {}
void QV_ZPLocPerImage_QVVC::touchesCancelled(const std::vector<platform::Touch>&) {}

// Selection goes through the map rather than straight to the screen, so a tap on the avatar ends
// in mapViewDidSelectAnnotationView. If the direct superview is not the map, the tap does nothing.
void QV_ZPLocPerImage_QVVC::touchesEnded(const std::vector<platform::Touch>&) {
    auto map = std::dynamic_pointer_cast<platform::BMKMapView>(superview());
    if (map && annotation) map->selectAnnotation(annotation, true);
}

// ---- the screen

QV_ZPLocMap_QVVC::QV_ZPLocMap_QVVC() = default;

QV_ZPLocMap_QVVC::~QV_ZPLocMap_QVVC() {
    if (locService) locService->stopUserLocationService();
}

// The frame is set before buildViews, which lays everything out from width() and height().
std::shared_ptr<QV_ZPLocMap_QVVC> QV_ZPLocMap_QVVC::initWithFrame(const Rect& frame, int32_t type) {
    auto screen = std::make_shared<QV_ZPLocMap_QVVC>();
    screen->view()->setFrame(frame);
    screen->dataType = type;
    screen->buildViews();
    return screen;
}

// Top edge of the controls at first layout; a status bar taller than 20 lifts them by another 34.
// With a height of 600 the result is 541, or 507 under the taller bar.
double QV_ZPLocMap_QVVC::controlsY() const {
    return height() - (platform::Screen::statusBarHeight() > 20 ? 93 : 59);
}

void QV_ZPLocMap_QVVC::buildViews() {
    const double w = width(), h = height();
    auto self = std::dynamic_pointer_cast<QV_ZPLocMap_QVVC>(shared_from_this());
    ZPMapPrepare();
    imageMapView = std::make_shared<platform::BMKMapView>(Rect(0, 0, w, h));
    // The zoom first: the map's own starting place is nobody's position and
    // fetches nothing (nor becomes the shared position).
    imageMapView->setZoomLevel(13);
    imageMapView->delegate = std::static_pointer_cast<platform::BMKMapViewDelegate>(self);
    imageMapView->setShowsUserLocation(true);
    view()->addSubview(imageMapView);
    if (!locService) {
        locService = std::make_unique<platform::BMKLocationService>();
        locService->delegate = std::static_pointer_cast<platform::BMKLocationServiceDelegate>(self);
        locService->desiredAccuracy = -1;
        locService->startUserLocationService();
    }

    resetLoca = std::make_shared<platform::Button>(Rect(20, controlsY(), 30, 30));
    resetLoca->setImage(QV_SkinManage::imageNamed("ic_greeting_checked"));
    // The screen holds the button and the button holds this handler, so a strong pointer here
    // would keep the screen alive for good.
    std::weak_ptr<QV_ZPLocMap_QVVC> weak = self;
    resetLoca->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->resetLocation();
    });
    view()->addSubview(resetLoca);
    // Added after the map view, so that the strip and the zoom buttons lie above it.
    buildStripAndZoom(view(), Rect(w - 100, controlsY(), 90, 30));
}

void QV_ZPLocMap_QVVC::moveControls(bool stripShown) {
    const double w = width(), h = height();
    resetLoca->setFrame(Rect(20, stripShown ? h - 140 : h - 40, 30, 30));
    scaleView->setFrame(Rect(w - 100, stripShown ? h - 145 : h - 40, 90, 30));
}

// Moving the map can bring on mapViewRegionDidChangeAnimated, which decides by the distance from
// locX and locY whether people are fetched again.
void QV_ZPLocMap_QVVC::centreOn(platform::LocationCoordinate centre) {
    const platform::BMKCoordinateRegion region{centre, {kLocMapSpan, kLocMapSpan}};
    imageMapView->setRegion(imageMapView->regionThatFits(region), true);
}

void QV_ZPLocMap_QVVC::didUpdateBMKUserLocation(const platform::BMKUserLocation& userLocation) {
    // Zero in both coordinates stands for no stored position; locX is the longitude and locY the
    // latitude.
    const bool stored = !(locX == 0 && locY == 0);
    // With neither a stored nor a reported position there is nothing to centre on. The service is
    // left running, so a later update can still supply one.
    if (!stored && !userLocation.location) {
        AppDelegateHooks::shared().toast(localized("ZPLoc_StartLocNotice"));
        return;
    }
    // Chosen before storePosition overwrites locX and locY: a position stored earlier stays the
    // centre even when this update brings a new one.
    const platform::LocationCoordinate centre =
        stored ? platform::LocationCoordinate{locY, locX} : userLocation.location->coordinate;
    // An update without a position leaves the stored one (and the shared one) as it is.
    if (userLocation.location)
        storePosition(userLocation.location->coordinate.latitude, userLocation.location->coordinate.longitude);
    centreOn(centre);
    // One usable update is enough; left running, the service would go on recentring the map and
    // requesting people.
    if (locService) locService->stopUserLocationService();
    QV_getServerData();
}

void QV_ZPLocMap_QVVC::mapViewRegionDidChangeAnimated(platform::BMKMapView& mapView, bool) {
    const platform::LocationCoordinate target = mapView.getMapStatus().targetGeoPt;
    // The move is measured from the last stored position, not from the previous callback, so
    // several small pans add up until one axis passes the threshold.
    if (std::abs(target.longitude - locX) <= kMoveThreshold && std::abs(target.latitude - locY) <= kMoveThreshold)
        return;
    storePosition(target.latitude, target.longitude);
    requestAround(target.latitude, target.longitude);
}

// Titles are row numbers of the list just replaced, so the old pins go first. Skipped rows leave
// gaps: if row 1 of three has no position, the pins are titled "0" and "2".
void QV_ZPLocMap_QVVC::rowsReplaced() {
    imageMapView->removeAnnotations(imageMapView->annotations());
    allAnnotationView.clear();
    lastAnnotationView.reset();
    std::vector<std::shared_ptr<platform::BMKAnnotation>> pins;
    for (size_t row = 0; row < nearbyData.size(); ++row) {
        double latitude = 0, longitude = 0;
        // A person without a position has no pin (the strip still reaches them).
        if (!nearbyData[row].is_object() || !positionOf(nearbyData[row], latitude, longitude)) continue;
        auto pin = std::make_shared<platform::BMKPointAnnotation>();
        pin->setCoordinate({latitude, longitude});
        pin->setTitle(fmt::format("{}", row));
        pin->setSubtitle("NO");
        pins.push_back(pin);
    }
    imageMapView->addAnnotations(pins);
}

// Each call builds a new view. The latest one becomes lastAnnotationView, which is how a pin
// re-added by reAddAnnotationView becomes the one deselectLastPin shrinks next.
std::shared_ptr<platform::BMKAnnotationView> QV_ZPLocMap_QVVC::mapViewViewForAnnotation(
    platform::BMKMapView&, const std::shared_ptr<platform::BMKAnnotation>& annotation) {
    auto pinView = QV_ZPLocPerImage_QVVC::initWithAnnotation(annotation, kPinReuseIdentifier);
    lastAnnotationView = pinView;
    allAnnotationView.push_back(pinView);
    pinView->setFrame(Rect());
    pinView->draggable = false;
    if (const nlohmann::json* record = rowRecord(locMapRowOfTitle(annotation->title())))
        pinView->qv_setData(*record, dataType);
    if (annotation->subtitle() == "YES") pinView->qv_selectAnimation();
    return pinView;
}

void QV_ZPLocMap_QVVC::mapViewDidSelectAnnotationView(platform::BMKMapView&, platform::BMKAnnotationView& view) {
    if (!view.annotation) return;
    // Has to come before the re-adding, which replaces lastAnnotationView. Going from row 1 to row
    // 3, pin 1 is marked "NO" and shrunk, then pin 3 returns as a "YES" copy and is built
    // enlarged.
    deselectLastPin();
    const int64_t row = locMapRowOfTitle(view.annotation->title());
    if (row < 0) return;
    currentIndex = int32_t(row);
    reAddAnnotationView(view.annotation);
    if (!isStripShown()) showStrip();
    setData(currentIndex);
}

void QV_ZPLocMap_QVVC::reAddAnnotationView(const std::shared_ptr<platform::BMKAnnotation>& annotation) {
    auto copy = std::make_shared<platform::BMKPointAnnotation>();
    copy->setCoordinate(annotation->coordinate());
    // The copy keeps the title, so its new view still finds the same record.
    copy->setTitle(annotation->title());
    copy->setSubtitle("YES");
    // The old view leaves the list along with its annotation; otherwise selectionFollowedStrip
    // could find two views with the same title.
    std::erase_if(allAnnotationView, [&](const auto& v) { return v->annotation == annotation; });
    imageMapView->removeAnnotation(annotation);
    imageMapView->addAnnotation(copy);
}

void QV_ZPLocMap_QVVC::deselectLastPin() {
    if (!lastAnnotationView) return;
    // The mark is cleared as well as the size, so that a view built again for this annotation
    // comes up plain.
    if (auto point = std::dynamic_pointer_cast<platform::BMKPointAnnotation>(lastAnnotationView->annotation))
        point->setSubtitle("NO");
    lastAnnotationView->qv_cancelSelectAnimation();
}

// Reads currentIndex, which the caller has to set first. If the person has no pin, the previous
// one is still shrunk and no pin is enlarged.
void QV_ZPLocMap_QVVC::selectionFollowedStrip() {
    deselectLastPin();
    const std::string title = fmt::format("{}", currentIndex);
    for (const auto& pinView : allAnnotationView) {
        if (pinView->annotation && pinView->annotation->title() == title) {
            // A copy: re-adding changes the list.
            auto annotation = pinView->annotation;
            reAddAnnotationView(annotation);
            return;
        }
    }
}

void QV_ZPLocMap_QVVC::mapViewOnClickedMapBlank(platform::BMKMapView&, platform::LocationCoordinate) {
    if (isStripShown()) hideStrip(true);
}

void QV_ZPLocMap_QVVC::mapViewOnClickedBMKOverlayView(platform::BMKMapView&, platform::View&) {
    if (isStripShown()) hideStrip(true);
}

void QV_ZPLocMap_QVVC::resetLocation() {
    // The conditional yields a temporary whose life the reference extends, so `user` stays valid
    // without a service and then simply has no location.
    const auto& user = locService ? locService->userLocation() : platform::BMKUserLocation{};
    if (!user.location) {
        AppDelegateHooks::shared().toast(localized("ZPLoc_StartLocNotice"));
        return;
    }
    // No request is made here; people are fetched again if the resulting region change passes the
    // move threshold.
    centreOn(user.location->coordinate);
}

void QV_ZPLocMap_QVVC::doScale(int tag) {
    if (tag == kZoomOutTag) imageMapView->zoomOut();
    else if (tag == kZoomInTag) imageMapView->zoomIn();
}
