// The video bubble: its layout and row heights, the first frame of a clip
// written for the test (cached as JPEG in the user's media folder), the
// play button's read handling, the upload percentage of both video kinds,
// the read-once countdown on the manual clock and snapshots.

#include "QV_ZPImage_QVCellTestSupport.h"

#include "FileInfo.h"
#include "Md5.h"
#include "QV_SkinManage.h"
#include "ZPSessionNotifications.h"

#include <sys/stat.h>

#include <cmath>

namespace {

// Serves both as the receiver of the group videos and as the name of the message table they are
// stored in and read back from.
constexpr const char* kVideoCellRoom = "videoroom0123456789abcdef0";
// The widths come from divisions such as 125 * 16 / 9, which have no exact value.
constexpr double kVideoCellTolerance = 0.01;

// The limits are wide because the colours pass through video coding and a JPEG before they reach
// the screen, and do not come back exactly.
bool videoCellRed(platform::Color c) { return c.red > 0.7 && c.green < 0.3 && c.blue < 0.3; }
bool videoCellBlue(platform::Color c) { return c.blue > 0.7 && c.red < 0.3 && c.green < 0.4; }
bool videoCellLight(platform::Color c) { return c.red > 0.85 && c.green > 0.85 && c.blue > 0.85; }

} // namespace

// Stores video messages, shows them in the chat table and looks at the resulting cells, the
// database rows and the requests made to the media server. A message lives twice, as the object
// the cell draws from and as its stored row, so tests that change a field after storing write the
// column too. Frames are extracted in the background and have to be waited for, while countdowns
// move only with the stepped clock.
class VideoCellTest : public MediaCellTest {
protected:
    // Fetches the cell and attaches the recording player, without which the play button does
    // nothing. Fetching a cell again through here attaches the player again. A row without such a
    // cell gives null, which callers check before use.
    std::shared_ptr<QV_ZPVideo_QVCell> videoCell(int row) {
        auto cell = cellOf<QV_ZPVideo_QVCell>(row);
        if (cell) {
            // What the chat screen sets besides the base's inputs.
            cell->videoDelegate = player;
            cell->indexTag = row;
        }
        return cell;
    }
    // A received video of the room's member "Bob" in the room's table.
    MsgRef storeGroupVideo(const std::string& id, const std::string& content) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeVideo;
        m->content = content;
        m->location_x = 64;
        m->location_y = 64;
        m->fromUserId = kMember;
        m->fromUserName = "Bob";
        m->toUserId = kVideoCellRoom;
        m->isGroup = true;
        m->isSend = 1;
        // Unread and from somebody else, so the bubble starts with its dot.
        m->isRead = 0;
        m->timeSend = clock->wallNow() - 30;
        m->isTimeSendCorrected = true;
        // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(m->insert(kVideoCellRoom)) << id;
        return m;
    }
    // The placeholder is an image too, so having an image is not enough: the frame has arrived
    // once the image is another object than the placeholder. This relies on imageNamed giving the
    // same object for the same name.
    bool waitForFrame(const std::shared_ptr<QV_ZPVideo_QVCell>& cell) {
        const auto placeholder = QV_SkinManage::imageNamed(QV_ZPVideo_QVCell::kPlaceholderImage);
        return runUntil([&] { return cell->chatImage->image() && cell->chatImage->image() != placeholder; });
    }
    // Receipts are stored as messages of their own type in the peer's table, so sending one shows
    // as one more row. The table name is joined in because SQL can't bind identifiers; -1 tells a
    // query without a result from a count of zero.
    int64_t receiptsIn(const std::string& peer) {
        auto rs = db()->executeQuery("SELECT COUNT(*) FROM " + Msg::quotedMsgTableName(peer) + " WHERE type=?",
                                     Msg::kTypeReadReceipt);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }

    // One player for the whole test: its rows add up over all the cells shown, so a second play
    // makes the size 2.
    std::shared_ptr<MediaCellTestPlayer> player = std::make_shared<MediaCellTestPlayer>();
};

