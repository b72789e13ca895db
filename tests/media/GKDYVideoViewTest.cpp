// The short-video pager: three pages for a list of any length (the swipes
// at the ends and in the middle give the expected position, centre video
// and offset), the resting page's video starting 0.2 s later in its cover,
// load-more at the second-last video (no category under the home, the
// grid's category otherwise) until a reply comes back empty, and the
// player's status machine over real loopback videos: progress from 95 %
// shown full, a stalled server loading, a dropped one failing, a tap
// pausing and resuming, the background pausing and the return resuming.

#include "PagerTestSupport.h"

#include "Application.h"
#include "ImageView.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "UiTestDriver.h"

#include <algorithm>


namespace {

using Status = GKDYVideoPlayerStatus;

// The player's reports, in order.
class PagerTestPlayerDelegate : public GKDYVideoPlayerDelegate {
public:
    void playerStatusChanged(VB_GKDYVideoPlayer&, GKDYVideoPlayerStatus status) override { statuses.push_back(status); }
    void playerCurrentTime(VB_GKDYVideoPlayer&, float, float total, float progress) override {
        totals.push_back(total);
        progresses.push_back(progress);
    }
    std::vector<GKDYVideoPlayerStatus> statuses;
    std::vector<float> totals;
    std::vector<float> progresses;
};

class GKDYVideoViewTest : public PagerTest {};

TEST_F(GKDYVideoViewTest, SwipesKeepThreePagesAndPlayTheRestingOne) {
    struct Step {
        int swipe;             // 0: the state after setModels
        int64_t index;         // qv_index
        const char* centre;    // the centre page's video ("" when it is out)
        double offset;         // in pages
        const char* playing;   // currentPlayId
        int64_t playIndex;     // qv_currentPlayIndex
    };
    const struct {
        const char* name;
        int count;
        int64_t start;
        std::vector<Step> steps;
    } cases[] = {
        {"five from the first, down to the end and back",
         5,
         0,
         {{0, 0, "p1", 0, "p0", 0},
          {+1, 0, "p1", 1, "p1", 1},
          {+1, 2, "p2", 1, "p2", 2},
          {+1, 3, "p3", 1, "p3", 3},
          {+1, 4, "p3", 2, "p4", 4},
          {-1, 4, "p3", 1, "p3", 3},
          {-1, 2, "p2", 1, "p2", 2}}},
        {"five from the last, going back",
         5,
         4,
         {{0, 4, "p3", 2, "p4", 4}, {-1, 4, "p3", 1, "p3", 3}, {-1, 2, "p2", 1, "p2", 2}}},
        {"five from the middle, up to the start",
         5,
         2,
         {{0, 2, "p2", 1, "p2", 2}, {-1, 1, "p1", 1, "p1", 1}, {-1, 0, "p1", 0, "p0", 0}, {+1, 0, "p1", 1, "p1", 1}}},
        {"three never recycle",
         3,
         0,
         {{0, 0, "p1", 0, "p0", 0}, {+1, 0, "p1", 1, "p1", 1}, {+1, 0, "p1", 2, "p2", 2}, {-1, 0, "p1", 1, "p1", 1},
          {-1, 0, "p1", 0, "p0", 0}}},
        {"two from the second", 2, 1, {{0, 1, "p1", 1, "p1", 1}, {-1, 1, "p1", 0, "p0", 0}}},
        {"one", 1, 0, {{0, 0, "", 0, "p0", 0}}},
        {"an index past the end starts at the last", 4, 9, {{0, 3, "p2", 2, "p3", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makePager(true);
        pager->setModels(videos(0, c.count), c.start);
        const double contentPages = std::min(c.count, 3);
        EXPECT_DOUBLE_EQ(pager->scrollView->contentSize().height, contentPages * pageHeight());
        EXPECT_EQ(pager->btmView->superview() != nullptr, c.count >= 3);
        EXPECT_EQ(pager->ctrView->superview() != nullptr, c.count >= 2);
        for (size_t s = 0; s < c.steps.size(); ++s) {
            const Step& step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            if (step.swipe != 0) swipe(step.swipe);
            EXPECT_EQ(pager->qv_index, step.index);
            if (c.count >= 2) {
                EXPECT_EQ(idOf(pager->ctrView), step.centre);
            }
            EXPECT_DOUBLE_EQ(offsetInPages(), step.offset);
            EXPECT_EQ(pager->currentPlayId, step.playing);
            EXPECT_EQ(pager->qv_currentPlayIndex, step.playIndex);
            ASSERT_TRUE(pager->qv_currentPlayView);
            EXPECT_EQ(idOf(pager->qv_currentPlayView), step.playing);
            // The page's video starts 0.2 s later, drawn in its cover.
            const auto cover = pager->qv_currentPlayView->qv_coverImgView;
            advance(0.19);
            EXPECT_TRUE(cover->subviews().empty());
            advance(0.02);
            ASSERT_FALSE(cover->subviews().empty());
            EXPECT_EQ(cover->subviews().front()->className(), "LivePlayerView");
            // Asked to play; on a slow machine the clip may already have begun.
            EXPECT_TRUE(pager->player->status == Status::Prepared || pager->player->status == Status::Loading ||
                        pager->player->status == Status::Playing)
                << static_cast<int>(pager->player->status);
        }
        pager->destoryPlayer();
        pager->removeFromSuperview();
    }
}

TEST_F(GKDYVideoViewTest, AFingerSwipesFromVideoToVideo) {
    makePager(true);
    pager->setModels(videos(0, 5), 0);
    UiTestDriver driver(*window);
    const double x = platform::Screen::width() / 2, h = pageHeight();
    const struct {
        bool up;
        int64_t index;
        const char* playing;
        double offset;
    } swipes[] = {{true, 0, "p1", 1}, {true, 2, "p2", 1}, {true, 3, "p3", 1}, {false, 2, "p2", 1}, {false, 1, "p1", 1}};
    for (const auto& s : swipes) {
        SCOPED_TRACE(s.playing);
        if (s.up) driver.pan({x, h * 0.75}, {x, h * 0.35}, 0.2, 8);
        else driver.pan({x, h * 0.35}, {x, h * 0.75}, 0.2, 8);
        advance(0.5);
        EXPECT_EQ(pager->qv_index, s.index);
        EXPECT_EQ(pager->currentPlayId, s.playing);
        EXPECT_DOUBLE_EQ(offsetInPages(), s.offset);
    }
}

TEST_F(GKDYVideoViewTest, LoadMoreAsksAtTheSecondLastVideoUntilAReplyIsEmpty) {
    // Under the home: no category.
    makePager();
    pager->setModels(videos(0, 5), 0);
    for (int k = 0; k < 2; ++k) swipe(+1);
    EXPECT_EQ(media->requestsTo(kListPath).size(), 0u);
    // A refused request changes nothing; the client's tip shows.
    queueListReply(TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    swipe(+1);
    ASSERT_EQ(pager->qv_currentPlayIndex, 3);
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    EXPECT_EQ(pager->page, 0);
    EXPECT_EQ(pager->qv_videos.size(), 5u);
    // The home's first page again: nothing added, the next page asked next.
    queueListReply(listReply(0, 5));
    swipe(-1);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == 1; }));
    auto requests = media->requestsTo(kListPath);
    ASSERT_EQ(requests.size(), 2u);
    requests.erase(requests.begin());
    EXPECT_EQ(requests[0].formValue("pageIndex"), "0");
    EXPECT_EQ(requests[0].formValue("pageSize"), "20");
    EXPECT_TRUE(std::none_of(requests[0].form.begin(), requests[0].form.end(),
                             [](const auto& field) { return field.first == "lable"; }));
    EXPECT_EQ(pager->qv_videos.size(), 5u);

    // Back and down to the second-last again: page 1 is appended.
    queueListReply(listReply(5, 2));
    swipe(-1);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == 2; }));
    ASSERT_EQ(pager->qv_videos.size(), 7u);
    EXPECT_EQ(pager->qv_videos[5]->post_id, "p5");
    EXPECT_EQ(pager->qv_videos[6]->video_url, media->url("/v/6.mp4"));
    EXPECT_EQ(media->requestsTo(kListPath).back().formValue("pageIndex"), "1");

    // The new videos play on; an empty reply ends loading for good.
    swipe(+1);
    swipe(+1);
    ASSERT_EQ(pager->currentPlayId, "p5");
    ASSERT_TRUE(waitFor([&] { return pager->page == -1; }));
    EXPECT_EQ(media->requestsTo(kListPath).size(), 4u);
    swipe(-1);
    swipe(+1);
    ASSERT_EQ(pager->currentPlayId, "p5");
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(media->requestsTo(kListPath).size(), 4u);
    pager->destoryPlayer();
    pager->removeFromSuperview();

    // The grid's category goes with each request; a pushed pager never asks.
    for (const bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "pushed" : "a category");
        media->clearRequests();
        makePager(pushed);
        pager->type = 3;
        pager->setModels(videos(0, 3), 0);
        swipe(+1);
        ASSERT_EQ(pager->qv_currentPlayIndex, 1);
        if (pushed) {
            loop().runUntil([] { return false; }, 0.1);
            EXPECT_EQ(media->requestsTo(kListPath).size(), 0u);
        } else {
            ASSERT_TRUE(waitFor([&] { return pager->page == -1; }));
            ASSERT_EQ(media->requestsTo(kListPath).size(), 1u);
            EXPECT_EQ(media->requestsTo(kListPath)[0].formValue("lable"), "3");
        }
        pager->destoryPlayer();
        pager->removeFromSuperview();
    }
}

