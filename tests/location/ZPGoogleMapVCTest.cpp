// The location screen on the second map service: the camera it starts
// at, the one place row that the development server's gazetteer fills over
// loopback (an answer for an earlier centre dropped), the permissions that
// locate, Send with its picture of the map, and show mode's marker and
// navigation sheet with the URLs it hands to the installed apps.

#include "AppDelegate.h"
#include "AppHome.h"
#include "AppPaths.h"
#include "Application.h"
#include "Button.h"
#include "InProcessDevServer.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "Image.h"
#include "Label.h"
#include "PixelProbe.h"
#include "LocationService.h"
#include "PresentationList.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TestGate.h"
#include "TestPatience.h"
#include "TestPaths.h"
#include "UiTest.h"
#include "ZPGoogleMapVC.h"
#include "ZPMapHandOff.h"
#include "ZPNavigation.h"
#include "ZPNearMarkCell.h"
#include "ZPPlaceMarkModel.h"
#include "ZPServer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::LocationAuthorizationStatus;
using platform::LocationCoordinate;

namespace {

// Near our places in Shenzhen's Qianhai and by King's Road in North Point.
constexpr LocationCoordinate kGoogleMapQianhai{22.5436, 113.9006};
// The simulated device's position. It differs from both the default camera and Qianhai, so a check
// can tell from which of the three a coordinate came.
constexpr LocationCoordinate kGoogleMapDevice{22.5431, 114.0579};

// One development server serves the whole suite, while the app's home, the signed-in user, the
// location settings and the navigation are made anew for each test. A test builds a screen with
// open(), may still change it, then shows it with push(); places the screen delivers end up in
// sent.
class GoogleMapScreenTest : public UiTest {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<zpchat::testing::ScratchFolder>("google-map-devserver");
        dev = zpchat::testing::startInProcessDevServer(folder->path());
    }
    static void TearDownTestSuite() {
        // The HTTP client is reset first, while the server it talked to still exists. The folder
        // goes last, because the server was started on it.
        platform::HttpClient::shared().resetForTesting();
        dev.reset();
        folder.reset();
    }

    void SetUp() override {
        UiTest::SetUp();
        appHome = std::make_unique<TemporaryAppHome>();
        auto me = std::make_shared<QV_ZPUserObject>();
        me->userId = "10001";
        ZPServer::sharedServer().myself = me;
        // The API client is shared by the whole process, so values from an earlier test have to be
        // wiped. The address matters most, as Send falls back on it when there is no street.
        ZPServer::sharedServer().latitude = 0;
        ZPServer::sharedServer().longitude = 0;
        ZPServer::sharedServer().address = "";
        // Set for every test and not once for the suite: some tests point the geocoder at a server
        // of their own, and TearDown resets it.
        platform::Geocoder::setServiceUrl(dev->baseUrl());
        device(LocationAuthorizationStatus::AuthorizedWhenInUse);
        window->makeKeyAndVisible();
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        AppDelegate::shared().navigation = navigation;
        // A plain screen below the map gives Send something to return to; one test checks that it
        // is on top again.
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
    }
    void TearDown() override {
        // The screens leave the window before the objects they use are reset. The app's home is
        // removed at the very end, after the base class has taken down the interface.
        if (window) window->setRootViewController(nullptr);
        AppDelegate::resetForTesting();
        ZPNavigation::resetForTesting();
        navigation.reset();
        home.reset();
        ZPServer::sharedServer().myself.reset();
        platform::Geocoder::resetForTesting();
        platform::LocationService::resetForTesting();
        UiTest::TearDown();
        appHome.reset();
    }

    // Varies the permission alone. Location services are on and the position is the same in every
    // case, so a screen that gets no position was stopped by its permission.
    static void device(LocationAuthorizationStatus status) {
        platform::LocationDeviceSettings settings;
        settings.servicesEnabled = true;
        settings.authorizationStatus = status;
        settings.position = kGoogleMapDevice;
        platform::LocationService::configure(settings);
    }

