// The location screen on the first map service, on the launched app's
// window: a scripted fix, the development server's gazetteer over loopback
// answering the reverse geocoding, the place list, Send with the map's
// snapshot in the user's tmp folder; show mode's pins and the navigation
// sheet's hand-offs by the installed URL schemes.

#include "ShellTestSupport.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "Application.h"
#include "BuildSettings.h"
#include "DesktopWindow.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "InProcessDevServer.h"
#include "Image.h"
#include "LocationService.h"
#include "MapTileServer.h"
#include "MapTiles.h"
#include "MapViews.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "TestPatience.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPLocationVC.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::LocationCoordinate;

// The latitude has seven decimals on purpose: texts with six decimals read "22.543096", which the
// tests below compare with.
constexpr LocationCoordinate kLocationVCShenzhen{22.5430961, 113.9};

// Runs the screen in a launched app with a manual clock for animations and real time for the
// server's answers. openPick() and openShow() put the screen in map; its callbacks fill sent and
// toasts, which the tests read.
class ZPLocationVCTest : public ShellHttpTest {
protected:
    // The server lives for the whole suite and its request counter keeps running, so tests compare
    // differences against a count taken at their start.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<zpchat::testing::ScratchFolder>("location-pick-devserver");
        dev_ = zpchat::testing::startInProcessDevServer(folder_->path());
    }
    static void TearDownTestSuite() {
        // The client lets go of its requests before the server goes, and the server goes before
        // the folder it works in.
        platform::HttpClient::shared().resetForTesting();
        dev_.reset();
        folder_.reset();
    }

    void SetUp() override {
        ShellHttpTest::SetUp();
        // The phone's layout at one pixel a point: the map's tiles and the
        // window's pictures stay small.
        platform::ScreenProfile profile = platform::ScreenProfile::phone58();
        profile.scale = 1;
        // Set before launch(), so that the app's window is made with this profile.
        platform::Screen::setProfile(profile);
        launch();
        // Reverse geocoding now goes to the server of this process; a test that wants no answer
        // sets another address after this.
        platform::Geocoder::setServiceUrl(dev_->baseUrl());
        platform::LocationService::configure(
            {true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse, kLocationVCShenzhen});
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
        // The address that Send falls back on when the geocoder gives no places.
        server().address = "Bao'an, Shenzhen";
    }
    void TearDown() override {
        // The screen is closed while the services it uses are still configured. Tests whose screen
        // has closed itself after Send drop the pointer first, so it is not quit twice.
        if (map) map->actionQuit();
        map.reset();
        platform::Geocoder::resetForTesting();
        platform::LocationService::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        ShellHttpTest::TearDown();
    }

    // Runs the loop in real time until the condition holds, for answers that come over loopback.
    // The manual clock does not move, so animations need slide().
    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }
    // The clock past the push's slide and the map's camera moves.
    void slide() {
        // Four steps of 0.3 make 1.2 seconds. Going in steps lets work queued by one step run
        // before the next, as when a finished camera move starts a request.
        for (int i = 0; i < 4; ++i) {
            clock->advance(0.3);
            // Turns the loop without waiting until it has nothing to do; the limit of 100 keeps
            // work that queues more work from hanging the test.
            for (int turns = 0; turns < 100 && platform::RunLoop::main().runOnce(0); ++turns) {
            }
        }
        driver->settle();
    }

    // The mode and the callback are set before init() and the push, so they are in place when the
    // first fix arrives.
    std::shared_ptr<ZPLocationVC> openPick() {
        map = std::make_shared<ZPLocationVC>();
        map->isSend = true;
        map->locationType = ZPLocationVC::kLocationTypePick;
        map->didSelect = [this](const ZPMapData& place) { sent.push_back(place); };
        map->init();
        ZPNavigation::push(map);
        slide();
        return map;
    }
    std::shared_ptr<ZPLocationVC> openShow(std::vector<ZPMapData> places) {
        map = std::make_shared<ZPLocationVC>();
        map->locations = std::move(places);
        // Read from the screen's own list because places has been moved from. The list must not be
        // empty, as front() needs an element.
        map->placeNames = map->locations.front().title;
        map->locationType = ZPLocationVC::kLocationTypeShow;
        map->init();
        ZPNavigation::push(map);
        slide();
        return map;
    }
    // Coordinates are texts here, the form in which Send hands them out too. The last two fields,
    // which these tests do not need, stay empty.
    static ZPMapData place(const std::string& lat, const std::string& lng, const std::string& title) {
        return ZPMapData{lat, lng, title, "", ""};
    }
    // The texts of the navigation sheet shown now.
    std::vector<std::string> sheetTitles() const {
        auto sheet = driver->topAlert();
        return sheet ? sheet->buttonTitles() : std::vector<std::string>{};
    }
    // Counts samples in the map's base colours on every fourth pixel of the rectangle, with the
    // right and lower bounds left out. A rectangle of 150 x 170 gives 38 x 43 = 1634 samples, so
    // asking for more than 100 leaves room for lines and names. The rectangle has to lie inside
    // the image.
    static int mapPixels(const platform::Image& image, int x0, int y0, int x1, int y1) {
        int found = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4) {
                const auto c = image.pixel(x, y);
                if (PixelProbe::near(c, platform::MapTileRenderer::landColor(), 0.08) ||
                    PixelProbe::near(c, platform::MapTileRenderer::seaColor(), 0.08) ||
                    PixelProbe::near(c, platform::MapTileRenderer::gridColor(), 0.08))
                    ++found;
            }
        return found;
    }

    static inline std::unique_ptr<zpchat::testing::ScratchFolder> folder_;
    static inline std::unique_ptr<devserver::DevServer> dev_;
    std::shared_ptr<ZPLocationVC> map;
    std::vector<ZPMapData> sent;
    std::vector<std::string> toasts;
};

