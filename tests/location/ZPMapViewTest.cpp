// The map with callout bubbles: pins from its delegate's points, one bubble
// at a time above the chosen pin, a tap on the bubble reported once; taps
// go through the window, moves run on the manual clock.

#include "BasicMapAnnotation.h"
#include "CallOutAnnotationView.h"
#include "CalloutMapAnnotation.h"
#include "Canvas.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "Label.h"
#include "MKMapView.h"
#include "PixelProbe.h"
#include "TestPatience.h"
#include "UiTest.h"
#include "ZPCalloutMapVC.h"
#include "ZPMapView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using platform::Color;
using platform::LocationCoordinate;
using platform::Point;

namespace {

// Three places a few kilometres apart round Qianhai.
const std::vector<LocationCoordinate> kZPMapViewPoints = {
    {22.543096, 113.900000}, {22.560000, 113.940000}, {22.530000, 113.925000}};

// Stands in for the map's data source. The points vector drives both the pin count and the
// coordinates, while contentAsked and tapped log calls in order, so a test can check which index
// was used and also how often.
class ZPMapViewTestDelegate : public ZPMapViewDelegate {
public:
    // Read again at each call, so a test can change it and call beginLoad() once more to offer a
    // different set of places.
    std::vector<LocationCoordinate> points;
    std::vector<int64_t> contentAsked, tapped;
    std::vector<platform::ImageRef> images;

    ZPMapViewTestDelegate() {
        // A solid square of its own colour per index.
        for (uint32_t rgb : {0xD02020u, 0x20A040u, 0x2040D0u, 0xC0A000u}) {
            // The square is one flat colour, so a single pixel from inside it is enough to
            // recognise the picture in a window snapshot.
            platform::Canvas canvas({16, 16}, 2);
            canvas.clear(Color::fromRgb(rgb));
            images.push_back(canvas.makeImage());
        }
    }
    int64_t numbersWithCalloutViewForMapView() override { return int64_t(points.size()); }
    // at() throws for an index outside the vector, and a negative index becomes a huge size_t and
    // throws too, so a wrong index from the map fails loudly instead of reading stray memory.
    LocationCoordinate coordinateForMapViewWithIndex(int64_t index) override { return points.at(size_t(index)); }
    platform::ImageRef baseMKAnnotationViewImageWithIndex(int64_t index) override {
        // The modulo wraps indexes past the four pictures: index 3 gets the last one, index 4
        // would get the first again.
        return images.at(size_t(index) % images.size());
    }
    std::shared_ptr<platform::View> mapViewCalloutContentViewWithIndex(int64_t index) override {
        // Logged before the content is built. An unchanged log size later shows that an open
        // bubble was not built a second time.
        contentAsked.push_back(index);
        auto label = std::make_shared<platform::Label>(platform::Rect{{10, 10}, {220, 24}});
        label->setText("place " + std::to_string(index));
        return label;
    }
    void calloutViewDidSelectedWithIndex(int64_t index) override { tapped.push_back(index); }
};

class ZPMapViewTest : public UiTest {
protected:
    // The base SetUp must run first, because add() and driver belong to it. The map is placed 100
    // points down the window, so its own coordinates and the window's differ, and points for taps
    // or pixel probes have to be converted.
    void SetUp() override {
        UiTest::SetUp();
        delegate = std::make_shared<ZPMapViewTestDelegate>();
        map = ZPMapView::initWithDelegate(delegate);
        map->setFrame({{0, 100}, {375, 500}});
        add(map);
        driver->layout();
    }
    // Lets every move end and its reports arrive.
    void rest() {
        // Waits two animation lengths, so a move that begins slightly after the tap still finishes
        // within the wait. Checks on centre, frames and pixels need the map at rest.
        driver->wait(platform::MapSurfaceView::kAnimationSeconds * 2);
        driver->settle();
    }
    // Filters by type, so other kinds of annotation on the same map are left out. The order of
    // annotations() is kept, and the three-pin test relies on it when it indexes the result.
    std::vector<std::shared_ptr<BasicMapAnnotation>> pins() const {
        std::vector<std::shared_ptr<BasicMapAnnotation>> out;
        for (const auto& a : map->mapView->annotations())
            if (auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(a)) out.push_back(pin);
        return out;
    }
    // Finds the view through the pin's tag at the time of the call, since a view can be handed to
    // another annotation later. The result is null when no pin has the tag or the map gives no
    // view for it.
    std::shared_ptr<platform::MKAnnotationView> pinView(int32_t tag) const {
        for (const auto& pin : pins())
            if (pin->tag == tag) return map->mapView->viewForAnnotation(pin);
        return nullptr;
    }
    // The bubbles on the map now.
    std::vector<std::shared_ptr<CallOutAnnotationView>> bubbles() const {
        // Searches the map's direct subviews by type and returns shared pointers, so two results
        // compare equal only when they hold the same view objects in the same order.
        std::vector<std::shared_ptr<CallOutAnnotationView>> out;
        for (const auto& v : map->mapView->subviews())
            if (auto bubble = std::dynamic_pointer_cast<CallOutAnnotationView>(v)) out.push_back(bubble);
        return out;
    }