    // Only sets fields and does not call init, so that a caller can still add what init reads, as
    // the show mode test does with its places. The callback keeps a pointer to the fixture, into
    // whose list it writes.
    std::shared_ptr<ZPGoogleMapVC> open(int type, double latitude = 0, double longitude = 0) {
        auto screen = std::make_shared<ZPGoogleMapVC>();
        screen->locationType = type;
        screen->isSend = type == ZPGoogleMapVC::kLocationTypePick;
        screen->latitude = latitude;
        screen->longitude = longitude;
        screen->didSelect = [this](const ZPMapData& place) { sent.push_back(place); };
        return screen;
    }
    std::shared_ptr<ZPGoogleMapVC> push(const std::shared_ptr<ZPGoogleMapVC>& screen) {
        // init is called by hand before the push, and the layout afterwards gives the views their
        // frames and the table its cells, without which taps would find nothing.
        screen->init();
        navigation->pushViewController(screen, false);
        driver->layout();
        return screen;
    }
    // Waits on real sockets, the manual clock moving on at each round.
    bool runUntil(const std::function<bool()>& done) {
        return platform::RunLoop::main().runUntil(
            [&] {
                // The clock stands still unless it is moved, so a wait on a socket alone would
                // never let the screen's timers come due. Each check of the condition is therefore
                // preceded by a step of 0.05 s.
                advance(0.05);
                return done();
            },
            kPatienceSeconds);
    }
    void settle() {
        // Twelve steps of 0.05 s make 0.6 s on the manual clock, with no real waiting in between.
        // That suits timers and queued work; an answer from a server has to be awaited with
        // runUntil.
        for (int i = 0; i < 12; ++i) {
            advance(0.05);
            platform::RunLoop::main().runOnce(0);
        }
        driver->layout();
    }
    static std::string rowText(const ZPGoogleMapVC& screen) {
        // With any number of rows other than one the text gives the count, so a failed comparison
        // prints something like "rows: 0" where reading the first element would go out of range.
        if (screen.nearMarkArray.size() != 1) return "rows: " + std::to_string(screen.nearMarkArray.size());
        return screen.nearMarkArray[0].placeName + " | " + screen.nearMarkArray[0].address;
    }

    // Static because the suite's set-up has no fixture object yet; inline lets the definitions
    // stand inside the class.
    static inline std::unique_ptr<zpchat::testing::ScratchFolder> folder;
    static inline std::unique_ptr<devserver::DevServer> dev;
    std::unique_ptr<TemporaryAppHome> appHome;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    std::vector<ZPMapData> sent;
};

} // namespace