TEST_F(ZPLocationVCTest, AFixCentresTheMapGeocodesItAndSendSendsTheFirstPlaceWithTheMapsSnapshot) {
    // The count before the screen opens, since earlier tests may have asked already.
    const int asked = dev_->reverseGeocodeRequests();
    openPick();
    ASSERT_TRUE(map->sendButton);
    ASSERT_TRUE(waitFor([&] { return !map->nearMarkArray().empty(); }));
    slide();
    // Waits for at least two requests, then slides once more so that an unwanted third one has the
    // chance to show up before the exact check.
    ASSERT_TRUE(waitFor([&] { return dev_->reverseGeocodeRequests() - asked >= 2; }));
    slide();
    // The fix and the re-centre's region change: two, no more.
    EXPECT_EQ(dev_->reverseGeocodeRequests() - asked, 2);

    // Centred on the fix, on the region that fits the small span.
    const auto centre = map->mapView->centerCoordinate();
    EXPECT_NEAR(centre.latitude, kLocationVCShenzhen.latitude, 1e-9);
    EXPECT_NEAR(centre.longitude, kLocationVCShenzhen.longitude, 1e-9);
    platform::BMKCoordinateRegion wanted;
    wanted.center = kLocationVCShenzhen;
    wanted.span = {ZPLocationVC::kCentreSpan, ZPLocationVC::kCentreSpan};
    // A square span does not match the map's shape, so the map widens it. The expected value
    // therefore comes from the map's own fitting and not from kCentreSpan directly.
    EXPECT_NEAR(map->mapView->region().span.latitudeDelta, map->mapView->regionThatFits(wanted).span.latitudeDelta, 1e-9);
    EXPECT_DOUBLE_EQ(map->latitude, centre.latitude);

    // The list: the first place chosen with the answer's address; Send shows.
    const ZPPlaceMarkModel first = map->nearMarkArray().front();
    // The first place is chosen without a tap as soon as the list arrives.
    ASSERT_TRUE(map->model);
    EXPECT_EQ(map->model->name, first.name);
    EXPECT_FALSE(first.name.empty());
    EXPECT_EQ(first.address, map->address);
    EXPECT_FALSE(map->sendButton->isHidden());
    ASSERT_TRUE(map->tableView);
    auto row = std::dynamic_pointer_cast<ZPNearMarkCell>(map->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->markName->text(), first.placeName);
    // The first place is chosen, yet its check mark stays hidden: the mark appears when a row is
    // tapped.
    EXPECT_TRUE(row->selFlag->isHidden());
    EXPECT_FALSE(driver->writeSnapshot("pick-places").empty());

    // The fixed pin over the map's middle.
    const PixelProbe screen(AppDelegate::shared().window->snapshot());
    const auto pinAt = map->centrePin->frameInWindow();
    // Six points below the picture's top lies inside the red body, clear of its edge.
    const auto pinPixel = screen.at({pinAt.midX(), pinAt.y() + 6});
    EXPECT_GT(pinPixel.red, 0.8) << PixelProbe::describe(pinPixel);
    EXPECT_LT(pinPixel.green, 0.4) << PixelProbe::describe(pinPixel);

    ASSERT_TRUE(driver->tap(map->sendButton));
    // Not yet: the result comes on a later turn of the loop.
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(waitFor([&] { return !sent.empty(); }));
    slide();
    ASSERT_EQ(sent.size(), 1u);
    // The chosen place's own coordinates are sent with six decimals, not those of the map's
    // centre.
    EXPECT_EQ(sent[0].latitude, fmt::format("{:f}", first.latitude));
    EXPECT_EQ(sent[0].longitude, fmt::format("{:f}", first.longitude));
    // The place's name travels in the subtitle, and the title stays empty.
    EXPECT_EQ(sent[0].subtitle, first.name);
    EXPECT_EQ(sent[0].title, "");
    // Sending also closes the screen.
    EXPECT_NE(ZPNavigation::sharedInstance()->topViewController(), map);

    // The snapshot: 375 x 170 in the user's tmp folder, the pin over the
    // middle, the map's land or coast around it.
    const std::string& file = sent[0].imageUrl;
    EXPECT_NE(file.find("/tmp/" + std::string(kMe) + "/"), std::string::npos) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".jpg");
    auto picture = platform::Image::fromFile(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 375);
    EXPECT_EQ(picture->pixelHeight(), 170);
    // The pin's 40 x 80 picture: from x 167, its lower edge 75 from the bottom.
    const auto pinTop = picture->pixel(187, 24);
    EXPECT_GT(pinTop.red, 0.75) << PixelProbe::describe(pinTop);
    EXPECT_LT(pinTop.green, 0.45) << PixelProbe::describe(pinTop);
    // Row 100 is five pixels under the lower edge at 95, so the pin's red must have ended. A
    // picture drawn too low would fail here.
    EXPECT_FALSE(PixelProbe::near(picture->pixel(187, 100), pinTop, 0.2)) << "below the pin's tip";
    // The two rectangles leave out columns 150 to 229, where the pin covers 167 to 206.
    EXPECT_GT(mapPixels(*picture, 0, 0, 150, 170), 100);
    EXPECT_GT(mapPixels(*picture, 230, 0, 375, 170), 100);
    // The screen has closed itself, so TearDown() must not quit it again.
    map.reset();
}

