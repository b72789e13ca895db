#pragma once

// Fixture of the short-video page's tests: the chat screen's fixture (a
// signed-in user "Me" with a real per-user database, loopback HTTP as the
// API, the navigation stack in a window, the manual clock) with one page
// of the short-video pager on the home screen, a scroll view standing for
// the pager's, and the captions and toasts the app shows written down.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "GKDYVideoControlView.h"
#include "QV_GKDYVideoModel.h"
#include "ScrollView.h"
#include "WeiboReplyData.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class OverlayTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    static constexpr const char* kAuthor = "10070";
    static constexpr const char* kVideoUrl = "http://127.0.0.1:1/v/clip.mp4";

    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        auto& hooks = AppDelegateHooks::shared();
        hooks.showMessageOverlay = [this](const std::string& text, double) { captions.push_back(text); };
        hooks.toast = [this](const std::string& text) { captions.push_back(text); };
        scroll = std::make_shared<platform::ScrollView>(platform::Screen::bounds());
        home->view()->addSubview(scroll);
        page = std::make_shared<GKDYVideoControlView>();
        page->setFrame(platform::Screen::bounds());
        page->init();
        page->qv_scrollView = scroll;
        scroll->addSubview(page);
    }
    void TearDown() override {
        auto& hooks = AppDelegateHooks::shared();
        hooks.showMessageOverlay = nullptr;
        hooks.toast = nullptr;
        ChatScreenTest::TearDown();
        page.reset();
        scroll.reset();
    }

    static TestReply ok(const Json& data = Json::object()) {
        return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused() { return TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"); }

    // A comment object of a post.
    static Json comment(const std::string& id, const std::string& userId, const std::string& name,
                        const std::string& body, const std::string& toUserId = {}, const std::string& toName = {}) {
        Json c = {{"commentId", id}, {"userId", userId}, {"nickname", name}, {"body", body}, {"time", 1700000000}};
        if (!toUserId.empty()) {
            c["toUserId"] = toUserId;
            c["toNickname"] = toName;
        }
        return c;
    }
    // A video post as "b/circle/msg/pureVideo" lists it.
    static Json videoPost(int praise = 3, int comments = 7, bool praised = false, Json list = Json::array()) {
        return {{"msgId", "v1"},
                {"userId", kAuthor},
                {"nickname", "Tom"},
                {"time", 1700000000},
                {"isPraise", praised ? 1 : 0},
                {"body",
                 {{"type", 4},
                  {"text", "Sunset over the bay"},
                  {"images", Json::array()},
                  {"videos", Json::array({{{"oUrl", kVideoUrl}, {"size", 1024}, {"length", 2000}}})}}},
                {"count", {{"praise", praise}, {"comment", comments}, {"share", 0}}},
                {"comments", std::move(list)}};
    }
    std::shared_ptr<QV_GKDYVideoModel> show(const Json& post) {
        auto model = std::make_shared<QV_GKDYVideoModel>();
        model->QV_getDataFromDict(post);
        page->setQv_model(model);
        settle(0.1);
        return model;
    }

    // Runs `action` and then the loop until the server has seen one more
    // request of the path and its reply has been handled.
    bool sends(const std::string& path, const std::function<void()>& action) {
        const size_t before = http.requestsTo(path).size();
        action();
        const bool sent = runUntil([&] { return http.requestsTo(path).size() > before; }, kPatienceSeconds, 0.01);
        runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(std::weak_ptr<const void>(page->qv_model())) &&
                              !page->isSendingComment(); },
                 kPatienceSeconds, 0.01);
        settle(0.1);
        return sent;
    }

    static std::string title(const platform::Button& button) {
        auto* b = const_cast<platform::Button*>(&button);
        return b->titleLabel()->text();
    }

    std::shared_ptr<platform::ScrollView> scroll;
    std::shared_ptr<GKDYVideoControlView> page;
    std::vector<std::string> captions;
};
