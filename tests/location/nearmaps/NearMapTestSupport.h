/*
 * Sends the map screens' HTTP requests through a relay to a real server process object, so tests
 * can see and time the traffic. The relay's handler posts a request on to the server and copies
 * the answer's body and status back. Server, relay and folder are static and made once per suite,
 * while SetUp() points the app's singletons at them before a test and TearDown() resets those
 * singletons. holdNextReply() has to be called before the request it should catch, and release()
 * after it; the two share their flags with the handler under one mutex.
 */
#pragma once

// Shared by the nearby map tabs' tests: the widget screens' fixture with a
// signed-in user, the device at Qianhai, and the development server in this
// process holding people at known positions (one server for the suite),
// reached through a loopback relay that records each request and can hold
// one reply back.

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Database.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "InProcessDevServer.h"
#include "LocationService.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "WidgetScreensTest.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

class NearMapTest : public WidgetScreensTest {
protected:
    // Stored for the user on the server and set as the client's access token in SetUp(); the two
    // have to match.
    static constexpr const char* kToken = "near-map-token";
    static constexpr const char* kMe = "20000";
    static constexpr const char* kMyPhone = "13800000000";
    static constexpr double kQianhaiLat = 22.543096, kQianhaiLng = 113.900000;

    static void SetUpTestSuite() {
        // A writable array, because mkdtemp() replaces the X's in place.
        char pattern[] = "/tmp/zpchat-nearmaps-XXXXXX";
        folder_ = new std::string(mkdtemp(pattern));
        // Ownership passes to the static pointer here; TearDownTestSuite() deletes it.
        stack_ = zpchat::testing::startInProcessDevServer(*folder_ + "/devserver").release();
        auto opened = platform::Database::open(*folder_ + "/devserver/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        auto& db = *opened.database;
        zpchat::testing::addSignedInDevServerUser(db, 20000, kMyPhone, "Me", kToken);
        struct Person {
            int64_t id;
            const char* name;
            int sex;
            double lat, lng;
        };
        // Five around Qianhai (sex 1), nearest first, and seven at North
        // Point (sex 0): a system account, a long id, one more, and the
        // ids at and beside the system accounts' ends further out.
        const Person people[] = {{20001, "Ann", 1, 22.5432, 113.9001},     {20002, "Bob", 1, 22.5436, 113.9004},
                                 {20003, "Bobby", 1, 22.5440, 113.9008},   {20004, "Cat", 1, 22.5446, 113.9012},
                                 {20005, "Dan", 1, 22.5452, 113.9018},     {10050, "System", 0, 22.2907, 114.1953},
                                 {123456, "Far", 0, 22.2910, 114.1956},    {20006, "Eve", 0, 22.2870, 114.1900},
                                 {9999, "Nine", 0, 22.2850, 114.1850},     {10000, "Ten", 0, 22.2840, 114.1840},
                                 {10099, "Ten99", 0, 22.2830, 114.1830},   {10100, "Ten100", 0, 22.2820, 114.1820}};
        // The telephone is built from the id so that no two people share one: 20002 gets
        // "13920002".
        for (const auto& p : people) {
            EXPECT_TRUE(db.executeUpdate("INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, "
                                         "nickname, sex, createTime, modifyTime) VALUES (?, 0, ?, '-', '-', ?, ?, 0, 0)",
                                         {p.id, "139" + std::to_string(p.id), std::string(p.name), int64_t(p.sex)}));
            EXPECT_TRUE(db.executeUpdate(
                "INSERT INTO user_positions (userId, latitude, longitude, time) VALUES (?, ?, ?, 0)",
                {p.id, p.lat, p.lng}));
        }
        // Made after the server, since its handler reads stack_.
        relay_ = new HttpTestServer();
        for (const char* path : {"/nearby/user", "/user/get"})
            relay_->on("POST", path, [](const RecordedRequest& request, TestReply& reply) { relayed(request, reply); });
    }
    static void TearDownTestSuite() {
        // A handler still waiting at the gate would keep its thread blocked while the relay is
        // deleted.
        release();
        // The relay goes before the server it forwards to.
        delete relay_;
        relay_ = nullptr;
        platform::HttpClient::shared().resetForTesting();
        delete stack_;
        stack_ = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(*folder_, ignored);
        delete folder_;
    }

    void SetUp() override {
        WidgetScreensTest::SetUp();
        resetApi();
        BuildSettings::shared().set("apiKey", zpchat::testing::kInProcessDevServerApiKey);
        auto& server = ZPServer::sharedServer();
        // Both addresses lead to the relay and not to the server, so avatar requests are recorded
        // too, under a prefix of their own.
        server.config->apiUrl = relay_->url("/");
        server.config->downloadAvatarUrl = relay_->url("/avatars/");
        server.access_token = kToken;
        server.myself->userId = kMe;
        server.myself->profile().telephone = kMyPhone;
        server.imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/NearMapImages");
        platform::LocationDeviceSettings device;
        device.servicesEnabled = true;
        device.authorizationStatus = platform::LocationAuthorizationStatus::AuthorizedWhenInUse;
        device.position = platform::LocationCoordinate{kQianhaiLat, kQianhaiLng};
        platform::LocationService::configure(device);
        // The relay outlives a single test, so the request counts have to start from zero here.
        relay_->clearRequests();
        // The source captures this fixture, so TearDown() has to clear it before the fixture is
        // gone.
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    }
    void TearDown() override {
        // Lets a held handler go even when a failed assertion left the test before its own
        // release().
        release();
        ZPNavigation::setAppNavigatorSource(nullptr);
        platform::LocationService::resetForTesting();
        ZPServer::sharedServer().imageLoader.reset();
        resetApi();
        WidgetScreensTest::TearDown();
    }
    static void resetApi() {
        platform::HttpClient::shared().resetForTesting();
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
        BuildSettings::resetForTesting();
    }

    // Runs the loop (real time for the server's threads) without moving the clock.
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10); }
    // Every request answered and its reply handled.
    bool waitIdle() {
        // A reply handled may send the next request.
        for (int round = 0; round < 20; ++round) {
            if (!waitFor([] { return platform::HttpClient::shared().activeCount() == 0; })) return false;
            // The condition is never true, so the loop runs for the full 0.02 seconds and replies
            // get handled before the count is read again.
            loop().runUntil([] { return false; }, 0.02);
            if (platform::HttpClient::shared().activeCount() == 0) return true;
        }
        return false;
    }
    static size_t nearbyRequests() { return relay_->requestsTo("/nearby/user").size(); }
    // Needs at least one such request to have arrived, as back() on an empty list is undefined.
    static RecordedRequest lastNearbyRequest() { return relay_->requestsTo("/nearby/user").back(); }

    // The next "nearby/user" reply waits until release().
    static void holdNextReply() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        holdNext_ = true;
        released_ = false;
    }
    // The flag changes under the lock, so a handler about to wait cannot miss it. Without a held
    // request the gate simply stays open.
    static void release() {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            released_ = true;
        }
        gate_.notify_all();
    }

    static HttpTestServer* relay_;