TEST_F(ZPLocationVCTest, WithoutAPositionItSaysSoAndTheMapsMiddleGivesThePlaces) {
    // A desktop with no position at all.
    platform::LocationService::configure(
        {true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse, std::nullopt});
    // Access is granted in this test, so what the screen reports is the missing position and not a
    // refusal.
    const int asked = dev_->reverseGeocodeRequests();
    openPick();
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPLoc_NoPositionMoveTheMap")});
    // The places around the map's middle are asked for, and Send shows.
    ASSERT_TRUE(waitFor([&] { return dev_->reverseGeocodeRequests() > asked; }));
    ASSERT_TRUE(waitFor([&] { return !map->sendButton->isHidden(); }));
    // With no fix the map's middle takes its place, and the screen's coordinates have to follow it
    // exactly.
    const auto middle = map->mapView->getMapStatus().targetGeoPt;
    EXPECT_DOUBLE_EQ(map->latitude, middle.latitude);
    EXPECT_DOUBLE_EQ(map->longitude, middle.longitude);
    // Moving the map asks again, for its new middle.
    const int before = dev_->reverseGeocodeRequests();
    // Moved without animation, so the region change comes at once and starts the next request.
    map->mapView->setCenterCoordinate(kLocationVCShenzhen, false);
    slide();
    ASSERT_TRUE(waitFor([&] { return dev_->reverseGeocodeRequests() > before; }));
    ASSERT_TRUE(waitFor([&] { return !map->nearMarkArray().empty(); }));
    EXPECT_NEAR(map->latitude, kLocationVCShenzhen.latitude, 1e-6);
    EXPECT_FALSE(driver->writeSnapshot("no-position").empty());
}