    std::shared_ptr<ZPMapViewTestDelegate> delegate;
    std::shared_ptr<ZPMapView> map;
};

} // namespace

TEST_F(ZPMapViewTest, MadeWithItsDefaultsTheMapFillsTheView) {
    EXPECT_EQ(map->span, 40000);
    // The frame is in the parent's coordinates, so it starts at 0,0 although the parent itself
    // sits at y 100 in the window.
    EXPECT_EQ(map->mapView->frame(), (platform::Rect{{0, 0}, {375, 500}}));
    EXPECT_EQ(map->mapView->superview(), map);
    EXPECT_EQ(map->calloutAnnotation, nullptr);
    // Anything but its own annotations gets the map's default view.
    auto other = std::make_shared<platform::BMKPointAnnotation>();
    other->setCoordinate(kZPMapViewPoints[0]);
    map->mapView->addAnnotation(other);
    EXPECT_EQ(map->mapView->viewForAnnotation(other)->className(), "MKPinAnnotationView");
    // A region of metres: a degree of latitude is some 111 km.
    const auto region = platform::MKCoordinateRegionMakeWithDistance(kZPMapViewPoints[0], 40000, 40000);
    // 40000 / 111319.49 is about 0.359 degrees of latitude. Degrees of longitude shrink with the
    // cosine of the latitude, about 0.924 here, so the same distance needs about 0.389 of them.
    EXPECT_NEAR(region.span.latitudeDelta, 40000 / 111319.49, 1e-6);
    EXPECT_NEAR(region.span.longitudeDelta,
                region.span.latitudeDelta / std::cos(kZPMapViewPoints[0].latitude * std::numbers::pi / 180), 1e-6);
}

TEST_F(ZPMapViewTest, NoPointsNoPinsAndTheRegionStays) {
    // Centre and zoom are saved before loading and later compared for exact equality, so even a
    // tiny move caused by an empty load fails the test.
    const LocationCoordinate before = map->mapView->centerCoordinate();
    const double zoom = map->mapView->zoom();
    map->beginLoad();
    rest();
    EXPECT_TRUE(map->mapView->annotations().empty());
    EXPECT_EQ(map->mapView->centerCoordinate().latitude, before.latitude);
    EXPECT_EQ(map->mapView->centerCoordinate().longitude, before.longitude);
    EXPECT_EQ(map->mapView->zoom(), zoom);
}