TEST_F(VideoCellTest, BubbleLayoutForStoredVideoSizes) {
    struct Case {
        const char* what;
        platform::ScreenProfile screen;
        double width, height;
        bool mine, group;
        platform::Rect bubble;
    };
    platform::ScreenProfile wide = platform::ScreenProfile::phone58();
    wide.size = {414, 896};
    const auto narrow = platform::ScreenProfile::phone58();
    // The still is 125 high on a 375-point screen and as wide as the stored proportions ask, at
    // most 240; the bubble adds 10 to the width and 6 to the height. 720 x 1280 gives 125 * 720 /
    // 1280 = 70.3125, so 80.3125 by 131, and mine ends 44 from the right edge: 375 - 44 - 80.3125
    // = 250.6875. 1920 x 600 would give 400 and is cut to 240. On 414 points the height grows to
    // 125 * 414 / 375 = 138.
    const std::vector<Case> cases = {
        {"portrait 720 x 1280, mine", narrow, 720, 1280, true, false, {250.6875, 10, 80.3125, 131}},
        {"portrait 720 x 1280, received", narrow, 720, 1280, false, false, {44, 10, 80.3125, 131}},
        {"landscape 1280 x 720, mine", narrow, 1280, 720, true, false, {375 - 54 - 222.22223, 10, 232.22223, 131}},
        {"landscape 1280 x 720 on 414, mine", wide, 1280, 720, true, false, {414 - 54 - 270.848, 10, 280.848, 144}},
        {"landscape 1280 x 720 on 414, received in a group", wide, 1280, 720, false, true, {44, 20, 280.848, 144}},
        {"1920 x 600 clamped", narrow, 1920, 600, true, false, {375 - 54 - 240, 10, 250, 131}},
        {"no stored size: a square", narrow, 0, 0, true, false, {375 - 54 - 125, 10, 135, 131}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Screen::setProfile(c.screen);
        const platform::Rect got = QV_ZPVideo_QVCell::bubbleFrameForVideo(c.width, c.height, c.mine, c.group, 46);
        EXPECT_NEAR(got.x(), c.bubble.x(), kVideoCellTolerance);
        EXPECT_NEAR(got.y(), c.bubble.y(), kVideoCellTolerance);
        EXPECT_NEAR(got.width(), c.bubble.width(), kVideoCellTolerance);
        EXPECT_NEAR(got.height(), c.bubble.height(), kVideoCellTolerance);
    }
    // The profile is global, and the cell shown next is laid out by it, so the 414-point one must
    // not stay in place.
    platform::Screen::setProfile(narrow);

    // In a cell, with the time line: 40 lower, the play button and the
    // ring at the still's centre.
    auto m = storeMedia("lay", Msg::kTypeVideo, true, "", "", 720, 1280);
    m->isShowTime = true;
    show({m});
    auto cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->bubbleBg->frame().y(), 50, kVideoCellTolerance);
    // The still's frame is in the bubble's own coordinates, so equality with the bounds means it
    // fills the bubble from corner to corner.
    EXPECT_EQ(cell->chatImage->frame(), cell->bubbleBg->bounds());
    EXPECT_NEAR(cell->pauseBtn->frame().midX(), cell->chatImage->frame().midX(), kVideoCellTolerance);
    EXPECT_NEAR(cell->videoProgress->frame().midY(), cell->chatImage->frame().midY(), kVideoCellTolerance);
    EXPECT_EQ(cell->pauseBtn->frame().size, (platform::Size{35, 35}));
}

