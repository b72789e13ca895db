// The two map components' views on the manual clock: when and how often
// they report moves, their annotations and markers, and what they draw.

#include "Image.h"
#include "ManualClockTest.h"
#include "MapTiles.h"
#include "MapViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Moves, taps and draws two kinds of map view without real time passing. Reports to the delegates
// are posted to the run loop, so a test makes a move, runs the loop or advances the clock, and
// then compares what the recording delegate has collected. Both checks matter: nothing may arrive
// inside the call, and the right number must arrive after it. Drawing is checked by rendering a
// view to an image and sampling single pixels, with positions worked out from the view's size.
constexpr LocationCoordinate kMapViewsShenzhen{22.543096, 113.900000};
constexpr LocationCoordinate kMapViewsHongKong{22.290664, 114.195304};

// Besides recording, it takes part in the first map's choice of views: its answer in
// mapViewViewForAnnotation decides whether the map uses the delegate's view or a pin of its own.
struct MapViewsBaiduDelegate : BMKMapViewDelegate {
    std::vector<bool> regionChanges; // each report's `animated`
    std::vector<std::string> selected;
    std::vector<LocationCoordinate> blankTaps;
    std::shared_ptr<BMKAnnotationView> customView;
    void mapViewRegionDidChangeAnimated(BMKMapView&, bool animated) override { regionChanges.push_back(animated); }
    std::shared_ptr<BMKAnnotationView> mapViewViewForAnnotation(BMKMapView& map,
                                                               const std::shared_ptr<BMKAnnotation>& a) override {
        // Null leaves the annotation to the map, which then makes its own pin. Only the title
        // "custom" gets the green one.
        if (a->title() != "custom")
            return nullptr;
        // A view that was taken off the map is preferred to a new one, which is how an annotation
        // added again gets its old view back.
        auto reused = map.dequeueReusableAnnotationViewWithIdentifier("mine");
        auto view = reused ? reused : std::make_shared<BMKPinAnnotationView>(a, "mine");
        // The cast holds because this delegate files nothing but pin views under "mine". Another
        // kind of view under that name would break it.
        static_cast<BMKPinAnnotationView&>(*view).pinColor = BMKPinAnnotationColorGreen;
        customView = view;
        return view;
    }
    void mapViewDidSelectAnnotationView(BMKMapView&, BMKAnnotationView& view) override {
        selected.push_back(view.annotation->title());
    }
    void mapViewOnClickedMapBlank(BMKMapView&, LocationCoordinate c) override { blankTaps.push_back(c); }
};

// Keeps the camera positions themselves and not just counts, so tests can check the order of zooms
// and the place where the camera came to rest.
struct MapViewsGoogleDelegate : GMSMapViewDelegate {
    std::vector<GMSCameraPosition> changes, idles;
    int willMove = 0;
    std::vector<int64_t> tappedMarkers;
    void mapViewDidChangeCameraPosition(GMSMapView&, const GMSCameraPosition& p) override { changes.push_back(p); }
    void mapViewIdleAtCameraPosition(GMSMapView&, const GMSCameraPosition& p) override { idles.push_back(p); }
    void mapViewWillMove(GMSMapView&, bool) override { ++willMove; }
    bool mapViewDidTapMarker(GMSMapView&, GMSMarker& m) override {
        tappedMarkers.push_back(m.userData);
        return true;
    }
};

class MapViewsTest : public ManualClockTest {
protected:
    // Runs what is posted now (no time passes).
    void turn() {
        // Repeats until a pass finds nothing to do, so callbacks posted by other callbacks run as
        // well.
        while (loop().runOnce(0)) {
        }
    }
    // Both locations are the same point, so the touch carries no movement. A drag must set
    // previousLocationInWindow itself.
    static Touch touchAt(Point p) {
        Touch t;
        t.locationInWindow = p;
        t.previousLocationInWindow = p;
        return t;
    }
    // Red, green and blue must each be within 0.03, so one channel that is off is enough to fail.
    // On a scale of 0 to 1 that lets through a difference of 7 steps in 255 (0.027) but not 8
    // (0.031).
    static bool near(Color a, Color b) {
        return std::fabs(a.red - b.red) < 0.03 && std::fabs(a.green - b.green) < 0.03 && std::fabs(a.blue - b.blue) < 0.03;
    }
};

} // namespace