TEST_F(GKDYVideoViewTest, LoadMoreGoesOnThroughTheStacksPagesAndCategories) {
    // 22 video posts, the three oldest of category 3.
    std::vector<std::string> lables(22, "");
    for (int k = 0; k < 3; ++k) lables[size_t(k)] = "3";
    startStack(lables);
    const auto settled = [&] { return !ZPServer::sharedServer().hasRequestsOf(pager); };

    // The home's list: its first page (20) asked again adds nothing, the
    // next one brings the two oldest, the one after that none.
    makePager();
    pager->setModels(videos(0, 3), 0);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == 1; }));
    EXPECT_EQ(pager->qv_videos.size(), 3u);
    swipe(-1);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == 2; }));
    ASSERT_EQ(pager->qv_videos.size(), 5u);
    EXPECT_EQ(pager->qv_videos[3]->title, "video 1");
    EXPECT_EQ(pager->qv_videos[4]->title, "video 0");
    swipe(+1);
    swipe(+1);
    ASSERT_EQ(pager->qv_currentPlayIndex, 3);
    ASSERT_TRUE(waitFor([&] { return pager->page == -1; }));
    EXPECT_EQ(pager->qv_videos.size(), 5u);
    ASSERT_TRUE(waitFor(settled));
    pager->destoryPlayer();
    pager->removeFromSuperview();

    // Category 3 holds three: its first page adds nothing and ends it.
    makePager();
    pager->type = 3;
    pager->setModels(videos(0, 3), 0);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == 1; }));
    swipe(-1);
    swipe(+1);
    ASSERT_TRUE(waitFor([&] { return pager->page == -1; }));
    EXPECT_EQ(pager->qv_videos.size(), 3u);
    ASSERT_TRUE(waitFor(settled));
}