TEST_F(GoogleMapScreenTest, PickModeStartsAtItsCameraAndShowsTheStreetAtTheCentre) {
    struct Case {
        double latitude, longitude;
        LocationCoordinate camera;
    };
    // Without a latitude of the opener's: the default camera, whatever the
    // device's position; a latitude alone takes the longitude as it is.
    for (const Case& c : {Case{0, 0, {22.290664, 114.195304}}, Case{0, 113.5, {22.290664, 114.195304}},
                          Case{22.5, 0, {22.5, 0}}}) {
        SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
        auto screen = open(ZPGoogleMapVC::kLocationTypePick, c.latitude, c.longitude);
        // These screens are never pushed: init alone already builds the map and places its camera.
        screen->init();
        EXPECT_DOUBLE_EQ(screen->gooMapView->camera().target.latitude, c.camera.latitude);
        EXPECT_DOUBLE_EQ(screen->gooMapView->camera().target.longitude, c.camera.longitude);
        EXPECT_DOUBLE_EQ(screen->gooMapView->camera().zoom, 14);
        screen->actionQuit();
    }

    auto screen = push(open(ZPGoogleMapVC::kLocationTypePick));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->view(), screen->gooMapView);
    EXPECT_TRUE(screen->address.empty());
    // The fix gives the centre; the camera stays where it was.
    settle();
    // The device's position goes into the fields that Send uses, but the map stays at the default
    // camera. Until the camera reports, the two differ and no street has been asked for.
    EXPECT_DOUBLE_EQ(screen->latitude, kGoogleMapDevice.latitude);
    EXPECT_DOUBLE_EQ(screen->longitude, kGoogleMapDevice.longitude);
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().target.latitude, 22.290664);
    EXPECT_TRUE(screen->nearMarkArray.empty());

    // Each camera report asks for the centre's street.
    screen->gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(22.290664, 114.195304, 14));
    // The camera was set to the very place where it already stood, so it is the report that starts
    // the lookup and not a change of position.
    ASSERT_TRUE(runUntil([&] { return !screen->nearMarkArray.empty(); }));
    EXPECT_EQ(rowText(*screen), "Hong Kong | King's Road 400");
    EXPECT_EQ(screen->address, "King's Road 400");

    // A move: one row for the new centre, drawn as the list's one row.
    screen->gooMapView->animateToCameraPosition(
        platform::GMSCameraPosition::cameraWithLatitude(kGoogleMapQianhai.latitude, kGoogleMapQianhai.longitude, 14));
    // Waits for the new street and not merely for a row, since the row of the former centre is
    // still there and would end the wait too soon.
    ASSERT_TRUE(runUntil([&] { return screen->address == "Qianhai Bay Plaza"; }));
    settle();
    EXPECT_EQ(rowText(*screen), "Shenzhen | Qianhai Bay Plaza");
    EXPECT_NEAR(screen->latitude, kGoogleMapQianhai.latitude, 1e-9);
    auto cells = driver->findAllByClass("ZPNearMarkCell");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NE(driver->findByText("Qianhai Bay Plaza"), nullptr);
    EXPECT_NE(driver->findByText("Shenzhen"), nullptr);
}

TEST_F(GoogleMapScreenTest, OnlyTheAnswerForTheNewestCentreFillsTheRow) {
    // A geocoding service that holds its answer for the first centre.
    HttpTestServer geocoding;
    TestGate gate;
    // Counted on the server's side and read by the test, hence atomic.
    std::atomic<int> answered{0};
    geocoding.on("GET", "/geocoder/reverse", [&](const RecordedRequest& request, TestReply& reply) {
        // rfind with position 0 tests for a prefix: 22.290664 begins with "22.29" and is the held
        // request, while Qianhai's 22.5436 does not and is answered at once.
        const bool first = request.queryValue("latitude").rfind("22.29", 0) == 0;
        if (first) gate.wait();
        reply = TestReply::json(first ? R"({"placemarks":[{"name":"Old Street","locality":"Then"}]})"
                                      : R"({"placemarks":[{"name":"New Street","locality":"Now"}]})");
        // Counted after the gate, so a total of two means that the held answer was released too.
        ++answered;
    });
    platform::Geocoder::setServiceUrl(geocoding.baseUrl());
    platform::setLogCapture(true);
    // A dropped answer changes nothing on the screen. The log line is the one sign that it arrived
    // and was turned away, and lines from earlier must not be mistaken for it.
    platform::clearCapturedLog();

    auto screen = push(open(ZPGoogleMapVC::kLocationTypePick));
    screen->gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(22.290664, 114.195304, 14));
    // The first request has to be at the server before the camera moves on; otherwise nothing
    // would be under way to be overtaken.
    ASSERT_TRUE(runUntil([&] { return geocoding.requestCount() == 1; }));
    screen->gooMapView->setCamera(
        platform::GMSCameraPosition::cameraWithLatitude(kGoogleMapQianhai.latitude, kGoogleMapQianhai.longitude, 14));
    ASSERT_TRUE(runUntil([&] { return !screen->nearMarkArray.empty(); }));
    EXPECT_EQ(rowText(*screen), "Now | New Street");
    // Released only after the newer street is in the row, so the older answer is certain to come
    // last.
    gate.open();
    ASSERT_TRUE(runUntil([&] { return platform::capturedLog().find("earlier centre dropped") != std::string::npos; }));
    EXPECT_EQ(answered.load(), 2);
    EXPECT_EQ(rowText(*screen), "Now | New Street");
    EXPECT_EQ(screen->address, "New Street");
    platform::setLogCapture(false);
}