TEST_F(VideoCellTest, RowHeightsOfBothVideoKinds) {
    struct Case {
        const char* what;
        int type;
        bool mine, group, showTime;
        int isReadDel;
        double height;
    };
    // A plain video row is 145. Read-once adds 30; in the last case the time line adds 40 and the
    // received group message 20, so 145 + 60 = 205.
    const std::vector<Case> cases = {
        {"plain", Msg::kTypeVideo, true, false, false, 0, 145},
        {"the other kind", Msg::kTypeAudio, false, false, false, 0, 145},
        {"read-once", Msg::kTypeVideo, false, false, false, 4, 175},
        {"received in a group with the time line", Msg::kTypeVideo, false, true, true, 0, 205},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m;
        m.type = c.type;
        m.fromUserId = c.mine ? kMe : kFriend;
        m.isGroup = c.group;
        m.isShowTime = c.showTime;
        m.isReadDel = c.isReadDel;
        m.isNotUpdateHeight = true;
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(m), c.height);
    }
    // The list adds 20 to a type-6 row, nothing to type 7.
    auto six = storeMedia("h6", Msg::kTypeVideo, true, "");
    auto seven = storeMedia("h7", Msg::kTypeAudio, true, "");
    show({six, seven});
    EXPECT_DOUBLE_EQ(host->heightForRow(*host->table, {0, 0}), 165);
    EXPECT_DOUBLE_EQ(host->heightForRow(*host->table, {0, 1}), 145);
    // Messages of kTypeAudio are drawn by the video cell, whatever the constant's name says, so
    // both types have to be kept working here.
    EXPECT_EQ(videoCell(1)->className(), "QV_ZPVideo_QVCell");
}

TEST_F(VideoCellTest, TheFirstFrameOfAClipIsShownAndCachedAsJpegInTheMediaFolder) {
    const std::string clip = writeVideo("green.mp4", 64, 64, platform::Color::greenColor());
    // The message names both a web address and a local clip; the local one has to win, and a
    // request for the address would show in the server's count.
    auto m = storeMedia("v1", Msg::kTypeVideo, true, media.url("/never.mp4"), clip, 64, 64);
    show({m});
    auto cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->videoReference(), clip);
    ASSERT_TRUE(waitForFrame(cell));
    const auto frame = cell->chatImage->image();
    // Only the proportions of the square clip are checked, leaving the size of the extracted frame
    // open.
    EXPECT_EQ(frame->pixelWidth(), frame->pixelHeight());
    const platform::Color middle = frame->pixel(frame->pixelWidth() / 2, frame->pixelHeight() / 2);
    EXPECT_TRUE(middle.green > 0.6 && middle.red < 0.3) << PixelProbe::describe(middle);

    // The cache name joins the clip's base name with the MD5 of its full path, so clips of the
    // same name in different folders don't share a still. Comparing the whole folder listing also
    // catches stray files.
    const std::string cache = FileInfo::temporaryMediaFolder() + "green_" + platform::md5Hex(clip) + ".jpg";
    ASSERT_EQ(FileInfo::getFiles(FileInfo::temporaryMediaFolder()), std::vector<std::string>{cache});
    const auto bytes = platform::FileSystem::readFile(cache);
    ASSERT_TRUE(bytes && bytes->size() > 3);
    EXPECT_EQ(bytes->substr(0, 3), std::string("\xFF\xD8\xFF"));
    // Nothing was fetched: the local file was there.
    EXPECT_EQ(media.requestCount(), 0u);

    // A frame still on its way when the cell shows another message is
    // dropped.
    const std::string red = writeVideo("red.mp4", 64, 64, platform::Color::redColor());
    // The red clip's extraction starts when its message is shown, and the cell is given a message
    // without any clip right after.
    auto other = storeMedia("v2", Msg::kTypeVideo, true, "", red, 64, 64);
    auto empty = storeMedia("v3", Msg::kTypeVideo, true, "", "", 64, 64);
    show({other});
    show({empty});
    // The test proves something only if the table reused the very cell that asked for the red
    // frame.
    ASSERT_EQ(videoCell(0), cell);
    // The second file, red's still beside green's, tells that the extraction did finish. Settling
    // afterwards gives a late frame the time to reach the cell, so the placeholder below means it
    // was dropped and not merely slow.
    ASSERT_TRUE(runUntil([&] { return FileInfo::getFiles(FileInfo::temporaryMediaFolder()).size() == 2; }));
    settle();
    EXPECT_EQ(cell->chatImage->image(), QV_SkinManage::imageNamed(QV_ZPVideo_QVCell::kPlaceholderImage));
}