TEST_F(ZPLocationVCTest, WithoutPlacesSendSendsTheCentreWithTheAddressInCTextsInAnyLocale) {
    // No geocoding answer: the list stays empty and nothing is chosen.
    platform::Geocoder::setServiceUrl("http://127.0.0.1:1");
    // Copied into a string, because the text setlocale() returns may be overwritten by the next
    // call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::vector<std::string> files;
    // A decimal comma where the system has such a locale.
    for (const char* locale : {"de_DE.UTF-8", "C", "C.UTF-8"}) {
        // A locale that is not installed gives null and is skipped, so the test also runs on
        // systems without the German one.
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        // Without this the wait after Send would end at once on the last round's result.
        sent.clear();
        openPick();
        // Send shows even though there are no places, since the centre itself can be sent.
        ASSERT_TRUE(waitFor([&] { return !map->sendButton->isHidden(); }));
        EXPECT_TRUE(map->nearMarkArray().empty());
        EXPECT_FALSE(map->model);
        ASSERT_TRUE(driver->tap(map->sendButton));
        ASSERT_TRUE(waitFor([&] { return !sent.empty(); }));
        slide();
        ASSERT_EQ(sent.size(), 1u);
        // The fix 22.5430961 cut to six decimals, with a point. Formatting that follows the locale
        // would give "22,543096" in the German round.
        EXPECT_EQ(sent[0].latitude, "22.543096");
        EXPECT_EQ(sent[0].longitude, "113.900000");
        EXPECT_EQ(sent[0].subtitle, "Bao'an, Shenzhen");
        EXPECT_TRUE(platform::FileSystem::exists(sent[0].imageUrl));
        files.push_back(sent[0].imageUrl);
    }
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, before.c_str());
    // A new file for each Send.
    ASSERT_GE(files.size(), 2u);
    // Two equal names would mean that a second Send overwrites the picture of the first.
    EXPECT_NE(files[0], files[1]);
    map.reset();
}