TEST_F(GoogleMapScreenTest, PermissionWhileInUseOrAlwaysLocatesAndNothingElseDoes) {
    struct Case {
        // Besides the status at the start, a case may hold an answer to the prompt. Without one
        // the status is already decided and no prompt may appear.
        LocationAuthorizationStatus status;
        // The answer to the prompt, when the status leaves it open.
        std::optional<LocationAuthorizationStatus> answer;
        bool locates;
    };
    for (const Case& c : {Case{LocationAuthorizationStatus::AuthorizedWhenInUse, {}, true},
                          Case{LocationAuthorizationStatus::AuthorizedAlways, {}, true},
                          Case{LocationAuthorizationStatus::Denied, {}, false},
                          Case{LocationAuthorizationStatus::Restricted, {}, false},
                          Case{LocationAuthorizationStatus::NotDetermined, LocationAuthorizationStatus::AuthorizedAlways,
                               true},
                          Case{LocationAuthorizationStatus::NotDetermined, LocationAuthorizationStatus::Denied, false}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // The service is shared, so the permission and position of the previous round have to go
        // before the next status is configured.
        platform::LocationService::resetForTesting();
        device(c.status);
        std::shared_ptr<platform::LocationAuthorizationPrompt> prompt;
        // The presenter shows nothing and just keeps the prompt, so the test can answer it later
        // and can also tell that none was asked for.
        platform::LocationService::setPromptPresenter([&](const auto& p) { prompt = p; });
        auto screen = open(ZPGoogleMapVC::kLocationTypePick);
        screen->init();
        settle();
        if (c.answer) {
            ASSERT_TRUE(prompt);
            prompt->answer(*c.answer);
            // The position comes after the answer, so a second wait is needed. For a refusal the
            // same wait gives an unwanted position time to show.
            settle();
        } else {
            EXPECT_FALSE(prompt);
        }
        // open() left both coordinates at 0, and without a permission they have to stay there.
        EXPECT_DOUBLE_EQ(screen->latitude, c.locates ? kGoogleMapDevice.latitude : 0);
        EXPECT_DOUBLE_EQ(screen->longitude, c.locates ? kGoogleMapDevice.longitude : 0);
        screen->actionQuit();
    }
}

TEST_F(GoogleMapScreenTest, SendDeliversTheCentreWithItsStreetAndAPictureWithOnePin) {
    auto screen = push(open(ZPGoogleMapVC::kLocationTypePick));
    ASSERT_TRUE(screen->sendButton);
    EXPECT_FALSE(screen->sendButton->isHidden());
    // The device's position also sets the centre, so it is let in before the camera moves. What is
    // sent then comes from the camera.
    settle();
    screen->gooMapView->setCamera(
        platform::GMSCameraPosition::cameraWithLatitude(kGoogleMapQianhai.latitude, kGoogleMapQianhai.longitude, 14));
    ASSERT_TRUE(runUntil([&] { return screen->address == "Qianhai Bay Plaza"; }));
    settle();

    // Sending in a locale with a decimal comma still writes points.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The German locale would turn 22.543600 into 22,543600 in any formatting that follows the C
    // locale. The former locale's name is kept as a copy, since a later setlocale call may
    // overwrite the buffer it came from.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_TRUE(driver->tap(*screen->sendButton));
    std::setlocale(LC_ALL, before.c_str());
    // The result comes on the next turn of the loop, once.
    EXPECT_TRUE(sent.empty());
    settle();
    ASSERT_EQ(sent.size(), 1u);
    // Coordinates travel as text with six decimals, so 22.5436 gains two zeros.
    EXPECT_EQ(sent[0].latitude, "22.543600");
    EXPECT_EQ(sent[0].longitude, "113.900600");
    EXPECT_EQ(sent[0].subtitle, "Qianhai Bay Plaza");
    EXPECT_EQ(sent[0].title, "");
    // Sending also closes the screen and brings back the one below it.
    EXPECT_EQ(navigation->topViewController(), home);
    // The place has already been delivered, so a further call must neither call the callback again
    // nor add an entry.
    screen->sendLocation();
    settle();
    EXPECT_EQ(sent.size(), 1u);

    // The picture: the screen's width by width / 2.2, the pin's red head at
    // the middle, and no red anywhere outside the one pin.
    const std::string path = sent[0].imageUrl;
    EXPECT_EQ(path.rfind(platform::AppPaths::home() + "/tmp/10001/", 0), 0u) << path;
    auto picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelWidth(), 375);
    // The width of 375 divided by 2.2 is 170.45, cut to 170 whole rows.
    ASSERT_EQ(picture->pixelHeight(), 170);
    // The limits are wide, so the blended pixels within the pin still count as red while the map's
    // other colours do not.
    const auto isRed = [](const platform::Color& c) { return c.red > 0.75 && c.green < 0.45 && c.blue < 0.45; };
    // The pin lies at (172.5, 398) on the 812-point map, whose rows from
    // 323.5 on are in the picture.
    EXPECT_TRUE(isRed(picture->pixel(179, 88)));
    int redOutside = 0, redInside = 0;
    for (int y = 0; y < 170; ++y) {
        for (int x = 0; x < 375; ++x) {
            if (!isRed(picture->pixel(x, y))) continue;
            // The box begins at the pin's corner, about (172.5, 74.5), with roughly a pixel to
            // spare. Red beyond it would mean a second pin, such as one drawn by the map as well
            // as by the picture.
            const bool inPin = x >= 172 && x <= 203 && y >= 73 && y <= 126;
            ++(inPin ? redInside : redOutside);
        }
    }
    EXPECT_GT(redInside, 100);
    EXPECT_EQ(redOutside, 0);
}

