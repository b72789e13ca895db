#pragma once

// Shared by the short-video home's and grid's tests: the widget screens'
// fixture (the app's navigator on the window, the manual clock, Chinese
// texts, toasts recorded) with the API client on a loopback server
// (BaseScreenApiTest) whose
// "b/circle/msg/pureVideo" answers the list a test sets, recording every
// request; video posts in the friend-circle format; waiting for a screen's
// requests to end.

#include "BaseScreenTestSupport.h"
#include "CaptureDevices.h"
#include "HttpTestServer.h"
#include "QV_GKDYVideoModel.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ShortVideoHomeTest : public BaseScreenApiTest {
protected:
    static constexpr const char* kVideoListPath = "/b/circle/msg/pureVideo";

    void SetUp() override {
        BaseScreenApiTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        ZPNavigation::setAppNavigatorSource([nav = std::weak_ptr<ZPNavigation>(navigation)] { return nav.lock(); });
        http.on("POST", kVideoListPath, [this](const RecordedRequest&, TestReply& reply) {
            std::lock_guard lock(mutex_);
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", videoList_}}.dump());
        });
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        ZPNavigation::setAppNavigatorSource({});
        platform::CaptureDevices::resetForTesting();
        BaseScreenApiTest::TearDown();
    }

    // What the list answers from now on.
    void answerVideos(nlohmann::json list) {
        std::lock_guard lock(mutex_);
        videoList_ = std::move(list);
    }
    // A video post of user 20005 with that message id and text.
    static nlohmann::json videoPost(int msgId, const std::string& text = "clip") {
        return {{"msgId", msgId},
                {"userId", "20005"},
                {"nickname", "Ann"},
                {"body",
                 {{"text", text},
                  {"images", nlohmann::json::array({{{"oUrl", "http://127.0.0.1:1/c" + std::to_string(msgId) + ".jpg"}}})},
                  {"videos",
                   nlohmann::json::array(
                       {{{"oUrl", "http://127.0.0.1:1/v" + std::to_string(msgId) + ".mp4"}, {"size", 1000}, {"length", 2000}}})}}},
                {"count", {{"praise", 1}, {"comment", 0}, {"share", 0}}}};
    }
    static nlohmann::json videoPosts(std::initializer_list<int> ids) {
        auto list = nlohmann::json::array();
        for (int id : ids) list.push_back(videoPost(id));
        return list;
    }
    static std::vector<std::string> postIds(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos) {
        std::vector<std::string> out;
        for (const auto& v : videos) out.push_back(v ? v->post_id : "");
        return out;
    }

    std::vector<RecordedRequest> listRequests() const { return http.requestsTo(kVideoListPath); }
    // The "lable" a list request sent, "<none>" without one.
    static std::string lableOf(const RecordedRequest& request) {
        const auto it = std::find_if(request.form.begin(), request.form.end(),
                                     [](const auto& field) { return field.first == "lable"; });
        return it == request.form.end() ? "<none>" : it->second;
    }
    // Runs until the server has seen `count` list requests and the owner's
    // requests have ended.
    bool waitForList(size_t count, const std::weak_ptr<const void>& owner) {
        const bool seen = loop().runUntil(
            [&] {
                advance(0.01);
                return listRequests().size() >= count;
            },
            kPatienceSeconds);
        const bool ended = loop().runUntil(
            [&] {
                advance(0.01);
                return !ZPServer::sharedServer().hasRequestsOf(owner);
            },
            kPatienceSeconds);
        driver->settle();
        return seen && ended;
    }

private:
    std::mutex mutex_;
    nlohmann::json videoList_ = nlohmann::json::array();
};