TEST_F(ZPMapViewTest, ThreePointsGiveThreeTaggedPinsAndTheMapEndsOnTheLast) {
    delegate->points = kZPMapViewPoints;
    map->beginLoad();
    rest();
    const auto all = pins();
    ASSERT_EQ(all.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The tag is the delegate's index. It is what ties a pin to its picture, its bubble
        // content and the index reported for a tap.
        EXPECT_EQ(all[size_t(i)]->tag, i);
        EXPECT_EQ(all[size_t(i)]->latitude, kZPMapViewPoints[size_t(i)].latitude);
        EXPECT_EQ(all[size_t(i)]->longitude, kZPMapViewPoints[size_t(i)].longitude);
        auto view = map->mapView->viewForAnnotation(all[size_t(i)]);
        EXPECT_EQ(view->reuseIdentifier(), "CustomAnnotation");
        EXPECT_EQ(view->image(), delegate->images[size_t(i)]);
        // The map's built-in callout has to stay off, or it could appear alongside the custom
        // bubble when the pin is selected.
        EXPECT_FALSE(view->canShowCallout);
    }
    // The tolerance of 1e-9 degrees is about a tenth of a millimetre on the ground, so it absorbs
    // rounding and nothing more.
    EXPECT_NEAR(map->mapView->centerCoordinate().latitude, kZPMapViewPoints[2].latitude, 1e-9);
    EXPECT_NEAR(map->mapView->centerCoordinate().longitude, kZPMapViewPoints[2].longitude, 1e-9);
    // The region spans about 40 km north to south (fitted to the view's shape).
    const auto region = map->mapView->region();
    // The bounds are about 0.356 and 0.755 degrees. Fitting a 40 km square to the width of a 375
    // by 500 view shows 40 * 500 / 375, about 53.3 km from north to south, or 0.479 degrees, which
    // lies between them.
    EXPECT_GT(region.span.latitudeDelta, 40000 / 111319.49 * 0.99);
    EXPECT_LT(region.span.latitudeDelta, 40000 / 111319.49 * 2.1);
    // Each pin's picture sits on its point, in the window's pixels.
    const PixelProbe probe(window->snapshot());
    for (int32_t i = 0; i < 3; ++i) {
        // Two conversions are needed: from coordinate to a point in the map view, then with a null
        // target to the window, because the snapshot covers the whole window.
        const Point at = map->mapView->convertPointTo(map->mapView->pointForCoordinate(kZPMapViewPoints[size_t(i)]),
                                                      nullptr);
        EXPECT_TRUE(PixelProbe::near(probe.at(at), delegate->images[size_t(i)]->pixel(8, 8)))
            << i << ": " << PixelProbe::describe(probe.at(at));
    }
}

TEST_F(ZPMapViewTest, OneBubbleAtATimeAndATapOnItReportsItsPointOnce) {
    delegate->points = kZPMapViewPoints;
    map->beginLoad();
    rest();

    // Pin 1, then pin 2: one bubble, at pin 2, with the content for 2.
    ASSERT_TRUE(driver->tap(pinView(1)));
    rest();
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_EQ(map->calloutAnnotation->tag, 1);
    // Loading left the map centred on point 2, so a centre at point 1 shows that selecting the pin
    // moved the map.
    EXPECT_NEAR(map->mapView->centerCoordinate().latitude, kZPMapViewPoints[1].latitude, 1e-9);
    ASSERT_TRUE(driver->tap(pinView(2)));
    rest();
    // Kept for the rest of the test: the second tap on the pin must leave this same view in place,
    // and the bubble tap further down is aimed at it.
    const auto open = bubbles();
    ASSERT_EQ(open.size(), 1u);
    ASSERT_NE(map->calloutAnnotation, nullptr);
    EXPECT_EQ(map->calloutAnnotation->tag, 2);
    EXPECT_EQ(map->calloutAnnotation->latitude, kZPMapViewPoints[2].latitude);
    EXPECT_EQ(map->calloutAnnotation->longitude, kZPMapViewPoints[2].longitude);
    EXPECT_EQ(open[0]->annotation, map->calloutAnnotation);
    // Only the last entry is checked, because the log already holds the request for pin 1.
    EXPECT_EQ(delegate->contentAsked.back(), 2);
    ASSERT_EQ(open[0]->contentView->subviews().size(), 1u);
    EXPECT_EQ(open[0]->contentView->subviews()[0]->visibleText(), "place 2");
    EXPECT_EQ(open[0]->reuseIdentifier(), "CalloutView");
    EXPECT_NEAR(map->mapView->centerCoordinate().longitude, kZPMapViewPoints[2].longitude, 1e-9);
    // Selecting the open bubble's pin again changes nothing.
    const auto asked = delegate->contentAsked.size();
    ASSERT_TRUE(driver->tap(pinView(2)));
    rest();
    // Compares view identity, not just the count, so a bubble that was closed and replaced by an
    // equal one would fail here.
    EXPECT_EQ(bubbles(), open);
    EXPECT_EQ(delegate->contentAsked.size(), asked);

    // The bubble stands above the pin: 240 by 80, its pointer's tip 15
    // points above the point, drawn white over the map with a dark edge.
    const Point at = map->mapView->convertPointTo(map->mapView->pointForCoordinate(kZPMapViewPoints[2]), nullptr);
    const platform::Rect frame = open[0]->frameInWindow();
    EXPECT_NEAR(frame.size.width, 240, 1e-9);
    EXPECT_NEAR(frame.size.height, 80, 1e-9);
    EXPECT_NEAR(frame.midX(), at.x, 1e-6);
    EXPECT_NEAR(frame.maxY(), at.y - 15, 1e-6);
    const PixelProbe probe(window->snapshot());
    const Color white = Color::whiteColor();
    // The box probe lies 20 points inside the right edge, as half of 240 is 120. The pointer probe
    // is 4 points above the tip on the centre line. At that same height, 60 points to the left,
    // the pointer has ended and the map shows, and the last probe falls in the area cut off by the
    // rounding.
    EXPECT_TRUE(PixelProbe::near(probe.at({frame.midX() + 100, frame.minY() + 50}), white));  // the box
    EXPECT_TRUE(PixelProbe::near(probe.at({frame.midX(), frame.maxY() - 4}), white));        // the pointer
    EXPECT_FALSE(PixelProbe::near(probe.at({frame.midX() - 60, frame.maxY() - 4}), white));  // beside it
    EXPECT_FALSE(PixelProbe::near(probe.at({frame.minX() + 1, frame.minY() + 1}), white));   // the round corner
    // Tap it: index 2 once, the bubble gone, and the pin opens it again.
    ASSERT_TRUE(driver->tap(open[0]));
    rest();
    // Comparing the whole vector checks the index and the count together; a tap reported twice
    // would give {2, 2}.
    EXPECT_EQ(delegate->tapped, std::vector<int64_t>{2});
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(map->calloutAnnotation, nullptr);
    // Closing the bubble by a tap must leave its pin able to open it again. The tapped log still
    // holds the single earlier 2 afterwards, so opening a bubble is not reported as a tap on it.
    ASSERT_TRUE(driver->tap(pinView(2)));
    rest();
    EXPECT_EQ(bubbles().size(), 1u);
    EXPECT_EQ(delegate->tapped, std::vector<int64_t>{2});

    // A tap on the blank map deselects the pin and closes the bubble.
    driver->tapAt(map->convertPointTo(Point{20, 480}, nullptr));
    rest();
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(map->calloutAnnotation, nullptr);
    EXPECT_TRUE(map->mapView->selectedAnnotations().empty());
}

