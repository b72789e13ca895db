/*
 * Lets a screen test decide what the API answers and then read what the screen asked. answer() and
 * refuse() store a reply under its path, the server's handler looks it up when a request comes,
 * and sent() and lastSent() read the recorded requests. Replies have to stand before the screen
 * sends, and waitIdle() has to come before the checks. Server and replies are static and outlive a
 * test, so SetUp() empties both records; mutex_ guards the replies, which the server's threads
 * read too.
 */
#pragma once

// Shared by the member list's and the member detail's tests: the widget
// screens' fixture (Chinese texts, the app's navigator, toasts recorded)
// with the API client pointed at a recording loopback server (one for the
// suite) whose "org/" and friend replies a test sets per path.

#include "BuildSettings.h"
#include "QV_ZPConstant.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "WidgetScreensTest.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class MemberlistTest : public WidgetScreensTest {
protected:
    static constexpr const char* kMe = "30001";

    static void SetUpTestSuite() {
        // The switch is static, so it is on just while this server is built and its paths are
        // registered, and off again for servers made later.
        HttpTestServer::setReplyWithoutDelay(true);
        server_ = new HttpTestServer();
        for (const char* path : {"/org/departmemt/empList", "/org/department/list", "/org/employee/add",
                                 "/org/employee/get", "/org/employee/modifyPosition", "/org/employee/delete",
                                 "/user/get", "/friends/attention/add"})
            server_->on("POST", path, [](const RecordedRequest& request, TestReply& reply) {
                std::lock_guard<std::mutex> lock(mutex_);
                // Looked up at each request, so a test can change a path's reply midway; a path
                // without one gets success with an empty object.
                const auto found = replies_.find(request.path);
                reply = TestReply::json(found == replies_.end() ? R"({"resultCode":1,"data":{}})" : found->second);
            });
        HttpTestServer::setReplyWithoutDelay(false);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        platform::HttpClient::shared().resetForTesting();
    }
    void SetUp() override {
        WidgetScreensTest::SetUp();
        // Has to come before the values below, which the reset would wipe out.
        resetApi();
        BuildSettings::shared().set("apiKey", "member-list-key");
        auto& api = ZPServer::sharedServer();
        api.config->apiUrl = server_->url("/");
        api.config->downloadAvatarUrl = server_->url("/avatars/");
        api.access_token = "member-list-token";
        api.myself->userId = kMe;
        server_->clearRequests();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            replies_.clear();
        }
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    }
    void TearDown() override {
        // Replies still on their way are handled first, before the objects they may touch are
        // reset.
        waitIdle();
        ZPNavigation::setAppNavigatorSource(nullptr);
        resetApi();
        WidgetScreensTest::TearDown();
    }
    static void resetApi() {
        platform::HttpClient::shared().resetForTesting();
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
        BuildSettings::resetForTesting();
    }

    // The reply of a path: "data" as given with result code 1, or a refusal.
    static void answer(const std::string& path, const nlohmann::json& data) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = nlohmann::json{{"resultCode", 1}, {"resultMsg", "ok"}, {"data", data}}.dump();
    }
    static void refuse(const std::string& path, const nlohmann::json& data = nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = nlohmann::json{{"resultCode", 0}, {"resultMsg", "refused"}, {"data", data}}.dump();
    }

    // Every request answered and its reply handled (real time for the
    // server's threads; the manual clock stands).
    bool waitIdle() {
        // A reply's handler may send the next request, as an invitation's reply asks for the list
        // again. So once the count is zero the loop runs 10 ms more and the count is read again:
        // still zero means idle, otherwise another round follows, up to 20.
        for (int round = 0; round < 20; ++round) {
            if (!loop().runUntil([] { return platform::HttpClient::shared().activeCount() == 0; }, 10)) return false;
            loop().runUntil([] { return false; }, 0.01);
            if (platform::HttpClient::shared().activeCount() == 0) return true;
        }
        return false;
    }
    static std::vector<RecordedRequest> sent(const std::string& path) { return server_->requestsTo(path); }
    static RecordedRequest lastSent(const std::string& path) {
        const auto all = sent(path);
        // With no request recorded an empty one is returned, so the caller's check fails instead
        // of reading past the end.
        return all.empty() ? RecordedRequest{} : all.back();
    }
    bool toasted(const std::string& key) const {
        const std::string wanted = localized(key);
        for (const auto& t : toasts)
            if (t == wanted) return true;
        return false;
    }

    static HttpTestServer* server_;
    static std::mutex mutex_;
    static std::map<std::string, std::string> replies_;
};

// With inline, several test files can include these definitions without a clash at link time.
inline HttpTestServer* MemberlistTest::server_ = nullptr;
inline std::mutex MemberlistTest::mutex_;
inline std::map<std::string, std::string> MemberlistTest::replies_;