private:
    static void relayed(const RecordedRequest& request, TestReply& reply) {
        if (request.path == "/nearby/user") {
            std::unique_lock<std::mutex> lock(gateMutex_);
            if (holdNext_) {
                // Cleared before waiting, so one request is held and later ones pass: waiting
                // gives the mutex back, and a second request finds the flag false.
                holdNext_ = false;
                gate_.wait(lock, [] { return released_; });
            }
        }
        // The request's target brings its own leading slash, so a trailing one on the base would
        // double it.
        std::string base = stack_->baseUrl();
        while (!base.empty() && base.back() == '/') base.pop_back();
        httplib::Client client(base);
        // The target is used and not the path, so the query with pageIndex goes along. Other
        // request headers are not passed on.
        auto answer = client.Post(request.target, request.body, "application/x-www-form-urlencoded");
        // With no answer the connection is dropped, so the client meets a network failure and not
        // an invented status.
        if (!answer) {
            reply = TestReply::dropConnection();
            return;
        }
        reply = TestReply::json(answer->body, answer->status);
    }

    static inline std::string* folder_ = nullptr;
    static inline devserver::DevServer* stack_ = nullptr;
    static inline std::mutex gateMutex_;
    static inline std::condition_variable gate_;
    static inline bool holdNext_ = false;
    static inline bool released_ = true;
};

// Inline, so that the test files including this header share one definition.
inline HttpTestServer* NearMapTest::relay_ = nullptr;