TEST_F(ZPLocationVCTest, ARowTapChoosesItsPlaceAndMovesTheCheckMark) {
    openPick();
    // The test taps the second row, so it needs two places at least.
    ASSERT_TRUE(waitFor([&] { return map->nearMarkArray().size() >= 2; }));
    slide();
    // A region change at the end of a camera move asks for places again and could replace the list
    // between choosing a row and checking it.
    ASSERT_TRUE(waitFor([&] { return !map->mapView->isMoving(); }));
    // A copy, which stays valid if the list is replaced.
    const ZPPlaceMarkModel second = map->nearMarkArray()[1];
    map->didSelectRow(*map->tableView, {0, 1});
    EXPECT_EQ(map->selIndex(), 1);
    ASSERT_TRUE(map->model);
    EXPECT_EQ(map->model->name, second.name);
    // lastCell is how the screen remembers which row carries the mark, so that it can clear it on
    // the next choice.
    ASSERT_TRUE(map->lastCell);
    EXPECT_FALSE(map->lastCell->selFlag->isHidden());
    EXPECT_EQ(map->title(), second.name);
    // Choosing another row has to take the mark off the second one, so that one row at a time
    // shows it.
    map->didSelectRow(*map->tableView, {0, 0});
    EXPECT_EQ(map->selIndex(), 0);
    auto secondRow = std::dynamic_pointer_cast<ZPNearMarkCell>(map->tableView->cellForRowAtIndexPath({0, 1}));
    auto firstRow = std::dynamic_pointer_cast<ZPNearMarkCell>(map->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(secondRow && firstRow);
    EXPECT_TRUE(secondRow->selFlag->isHidden());
    EXPECT_FALSE(firstRow->selFlag->isHidden());
    EXPECT_EQ(map->lastCell, firstRow);
    // Back: closed without a result.
    ASSERT_TRUE(map->qv_gotoBackBtn);
    // Leaving by the back button calls didSelect for nothing, although a place was chosen.
    ASSERT_TRUE(driver->tap(map->qv_gotoBackBtn));
    slide();
    EXPECT_NE(ZPNavigation::sharedInstance()->topViewController(), map);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ZPLocationVCTest, ShowModePinsEveryPlaceCentresOnTheFirstAndTitlesTheScreenWithIt) {
    // Two places a little apart, so that centring on the first can be told from centring between
    // them.
    openShow({place("22.543100", "113.900600", "Harbour Pier"), place("22.544000", "113.901500", "Ferry Gate")});
    EXPECT_EQ(map->title(), "Harbour Pier");
    EXPECT_EQ(map->placeLabel->text(), "Harbour Pier");
    const auto centre = map->mapView->centerCoordinate();
    EXPECT_NEAR(centre.latitude, 22.5431, 1e-9);
    EXPECT_NEAR(centre.longitude, 113.9006, 1e-9);
    const auto pins = map->mapView->annotations();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[1]->title(), "Ferry Gate");
    // The first pin stands on its place: its red body just above the tip.
    auto view = map->mapView->viewForAnnotation(pins[0]);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->reuseIdentifier(), ZPLocationVC::kPinReuseIdentifier);
    // A null target view converts to window coordinates, the same system as frameInWindow() and
    // the snapshot.
    const platform::Point tip = map->mapView->convertPointTo(map->mapView->pointForCoordinate(pins[0]->coordinate()), nullptr);
    const auto pinFrame = view->frameInWindow();
    // The picture's bottom centre has to be on the place. A pin centred on its coordinate would be
    // off by half its height.
    EXPECT_NEAR(pinFrame.maxY(), tip.y, 1);
    EXPECT_NEAR(pinFrame.midX(), tip.x, 1);
    const PixelProbe screen(AppDelegate::shared().window->snapshot());
    const auto body = screen.at({tip.x, pinFrame.y() + 6});
    EXPECT_GT(body.red, 0.8) << PixelProbe::describe(body);
    EXPECT_LT(body.green, 0.4) << PixelProbe::describe(body);
    // Land or coast around it.
    const auto around = screen.at({30, 300});
    EXPECT_TRUE(PixelProbe::near(around, platform::MapTileRenderer::landColor(), 0.1) ||
                PixelProbe::near(around, platform::MapTileRenderer::seaColor(), 0.1) ||
                PixelProbe::near(around, platform::MapTileRenderer::gridColor(), 0.1))
        << PixelProbe::describe(around);
    // The region changes of show mode ask for nothing.
    EXPECT_FALSE(map->model);
}

TEST_F(ZPLocationVCTest, TheMapWritesItsPlaceNamesInTheInterfaceLanguage) {
    auto& renderer = platform::MapSurfaceView::sharedRenderer();
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", std::string(language));
        // Makes the interface's texts start afresh from the language just stored.
        QV_ZPConstant::resetForTesting();
        // The other language first, so the screen has to set it.
        renderer.setChineseNames(std::string(language) == "en");
        openShow({place("22.543600", "113.900600", "Harbour Pier")});
        EXPECT_EQ(renderer.chineseNames(), std::string(language) == "zh");
        EXPECT_FALSE(driver->writeSnapshot(std::string("location-show-names-") + language).empty());
        // Closes this round's screen before openShow() puts the next one into map.
        map->actionQuit();
        slide();
    }
    // Takes the stored language away again, as the defaults are shared with later tests.
    platform::UserDefaults::standard().set("kLocalLanguage", nullptr);
    QV_ZPConstant::resetForTesting();
}

