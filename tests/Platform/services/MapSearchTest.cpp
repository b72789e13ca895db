// The map components' location service and reverse geocoding, against the
// development server's gazetteer in this process over loopback.

#include "DevServer.h"
#include "DeviceInfo.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "LocationService.h"
#include "MapComponents.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// Asks a development server, started in this process, for the places near a coordinate, and drives
// the simulated device position. Requests go out through two geocoders, while the answers come
// back as callbacks on the main run loop, so each test sends, runs the loop until its recorder has
// grown, and only then checks. One server serves the whole suite. The service address and the
// location settings are shared by the process, so the fixture sets the address before each test
// and resets both after it.
constexpr LocationCoordinate kMapSearchShenzhen{22.543096, 113.900000};
// The middle of the Atlantic: nothing is near.
constexpr LocationCoordinate kMapSearchOcean{0, -30};

// Records callbacks in arrival order and judges nothing, so tests can wait on a vector's size and
// then read by index. One recorder may serve several requests or services; its vectors are never
// emptied, so later checks must count from what is already there.
struct MapSearchAnswers : BMKGeoCodeSearchDelegate, BMKLocationServiceDelegate {
    struct Answer {
        BMKReverseGeoCodeResult result;
        int errorCode;
    };
    std::vector<Answer> answers;
    std::vector<BMKUserLocation> fixes;
    std::vector<LocationError> failures;
    void onGetReverseGeoCodeResult(BMKGeoCodeSearch&, const BMKReverseGeoCodeResult& r, int code) override {
        answers.push_back({r, code});
    }
    void didUpdateBMKUserLocation(const BMKUserLocation& u) override { fixes.push_back(u); }
    void didFailToLocateUserWithError(const LocationError& e) override { failures.push_back(e); }
};

class MapSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<zpchat::testing::ScratchFolder>("map-search-devserver");
        devserver::Options options;
        options.dataFolder = folder->path();
        // Port 0 lets the system pick a free port, so the address has to be read back from the
        // server, as SetUp does.
        options.port = 0;
        options.logRequests = false;
        dev = std::make_unique<devserver::DevServer>(options);
        dev->start();
    }
    static void TearDownTestSuite() {
        // Order matters: the client lets go of its connections while the server still exists, and
        // the folder goes last because the server was given it for its data.
        HttpClient::shared().resetForTesting();
        dev.reset();
        folder.reset();
    }
    void SetUp() override { Geocoder::setServiceUrl(dev->baseUrl()); }
    void TearDown() override {
        Geocoder::resetForTesting();
        LocationService::resetForTesting();
    }
    static bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kPatienceSeconds); }

    static inline std::unique_ptr<zpchat::testing::ScratchFolder> folder;
    static inline std::unique_ptr<devserver::DevServer> dev;
};

} // namespace

TEST_F(MapSearchTest, ReverseGeocodingAnswersOncePerRequestWithItsPlaces) {
    auto answers = std::make_shared<MapSearchAnswers>();
    BMKGeoCodeSearch search;
    search.delegate = answers;
    ASSERT_TRUE(search.reverseGeoCode({kMapSearchShenzhen}));
    ASSERT_TRUE(runUntil([&] { return !answers->answers.empty(); }));
    ASSERT_EQ(answers->answers.size(), 1u);
    const auto& found = answers->answers[0];
    EXPECT_EQ(found.errorCode, BMK_SEARCH_NO_ERROR);
    EXPECT_FALSE(found.result.address.empty());
    ASSERT_FALSE(found.result.poiList.empty());
    for (const auto& poi : found.result.poiList)
        EXPECT_FALSE(poi.name.empty());
    EXPECT_DOUBLE_EQ(found.result.location.latitude, kMapSearchShenzhen.latitude);

    ASSERT_TRUE(search.reverseGeoCode({kMapSearchOcean}));
    // The recorder still holds the Shenzhen answer, so two entries mean the ocean's has come, at
    // index 1. Finding nothing is an answer too, with its own code and an empty list.
    ASSERT_TRUE(runUntil([&] { return answers->answers.size() == 2; }));
    EXPECT_EQ(answers->answers[1].errorCode, BMK_SEARCH_RESULT_NOT_FOUND);
    EXPECT_TRUE(answers->answers[1].result.poiList.empty());

    // No service: the request does not go out.
    Geocoder::setServiceUrl("");
    EXPECT_FALSE(search.reverseGeoCode({kMapSearchShenzhen}));

    // The second component's geocoder: addresses with thoroughfare and
    // locality, no results when nothing is near.
    Geocoder::setServiceUrl(dev->baseUrl());
    auto geocoder = GMSGeocoder::geocoder();
    std::vector<GMSReverseGeocodeResponse> responses;
    // Both requests are under way together and either may be answered first, so the checks below
    // don't rely on the order of the responses.
    for (LocationCoordinate at : {kMapSearchShenzhen, kMapSearchOcean})
        geocoder->reverseGeocodeCoordinate(at, [&](const GMSReverseGeocodeResponse& r, const auto&) {
            responses.push_back(r);
        });
    ASSERT_TRUE(runUntil([&] { return responses.size() == 2; }));
    // Takes the first address from whichever response has results: if the ocean answered first,
    // responses[0] has none and responses[1] is used.
    const auto* first = responses[0].results ? responses[0].firstResult() : nullptr;
    if (!first)
        first = responses[1].firstResult();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->thoroughfare.has_value());
    EXPECT_TRUE(first->locality.has_value());
    EXPECT_TRUE(!responses[0].results || !responses[1].results); // the ocean has none
}

