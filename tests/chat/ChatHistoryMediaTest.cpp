// The media history grid: four squares to a row from the real store, video
// squares with first frames read from generated MPEG-4 files (in my media
// folder, or over loopback HTTP) and none from a file anywhere else, taps
// that play a video or browse the images newest first, and the snapshot of
// the grid with its first frames.

#include "ChatHistoryTestSupport.h"

#include "Button.h"
#include "FileInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImageView.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPSearchImageLog_QVVC.h"
#include "QV_ZPVideoPlayer.h"
#include "VideoClips.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Grid = QV_ZPSearchImageLog_QVVC;
using Square = QV_ZPSearchImageLog_QVCell;

const platform::Color kLocalClipColour = platform::Color::fromRgb(0xD02020);
const platform::Color kRemoteClipColour = platform::Color::fromRgb(0x2040D0);

class ChatHistoryMediaTest : public ChatHistoryTest {
protected:
    void SetUp() override {
        ChatHistoryTest::SetUp();
        mediaFolder = FileInfo::temporaryMediaFolder();
        ASSERT_FALSE(mediaFolder.empty());
        FileInfo::createDir(mediaFolder);
        localClip = mediaFolder + "history_clip.mp4";
        ASSERT_TRUE(mediatest::writeVideoClip(localClip, clipOf(kLocalClipColour)));
        // The same kind of file outside my folders, and one served over HTTP.
        elsewhere = platform::AppPaths::home() + "/elsewhere";
        FileInfo::createDir(elsewhere);
        outsideClip = elsewhere + "/clip.mp4";
        ASSERT_TRUE(mediatest::writeVideoClip(outsideClip, clipOf(platform::Color::greenColor())));
        const std::string served = elsewhere + "/served.mp4";
        ASSERT_TRUE(mediatest::writeVideoClip(served, clipOf(kRemoteClipColour)));
        std::ifstream file(served, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        TestReply clip;
        clip.body = bytes.str();
        clip.contentType = "video/mp4";
        http.reply("GET", "/v/served.mp4", clip);
        TestReply png;
        png.body = platform::Image::solidColor(platform::Color::blueColor(), {8, 8})->pngData();
        png.contentType = "image/png";
        for (const char* p : {"/i/1.png", "/i/2.png", "/i/3.png", "/i/burn.png", "/i/anim.gif"}) http.reply("GET", p, png);
    }
    static mediatest::VideoClip clipOf(platform::Color colour) {
        mediatest::VideoClip clip;
        clip.width = 96;
        clip.height = 96;
        clip.color = [colour](int, int, int) { return colour; };
        return clip;
    }
    // The three videos: mine recorded here (its content an address that
    // answers nothing), one received as an address, one naming a file
    // outside my folders.
    void storeVideos() {
        storeMsg("v-mine", Msg::kTypeVideo, http.url("/v/gone.mp4"), true, 300,
                 [&](Msg& m) { m.setFileName(localClip); });
        storeMsg("v-remote", Msg::kTypeVideo, http.url("/v/served.mp4"), false, 200);
        storeMsg("v-outside", Msg::kTypeVideo, outsideClip, false, 100, [&](Msg& m) { m.setFileName(outsideClip); });
    }
    std::shared_ptr<Square> square(Grid& grid, int item) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<Square>(grid.collectionView->cellForItem({0, item}));
    }
    // Waits until the squares' frames have been read and set.
    bool framesIn(Grid& grid, const std::vector<int>& items) {
        return runUntil([&] {
            platform::WorkerPool::shared().waitIdle();
            for (int i : items) {
                auto s = square(grid, i);
                if (!s || !s->imageView->image()) return false;
            }
            return true;
        });
    }

    std::string mediaFolder;
    std::string localClip;
    std::string elsewhere;
    std::string outsideClip;
};

TEST_F(ChatHistoryMediaTest, VideosShowFourToARowWithFirstFramesOnlyFromMyFoldersOrTheWeb) {
    auto row = friendRow();
    storeVideos();
    for (const char* id : {"v-older", "v-oldest"})
        storeMsg(id, Msg::kTypeVideo, http.url("/v/gone.mp4"), true, id == std::string("v-older") ? 400 : 500,
                 [&](Msg& m) { m.setFileName(localClip); });
    storeMsg("pic", Msg::kTypeImage, http.url("/i/1.png"), false, 50); // not a video
    auto grid = Grid::open(row, false);
    ASSERT_TRUE(grid);
    settle();
    EXPECT_EQ(grid->qv_headerTitle->text(), localized("ZP_Video"));
    EXPECT_EQ(idsOf(grid->array),
              (std::vector<std::string>{"v-outside", "v-remote", "v-mine", "v-older", "v-oldest"}));

    // Four squares of (width - 20) / 4 to a row inside 10-point insets.
    const double side = Grid::itemSide(platform::Screen::width());
    EXPECT_DOUBLE_EQ(side, (platform::Screen::width() - 20) / 4);
    for (int i = 0; i < 5; ++i) {
        const auto frame = grid->collectionView->frameForItem({0, i});
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->x(), 10 + (i % 4) * side, 1e-9) << i;
        EXPECT_NEAR(frame->y(), 10 + (i / 4) * side, 1e-9) << i;
        EXPECT_DOUBLE_EQ(frame->width(), side);
    }
    ASSERT_TRUE(framesIn(*grid, {1, 2, 3, 4}));
    EXPECT_FALSE(square(*grid, 0)->imageView->image()) << "a first frame from a file outside my folders";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(square(*grid, i)->pauseBtn->isHidden()) << i;
    EXPECT_EQ(Square::firstFrameSource(*grid->array[2]), localClip);
    EXPECT_EQ(Square::firstFrameSource(*grid->array[1]), http.url("/v/served.mp4"));
    EXPECT_FALSE(Square::firstFrameSource(*grid->array[0]));
    // Another scheme or a relative path is never read either.
    Msg odd;
    odd.type = Msg::kTypeVideo;
    for (const char* content : {"file:///etc/passwd", "ftp://example.com/v.mp4", "../v.mp4"}) {
        odd.content = content;
        EXPECT_FALSE(Square::firstFrameSource(odd)) << content;
    }

    // Snapshot: the grid with its first frames, their colours in the squares.
    const std::string path = driver->writeSnapshot("chat_history_media_grid");
    ASSERT_FALSE(path.empty());
    std::printf("media grid snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto seen = [&](int item) {
        const auto f = driver->visibleFrame(*square(*grid, item));
        return probe.at({f.x() + 8, f.y() + 8}); // clear of the play mark in the middle
    };
    EXPECT_TRUE(PixelProbe::near(seen(2), kLocalClipColour, 0.12));
    EXPECT_TRUE(PixelProbe::near(seen(4), kLocalClipColour, 0.12)) << "the second row";
    EXPECT_TRUE(PixelProbe::near(seen(1), kRemoteClipColour, 0.12));
    EXPECT_TRUE(PixelProbe::near(seen(0), platform::Color::whiteColor(), 0.05)) << "the refused square stays white";
    const platform::Color grey = probe.at({5, grid->collectionView->frame().y() + 2 * side + 30});
    EXPECT_TRUE(PixelProbe::near(grey, platform::Color::fromRgb(0xE0EEEE), 0.03));
}