TEST_F(MapViewsTest, FirstMapReportsEachMoveOnceLaterOnTheLoop) {
    auto map = std::make_shared<BMKMapView>(Rect{{0, 0}, {375, 170}});
    auto delegate = std::make_shared<MapViewsBaiduDelegate>();
    map->delegate = delegate;
    map->setZoomLevel(13);
    map->setMinZoomLevel(6);
    turn();
    // The zoom calls above may have reported already. Emptying the list lets the running totals
    // below, from one to five, count from here.
    delegate->regionChanges.clear();

    // A span of 0.0001 degrees of latitude is about 11 metres, closer than the map can go, so
    // regionThatFits has to widen it while keeping the centre.
    BMKCoordinateRegion wanted{kMapViewsShenzhen, {0.0001, 0.0001}};
    BMKCoordinateRegion fitted = map->regionThatFits(wanted);
    EXPECT_DOUBLE_EQ(fitted.center.latitude, kMapViewsShenzhen.latitude);
    EXPECT_GE(fitted.span.latitudeDelta, 0.0001 * 0.99); // not closer than the map's nearest zoom
    map->setRegion(fitted, true);
    turn();
    EXPECT_TRUE(delegate->regionChanges.empty()); // still moving
    advance(MapSurfaceView::kAnimationSeconds / 2);
    EXPECT_TRUE(delegate->regionChanges.empty());
    // Together with the half before it this makes one and a half durations, well past the end of
    // the animation. The single report carries true because the move was animated.
    advance(MapSurfaceView::kAnimationSeconds);
    turn();
    ASSERT_EQ(delegate->regionChanges, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(map->getMapStatus().targetGeoPt.latitude, kMapViewsShenzhen.latitude);
    EXPECT_DOUBLE_EQ(map->getMapStatus().targetGeoPt.longitude, kMapViewsShenzhen.longitude);

    // A move at once is reported on the next turn, not during the call.
    map->setCenterCoordinate(kMapViewsHongKong, false);
    EXPECT_EQ(delegate->regionChanges.size(), 1u);
    turn();
    EXPECT_EQ(delegate->regionChanges, (std::vector<bool>{true, false}));

    // Zoom steps: one level each, within the limits.
    map->setZoomLevel(6);
    EXPECT_FALSE(map->zoomOut());
    EXPECT_TRUE(map->zoomIn());
    advance(1);
    turn();
    EXPECT_DOUBLE_EQ(map->zoomLevel(), 7);
    // Two reports from before, one for setting level 6 and one for the step to 7. The refused step
    // adds none.
    EXPECT_EQ(delegate->regionChanges.size(), 4u);

    // A finger's drag moves the map and is reported once, at its end.
    const LocationCoordinate before = map->getMapStatus().targetGeoPt;
    map->touchesBegan({touchAt({100, 80})});
    Touch move = touchAt({160, 80});
    // Gives the move a distance of 60 points to the right. With touchAt's own value it would be
    // zero and the map would stay where it is.
    move.previousLocationInWindow = {100, 80};
    map->touchesMoved({move});
    map->touchesEnded({touchAt({160, 80})});
    turn();
    EXPECT_EQ(delegate->regionChanges.size(), 5u);
    // The map follows the finger to the right, so its centre moves west and the longitude falls.
    EXPECT_LT(map->getMapStatus().targetGeoPt.longitude, before.longitude);

    // Away from its screen the map reports nothing.
    map->viewWillDisappear();
    map->setCenterCoordinate(kMapViewsShenzhen, true);
    // The test gives up the map before the loop runs again, so a report still waiting for it must
    // neither arrive nor reach into a view that is gone.
    map.reset();
    turn();
    EXPECT_EQ(delegate->regionChanges.size(), 5u);
}

TEST_F(MapViewsTest, AnnotationsKeepTheirTextsAndViewsAreReusedByName) {
    auto map = std::make_shared<BMKMapView>(Rect{{0, 0}, {375, 170}});
    auto delegate = std::make_shared<MapViewsBaiduDelegate>();
    map->delegate = delegate;
    map->setCenterCoordinate(kMapViewsShenzhen, false);
    map->setZoomLevel(17);

    struct Row {
        std::string title, subtitle;
    };
    // The second and third rows hold an ampersand, an equals sign and Chinese characters, which
    // must come back exactly as they were set.
    const std::vector<Row> rows = {{"custom", "Nanshan, Shenzhen"}, {"Bay & Park", "a=b&c=d"}, {"深圳湾公园", "广东省深圳市"}};
    std::vector<std::shared_ptr<BMKAnnotation>> added;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto a = std::make_shared<BMKPointAnnotation>();
        // Each annotation lies 0.0003 degrees, about 33 metres, north of the one before, so only
        // the first is at the map's centre.
        a->setCoordinate({kMapViewsShenzhen.latitude + 0.0003 * double(i), kMapViewsShenzhen.longitude});
        a->setTitle(rows[i].title);
        a->setSubtitle(rows[i].subtitle);
        added.push_back(a);
    }
    map->addAnnotations(added);
    auto listed = map->annotations();
    ASSERT_EQ(listed.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Compares pointers: the map lists the very objects it was given, in the order they were
        // added.
        EXPECT_EQ(listed[i], added[i]);
        EXPECT_EQ(listed[i]->title(), rows[i].title);
        EXPECT_EQ(listed[i]->subtitle(), rows[i].subtitle);
    }
    // The screen's view for the first, the map's own pins for the others.
    auto firstView = map->viewForAnnotation(added[0]);
    EXPECT_EQ(firstView, delegate->customView);
    EXPECT_EQ(firstView->reuseIdentifier(), "mine");
    EXPECT_EQ(map->viewForAnnotation(added[1])->className(), "BMKPinAnnotationView");

    // Taps: on the first pin's head, then on the blank map.
    const Point tip = map->pointForCoordinate(added[0]->coordinate());
    // The coordinate's point is the pin's tip. The touch lands 24 points above it, on the head, so
    // this also checks that the whole pin takes taps and not just its tip.
    map->touchesBegan({touchAt({tip.x, tip.y - 24})});
    map->touchesEnded({touchAt({tip.x, tip.y - 24})});
    EXPECT_EQ(delegate->selected, std::vector<std::string>{"custom"});
    // Far to the left of the pins, which stand at the centre and north of it, so the tap meets no
    // annotation.
    map->touchesBegan({touchAt({20, 150})});
    map->touchesEnded({touchAt({20, 150})});
    EXPECT_EQ(delegate->blankTaps.size(), 1u);

    map->removeAnnotation(added[0]);
    EXPECT_EQ(map->annotations().size(), 2u);
    EXPECT_EQ(map->viewForAnnotation(added[0]), nullptr);
    // Added again, it gets the view that went away, by its reuse name.
    map->addAnnotation(added[0]);
    // Same pointer as before: removal put the view aside under "mine", and the delegate's dequeue
    // call fetched it again.
    EXPECT_EQ(map->viewForAnnotation(added[0]), firstView);
    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());
}

