// The short-video home and grid against the development server in this
// process: the home's first page is the server's video posts newest first,
// a new video post heard of is first after the reload, and each category
// of the grid gets the posts of its "lable" from the server.

#include "FeedCellTestSupport.h"

#include "Button.h"
#include "GKDYVideoView.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_GKDYPlayer_QVViewController.h"
#include "QV_GKDYVideoModel.h"
#include "ZPMediaNotifications.h"
#include "ZPSmallVideoViewController.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;

class ShortVideoStackTest : public FeedCellTest {
protected:
    void SetUp() override {
        FeedCellTest::SetUp();
        startCircleServer(0);
        ASSERT_TRUE(devDb);
    }
    // A public video post of Bob's in that category ("" none); its id.
    std::string addVideoPost(const std::string& lable) {
        EXPECT_TRUE(devDb->executeUpdate(
            "INSERT INTO circle_posts (userId, time, type, visible, text, lable, videos) VALUES (?, ?, 4, 1, 'clip', ?, ?)",
            {std::stoll(kBob), int64_t{1700000100} + (++posted_), lable,
             std::string(R"([{"oUrl":"http://127.0.0.1:1/v.mp4","size":"1000","length":2000}])")}));
        return std::to_string(devDb->lastInsertRowId());
    }
    void finishRequestsOf(const std::shared_ptr<platform::ViewController>& owner) {
        EXPECT_TRUE(platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return !ZPServer::sharedServer().hasRequestsOf(owner->weak_from_this());
            },
            kPatienceSeconds));
        driver->settle();
        driver->layout();
    }
    static Ids ids(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos) {
        Ids out;
        for (const auto& v : videos) out.push_back(v->post_id);
        return out;
    }

    int posted_ = 0;
};

TEST_F(ShortVideoStackTest, theHomeShowsTheServersVideosNewestFirstAndANewPostFirstAfterItIsHeardOf) {
    const auto first = addVideoPost("");
    const auto second = addVideoPost("3");
    auto home = std::make_shared<QV_GKDYHome_QVViewController>();
    home->qv_titleStr = "T";
    home->init();
    navigation->pushViewController(home, false);
    finishRequestsOf(home);
    const auto& pager = home->qv_playerVC()->qv_videoView();
    EXPECT_EQ(ids(pager->qv_videos), Ids({second, first}));

    const auto fresh = addVideoPost("5");
    platform::post(zpmedia::kPostVideoSuccess);
    finishRequestsOf(home);
    EXPECT_EQ(ids(pager->qv_videos), Ids({fresh, second, first}));
    EXPECT_EQ(pager->qv_currentPlayIndex, 0);
}

TEST_F(ShortVideoStackTest, eachCategoryOfTheGridGetsItsPostsFromTheServer) {
    const auto none = addVideoPost("");
    const auto culture = addVideoPost("3");
    const auto food = addVideoPost("1");
    auto grid = std::make_shared<ZPSmallVideoViewController>();
    grid->init();
    navigation->pushViewController(grid, false);
    finishRequestsOf(grid);
    EXPECT_EQ(ids(grid->array), Ids({food, culture, none}));
    struct Case {
        size_t button;
        Ids shown;
    } cases[] = {{1, {food}}, {3, {culture}}, {2, {}}, {0, {food, culture, none}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        grid->updateWithButton(*grid->categoryButtons.at(c.button));
        finishRequestsOf(grid);
        EXPECT_EQ(ids(grid->array), c.shown);
    }
}

} // namespace