TEST_F(GoogleMapScreenTest, ATappedRowSendsTheSameCentreWithTheStreetFromTheRow) {
    // Set from the start to show that it is not used while the row has a street; it is needed
    // further down.
    ZPServer::sharedServer().address = "Fallback Address";
    auto screen = push(open(ZPGoogleMapVC::kLocationTypePick));
    settle();
    screen->gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(22.290664, 114.195304, 14));
    ASSERT_TRUE(runUntil([&] { return !screen->nearMarkArray.empty(); }));
    settle();
    EXPECT_DOUBLE_EQ(screen->latitude, 22.290664);
    auto cell = std::dynamic_pointer_cast<ZPNearMarkCell>(driver->findByClass("ZPNearMarkCell"));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->selFlag->isHidden());
    ASSERT_TRUE(driver->tap(*cell));
    EXPECT_FALSE(cell->selFlag->isHidden());
    ASSERT_TRUE(screen->model);
    // Tapping fills the screen's model, from which Send takes the street. The coordinates still
    // come from the centre.
    EXPECT_EQ(screen->model->name, "King's Road 400");
    const double latitude = screen->latitude;
    screen->sendLocation();
    settle();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subtitle, "King's Road 400");
    // The sent latitude was rounded to six decimals when it was written as text, so the expected
    // number goes through the same rounding before the exact comparison.
    EXPECT_EQ(sent[0].coordinate2D().first, std::stod(fmt::format("{:f}", latitude)));

    // An answer with an empty street empties the place text: Send then
    // falls back on the API client's address.
    sent.clear();
    HttpTestServer geocoding;
    geocoding.reply("GET", "/geocoder/reverse", TestReply::json(R"({"placemarks":[{"name":"","locality":"X"}]})"));
    platform::Geocoder::setServiceUrl(geocoding.baseUrl());
    auto second = push(open(ZPGoogleMapVC::kLocationTypePick));
    second->gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(22.290664, 114.195304, 14));
    ASSERT_TRUE(runUntil([&] { return geocoding.requestCount() >= 1; }));
    // The request count shows that the question was asked, not that the answer has been taken in,
    // so the screen gets more turns of the loop before its address is read.
    settle();
    EXPECT_EQ(second->address, "");
    second->sendLocation();
    settle();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subtitle, "Fallback Address");
}

