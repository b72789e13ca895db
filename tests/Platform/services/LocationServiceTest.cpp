// The device's location service, the platform geocoder and the locating
// service of the login screens, against the location services of the
// development server in this process (its gazetteer) over loopback.

#include "ApiTestSupport.h"
#include "BuildSettings.h"
#include "DevServer.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "LocationService.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLocation.h"
#include "RunLoop.h"
#include "TestPaths.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using platform::LocationAuthorizationStatus;
using platform::LocationCoordinate;

namespace {

// Positions the tests expect the development server's gazetteer to name. kShenzhen is also the
// place its address lookup answers with, so a result there need not come from the fix.
constexpr LocationCoordinate kShenzhen{22.5431, 114.0579};
constexpr LocationCoordinate kGuangzhou{23.1291, 113.2644};
// The middle of the Atlantic: no city of the gazetteer is near.
constexpr LocationCoordinate kOcean{0, -30};

// Each test gets its own development server, and the settings and the geocoder are pointed at it
// before the test body starts. Tests then swap single addresses for a server of their own to force
// a failure or a certain reply. ApiTest's SetUp runs first and its TearDown last, so what it
// provides is there for the whole life of the server.
class LocationServiceTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        devserver::Options options;
        options.dataFolder = data.path();
        options.port = 0;
        options.logRequests = false;
        dev = std::make_unique<devserver::DevServer>(options);
        dev->start();
        auto& settings = BuildSettings::shared();
        for (const char* key : {"geocoderBaseUrl", "webGeocoderBaseUrl", "ipLocationBaseUrl"})
            settings.set(key, dev->baseUrl());
        platform::Geocoder::setServiceUrl(dev->baseUrl());
    }

    void TearDown() override {
        // The client's pooled connections would hold the server's workers.
        platform::HttpClient::shared().resetForTesting();
        dev.reset();
        ApiTest::TearDown();
    }

    // Runs the loop until `done` holds (replies on real sockets).
    static bool runUntil(const std::function<bool()>& done) {
        return platform::RunLoop::main().runUntil(done, kPatienceSeconds);
    }

    zpchat::testing::ScratchFolder data{"location-devserver"};
    std::unique_ptr<devserver::DevServer> dev;
};

// The callback delivers a list in each case, empty when nothing was found or the service failed,
// so waiting for `found` is enough, and the error tells the two empty results apart.
TEST_F(LocationServiceTest, TheGeocoderNamesThePlaceOfAPosition) {
    struct Case {
        const char* what;
        LocationCoordinate at;
        bool serviceSet;
        std::optional<std::string> locality; // nullopt: no placemark
        bool fails;
    };
    const std::vector<Case> cases = {
        {"a city", kShenzhen, true, "Shenzhen", false},
        {"no city near", kOcean, true, std::nullopt, false},
        {"no service", kShenzhen, false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Geocoder::setServiceUrl(c.serviceSet ? dev->baseUrl() : "");
        platform::Geocoder geocoder;
        std::optional<std::vector<platform::Placemark>> found;
        std::optional<platform::LocationError> failure;
        geocoder.reverseGeocodeLocation({c.at, 0}, [&](const auto& placemarks, const auto& error) {
            found = placemarks;
            failure = error;
        });
        ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
        EXPECT_EQ(failure.has_value(), c.fails);
        if (failure) {
            EXPECT_EQ(failure->code, platform::LocationErrorCode::Network);
        }
        // An assertion, because front() below must not run on an empty list.
        ASSERT_EQ(found->empty(), !c.locality.has_value());
        if (!c.locality) continue;
        const auto& place = found->front();
        EXPECT_EQ(place.locality, c.locality);
        EXPECT_EQ(place.administrativeArea, "Guangdong");
        EXPECT_EQ(place.isoCountryCode, "CN");
        EXPECT_EQ(place.country, "China");
        EXPECT_EQ(place.name, "Shennan Avenue 1");
        EXPECT_EQ(place.addressDictionary.at("Name"), "Shennan Avenue 1");
        EXPECT_EQ(place.addressDictionary.at("State"), "Guangdong");
        EXPECT_DOUBLE_EQ(place.coordinate.latitude, c.at.latitude);
        EXPECT_DOUBLE_EQ(place.coordinate.longitude, c.at.longitude);
    }
}

// What a location manager tells its delegate, in order.
class RecordingManagerDelegate : public platform::LocationManagerDelegate {
public:
    std::vector<std::string> events;
    void didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations) override {
        // Only the last location of a call is recorded. std::to_string writes six decimals, so
        // kShenzhen becomes "fix 22.543100,114.057900"; errors and statuses are recorded as their
        // enum numbers.
        const auto& at = locations.back().coordinate;
        events.push_back("fix " + std::to_string(at.latitude) + "," + std::to_string(at.longitude));
    }
    void didFailWithError(platform::LocationManager&, const platform::LocationError& error) override {
        events.push_back("error " + std::to_string(static_cast<int>(error.code)));
    }
    void didChangeAuthorization(platform::LocationManager&, LocationAuthorizationStatus status) override {
        events.push_back("status " + std::to_string(static_cast<int>(status)));
    }
};