TEST_F(MapViewsTest, PinsAndMarkersAreDrawnOverTheBase) {
    // A green pin on Shenzhen's coast at a street zoom: its head above the
    // point, land or sea round it.
    auto map = std::make_shared<BMKMapView>(Rect{{0, 0}, {375, 170}});
    auto delegate = std::make_shared<MapViewsBaiduDelegate>();
    map->delegate = delegate;
    map->setCenterCoordinate(kMapViewsShenzhen, false);
    map->setZoomLevel(15);
    auto a = std::make_shared<BMKPointAnnotation>();
    a->setCoordinate(kMapViewsShenzhen);
    a->setTitle("custom");
    map->addAnnotation(a);
    // At scale 1 a point is one pixel, so the view's coordinates can be used for sampling
    // directly.
    auto picture = map->renderToImage(1);
    ASSERT_EQ(picture->pixelWidth(), 375);
    const Color green = BMKPinAnnotationView::colorOfPin(BMKPinAnnotationColorGreen);
    // The tip is at the centre of the 375 by 170 view, near column 187, row 85. The samples are at
    // row 53 in the middle of the head and at column 180, row 61, towards its left side.
    EXPECT_TRUE(near(picture->pixel(187, 85 - 36 + 4), green));
    EXPECT_TRUE(near(picture->pixel(187 - 7, 85 - 36 + 12), green));
    // Two opposite corners, far from the pin, must show plain base map. Land, sea and grid line
    // all count, so the test doesn't depend on where the coast runs.
    for (Point corner : {Point{5, 5}, Point{370, 165}}) {
        Color c = picture->pixel(int(corner.x), int(corner.y));
        EXPECT_TRUE(near(c, MapTileRenderer::landColor()) || near(c, MapTileRenderer::seaColor()) ||
                    near(c, MapTileRenderer::gridColor()));
    }

    // The second map: markers by zIndex, a tap gives the top one's userData.
    auto gmap = GMSMapView::mapWithFrame({{0, 0}, {375, 300}},
                                         GMSCameraPosition::cameraWithLatitude(kMapViewsHongKong.latitude,
                                                                               kMapViewsHongKong.longitude, 14));
    auto gdelegate = std::make_shared<MapViewsGoogleDelegate>();
    gmap->delegate = gdelegate;
    for (int i = 0; i < 3; ++i) {
        auto m = GMSMarker::markerWithPosition(kMapViewsHongKong);
        m->userData = i;
        // All three share one position, so only zIndex decides. The middle one, with 5, must win
        // over one added before it and one added after it, which rules out order of adding as the
        // cause.
        m->zIndex = i == 1 ? 5 : 0;
        m->icon = Image::solidColor(i == 1 ? Color::fromRgb(0x00FF00) : Color::fromRgb(0xFF0000), {20, 20});
        // The map keeps the marker from here on: the loop's own handle ends with this pass, yet
        // markers() still lists it below.
        m->setMap(gmap.get());
    }
    auto shot = gmap->renderToImage(1);
    // Ten pixels above the shared point at row 150, within the 20 by 20 icon. The tap below uses
    // the same spot, so drawing and hit testing must agree on the top marker.
    EXPECT_TRUE(near(shot->pixel(187, 150 - 10), Color::fromRgb(0x00FF00)));
    gmap->touchesBegan({touchAt({187, 140})});
    gmap->touchesEnded({touchAt({187, 140})});
    EXPECT_EQ(gdelegate->tappedMarkers, std::vector<int64_t>{1});
    // Taking a marker off goes through the marker itself, by giving it no map, and leaves the
    // other two in place.
    gmap->markers()[0]->setMap(nullptr);
    EXPECT_EQ(gmap->markers().size(), 2u);
    gmap->clear();
    EXPECT_TRUE(gmap->markers().empty());
    auto cleared = gmap->renderToImage(1);
    EXPECT_FALSE(near(cleared->pixel(187, 140), Color::fromRgb(0x00FF00)));
}