TEST_F(GoogleMapScreenTest, ShowModePinsThePlaceAndItsSheetOffersTheInstalledApps) {
    ZPMapData place;
    place.latitude = "22.543600";
    place.longitude = "113.900600";
    place.title = "Bay & Co=1";
    auto screen = open(ZPGoogleMapVC::kLocationTypeShow);
    // Set between open() and push(), because push() calls init, which builds the marker and places
    // the camera from these values.
    screen->locations = {place};
    screen->placeNames = "Qianhai Bay Plaza, Shenzhen";
    push(screen);
    ASSERT_EQ(screen->gooMapView->markers().size(), 1u);
    EXPECT_EQ(screen->gooMapView->markers()[0]->title, "Bay & Co=1");
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().target.latitude, 22.5436);
    EXPECT_EQ(screen->placeLabel->text(), "Qianhai Bay Plaza, Shenzhen");
    // In this mode the button is not created at all, so code shared with pick mode has to allow
    // for a null sendButton.
    EXPECT_FALSE(screen->sendButton);
    // The marker's red head over the map's middle, its tip on the place.
    settle();
    const PixelProbe probe(window->snapshot());
    // The map's middle is at half of 812, which is 406. The sample lies 35 points higher, where
    // the marker's head is when its tip stands on the place.
    const platform::Color head = probe.at({180, 371});
    EXPECT_TRUE(head.red > 0.75 && head.green < 0.45) << PixelProbe::describe(head);

    // The camera comes back to the place.
    screen->gooMapView->setCamera(platform::GMSCameraPosition::cameraWithLatitude(10, 10, 5));
    ASSERT_TRUE(driver->tap(*screen->locateButton));
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().target.latitude, 22.5436);
    // Coming back restores the zoom too: it was set to 5 together with the far-off centre.
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().zoom, 14);

    // The sheet with the Baidu app installed, the user's position known.
    auto& app = platform::Application::shared();
    std::vector<std::string> opened;
    for (const char* scheme : {"geo", "baidumap"})
        app.registerUrlHandler(scheme, [&](const std::string& url) {
            // Returning true below tells the application that the address was handled. A scheme
            // counts as installed once it has a handler, so these two decide what the sheet
            // offers.
            opened.push_back(url);
            return true;
        });
    // A known position of the user becomes the origin in the address handed over.
    ZPServer::sharedServer().latitude = 22.5;
    ZPServer::sharedServer().longitude = 114;
    ASSERT_TRUE(driver->tap(*screen->navigationButton));
    auto sheet = driver->topAlert();
    ASSERT_TRUE(sheet);
    // Three buttons for two apps. Index 1 is the second app, as the address opened below shows.
    EXPECT_EQ(sheet->buttonTitles().size(), 3u);
    ASSERT_TRUE(driver->answerAlert(1));
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "baidumap://map/direction?origin=22.500000,114.000000&destination=22.543600,113.900600"
                         "&mode=driving&src=%E5%85%AC%E5%8F%B8%7CAPP");
}