// A manager is asked for permission and started at once in each case; the list of events then
// shows what it told its delegate. Without a prompt there is no status event, only the fix or an
// error. With one, nothing is reported until the answer comes, and the status precedes what
// follows from it.
TEST_F(LocationServiceTest, AManagerReportsThePermissionAndThePosition) {
    struct Case {
        const char* what;
        bool enabled;
        LocationAuthorizationStatus status;
        std::optional<LocationCoordinate> position;
        std::optional<LocationAuthorizationStatus> answer; // to the prompt, when one is shown
        std::vector<std::string> events;
    };
    const std::string fix = "fix " + std::to_string(kShenzhen.latitude) + "," + std::to_string(kShenzhen.longitude);
    const std::vector<Case> cases = {
        {"allowed", true, LocationAuthorizationStatus::AuthorizedWhenInUse, kShenzhen, {}, {fix}},
        {"allowed always", true, LocationAuthorizationStatus::AuthorizedAlways, kShenzhen, {}, {fix}},
        {"denied", true, LocationAuthorizationStatus::Denied, kShenzhen, {}, {"error 1"}},
        {"restricted", true, LocationAuthorizationStatus::Restricted, kShenzhen, {}, {"error 1"}},
        {"services off", false, LocationAuthorizationStatus::AuthorizedWhenInUse, kShenzhen, {}, {"error 1"}},
        {"no position", true, LocationAuthorizationStatus::AuthorizedWhenInUse, std::nullopt, {}, {"error 0"}},
        {"asked, allowed", true, LocationAuthorizationStatus::NotDetermined, kShenzhen,
         LocationAuthorizationStatus::AuthorizedWhenInUse, {"status 4", fix}},
        {"asked, denied", true, LocationAuthorizationStatus::NotDetermined, kShenzhen,
         LocationAuthorizationStatus::Denied, {"status 2", "error 1"}},
        {"asked, unanswered", true, LocationAuthorizationStatus::NotDetermined, kShenzhen, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The service's state is shared by the managers, so it is reset before each configuration;
        // otherwise an answer given in one case could carry over to the next.
        platform::LocationService::resetForTesting();
        platform::LocationService::configure({c.enabled, c.status, c.position});
        std::vector<std::shared_ptr<platform::LocationAuthorizationPrompt>> prompts;
        // Takes the place of a visible prompt and keeps it, so the test can answer it after the
        // first drain.
        platform::LocationService::setPromptPresenter([&](const auto& prompt) { prompts.push_back(prompt); });
        auto manager = std::make_shared<platform::LocationManager>();
        auto delegate = std::make_shared<RecordingManagerDelegate>();
        manager->delegate = delegate;
        manager->requestWhenInUseAuthorization();
        manager->startUpdatingLocation();
        // Runs whatever is due, without waiting, until the loop has nothing left.
        // startUpdatingLocation was called before the answer, so the second drain below must
        // deliver the fix without a new start.
        while (platform::RunLoop::main().runOnce(0)) {}
        ASSERT_EQ(prompts.size(), c.status == LocationAuthorizationStatus::NotDetermined ? 1u : 0u);
        if (c.answer) prompts.front()->answer(*c.answer);
        while (platform::RunLoop::main().runOnce(0)) {}
        EXPECT_EQ(delegate->events, c.events);
        if (c.answer) {
            EXPECT_EQ(platform::LocationManager::authorizationStatus(), *c.answer);
        }
    }
}

// What the locating service tells its delegate.
class RecordingLocationDelegate : public ZPLocationDelegate {
public:
    struct Place {
        std::optional<std::string> countryCode, cityName, cityId, address;
        double latitude = 0, longitude = 0;
    };
    std::vector<Place> places;
    std::vector<nlohmann::json> ipReplies;
    std::vector<std::string> errors;
    void location(QV_ZPLocation&, const std::optional<std::string>& countryCode,
                  const std::optional<std::string>& cityName, const std::optional<std::string>& cityId,
                  const std::optional<std::string>& address, double latitude, double longitude) override {
        places.push_back({countryCode, cityName, cityId, address, latitude, longitude});
    }
    void getLocationWithIp(QV_ZPLocation&, const nlohmann::json& reply) override { ipReplies.push_back(reply); }
    void getLocationError(QV_ZPLocation&, const std::string& error) override { errors.push_back(error); }
};

// Follows locate() down its chain of sources: the platform geocoder, then the web geocoder when
// that finds nothing, then the lookup by IP address. Each case makes a different one give the
// final answer, and the form of the address tells which it was.
TEST_F(LocationServiceTest, TheLocatingServiceReportsThePlaceOfAFix) {
    // The platform geocoder of the web case finds nothing.
    HttpTestServer nothingFound;
    // A valid reply with an empty list, not an error: the chain has to move on because there is no
    // place in it.
    nothingFound.reply("GET", "/geocoder/reverse", TestReply::json(R"({"placemarks":[]})"));
    struct Case {
        const char* what;
        LocationCoordinate fix;
        bool platformGeocoderFinds;
        RecordingLocationDelegate::Place place;
        bool byIp;
        std::optional<std::string> cityIdKept; // under "kCityId"
    };
    // A city's id in the region table; 0 for one it does not know.
    const auto idOf = [](const char* city) -> std::optional<std::string> {
        // A missing id and an empty one both become "0", the value the service itself is expected
        // to report for an unknown city.
        const auto id = QV_ZPConstant::sharedConstant().getCityID(std::string(city));
        return id && !id->empty() ? *id : "0";
    };
    const auto shenzhenId = idOf("Shenzhen");
    const auto guangzhouId = idOf("Guangzhou");
    // The platform path joins city and name ("Shenzhen" + "Shennan Avenue 1"), the web path passes
    // the formatted address on, and the IP path joins region and city ("Guangdong" + "Shenzhen").
    // In the ocean case the coordinates are those of the IP reply, 22.5431 and 114.0579, not the
    // fix at 0, -30.
    const std::vector<Case> cases = {
        {"the platform geocoder's place", kShenzhen, true,
         {"CN", "Shenzhen", shenzhenId, "ShenzhenShennan Avenue 1", kShenzhen.latitude, kShenzhen.longitude}, false,
         std::nullopt},
        // The web and IP paths name the city, with its own id.
        {"the web geocoder's place", kGuangzhou, false,
         {"CN", "Guangzhou", guangzhouId, "Tianhe Road 1, Guangzhou, Guangdong, China", kGuangzhou.latitude,
          kGuangzhou.longitude},
         false, guangzhouId},
        {"no place: located by address", kOcean, true,
         {"CN", "Shenzhen", shenzhenId, "GuangdongShenzhen", 22.5431, 114.0579}, true, shenzhenId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& settings = BuildSettings::shared();
        settings.set("locationServicesEnabled", true);
        settings.set("locationAuthorizationStatus", static_cast<int>(LocationAuthorizationStatus::AuthorizedWhenInUse));
        settings.set("locationPosition", {{"latitude", c.fix.latitude}, {"longitude", c.fix.longitude}});
        // Only the platform geocoder's address changes; the web geocoder and the IP lookup keep
        // pointing at the development server from SetUp, so the next step of the chain can answer.
        settings.set("geocoderBaseUrl", c.platformGeocoderFinds ? dev->baseUrl() : nothingFound.baseUrl());
        auto& defaults = platform::UserDefaults::standard();
        // Cleared in each case, since the defaults outlast one round: an id left by the web case
        // would otherwise hide whether the IP case stored its own, and the platform case expects
        // none at all.
        defaults.set("kISOcountryCode", nlohmann::json());
        defaults.set("kCityId", nlohmann::json());
        auto delegate = std::make_shared<RecordingLocationDelegate>();
        auto location = std::make_shared<QV_ZPLocation>();
        location->delegate = delegate;
        server().location = location;
        server().locate();
        // For the IP case the wait also covers the raw reply, which arrives through a separate
        // callback; for the others the count must still be 0 when the place comes.
        ASSERT_TRUE(runUntil(
            [&] { return !delegate->places.empty() && delegate->ipReplies.size() == (c.byIp ? 1u : 0u); }));
        ASSERT_EQ(delegate->places.size(), 1u);
        const auto& got = delegate->places.front();
        EXPECT_EQ(got.countryCode, c.place.countryCode);
        EXPECT_EQ(got.cityName, c.place.cityName);
        EXPECT_EQ(got.cityId, c.place.cityId);
        EXPECT_EQ(got.address, c.place.address);
        EXPECT_DOUBLE_EQ(got.latitude, c.place.latitude);
        EXPECT_DOUBLE_EQ(got.longitude, c.place.longitude);
        EXPECT_TRUE(delegate->errors.empty());
        EXPECT_FALSE(location->location->isUpdatingLocation());
        EXPECT_EQ(defaults.string("kISOcountryCode"), "CN");
        // The platform path leaves "kCityId" unset, while the web and IP paths store the id they
        // report; the optional lets one comparison cover both.
        EXPECT_EQ(defaults.string("kCityId"), c.cityIdKept);
    }
}

// Calls the lookup directly, without a fix or a chain, and goes through three outcomes with one
// delegate. Its lists are not cleared in between, so the counts add up: one place throughout, one
// error after the second lookup, two after the third.
TEST_F(LocationServiceTest, TheIpLookupAnswersOrFails) {
    auto delegate = std::make_shared<RecordingLocationDelegate>();
    auto location = std::make_shared<QV_ZPLocation>();
    location->delegate = delegate;
    location->getLocationWithIp();
    ASSERT_TRUE(runUntil([&] { return !delegate->ipReplies.empty(); }));
    ASSERT_EQ(delegate->places.size(), 1u);
    const auto& place = delegate->places.front();
    EXPECT_EQ(place.countryCode, "CN");
    EXPECT_EQ(place.cityName, "Shenzhen");
    EXPECT_EQ(place.address, "GuangdongShenzhen");
    EXPECT_DOUBLE_EQ(place.latitude, 22.5431);
    EXPECT_DOUBLE_EQ(place.longitude, 114.0579);
    EXPECT_EQ(delegate->ipReplies.front().value("city", ""), "Shenzhen");

    // No service answers: the error, and no place.
    BuildSettings::shared().set("ipLocationBaseUrl", dev->baseUrl() + "files");
    location->getLocationWithIp();
    ASSERT_TRUE(runUntil([&] { return !delegate->errors.empty(); }));
    EXPECT_EQ(delegate->places.size(), 1u);

    // A service that never answers: the error at the time-out, on the clock.
    HttpTestServer hanging;
    hanging.reply("GET", "/geo", TestReply::chunked({"{"}, 0, true));
    BuildSettings::shared().set("ipLocationBaseUrl", hanging.baseUrl());
    location->getLocationWithIp();
    // The request must have reached the server before the clock moves, so the lookup is known to
    // be under way when the time-out is measured.
    ASSERT_TRUE(runUntil([&] { return hanging.requestsTo("/geo").size() == 1; }));
    // The two steps add up to exactly kIpLookupTimeout: half a second before it the error count is
    // still 1, at the limit it becomes 2.
    clock->advance(QV_ZPLocation::kIpLookupTimeout - 0.5);
    // A condition that never holds, with no time allowed, gives the loop a turn without waiting,
    // so an error that is already due would show.
    platform::RunLoop::main().runUntil([] { return false; }, 0);
    EXPECT_EQ(delegate->errors.size(), 1u);
    clock->advance(0.5);
    EXPECT_EQ(delegate->errors.size(), 2u);
    EXPECT_EQ(delegate->places.size(), 1u);
}

// Two sides of one rule: a chain asks the IP service at most once, and a refused permission keeps
// it from asking unless a setting allows it.
TEST_F(LocationServiceTest, AChainLooksUpTheAddressOnceAndNotWhenRefused) {
    HttpTestServer ip;
    ip.reply("GET", "/geo",
             TestReply::json(R"({"country":"HK","city":"Nowhere Town","region":"Hong Kong","loc":"22.29,114.19"})"));
    auto& settings = BuildSettings::shared();
    settings.set("ipLocationBaseUrl", ip.baseUrl());
    auto delegate = std::make_shared<RecordingLocationDelegate>();
    auto location = std::make_shared<QV_ZPLocation>();
    location->delegate = delegate;
    // Three errors of one chain: one lookup. A city the region table does
    // not know has the id 0.
    for (int i = 0; i < 3; ++i)
        location->didFailWithError(*location->location, {platform::LocationErrorCode::LocationUnknown, "no fix"});
    ASSERT_TRUE(runUntil([&] { return delegate->ipReplies.size() == 1; }));
    ASSERT_EQ(delegate->places.size(), 1u);
    EXPECT_EQ(delegate->places[0].cityName, "Nowhere Town");
    EXPECT_EQ(delegate->places[0].cityId, "0");
    EXPECT_EQ(platform::UserDefaults::standard().string("kCityId"), "0");
    EXPECT_EQ(platform::UserDefaults::standard().string("kISOcountryCode"), "HK");

    struct Case {
        const char* what;
        LocationAuthorizationStatus status;
        bool allowedWhenRefused;
        std::size_t lookups; // by this chain
    };
    for (const Case& c : {Case{"refused", LocationAuthorizationStatus::Denied, false, 0},
                          Case{"refused, the setting allows it", LocationAuthorizationStatus::Denied, true, 1}}) {
        SCOPED_TRACE(c.what);
        settings.set("locationServicesEnabled", true);
        settings.set("locationAuthorizationStatus", static_cast<int>(c.status));
        settings.set("locationPosition", {{"latitude", kShenzhen.latitude}, {"longitude", kShenzhen.longitude}});
        settings.set("locateByAddressWhenRefused", c.allowedWhenRefused);
        // The server and the delegate serve both cases, so each round measures what it adds
        // instead of totals.
        const std::size_t before = ip.requestsTo("/geo").size();
        const std::size_t repliesBefore = delegate->ipReplies.size();
        server().location = location;
        server().locate();
        // The manager's refusal ends the chain's updates.
        ASSERT_TRUE(runUntil([&] { return !location->location->isUpdatingLocation(); }));
        // A lookup of our own marks the end of whatever the chain started.
        location->getLocationWithIp();
        // The test's own lookup makes it 0 + 1 replies for the refused case and 1 + 1 where the
        // setting allows one. Waiting for a known reply is what makes the absence of another
        // testable; without it the first case could pass too early.
        ASSERT_TRUE(runUntil([&] { return delegate->ipReplies.size() == repliesBefore + c.lookups + 1; }));
        EXPECT_EQ(ip.requestsTo("/geo").size(), before + c.lookups + 1);
    }
}

// Tries the IP lookup and then the web geocoder against an https server that answers both and an
// http address elsewhere that must not be contacted. What the server recorded and what the client
// has running show whether a request was made; the delegate's lists show the outcome.
TEST_F(LocationServiceTest, TheWebServicesAreAskedOverVerifiedHttpsOrOnThisMachineOnly) {
    HttpTestServer secure(HttpTestServer::Scheme::Https);
    secure.reply("GET", "/geo",
                 TestReply::json(R"({"country":"HK","city":"Hong Kong","region":"Hong Kong","loc":"22.29,114.19"})"));
    secure.reply("GET", "/maps/api/geocode/json",
                 TestReply::json(R"({"status":"OK","results":[{"formatted_address":"Tianhe Road 1, Guangzhou",
                     "address_components":[{"long_name":"Guangzhou","short_name":"Guangzhou","types":["locality"]},
                                           {"long_name":"China","short_name":"CN","types":["country"]}]}]})"));
    // An address off this machine over plain http (a documentation
    // network: a request there would only hang).
    const std::string plainElsewhere = "http://192.0.2.1:9";
    auto& settings = BuildSettings::shared();
    auto delegate = std::make_shared<RecordingLocationDelegate>();
    auto location = std::make_shared<QV_ZPLocation>();
    location->delegate = delegate;

    // The IP-location service.
    struct Case {
        const char* what;
        std::string base;
        bool trusted; // the test server's certificate authority
        bool answers;
    };
    const std::vector<Case> cases = {
        {"https, the certificate verified", secure.baseUrl(), true, true},
        {"https, the certificate not trusted", secure.baseUrl(), false, false},
        {"http off this machine", plainElsewhere, true, false},
        {"no address", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, because the client's extra certificate file could otherwise stay
        // from the case before: the second case differs from the first in this alone.
        platform::HttpClient::setExtraCaFile(c.trusted ? secure.caFile() : "");
        settings.set("ipLocationBaseUrl", c.base);
        delegate->places.clear();
        delegate->ipReplies.clear();
        delegate->errors.clear();
        location->getLocationWithIp();
        // Checked before the loop runs: a request that was started would still be active here. The
        // https cases are left out, because even the one with an unverified certificate has to
        // connect to find that out.
        if (c.base != secure.baseUrl()) {
            EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u); // not asked
        }
        // Exactly one outcome, a reply or an error, so a case that is meant to fail still ends the
        // wait.
        ASSERT_TRUE(runUntil([&] { return delegate->ipReplies.size() + delegate->errors.size() == 1; }));
        EXPECT_EQ(delegate->ipReplies.size(), c.answers ? 1u : 0u);
        ASSERT_EQ(delegate->places.size(), c.answers ? 1u : 0u);
        if (c.answers) {
            EXPECT_EQ(delegate->places[0].cityName, "Hong Kong");
        }
    }

    // The web geocoder over verified https answers; off this machine over
    // http it is not asked and the IP lookup follows.
    platform::HttpClient::setExtraCaFile(secure.caFile());
    settings.set("ipLocationBaseUrl", secure.baseUrl());
    for (const bool overHttps : {true, false}) {
        SCOPED_TRACE(overHttps ? "web geocoder over https" : "web geocoder over http elsewhere");
        settings.set("webGeocoderBaseUrl", overHttps ? secure.baseUrl() : plainElsewhere);
        delegate->places.clear();
        const size_t webAsked = secure.requestsTo("/maps/api/geocode/json").size();
        const size_t ipAsked = secure.requestsTo("/geo").size();
        location->reverseGeocodeWithGoogleapi({kGuangzhou, 0});
        ASSERT_TRUE(runUntil([&] { return !delegate->places.empty(); }));
        // The city tells who answered: the web reply names Guangzhou, the IP reply Hong Kong. Over
        // http elsewhere the web count stays the same and the IP count grows by one; over https it
        // is the other way round.
        EXPECT_EQ(delegate->places[0].cityName, overHttps ? "Guangzhou" : "Hong Kong");
        EXPECT_EQ(secure.requestsTo("/maps/api/geocode/json").size(), webAsked + (overHttps ? 1 : 0));
        EXPECT_EQ(secure.requestsTo("/geo").size(), ipAsked + (overHttps ? 0 : 1));
    }
}

} // namespace
