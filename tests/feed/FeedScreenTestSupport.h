#pragma once

// Fixture of the feed screens' headless tests: the chat screen's fixture
// (a signed-in user with a real per-user database, loopback HTTP as the
// API, the navigation stack in a window, the manual clock) with the feed's
// reading endpoints scripted: every list, user and get request is answered
// from `pages` (a reply per request, in order; the last one repeats) and
// recorded by the test server.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_WeiboViewControlle.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "WeiboData.h"
#include "ZPBlogRemind.h"
#include "ZPServer+Blog.h"
#include "userWeiboVC.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

// The main screen with a four-tab menu (the discover tab at 2) as the app
// delegate's, for the badge the feed and the lists set.
inline std::shared_ptr<QV_ZPMain_QVViewController> installFeedMainTabMenu() {
    auto main = std::make_shared<QV_ZPMain_QVViewController>();
    main->tb = std::make_shared<QV_ZPTabMenuView>();
    main->tb->qv_items = {"Chats", "Contacts", "Discover", "Me"};
    main->tb->qv_imagesNormal = main->tb->qv_imagesSelect = {"", "", "", ""};
    main->tb->initWithFrame({0, 0, platform::Screen::width(), 49});
    AppDelegate::shared().mainVc = main;
    return main;
}

class FeedScreenTest : public ChatScreenTest {
protected:
    static constexpr const char* kListPath = "/b/circle/msg/list";
    static constexpr const char* kUserPath = "/b/circle/msg/user";
    static constexpr const char* kGetPath = "/b/circle/msg/get";

    void SetUp() override {
        ChatScreenTest::SetUp();
        platform::UserDefaults::standard().remove(zpblog::kFeedCoverDefaultsKey);
        for (const char* path : {kListPath, kUserPath, kGetPath}) {
            const std::string route = path;
            http.on("POST", route, [this, route](const RecordedRequest&, TestReply& reply) {
                std::lock_guard<std::mutex> lock(mutex_);
                auto& queue = replies_[route];
                const nlohmann::json data = queue.empty() ? nlohmann::json::array() : queue.front();
                if (queue.size() > 1) queue.erase(queue.begin());
                reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
            });
        }
    }

    // The next replies of that path's requests ("data" of each).
    void script(const std::string& path, std::vector<nlohmann::json> data) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(data);
    }

    // A post object as the server sends it: id "p<n>", by `author`, of `kind`.
    static nlohmann::json post(int n, const std::string& author = kMe, int kind = WeiboData::kTypeText) {
        nlohmann::json body = {{"type", kind}, {"text", "post " + std::to_string(n)}};
        if (kind == WeiboData::kTypeFile)
            body["files"] = {{{"oUrl", "http://127.0.0.1:1/f/plan.pdf"}, {"oFileName", "plan.pdf"}, {"size", 9}}};
        if (kind == WeiboData::kTypeLink) {
            body["sdkUrl"] = "http://127.0.0.1:1/page";
            body["sdkTitle"] = "A page";
        }
        return {{"msgId", "p" + std::to_string(n)}, {"userId", author}, {"nickname", "N" + author},
                {"time", 1700000000 + n}, {"visible", 1}, {"body", body},
                {"count", {{"comment", 0}, {"praise", 0}}}};
    }
    // Posts p<from> down to p<from - count + 1>, newest first.
    static nlohmann::json posts(int from, int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) list.push_back(post(from - i));
        return list;
    }

    static std::shared_ptr<QV_ZPUserObject> person(const std::string& id, const std::string& name) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        return row;
    }

    // Opens a feed screen as its openers do (fields, init, push) and waits
    // for its first page.
    template <class Screen = QV_WeiboViewControlle>
    std::shared_ptr<Screen> openFeed(const std::shared_ptr<QV_ZPUserObject>& user, const std::string& path,
                                     bool detail = false, const std::string& detailId = {}) {
        const size_t before = http.requestsTo(path).size();
        auto feed = std::make_shared<Screen>();
        feed->user = user;
        feed->isDetail = detail;
        feed->qv_detailMsgId = detailId;
        feed->init();
        navigation->pushViewController(feed, false);
        EXPECT_TRUE(waitForRequests(path, before + 1)) << path;
        pump(*feed);
        return feed;
    }

    // Waits (real time; the manual clock steps along) until the server has
    // seen `count` requests of the path.
    bool waitForRequests(const std::string& path, size_t count) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return http.requestsTo(path).size() >= count;
            },
            kPatienceSeconds);
    }
    // Runs until the screen has no request pending.
    void pump(QV_WeiboViewControlle& feed) {
        platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return !ZPServer::sharedServer().hasRequestsOf(feed.weak_from_this());
            },
            kPatienceSeconds);
        for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
        }
        window->layoutIfNeeded();
    }
    // Runs the screen's request through its reply.
    void load(QV_WeiboViewControlle& feed, const std::string& path, const std::function<void()>& action) {
        const size_t before = http.requestsTo(path).size();
        action();
        EXPECT_TRUE(waitForRequests(path, before + 1)) << path;
        pump(feed);
    }

    static std::shared_ptr<QV_ZPMain_QVViewController> installMainTabMenu() { return installFeedMainTabMenu(); }

    static std::vector<std::string> ids(const QV_WeiboViewControlle& feed) {
        std::vector<std::string> list;
        for (const auto& p : feed.datas) list.push_back(p ? p->messageId : "");
        return list;
    }
    std::string lastFormValue(const std::string& path, const std::string& field) {
        auto list = http.requestsTo(path);
        return list.empty() ? "<none>" : list.back().formValue(field);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<nlohmann::json>> replies_;
};