TEST_F(MapViewsTest, SecondMapReportsWhileTheCameraMovesAndOnceAtRest) {
    // Created without a size and given its frame afterwards. The camera must come through the
    // resize unchanged.
    auto map = GMSMapView::mapWithFrame({}, GMSCameraPosition::cameraWithLatitude(kMapViewsHongKong.latitude,
                                                                                 kMapViewsHongKong.longitude, 14));
    map->setFrame({{0, 0}, {375, 812}});
    auto delegate = std::make_shared<MapViewsGoogleDelegate>();
    map->delegate = delegate;
    turn();
    EXPECT_DOUBLE_EQ(map->camera().zoom, 14);
    EXPECT_DOUBLE_EQ(map->camera().target.latitude, kMapViewsHongKong.latitude);

    map->animateToZoom(16);
    // No time has passed, so the start has been announced but the camera hasn't moved yet.
    turn();
    EXPECT_EQ(delegate->willMove, 1);
    EXPECT_TRUE(delegate->changes.empty());
    // Runs the loop after every frame so that each step can report by itself. One big advance
    // would not show the steps between.
    for (int i = 0; i < 30; ++i) {
        advance(MapSurfaceView::kFrameSeconds);
        turn();
    }
    EXPECT_GE(delegate->changes.size(), 10u);
    for (size_t i = 1; i < delegate->changes.size(); ++i)
        EXPECT_GE(delegate->changes[i].zoom, delegate->changes[i - 1].zoom);
    // The single rest comes at exactly 16, with the target where it was: the last step lands on
    // the goal and not merely near it.
    ASSERT_EQ(delegate->idles.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate->idles[0].zoom, 16);
    EXPECT_DOUBLE_EQ(delegate->idles[0].target.longitude, kMapViewsHongKong.longitude);

    // Setting the camera: one change and one rest, on the next turn.
    delegate->changes.clear();
    map->setCamera(GMSCameraPosition::cameraWithLatitude(kMapViewsShenzhen.latitude, kMapViewsShenzhen.longitude, 14));
    EXPECT_TRUE(delegate->changes.empty());
    turn();
    EXPECT_EQ(delegate->changes.size(), 1u);
    EXPECT_EQ(delegate->idles.size(), 2u);
    EXPECT_DOUBLE_EQ(delegate->idles[1].target.latitude, kMapViewsShenzhen.latitude);

    // A finger's drag: one start, a change per move, one rest at the end.
    delegate->changes.clear();
    const int movesBefore = delegate->willMove;
    map->touchesBegan({touchAt({100, 400})});
    for (double x : {120.0, 140.0, 160.0}) {
        Touch t = touchAt({x, 400});
        // Each move starts where the last one ended: 100 to 120, 120 to 140, 140 to 160. Three
        // moves must give three changes.
        t.previousLocationInWindow = {x - 20, 400};
        map->touchesMoved({t});
    }
    map->touchesEnded({touchAt({160, 400})});
    turn();
    EXPECT_EQ(delegate->willMove, movesBefore + 1);
    EXPECT_EQ(delegate->changes.size(), 3u);
    ASSERT_EQ(delegate->idles.size(), 3u);
    EXPECT_LT(delegate->idles[2].target.longitude, kMapViewsShenzhen.longitude);
}

