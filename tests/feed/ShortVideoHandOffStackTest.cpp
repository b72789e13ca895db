// The recorder's finished clip through the local server: merged, previewed,
// sent to the composer as a short-video post, published, and the video post
// announced.

#include "FeedCellTestSupport.h"
#include "ChatUploadTestSupport.h"

#include "Button.h"
#include "CosServices.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "QV_ZPVideoPlayer.h"
#include "VideoClips.h"
#include "ZPMediaNotifications.h"
#include "addMsgVC.h"

#include <gtest/gtest.h>

namespace {

// Drives one clip from the recorder screen to a published video post, with the upload and API
// served by a local development server. The fixture points the app's API address at that server
// and opens its database, so the test can check the stored row as well as the screens. The
// recorder merges a generated segment and opens a player; the player's send button brings up the
// composer, which publishes the post.
class ShortVideoHandOffStackTest : public FeedCellTest {
protected:
    void SetUp() override {
        FeedCellTest::SetUp();
        dev = startChatUploadServer(kMe, kToken, nullptr);
        auto opened = platform::Database::open(platform::AppPaths::home() + "/devserver/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        devDb = std::move(opened.database);
        server().config->apiUrl = dev->baseUrl();
        // The API's upload service takes the clip.
        server().config->isOpenOSStatus = 0;
        platform::CosServices::shared().resetForTesting();
    }
    void TearDown() override {
        recorder.reset();
        platform::CosServices::shared().resetForTesting();
        FeedCellTest::TearDown();
    }

    std::shared_ptr<QV_ZPRecordVideo_QVVC> recorder;
};

TEST_F(ShortVideoHandOffStackTest, TheSentClipIsPublishedAsAVideoPostAndAnnounced) {
    const std::string folder = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    mediatest::VideoClip clip;
    clip.width = 64;
    clip.height = 48;
    clip.frames = 10;
    clip.toneHz = 1000;
    // The name is appended with no separator, so the folder path has to end in a slash.
    const std::string segment = folder + "seg.mov";
    ASSERT_TRUE(mediatest::writeVideoClip(segment, clip));

    recorder = std::make_shared<QV_ZPRecordVideo_QVVC>();
    navigation->pushViewController(recorder, false);
    settle();
    recorder->buildExportOverlay();
    recorder->outputFileName = FileInfo::getUUIDFileName("mp4");
    recorder->mergeAndExportVideos({segment}, recorder->outputFileName);
    const std::string movie = recorder->outputFileName;
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] {
        // Each poll moves the manual clock on by one export tick, so work timed on that clock can
        // advance while the loop waits for the player.
        clock->advance(QV_ZPRecordVideo_QVVC::kExportTick);
        return recorder->player != nullptr;
    }, kPatienceSeconds));
    // Playing 0.2 s later, its send button 0.2 s after that.
    settle(2 * QV_ZPVideoPlayer::kStartDelay + 0.01);
    ASSERT_TRUE(recorder->player && recorder->player->sendBtn);
    ASSERT_TRUE(driver->tap(recorder->player->sendBtn));
    settle();

    auto composer = std::dynamic_pointer_cast<addMsgVC>(navigation->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->qv_videoFile, movie);
    EXPECT_TRUE(composer->qv_isShortVideo);
    EXPECT_EQ(composer->dataType, addMsgVC::kDataVideo);

    // Created before the save, so an announcement posted during publishing is counted.
    NotificationRecorder<> announced(zpmedia::kPostVideoSuccess);
    composer->actionSave();
    // This only waits for publishing to end; the announcement count and the stored row below show
    // whether it worked.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !composer->publishing; }, kPatienceSeconds));
    settle();
    EXPECT_EQ(announced.count, 1);
    // The highest msgId is the latest post, and an empty table fails at next().
    auto rs = devDb->executeQuery("SELECT type FROM circle_posts ORDER BY msgId DESC LIMIT 1");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.int64ForColumn(0), addMsgVC::kDataVideo);
}

} // namespace