TEST_F(ZPMapViewTest, APinViewReusedForAnotherPointShowsThatPointsImage) {
    delegate->points = kZPMapViewPoints;
    map->beginLoad();
    rest();
    auto first = pins().front();
    // The view is fetched while its annotation is still on the map. Holding the pointer also keeps
    // the object alive, so the later comparison cannot match a new view that happens to get the
    // same address.
    auto freed = map->mapView->viewForAnnotation(first);
    map->mapView->removeAnnotation(first);
    // A fourth point: its pin takes the freed view, with its own picture.
    delegate->points = {kZPMapViewPoints[0], kZPMapViewPoints[1], kZPMapViewPoints[2], {22.55, 113.91}};
    map->beginLoad();
    rest();
    bool reused = false;
    for (const auto& pin : pins()) {
        auto view = map->mapView->viewForAnnotation(pin);
        reused = reused || view == freed;
        // The picture is checked through the pin's own tag, so a recycled view that kept the image
        // of its former pin is caught whichever pin receives it.
        EXPECT_EQ(view->image(), delegate->images[size_t(pin->tag)]) << pin->tag;
        EXPECT_EQ(view->annotation, pin);
    }
    // Without this check the loop would also pass if the map had simply made new views, and reuse
    // would go untested.
    EXPECT_TRUE(reused);
}