// Shows each message alone first and reads which source the cell settled on, then fills the worker
// pool with such videos and checks that a picture queued behind them still loads. A source that
// blocks on opening would make this test fail by a timeout.
TEST_F(VideoCellTest, AReceivedVideoNamingAPathDeviceOrFifoIsNeverOpenedAndBlocksNoWorker) {
    // A FIFO among my downloads and one elsewhere: opened the ordinary
    // way, each waits for a writer for ever.
    const std::string downloads = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(downloads));
    const std::string pipe = downloads + "pipe.mp4";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string elsewhere = platform::AppPaths::home() + "/elsewhere.mp4";
    ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0);
    const std::string served = media.url("/v/never.mp4");
    struct Case {
        const char* what;
        std::string fileName, content, reference;
    };
    // For a received video a file name counts only if it is a plain name of an ordinary file among
    // my downloads, so the FIFO is refused there as well. File URLs in the content are refused
    // too. An empty reference means nothing is left to load, while in the last case the web
    // address takes over from the refused name.
    const std::vector<Case> cases = {
        {"pty master as file name", "/dev/ptmx", "", ""},
        {"zero device as file name", "/dev/zero", "", ""},
        {"another user's file", "/etc/passwd", "", ""},
        {"parent components", "../../../../../etc/passwd", "", ""},
        {"FIFO by its path", elsewhere, "", ""},
        {"FIFO among my downloads by name", "pipe.mp4", "", ""},
        {"newline in the name", "clip.mp4\nx", "", ""},
        {"pty master as file URL", "", "file:///dev/ptmx", ""},
        {"password file as file URL", "", "file:///etc/passwd", ""},
        {"device as content, the address named too", "/dev/ptmx", served, served},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // storeMedia takes the content before the file name, the other way round from the fields
        // of Case.
        auto m = storeMedia("bad" + std::to_string(n++), Msg::kTypeVideo, false, c.content, c.fileName, 64, 64);
        show({m});
        auto cell = videoCell(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->videoReference(), c.reference);
    }

    // Four videos naming the pty master and the FIFOs at once (the pool's
    // four workers), then a picture: the picture is still fetched and shown.
    std::vector<MsgRef> list = {
        storeMedia("p1", Msg::kTypeVideo, false, "file:///dev/ptmx", "/dev/ptmx", 64, 64),
        storeMedia("p2", Msg::kTypeVideo, false, "", elsewhere, 64, 64),
        storeMedia("p3", Msg::kTypeVideo, false, "file://" + pipe, "pipe.mp4", 64, 64),
        storeMedia("p4", Msg::kTypeVideo, false, "", "/dev/ptmx", 64, 64),
    };
    const std::string picture =
        serve("/i/after.png", pictureBytes({400, 300}, platform::Color::redColor(), platform::Color::redColor()));
    list.push_back(storeMedia("pic", Msg::kTypeImage, false, picture, "", 400, 300));
    // All five go into one list, so the four videos ask for their frames ahead of the picture.
    show(list);
    auto image = cellOf<QV_ZPImage_QVCell>(4);
    ASSERT_NE(image, nullptr);
    // Were each of the four workers stuck in an open call, none would be left for the picture. The
    // width of 400 tells the served picture from a placeholder.
    ASSERT_TRUE(runUntil([&] {
        const auto shown = image->chatImage->image();
        return shown && shown->pixelWidth() == 400;
    })) << "the picture after the videos was not shown";
    EXPECT_EQ(media.requestsTo("/i/after.png").size(), 1u);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(videoCell(row)->chatImage->image(), QV_SkinManage::imageNamed(QV_ZPVideo_QVCell::kPlaceholderImage))
            << row;
    }
}