TEST_F(MapViewsTest, MapsShowTheUsersPositionWhenAsked) {
    LocationService::configure({true, LocationAuthorizationStatus::AuthorizedWhenInUse, kMapViewsHongKong});
    auto map = std::make_shared<BMKMapView>(Rect{{0, 0}, {375, 170}});
    map->setCenterCoordinate(kMapViewsHongKong, false);
    map->setZoomLevel(13);
    map->setShowsUserLocation(true);
    turn();
    ASSERT_TRUE(map->userPosition().has_value());
    auto picture = map->renderToImage(1);
    // The map is centred on the user's own position, so the dot's colour is expected at the middle
    // of the picture.
    EXPECT_TRUE(near(picture->pixel(187, 85), Color::fromRgb(0x2A7FFF)));
    map->setShowsUserLocation(false);
    EXPECT_FALSE(map->userPosition().has_value());

    // Centred on Shenzhen while the device is in Hong Kong, so a position taken from the camera by
    // mistake would fail the check below.
    auto gmap = GMSMapView::mapWithFrame({{0, 0}, {375, 300}},
                                         GMSCameraPosition::cameraWithLatitude(kMapViewsShenzhen.latitude,
                                                                               kMapViewsShenzhen.longitude, 14));
    EXPECT_FALSE(gmap->myLocation().has_value());
    gmap->setMyLocationEnabled(true);
    gmap->settings().myLocationButton = true;
    turn();
    ASSERT_TRUE(gmap->myLocation().has_value());
    EXPECT_DOUBLE_EQ(gmap->myLocation()->coordinate.latitude, kMapViewsHongKong.latitude);
    // The location settings belong to the process and not to the map, so they are put back for
    // later tests.
    LocationService::resetForTesting();
}