// The developer's screen: the geocoder's places round the map's start as
// pins, a bubble with the place's name and city, a tap on it a toast.
TEST_F(ZPMapViewTest, TheDevelopersScreenPinsTheGeocodersPlaces) {
    // The fixture's map is taken out first, so that taps and searches by text or class meet only
    // the screen's own map.
    map->removeFromSuperview();
    HttpTestServer geocoder;
    geocoder.reply("GET", "/geocoder/reverse", TestReply::json(R"({"placemarks":[
        {"name":"Qianhai Bay Plaza","locality":"Shenzhen","latitude":22.5436,"longitude":113.9006},
        {"name":"Nanshan Science Park","locality":"Shenzhen","latitude":22.5405,"longitude":113.9340}]})"));
    // The address is set before the screen is created, so its lookup goes to the local test
    // server.
    platform::Geocoder::setServiceUrl(geocoder.baseUrl());
    auto screen = std::make_shared<ZPCalloutMapVC>();
    screen->init();
    add(screen->view());
    driver->layout();
    // The reply travels over real HTTP, so the main loop runs until both places are there or
    // patience runs out. Stopping on failure protects the later access to places[1].
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->places.size() == 2; }, kPatienceSeconds));
    rest();
    auto& calloutMap = *screen->calloutMap;
    ASSERT_EQ(calloutMap.mapView->annotations().size(), 2u);
    EXPECT_EQ(calloutMap.frame().minY(), screen->qv_heightHeader);
    auto second = calloutMap.mapView->viewForAnnotation(calloutMap.mapView->annotations()[1]);
    ASSERT_TRUE(driver->tap(second));
    rest();
    ASSERT_TRUE(driver->findByText("Nanshan Science Park"));
    EXPECT_TRUE(driver->findByText("Shenzhen"));
    // The pin's picture is centred on its place, the bubble over it.
    const PixelProbe probe(window->snapshot());
    const Point at = calloutMap.mapView->convertPointTo(
        calloutMap.mapView->pointForCoordinate(screen->places[1].coordinate), nullptr);
    // The bubble ends 15 points above the place, so a probe 8 points below it meets the pin's blue
    // picture uncovered.
    EXPECT_TRUE(PixelProbe::near(probe.at({at.x, at.y + 8}), Color::fromRgb(0x2A7FFF)))
        << PixelProbe::describe(probe.at({at.x, at.y + 8}));
    // With the bubble 240 wide and reaching from 15 to 95 points above the place, a probe 60 to
    // the right and 40 up falls inside it.
    EXPECT_TRUE(PixelProbe::near(probe.at({at.x + 60, at.y - 40}), Color::whiteColor()));
    ASSERT_TRUE(driver->tap(driver->findByClass("CallOutAnnotationView")));
    rest();
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{"Nanshan Science Park"});
    EXPECT_EQ(calloutMap.calloutAnnotation, nullptr);
    // The HTTP client and the geocoder's settings are shared by the whole process. Resetting them
    // keeps later tests from calling this test's server, which goes away with the local variable.
    platform::HttpClient::shared().resetForTesting();
    platform::Geocoder::resetForTesting();
}

// The bubble's second line says where the place is, never its name again:
// a city's bubble names its province.
TEST_F(ZPMapViewTest, TheDevelopersScreenBubbleNeverRepeatsThePlacesName) {
    map->removeFromSuperview();
    HttpTestServer geocoder;
    geocoder.reply("GET", "/geocoder/reverse", TestReply::json(R"({"placemarks":[
        {"name":"Shenzhen","locality":"Shenzhen","administrativeArea":"Guangdong","latitude":22.5431,"longitude":114.0579},
        {"name":"Qianhai Bay Plaza","locality":"Shenzhen","administrativeArea":"Guangdong","latitude":22.5436,"longitude":113.9006}]})"));
    platform::Geocoder::setServiceUrl(geocoder.baseUrl());
    auto screen = std::make_shared<ZPCalloutMapVC>();
    screen->init();
    add(screen->view());
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->places.size() == 2; }, kPatienceSeconds));
    // Place 0 has the same name and locality, Shenzhen, so its second line moves up to the
    // province, Guangdong. Place 1 has a name that differs from its locality, so the locality is
    // used.
    for (const auto& [index, lines] : {std::pair<int64_t, std::vector<std::string>>{0, {"Shenzhen", "Guangdong"}},
                                       {1, {"Qianhai Bay Plaza", "Shenzhen"}}}) {
        // The content is requested straight from the screen, so both places can be checked without
        // opening a bubble for either.
        const auto content = screen->mapViewCalloutContentViewWithIndex(index);
        ASSERT_TRUE(content);
        std::vector<std::string> texts;
        // Labels are collected in subview order, so the comparison also fixes that the name comes
        // before the second line.
        for (const auto& sub : content->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(sub)) texts.push_back(label->text());
        EXPECT_EQ(texts, lines) << index;
    }
    driver->layout();
    rest();
    auto& calloutMap = *screen->calloutMap;
    ASSERT_TRUE(driver->tap(calloutMap.mapView->viewForAnnotation(calloutMap.mapView->annotations()[0])));
    rest();
    EXPECT_TRUE(driver->findByText("Guangdong"));
    EXPECT_FALSE(driver->writeSnapshot("city-bubble").empty());
    platform::HttpClient::shared().resetForTesting();
    platform::Geocoder::resetForTesting();
}