TEST_F(VideoCellTest, AReceivedVideoDownloadedUnderItsPlainNameShowsItsFrameFromMyDownloads) {
    const std::string downloads = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(downloads));
    const std::string clip = writeVideo("blue.mp4", 64, 64, platform::Color::blueColor());
    // The clip has to lie in the downloads folder under exactly the name the message carries,
    // since a received message's file name is looked up there. The folder is created first because
    // a move does not make it.
    ASSERT_TRUE(platform::FileSystem::moveItem(clip, downloads + "blue.mp4"));
    auto m = storeMedia("dl", Msg::kTypeVideo, false, media.url("/v/blue.mp4"), "blue.mp4", 64, 64);
    show({m});
    auto cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->videoReference(), downloads + "blue.mp4");
    ASSERT_TRUE(waitForFrame(cell));
    const auto frame = cell->chatImage->image();
    const platform::Color middle = frame->pixel(frame->pixelWidth() / 2, frame->pixelHeight() / 2);
    EXPECT_TRUE(middle.blue > 0.6 && middle.red < 0.3) << PixelProbe::describe(middle);
    // With the file at hand, the address in the content must not be asked at all.
    EXPECT_EQ(media.requestCount(), 0u);
}

TEST_F(VideoCellTest, PlayingAGroupVideoStoresItReadAtOnceAOneToOneVideoKeepsItsDot) {
    // A failed ASSERT inside a helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kVideoCellRoom));
    auto group = storeGroupVideo("gv1", "");
    show({group});
    auto cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->readImage);
    EXPECT_FALSE(cell->readImage->isHidden());
    cell->pauseBtn->sendActions(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(player->rows, std::vector<int64_t>{0});
    // Reading shows in three places that must agree: the message object, its stored row and the
    // dot.
    EXPECT_EQ(group->isRead, 1);
    EXPECT_EQ(column("gv1", "isRead", kVideoCellRoom), platform::SqlValue(int64_t{1}));
    EXPECT_TRUE(cell->readImage->isHidden());

    // One-to-one: the receipt goes out, the dot stays until the chat
    // screen marks the video read on the receipt's acknowledgement.
    host->room.reset();
    auto single = storeMedia("sv1", Msg::kTypeVideo, false, "");
    single->isRead = 0;
    // The object and the stored row are set separately; the check after playing reads the column,
    // so it must start from a known 0.
    writeColumn("sv1", "isRead", 0);
    show({single});
    cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    // Receipts are compared with a count taken just before the tap, so earlier ones in the
    // friend's table don't matter.
    const int64_t before = receiptsIn(kFriend);
    cell->pauseBtn->sendActions(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(player->rows.size(), 2u);
    EXPECT_EQ(receiptsIn(kFriend), before + 1);
    EXPECT_EQ(column("sv1", "isRead"), platform::SqlValue(int64_t{0}));
    EXPECT_FALSE(cell->readImage->isHidden());

    // Without a player the button does nothing, and no receipt goes.
    cell->videoDelegate.reset();
    auto unread = storeMedia("sv2", Msg::kTypeVideo, false, "");
    unread->isRead = 0;
    writeColumn("sv2", "isRead", 0);
    show({unread});
    // Fetched with cellOf on purpose: videoCell would attach the player again and undo the reset
    // above.
    cell = cellOf<QV_ZPVideo_QVCell>(0);
    const int64_t receipts = receiptsIn(kFriend);
    cell->pauseBtn->sendActions(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(player->rows.size(), 2u);
    EXPECT_EQ(receiptsIn(kFriend), receipts);
}

TEST_F(VideoCellTest, UploadPercentageReplacesThePlayButtonUntilSentForBothKinds) {
    for (const int type : {static_cast<int>(Msg::kTypeVideo), static_cast<int>(Msg::kTypeAudio)}) {
        SCOPED_TRACE(type);
        const std::string id = "up" + std::to_string(type);
        auto m = storeMedia(id, type, true, "");
        // Still being sent, but with no progress reported yet: the play button stays until the
        // first percentage for this message arrives.
        m->isSend = 0;
        m->isShowWait = true;
        show({m});
        auto cell = videoCell(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->pauseBtn->isHidden());
        EXPECT_TRUE(cell->videoProgress->isHidden());

        // Progress is announced to every listener with a message id, so a cell must ignore the ids
        // of others.
        postUploadProgress("someone-else", 0.5);
        EXPECT_TRUE(cell->videoProgress->isHidden());
        EXPECT_FALSE(cell->pauseBtn->isHidden());
        // The percentage is cut, not rounded: 31.8 shows as 31%.
        postUploadProgress(id, 0.318);
        EXPECT_EQ(cell->videoProgress->text(), "31%");
        EXPECT_FALSE(cell->videoProgress->isHidden());
        EXPECT_TRUE(cell->pauseBtn->isHidden());
        // A complete upload stops at 99%, as the message itself is not yet marked sent.
        postUploadProgress(id, 1.0);
        EXPECT_EQ(cell->videoProgress->text(), "99%");

        // The upload is over and the message sent: the play button is back.
        m->isSend = 1;
        // The cell does not notice the changed field by itself; drawing the send state again puts
        // the button back.
        cell->drawIsSend();
        EXPECT_FALSE(cell->pauseBtn->isHidden());
        EXPECT_TRUE(cell->videoProgress->isHidden());
    }
}

TEST_F(VideoCellTest, AReadOnceVideoStaysFaintCountsDownFadesAndLeavesWithOneNotice) {
    // Listening starts before the cells are shown, so that no notice can be missed.
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto keep = storeMedia("keep", Msg::kTypeVideo, true, "");
    auto burn = storeMedia("bv", Msg::kTypeVideo, false, "");
    burn->isReadDel = 1; // 5 s
    // One of the five seconds is already gone, so the countdown starts at 4.
    burn->readTime = clock->wallNow() - 1;
    writeColumn("bv", "isReadDel", 1);
    show({keep, burn});
    auto cell = videoCell(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->chatImage->alpha(), QV_ZPVideo_QVCell::kBurnAlpha);
    // The row beside it stays opaque: the faintness belongs to the read-once message alone.
    EXPECT_DOUBLE_EQ(videoCell(0)->chatImage->alpha(), 1);
    EXPECT_EQ(cell->timerIndex, 4);
    // A received read-once video shows no unread dot.
    EXPECT_TRUE(!cell->readImage || cell->readImage->isHidden());

    // Drawn again meanwhile (a receipt): still faint, one countdown.
    cell->drawIsSend();
    cell->drawIsRead();
    EXPECT_DOUBLE_EQ(cell->chatImage->alpha(), QV_ZPVideo_QVCell::kBurnAlpha);
    // Three of the four seconds pass and nothing may happen yet. A second countdown started by the
    // redraws would count twice as fast and have run out by now.
    step(3);
    EXPECT_TRUE(burns.objects.empty());
    EXPECT_DOUBLE_EQ(cell->chatImage->alpha(), QV_ZPVideo_QVCell::kBurnAlpha);
    // At the fourth second the notice goes out and the stored row is deleted. The message leaves
    // the list only after the fade, hence the further 0.6 before the list is checked.
    step(1);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_FALSE(stored("bv"));
    EXPECT_TRUE(stored("keep"));
    step(0.6);
    EXPECT_EQ(host->messages, std::vector<MsgRef>{keep});
    EXPECT_EQ(host->readDeleCalls.size(), 1u);
    // A countdown left running would post a second notice in this time.
    step(30);
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(VideoCellTest, AReceivedReadOnceVideoNotYetOpenedWaitsForItsRead) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto burn = storeMedia("bw", Msg::kTypeVideo, false, "");
    burn->isReadDel = 2;
    // Unread in the object and in the stored row, unlike the video in the test before, whose read
    // time was already set.
    burn->isRead = 0;
    writeColumn("bw", "isReadDel", 2);
    writeColumn("bw", "isRead", 0);
    show({burn});
    auto cell = videoCell(0);
    ASSERT_NE(cell, nullptr);
    // Played: one receipt, the read time stamped; the countdown waits for
    // the receipt's acknowledgement.
    const int64_t before = receiptsIn(kFriend);
    cell->showTheVideo();
    EXPECT_EQ(receiptsIn(kFriend), before + 1);
    ASSERT_TRUE(burn->readTime.has_value());
    EXPECT_NEAR(*burn->readTime, clock->wallNow(), 1);
    // The read time is stamped but isRead is still 0, so this redraw must not start the countdown.
    // Sixty seconds are far more than the ten it would take.
    cell->drawIsSend();
    step(60);
    EXPECT_TRUE(burns.objects.empty());
    EXPECT_TRUE(stored("bw"));
    // Read now: ten seconds from the opening.
    burn->isRead = 1;
    // Setting isRead changes only the message; the cell has to be drawn again to act on it.
    cell->drawIsSend();
    step(10);
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(VideoCellTest, SnapshotsShowTheFirstFrameUnderThePlayButton) {
    // The received one downloaded among my downloads under its name.
    const std::string downloads = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(downloads));
    ASSERT_TRUE(platform::FileSystem::moveItem(writeVideo("blue.mp4", 128, 96, platform::Color::blueColor()),
                                               downloads + "blue.mp4"));
    const std::string mine = writeVideo("red.mp4", 96, 128, platform::Color::redColor());
    // The stored size, here 1280 x 720, shapes the bubble; the clip itself is only 128 x 96.
    auto theirs = storeMedia("sn1", Msg::kTypeVideo, false, "", "blue.mp4", 1280, 720);
    auto own = storeMedia("sn2", Msg::kTypeVideo, true, "", mine, 720, 1280);
    show({theirs, own});
    // Both frames are extracted in the background, and a snapshot taken earlier would show
    // placeholders.
    ASSERT_TRUE(waitForFrame(videoCell(0)));
    ASSERT_TRUE(waitForFrame(videoCell(1)));
    EXPECT_FALSE(driver->writeSnapshot("videos").empty());
    const PixelProbe probe(window->snapshot());
    struct Row {
        int row;
        bool (*hue)(platform::Color);
    };
    // Each row has its own colour, so a frame delivered to the wrong cell is caught.
    for (const Row& r : {Row{0, videoCellBlue}, Row{1, videoCellRed}}) {
        SCOPED_TRACE(r.row);
        auto cell = videoCell(r.row);
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        const platform::Rect button = cell->pauseBtn->frameInWindow();
        // The frame all round the button, the button inside the bubble.
        EXPECT_TRUE(bubble.contains(button));
        // Four points, each 4 outside one side of the button, so they meet the frame and not the
        // button's ring.
        for (const platform::Point p : {platform::Point{button.x() - 4, button.midY()},
                                        platform::Point{button.maxX() + 4, button.midY()},
                                        platform::Point{button.midX(), button.y() - 4},
                                        platform::Point{button.midX(), button.maxY() + 4}})
            EXPECT_TRUE(r.hue(probe.at(p))) << PixelProbe::describe(probe.at(p));
        // The button's white triangle and ring, the frame darkened inside it.
        EXPECT_TRUE(videoCellLight(probe.at({button.midX() + 1, button.midY()})))
            << PixelProbe::describe(probe.at({button.midX() + 1, button.midY()}));
        // The ring is thin and runs along the button's edge, so it is probed just 1.2 below the
        // top.
        EXPECT_TRUE(videoCellLight(probe.at({button.midX(), button.y() + 1.2})));
        // Between the ring and the triangle the frame shows through darkened, which takes it below
        // the 0.7 the colour test asks for.
        EXPECT_FALSE(r.hue(probe.at({button.x() + 8, button.midY()})));
    }
}