TEST_F(ChatHistoryMediaTest, AVideoPlaysMyOwnFileElseItsAddressAndNeverAFileElsewhere) {
    auto row = friendRow();
    storeVideos();
    auto grid = Grid::open(row, false);
    settle();
    ASSERT_EQ(grid->array.size(), 3u);
    grid->didSelectItem(*grid->collectionView, {0, 0}); // outside my folders
    EXPECT_FALSE(grid->player);
    grid->didSelectItem(*grid->collectionView, {0, 2});
    ASSERT_TRUE(grid->player);
    EXPECT_EQ(grid->player->videoFile(), localClip);
    EXPECT_TRUE(grid->player->isStartFullScreenPlay);
    EXPECT_TRUE(grid->player->parent() && grid->player->parent()->isDescendantOf(*grid->view()));
    grid->didSelectItem(*grid->collectionView, {0, 1});
    EXPECT_EQ(grid->player->videoFile(), http.url("/v/served.mp4"));
    // Once my recorded file is gone, mine plays from its address too.
    ASSERT_TRUE(platform::FileSystem::removeItem(localClip));
    EXPECT_EQ(Grid::videoFileFor(*grid->array[2]), http.url("/v/gone.mp4"));
}

TEST_F(ChatHistoryMediaTest, ImagesBrowseNewestFirstAndABurnOrAnimatedOneAlone) {
    auto row = friendRow();
    storeMsg("i1", Msg::kTypeImage, http.url("/i/1.png"), false, 500);
    storeMsg("i2", Msg::kTypeImage, http.url("/i/2.png"), true, 400);
    storeMsg("burn", Msg::kTypeImage, http.url("/i/burn.png"), false, 300, [](Msg& m) { m.isReadDel = 1; });
    storeMsg("gif", Msg::kTypeImage, http.url("/i/anim.gif"), false, 200);
    storeMsg("i3", Msg::kTypeImage, http.url("/i/3.png"), false, 100);
    storeMsg("vid", Msg::kTypeVideo, http.url("/v/served.mp4"), false, 50);
    auto grid = Grid::open(row, true);
    settle();
    EXPECT_EQ(grid->qv_headerTitle->text(), localized("ZP_Image"));
    // Every image is in the grid, the burn and animated ones too.
    EXPECT_EQ(idsOf(grid->array), (std::vector<std::string>{"i3", "gif", "burn", "i2", "i1"}));
    ASSERT_TRUE(framesIn(*grid, {0, 1, 2, 3, 4}));
    EXPECT_TRUE(square(*grid, 0)->pauseBtn->isHidden());

    auto browserShown = [&] {
        return std::dynamic_pointer_cast<QV_ImageBrowser_QVViewController>(navigation->presentedViewController());
    };
    grid->didSelectItem(*grid->collectionView, {0, 3}); // i2
    settle();
    auto browser = browserShown();
    ASSERT_TRUE(browser);
    EXPECT_EQ(idsOf(browser->contentArray), (std::vector<std::string>{"i3", "i2", "i1"}));
    EXPECT_EQ(browser->index, 1);
    EXPECT_EQ(browser->imageAddresses(), (std::vector<std::string>{http.url("/i/3.png"), http.url("/i/2.png"), http.url("/i/1.png")}));
    navigation->dismissViewController(false);
    settle();

    for (const auto& [item, id] : std::vector<std::pair<int, std::string>>{{2, "burn"}, {1, "gif"}}) {
        grid->didSelectItem(*grid->collectionView, {0, item});
        settle();
        browser = browserShown();
        ASSERT_TRUE(browser) << id;
        EXPECT_EQ(idsOf(browser->contentArray), std::vector<std::string>{id});
        EXPECT_EQ(browser->index, 0);
        navigation->dismissViewController(false);
        settle();
    }
}

} // namespace