TEST_F(GKDYVideoViewTest, ThePlayersStatusFollowsItsEventsAndShowsTheBarFullFrom95Percent) {
    using platform::LivePlayer;
    auto player = std::make_shared<VB_GKDYVideoPlayer>();
    auto reports = std::make_shared<PagerTestPlayerDelegate>();
    player->delegate = reports;
    const auto progressEvent = [](const char* current, const char* total) {
        return std::map<std::string, std::string>{{LivePlayer::kEventProgress, current},
                                                  {LivePlayer::kEventDuration, total}};
    };
    // Progress counts only while playing.
    player->onPlayEvent(LivePlayer::kPlayProgress, progressEvent("1", "2"));
    EXPECT_TRUE(reports->progresses.empty());
    player->onPlayEvent(LivePlayer::kPlayBegin, {});
    const struct {
        const char* current;
        const char* total;
        float progress;
    } progress[] = {{"1", "2", 0.5f}, {"1.9", "2", 1}, {"1.92", "2", 1}, {"1.8", "2", 0.9f}, {"1", "0", 0}, {"x", "", 0}};
    for (const auto& p : progress) {
        player->onPlayEvent(LivePlayer::kPlayProgress, progressEvent(p.current, p.total));
        ASSERT_FALSE(reports->progresses.empty());
        EXPECT_FLOAT_EQ(reports->progresses.back(), p.progress) << p.current << " of " << p.total;
    }
    EXPECT_FLOAT_EQ(player->duration, 0);

    const struct {
        Status before;
        int event;
        Status after;
    } events[] = {
        {Status::Prepared, LivePlayer::kPlayBegin, Status::Playing},
        {Status::Playing, LivePlayer::kPlayLoading, Status::Loading},
        {Status::Paused, LivePlayer::kPlayLoading, Status::Paused},
        {Status::Playing, LivePlayer::kPlayEnd, Status::Ended},
        {Status::Playing, LivePlayer::kNetworkDisconnect, Status::Error},
        {Status::Playing, 2103, Status::Playing}, // a network report
    };
    for (const auto& e : events) {
        player->status = e.before;
        player->onPlayEvent(e.event, {});
        EXPECT_EQ(player->status, e.after) << e.event;
    }
    // A start refused at once fails.
    player->playVideoWithView(nullptr, "ftp://127.0.0.1/clip.mp4");
    EXPECT_EQ(player->status, Status::Error);
    // Resuming only undoes a pause.
    player->status = Status::Error;
    player->resume();
    EXPECT_EQ(player->status, Status::Error);
}