TEST(ZPMapHandOffTest, TheSheetOffersTheInstalledAppsWithEachValueEncoded) {
    // This test has no fixture, so it removes handlers left by other tests itself, and its own at
    // the end; a leftover scheme would add an entry to the sheet.
    platform::Application::shared().resetForTesting();
    const LocationCoordinate to{22.5436, 113.9006};
    // The title holds the characters that would break a query if left as they are: a space, an
    // ampersand, an equals sign and a character of three UTF-8 bytes, which becomes three escapes.
    const std::string title = "Bay & Co=1 \xE5\x8F\xB7";
    const std::string name = "Bay%20%26%20Co%3D1%20%E5%8F%B7";
    struct Case {
        std::vector<std::string> schemes;
        std::optional<LocationCoordinate> origin;
        std::vector<std::string> urls;
    };
    // The geo entry is offered in every case, even with no handler registered, and comes first.
    // The other apps follow in a fixed order, each only when its scheme is installed.
    const std::string geo = "geo:22.543600,113.900600?q=22.543600,113.900600(" + name + ")";
    const std::string gaode = "iosamap://path?sourceApplication=tessuim&sid=BGVIS1&did=BGVIS2&dlat=22.543600"
                              "&dlon=113.900600&dname=" + name + "&dev=0";
    for (const Case& c : {
             Case{{}, std::nullopt, {geo}},
             Case{{"iosamap", "baidumap", "comgooglemaps"},
                  LocationCoordinate{22.5, 114},
                  {geo, gaode,
                   "baidumap://map/direction?origin=22.500000,114.000000&destination=22.543600,113.900600"
                   "&mode=driving&src=%E5%85%AC%E5%8F%B8%7CAPP",
                   "comgooglemaps://?x-source=tessuim&saddr=22.500000,114.000000&daddr=22.543600,113.900600"
                   "&directionsmode=driving"}},
             Case{{"baidumap", "comgooglemaps"},
                  std::nullopt,
                  {geo,
                   "baidumap://map/direction?destination=22.543600,113.900600&mode=driving"
                   "&src=%E5%85%AC%E5%8F%B8%7CAPP",
                   "comgooglemaps://?x-source=tessuim&saddr=&daddr=22.543600,113.900600&directionsmode=driving"}},
         }) {
        // The last case has no origin, and the apps differ there: the baidumap address leaves the
        // parameter out, while the comgooglemaps one keeps an empty saddr.
        SCOPED_TRACE(c.schemes.size());
        auto& app = platform::Application::shared();
        app.resetForTesting();
        for (const auto& scheme : c.schemes) app.registerUrlHandler(scheme, [](const std::string&) { return true; });
        std::vector<std::string> urls;
        for (const auto& entry : ZPMapHandOffEntries(to, title, c.origin)) urls.push_back(entry.url);
        EXPECT_EQ(urls, c.urls);
    }
    platform::Application::shared().resetForTesting();
    // Letters, hyphen, underscore, point and tilde stay as they are. The slash and the question
    // mark are escaped, because the value is one component and not a whole address.
    EXPECT_EQ(ZPMapHandOffEncodeComponent("a-b_c.d~e/f?g"), "a-b_c.d~e%2Ff%3Fg");
}

TEST(ZPPlaceMarkModelMapItemTest, AMapItemGivesItsNameAndItsStreetAndNoTitle) {
    struct Case {
        std::optional<std::string> name, street;
    };
    // The second case has neither name nor street. Both are optional, and a missing one has to
    // become an empty text.
    for (const Case& c : {Case{"Qianhai Bay Plaza", "Qianhai Road 1"}, Case{std::nullopt, std::nullopt}}) {
        platform::MapItem item;
        item.name = c.name;
        item.placemark.name = c.street;
        item.placemark.coordinate = {22.5436, 113.9006};
        const auto row = ZPPlaceMarkModel::modelByMKMapItem(item);
        EXPECT_EQ(row.placeName, c.name.value_or(""));
        EXPECT_EQ(row.address, c.street.value_or(""));
        // The item's name goes to placeName and its street to address. The model's own name and
        // city stay empty, so code that reads name, as Send does after a tap, gets nothing from
        // such a row.
        EXPECT_EQ(row.name, "");
        EXPECT_EQ(row.city, "");
        EXPECT_DOUBLE_EQ(row.latitude, 22.5436);
        EXPECT_DOUBLE_EQ(row.longitude, 113.9006);
        ZPNearMarkCell cell;
        // The cell is filled straight from the map item and not from the model made above, so both
        // ways have to agree on which text goes where and on empty texts for missing values.
        cell.refreshWith(item);
        EXPECT_EQ(cell.markName->text(), c.name.value_or(""));
        EXPECT_EQ(cell.markPlace->text(), c.street.value_or(""));
    }
}