TEST_F(MapSearchTest, TheLocationServiceReportsTheDevicePositionUntilStopped) {
    LocationService::configure({true, LocationAuthorizationStatus::AuthorizedAlways, kMapSearchShenzhen});
    auto answers = std::make_shared<MapSearchAnswers>();
    BMKLocationService service;
    service.delegate = answers;
    EXPECT_FALSE(service.userLocation().location.has_value());
    service.startUserLocationService();
    ASSERT_TRUE(runUntil([&] { return !answers->fixes.empty(); }));
    ASSERT_TRUE(answers->fixes[0].location.has_value());
    EXPECT_DOUBLE_EQ(answers->fixes[0].location->coordinate.latitude, kMapSearchShenzhen.latitude);
    EXPECT_DOUBLE_EQ(service.userLocation().location->coordinate.longitude, kMapSearchShenzhen.longitude);
    service.stopUserLocationService();

    // A position is configured here as well, so the failure below comes from the denied
    // authorization and not from a lack of coordinates.
    LocationService::configure({true, LocationAuthorizationStatus::Denied, kMapSearchShenzhen});
    BMKLocationService refused;
    refused.delegate = answers;
    refused.startUserLocationService();
    // The recorder still holds the first service's fixes, so only the failures tell the two
    // services apart.
    ASSERT_TRUE(runUntil([&] { return !answers->failures.empty(); }));
    EXPECT_EQ(answers->failures[0].code, LocationErrorCode::Denied);
    EXPECT_FALSE(refused.userLocation().location.has_value());
}

// The address lines part province, city and place as the person's language
// writes an address.
TEST_F(MapSearchTest, AddressLinesJoinTheirPartsWithTheLanguagesSeparator) {
    // The area is expected as the address of the first place in the list, the place as the address
    // of the whole result: the area with the place's name added.
    struct Case {
        const char* language;
        const char* area;
        const char* place;
    };
    for (const Case& c : {Case{"en-US", "Guangdong, Shenzhen", "Guangdong, Shenzhen, Qianhai Bay Plaza"},
                          Case{"zh-Hans-CN", "广东深圳", "广东深圳前海湾广场"}}) {
        SCOPED_TRACE(c.language);
        // Set before the request, so that it holds throughout the exchange. English parts are
        // joined by a comma and a space, Chinese ones by nothing.
        DeviceInfo::setPreferredLanguagesForTesting({c.language});
        auto answers = std::make_shared<MapSearchAnswers>();
        BMKGeoCodeSearch search;
        search.delegate = answers;
        ASSERT_TRUE(search.reverseGeoCode({{22.5436, 113.9006}}));
        ASSERT_TRUE(runUntil([&] { return !answers->answers.empty(); }));
        const auto& found = answers->answers[0].result;
        EXPECT_EQ(found.address, c.place);
        ASSERT_FALSE(found.poiList.empty());
        EXPECT_EQ(found.poiList[0].address, c.area);
    }
    // The fixture's TearDown doesn't touch the languages, so the test clears its own choice for
    // those that follow.
    DeviceInfo::setPreferredLanguagesForTesting({});
}