TEST_F(GKDYVideoViewTest, RealVideosLoadPauseAndFailAsTheServerDoes) {
    makePager(true);
    // Long enough to stall in the middle: the first half of its bytes come,
    // the rest only when released. The other one drops its connection there.
    const std::string body = readAll(writeSmallClip("long.mkv", 40));
    media->reply("GET", "/v/stalls.mkv", stallingReply(body, false));
    media->reply("GET", "/v/drops.mkv", stallingReply(body, true));
    auto models = videos(0, 3);
    models[1]->video_url = media->url("/v/stalls.mkv");
    models[2]->video_url = media->url("/v/drops.mkv");
    pager->setModels(models, 0);
    const auto& player = pager->player;
    const auto playsOn = [&](const std::function<bool()>& done) {
        for (int step = 0; step < 60 && !done(); ++step) {
            advance(0.1);
            loop().runUntil(done, 0.03);
        }
        return done();
    };

    // The resting page's video shows in its cover: the clip fitted to the
    // page's width, its upper left quarter the first picture's colour, its
    // lower right quarter grey.
    advance(GKDYVideoView::kPlayDelay + 0.01);
    ASSERT_TRUE(waitFor([&] { return player->status == Status::Playing; }));
    UiTestDriver driver(*window);
    EXPECT_FALSE(driver.writeSnapshot("playing").empty());
    {
        const double w = platform::Screen::width(), pictureHeight = w * 48 / 64;
        const PixelProbe probe(window->snapshot());
        const auto grey = probe.at({w * 0.7, pageHeight() / 2 + pictureHeight / 4});
        EXPECT_TRUE(PixelProbe::near(grey, platform::Color::grayColor(), 0.08)) << PixelProbe::describe(grey);
        const auto first = probe.at({w * 0.25, pageHeight() / 2 - pictureHeight / 4});
        EXPECT_TRUE(PixelProbe::near(first, platform::Color{0, 0.5, 0, 1}, 0.08)) << PixelProbe::describe(first);
    }

    // A tap pauses a playing video and shows its play symbol; another resumes.
    pager->controlViewDidClickSelf(*pager->qv_currentPlayView);
    EXPECT_EQ(player->status, Status::Paused);
    EXPECT_FALSE(player->isPlaying());
    pager->controlViewDidClickSelf(*pager->qv_currentPlayView);
    EXPECT_EQ(player->status, Status::Playing);
    EXPECT_TRUE(player->isPlaying());

    // The background pauses it, the return resumes it half a second later;
    // a video the person paused stays paused.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(platform::kApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(player->status, Status::Paused);
    EXPECT_TRUE(player->isNeedResume);
    center.post(platform::kApplicationWillEnterForegroundNotification);
    advance(0.49);
    EXPECT_EQ(player->status, Status::Paused);
    advance(0.02);
    EXPECT_EQ(player->status, Status::Playing);
    EXPECT_TRUE(player->isPlaying());
    pager->pause();
    EXPECT_TRUE(pager->isPlaying_beforeScroll);
    center.post(platform::kApplicationDidEnterBackgroundNotification);
    center.post(platform::kApplicationWillEnterForegroundNotification);
    advance(0.6);
    EXPECT_EQ(player->status, Status::Paused);
    pager->resume();
    EXPECT_EQ(player->status, Status::Playing);

    // The clip loops: it ends and plays on.
    ASSERT_TRUE(playsOn([&] { return player->status == Status::Ended; }));
    ASSERT_TRUE(playsOn([&] { return player->status == Status::Playing; }));

    // A stalled server: loading, then playing when the rest comes.
    swipe(+1);
    advance(GKDYVideoView::kPlayDelay + 0.01);
    ASSERT_TRUE(waitFor([&] { return player->status == Status::Playing; }));
    ASSERT_TRUE(playsOn([&] { return player->status == Status::Loading; }));
    released = true;
    ASSERT_TRUE(playsOn([&] { return player->status == Status::Playing; }));

    // A dropped connection: failed; a tap does nothing then.
    swipe(+1);
    advance(GKDYVideoView::kPlayDelay + 0.01);
    ASSERT_TRUE(playsOn([&] { return player->status == Status::Error; }));
    pager->controlViewDidClickSelf(*pager->qv_currentPlayView);
    EXPECT_EQ(player->status, Status::Error);
}

} // namespace
