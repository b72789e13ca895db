#pragma once

// Shared by the short-video pager's tests: the widget screens' fixture with
// a pager over the screen, short loopback clips as its videos, the API on
// the same loopback server with the video list's replies set per test.

#include "MediaVideoTestSupport.h"

#include "AudioOutput.h"
#include "BuildSettings.h"
#include "Database.h"
#include "InProcessDevServer.h"
#include "GKDYVideoView.h"
#include "QV_GKDYVideoModel.h"
#include "QV_VersionManageTool.h"
#include "Screen.h"
#include "StallingReply.h"
#include "VB_GKDYVideoPlayer.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PagerTest : public MediaVideoTest {
protected:
    static constexpr const char* kListPath = "/b/circle/msg/pureVideo";

    void SetUp() override {
        MediaVideoTest::SetUp();
        platform::AudioOutput::shared().resetForTesting();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder() + "/device.raw").c_str(), 1);
        HttpTestServer::setReplyWithoutDelay(true);
        media = std::make_unique<HttpTestServer>();
        HttpTestServer::setReplyWithoutDelay(false);
        ZPServer::sharedServer().config->apiUrl = media->url("/");
        clipBytes = readAll(writeSmallClip("clip.mp4", 10));
        media->on("POST", kListPath, [this](const RecordedRequest&, TestReply& reply) {
            std::lock_guard<std::mutex> lock(repliesMutex);
            if (listReplies.empty()) {
                reply = TestReply::json(R"({"resultCode":1,"data":[]})");
                return;
            }
            reply = listReplies.front();
            listReplies.pop_front();
        });
    }
    void TearDown() override {
        released = true;
        if (pager) pager->destoryPlayer();
        pager.reset();
        media.reset();
        // The client's idle connections go first: the development server's
        // stop waits for every open connection to end.
        platform::HttpClient::shared().resetForTesting();
        if (stack) BuildSettings::resetForTesting();
        stack.reset();
        platform::AudioOutput::shared().resetForTesting();
        MediaVideoTest::TearDown();
    }

    // A clip of 64 x 48 pictures, 10 a second, the top left quarter a
    // colour of each picture's own and the rest grey, in the home folder;
    // its path.
    std::string writeSmallClip(const std::string& name, int frames) {
        mediatest::VideoClip clip;
        clip.width = 64;
        clip.height = 48;
        clip.frames = frames;
        clip.color = [](int frame, int x, int y) {
            if (x >= 32 || y >= 24) return platform::Color::grayColor();
            return platform::Color{double(frame % 7) / 6, 0.5, double(frame % 3) / 2, 1};
        };
        const std::string file = folder() + "/" + name;
        EXPECT_TRUE(mediatest::writeVideoClip(file, clip)) << file;
        return file;
    }

    std::string folder() const { return platform::AppPaths::home(); }

    // Video k of the loopback server: post "p<k>", its clip served.
    std::shared_ptr<QV_GKDYVideoModel> video(int k) {
        const std::string path = "/v/" + std::to_string(k) + ".mp4";
        TestReply reply;
        reply.body = clipBytes;
        reply.contentType = "video/mp4";
        media->reply("GET", path, reply);
        auto model = std::make_shared<QV_GKDYVideoModel>();
        model->post_id = "p" + std::to_string(k);
        model->msgId = model->post_id;
        model->video_url = media->url(path);
        return model;
    }
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> videos(int first, int count) {
        std::vector<std::shared_ptr<QV_GKDYVideoModel>> list;
        for (int k = first; k < first + count; ++k) list.push_back(video(k));
        return list;
    }
    // A reply of the video list with posts `first` .. `first + count - 1`.
    TestReply listReply(int first, int count) {
        nlohmann::json posts = nlohmann::json::array();
        for (int k = first; k < first + count; ++k) {
            const auto model = video(k);
            posts.push_back({{"msgId", "p" + std::to_string(k)},
                             {"userId", 10002},
                             {"nickname", "Ann"},
                             {"body", {{"text", "clip"}, {"videos", {{{"oUrl", model->video_url}, {"length", 1000}}}}}}});
        }
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", posts}}.dump());
    }
    // The bytes of `body` in two halves; the second comes only once
    // `released` turns true, or never with `drop` (the connection closes).
    TestReply stallingReply(const std::string& body, bool drop) {
        return mediatest::stallingReply(body, "video/x-matroska", 0.5, drop ? nullptr : &released);
    }
    void queueListReply(TestReply reply) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        listReplies.push_back(std::move(reply));
    }

    // The development server in this process as the API, the signed-in
    // user's token known, with the video posts of the user: `lables[k]` the
    // category of the k-th (oldest first), each playing a loopback clip.
    void startStack(const std::vector<std::string>& lables) {
        const std::string dataFolder = folder() + "/devserver";
        stack = zpchat::testing::startInProcessDevServer(dataFolder);
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        auto& db = *opened.database;
        const int64_t me = std::stoll(ZPServer::sharedServer().myself->userId);
        zpchat::testing::addSignedInDevServerUser(db, me, "8613700000731", "Me", kPagerToken);
        for (size_t k = 0; k < lables.size(); ++k) {
            const std::string videos =
                nlohmann::json::array({{{"oUrl", video(int(k))->video_url}, {"size", 10}, {"length", 1000}}}).dump();
            ASSERT_TRUE(db.executeUpdate("INSERT INTO circle_posts (userId, time, type, visible, text, lable, videos) "
                                         "VALUES (?, ?, 4, 1, ?, ?, ?)",
                                         {me, int64_t(1700000000 + k), "video " + std::to_string(k), lables[k], videos}));
        }
        ZPServer::sharedServer().config->apiUrl = stack->baseUrl();
        ZPServer::sharedServer().access_token = kPagerToken;
    }

    // A pager over the whole screen, as the player screen makes it.
    std::shared_ptr<GKDYVideoView> makePager(bool pushed = false) {
        pager = std::make_shared<GKDYVideoView>();
        pager->setFrame(platform::Screen::bounds());
        pager->initWithVC(home, pushed);
        home->view()->addSubview(pager);
        pager->layoutIfNeeded();
        return pager;
    }
    double pageHeight() const { return platform::Screen::height(); }
    double offsetInPages() const { return pager->scrollView->contentOffset().y / pageHeight(); }
    static std::string idOf(const std::shared_ptr<GKDYVideoControlView>& page) {
        return page && page->qv_model() ? page->qv_model()->post_id : std::string();
    }
    // A swipe to the page below (+1) or above (-1): the offset moves a page
    // and the scroll view comes to rest there.
    void swipe(int pages) {
        auto& scroll = *pager->scrollView;
        scroll.setContentOffset({0, scroll.contentOffset().y + pages * pageHeight()});
        pager->scrollViewDidEndDecelerating(scroll);
    }

    // A reply held back by stallingReply() goes on once this turns true.
    std::atomic<bool> released{false};
    static constexpr const char* kPagerToken = "pager-token";
    std::unique_ptr<HttpTestServer> media;
    std::unique_ptr<devserver::DevServer> stack;
    std::shared_ptr<GKDYVideoView> pager;
    std::string clipBytes;
    std::mutex repliesMutex;
    std::deque<TestReply> listReplies;
};