TEST_F(ZPLocationVCTest, TheWheelZoomsAboutThePointerAndTheButtonsZoomOneLevel) {
    openPick();
    platform::DesktopWindow::Options options;
    options.headless = true;
    options.scale = 1;
    // Wraps the app's window without showing it, so that wheel input takes the desktop's real
    // event path. With scale 1 the injected positions equal the window's points.
    platform::DesktopWindow desktop(AppDelegate::shared().window, options);
    ASSERT_TRUE(desktop.open());
    auto& mapView = *map->mapView;
    // Between the map's limits, once the fix has centred it.
    slide();
    // Level 15 leaves room for a step in both directions; at a limit the wheel would have no
    // effect.
    mapView.setZoomLevel(15);
    slide();
    const double start = mapView.zoomLevel();
    // Away from the centre, so a zoom about the centre would move the place.
    const platform::Point pointer{90, 250};
    // The coordinate now under the pointer: from window point to map point to place.
    const auto under = [&] { return mapView.coordinateForPoint(mapView.convertPointFrom(pointer, nullptr)); };
    const LocationCoordinate before = under();
    // The pointer is placed first, because the wheel event itself carries no position here.
    desktop.injectMouseMotion(pointer.x, pointer.y);
    // From 15, one notch gives 16, then two back give 14. That is why the second round expects
    // start - 1 and not start - 2.
    for (const double notches : {1.0, -2.0}) {
        SCOPED_TRACE(notches);
        desktop.injectMouseWheel(0, notches);
        desktop.processEvents();
        slide();
        EXPECT_NEAR(mapView.zoomLevel(), start + (notches > 0 ? 1 : -1), 1e-9);
        // The place under the pointer stays put at both zooms, which a zoom about the map's centre
        // would not manage.
        EXPECT_NEAR(under().latitude, before.latitude, 1e-7);
        EXPECT_NEAR(under().longitude, before.longitude, 1e-7);
    }
    // The buttons: one level each, named for assistive technology.
    ASSERT_TRUE(map->zoomInButton && map->zoomOutButton);
    EXPECT_EQ(map->zoomInButton->accessibilityLabel(), QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_MapZoomIn"));
    EXPECT_EQ(map->zoomOutButton->accessibilityLabel(), QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_MapZoomOut"));
    // The comparisons above use the same lookup on both sides, so they would pass with an
    // unsuitable text as well; this looks at the text itself.
    EXPECT_EQ(map->zoomInButton->accessibilityLabel().find("SQL"), std::string::npos) << "a key of the database";
    ASSERT_TRUE(driver->tap(*map->zoomInButton));
    slide();
    // The wheel left the map at 14, so one step in returns to the start of 15. The next two taps
    // go to 16 and back.
    EXPECT_NEAR(mapView.zoomLevel(), start, 1e-9);
    ASSERT_TRUE(driver->tap(*map->zoomInButton));
    slide();
    EXPECT_NEAR(mapView.zoomLevel(), start + 1, 1e-9);
    ASSERT_TRUE(driver->tap(*map->zoomOutButton));
    slide();
    EXPECT_NEAR(mapView.zoomLevel(), start, 1e-9);
    EXPECT_FALSE(driver->writeSnapshot("location-pick-zoom").empty());
}

TEST_F(ZPLocationVCTest, WithATileServerTheMapShowsItsTilesAndKeepsThemOnDisk) {
    // A tile server on loopback drawing every tile round the place in one colour.
    const platform::Color tileColor = platform::Color::fromRgb(0x6A3D9A);
    const LocationCoordinate at{22.5436, 113.9006};
    constexpr int kZoom = 16;
    auto server = std::make_unique<HttpTestServer>();
    platform::Image picture(256, 256, 1.0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Rows are found by the stride, which may be larger than the width times four.
            uint8_t* px = picture.mutableData() + y * picture.stride() + x * 4;
            px[0] = 0x9A, px[1] = 0x3D, px[2] = 0x6A, px[3] = 0xFF; // B, G, R, A
        }
    TestReply tileReply;
    tileReply.body = picture.pngData();
    tileReply.contentType = "image/png";
    // Projected pixels at this zoom, so dividing by 256 gives the number of the tile that holds
    // the place.
    const platform::Point centre = platform::mercator::project(at, kZoom);
    // Seven columns by nine rows, 63 tiles with the place's own in the middle, so at least 768
    // pixels are covered to its left and right.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
            server->reply("GET",
                          "/tiles/" + std::to_string(kZoom) + "/" + std::to_string(int(centre.x / 256) + dx) + "/" +
                              std::to_string(int(centre.y / 256) + dy) + ".png",
                          tileReply);
    // Set before the screen opens, so its map asks this server from the start. The placeholders
    // are filled with zoom, column and row, the order of the replies above.
    BuildSettings::shared().set("mapTileServerUrl", server->baseUrl() + "/tiles/{z}/{x}/{y}.png");
    openShow({place("22.543600", "113.900600", "Harbour Pier")});
    // The server has replies for this one zoom, so the map has to stand on it.
    map->mapView->setZoomLevel(kZoom);
    slide();
    const auto shows = [&] {
        const PixelProbe screen(AppDelegate::shared().window->snapshot());
        return PixelProbe::near(screen.at({30, 300}), tileColor, 0.03);
    };
    EXPECT_FALSE(shows()) << "the vector base until the tiles arrive";
    // Settles on each try, so that a tile which has just arrived is drawn before the snapshot is
    // taken.
    EXPECT_TRUE(waitFor([&] {
        driver->settle();
        return shows();
    }));
    EXPECT_FALSE(driver->writeSnapshot("location-tile-server").empty());
    const auto& tiles = platform::MapTileServer::shared();
    const platform::MapTileKey middle{kZoom, int(centre.x / 256), int(centre.y / 256)};
    // rfind() with position 0 is a test for the prefix: the path must begin with the caches
    // folder.
    EXPECT_EQ(tiles.pathFor(middle).rfind(platform::AppPaths::caches(), 0), 0u) << tiles.pathFor(middle);
    EXPECT_TRUE(platform::FileSystem::exists(tiles.pathFor(middle)));
    // Without the server, in a later run: the tiles come from the disk.
    const size_t asked = server->requestCount();
    server.reset();
    // Drops what the tile server object holds in memory, so that the second screen has to take its
    // tiles from the files.
    platform::MapTileServer::shared().resetForTesting();
    map->actionQuit();
    slide();
    openShow({place("22.543600", "113.900600", "Harbour Pier")});
    map->mapView->setZoomLevel(kZoom);
    slide();
    // Checked without waiting: tiles on disk must be there after the slide.
    EXPECT_TRUE(shows());
    EXPECT_GT(asked, 0u);
    // The setting and the tile server are shared by the process, so later tests would otherwise
    // ask an address that is gone.
    BuildSettings::shared().set("mapTileServerUrl", "");
    platform::MapTileServer::shared().resetForTesting();
}

TEST_F(ZPLocationVCTest, TheNavigationSheetOffersTheInstalledAppsAndHandsThemEncodedAddresses) {
    auto& application = platform::Application::shared();
    // The title holds spaces, an ampersand and an equals sign, which would break up a query if
    // passed on as they are.
    openShow({place("22.543100", "113.900600", "Tea & Cake = Joy")});
    struct Case {
        std::vector<std::string> installed;
        std::vector<std::string> entries;
    };
    const std::string apple = localized("ZP_MapApple"), gaode = localized("ZP_MapGaode"),
                      baidu = localized("ZP_MapBaidu"), google = localized("ZP_MapGoogle"),
                      cancel = localized("ZP_Cencal");
    // The order is fixed whatever the order of installing, with the Apple entry first and cancel
    // last. The Apple entry is offered even without a handler for "geo", so registering that one
    // adds no line.
    for (const Case& c : {Case{{}, {apple, cancel}}, Case{{"baidumap"}, {apple, baidu, cancel}},
                          Case{{"iosamap", "comgooglemaps"}, {apple, gaode, google, cancel}},
                          Case{{"iosamap", "baidumap", "comgooglemaps", "geo"}, {apple, gaode, baidu, google, cancel}}}) {
        // Removes the handlers of the round before, so the list depends on this case alone.
        for (const char* scheme : {"iosamap", "baidumap", "comgooglemaps", "geo"}) application.unregisterUrlHandler(scheme);
        for (const auto& scheme : c.installed)
            application.registerUrlHandler(scheme, [](const std::string&) { return true; });
        map->showNavigationSheet();
        EXPECT_EQ(sheetTitles(), c.entries);
        // Closes the sheet, so the next round does not read this one's titles.
        ASSERT_TRUE(driver->answerAlert(cancel));
        slide();
    }
    // Each app's address; the title is one encoded value.
    auto opened = [&](const std::string& entry) {
        // Picks an entry and returns the address opened last. The final case above has left all
        // four handlers registered, so each hand-off is accepted.
        map->showNavigationSheet();
        EXPECT_TRUE(driver->answerAlert(entry));
        slide();
        return application.openedURLs().empty() ? std::string() : application.openedURLs().back().url;
    };
    // A space becomes %20, the ampersand %26 and the equals sign %3D. An unencoded ampersand would
    // end dname and begin another parameter.
    EXPECT_EQ(opened(gaode), "iosamap://path?sourceApplication=tessuim&sid=BGVIS1&did=BGVIS2&dlat=22.543100"
                             "&dlon=113.900600&dname=Tea%20%26%20Cake%20%3D%20Joy&dev=0");
    // The next addresses include the user's position as their start, so the fix must have reached
    // the map first.
    ASSERT_TRUE(waitFor([&] { return map->mapView->userPosition().has_value(); }));
    EXPECT_EQ(opened(google), "comgooglemaps://?x-source=tessuim&saddr=22.543096,113.900000&daddr=22.543100,113.900600"
                              "&directionsmode=driving");
    // On the desktop the Apple entry opens a geo: address, with the title in brackets after the
    // repeated coordinates.
    EXPECT_EQ(opened(apple), "geo:22.543100,113.900600?q=22.543100,113.900600(Tea%20%26%20Cake%20%3D%20Joy)");
    // The route starts at the user's position, known here.
    EXPECT_EQ(opened(baidu), "baidumap://map/direction?origin=22.543096,113.900000&destination=22.543100,113.900600"
                             "&mode=driving&src=%E5%85%AC%E5%8F%B8%7CAPP");
    // The desktop's maps without a handler: the toast.
    application.unregisterUrlHandler("geo");
    // Emptied, so that the comparison sees this attempt's toast and no earlier one.
    toasts.clear();
    map->showNavigationSheet();
    ASSERT_TRUE(driver->answerAlert(apple));
    slide();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_MapSelNotInstall")});
    // A handler that took nothing after all: that toast.
    application.registerUrlHandler("geo", [](const std::string&) { return false; });
    toasts.clear();
    map->showNavigationSheet();
    ASSERT_TRUE(driver->answerAlert(apple));
    slide();
    // A refused address is waited for, where a missing handler was told straight after the slide.
    // The two failures have different texts.
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_MapOpenFailed")});
}

TEST_F(ZPLocationVCTest, WithoutTheUsersPositionTheRouteHasNoOrigin) {
    platform::LocationService::configure({true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse, std::nullopt});
    // The shared position is set to zero too, so neither the location service nor the API client
    // has a start to offer.
    server().latitude = 0;
    server().longitude = 0;
    auto& application = platform::Application::shared();
    application.registerUrlHandler("baidumap", [](const std::string&) { return true; });
    openShow({place("22.543100", "113.900600", "Pier")});
    EXPECT_FALSE(map->mapView->userPosition());
    map->showNavigationSheet();
    ASSERT_TRUE(driver->answerAlert(localized("ZP_MapBaidu")));
    slide();
    ASSERT_FALSE(application.openedURLs().empty());
    // The origin parameter is left out altogether, neither empty nor 0,0, which would be a real
    // place to start from.
    EXPECT_EQ(application.openedURLs().back().url,
              "baidumap://map/direction?destination=22.543100,113.900600&mode=driving&src=%E5%85%AC%E5%8F%B8%7CAPP");
}

} // namespace
