// The picture bubble: its layout and row heights, the still and animated
// loads over loopback, the upload percentage, reuse, the tap, the browser's
// close, the read-once countdown on the manual clock and snapshots.

#include "QV_ZPImage_QVCellTestSupport.h"

#include "QV_SkinManage.h"
#include "ZPAnimatedImageLoader.h"
#include "ZPChatCellNotifications.h"
#include "ZPSessionNotifications.h"

#include <cmath>

namespace {

// Expected sizes are typed to five decimals (176.66667 for 125 * 4/3 + 10), so frames are compared
// within a hundredth of a point instead of exactly.
constexpr double kImageCellTolerance = 0.01;

// Channels run from 0 to 1. These are ranges, not exact matches, and blue tolerates more green (up
// to 0.4) than red does.
bool imageCellRed(platform::Color c) { return c.red > 0.8 && c.green < 0.25 && c.blue < 0.25; }
bool imageCellBlue(platform::Color c) { return c.blue > 0.8 && c.red < 0.25 && c.green < 0.4; }
bool imageCellGreen(platform::Color c) { return c.green > 0.6 && c.red < 0.3 && c.blue < 0.3; }

} // namespace

// Looks up picture cells by row and waits for their layout. The shape of a loaded picture decides
// the bubble's width, so the tests use that width as the sign that a load has reached the cell.
class ImageCellTest : public MediaCellTest {
protected:
    // Null when the row's cell is of another class, because cellOf casts dynamically; the tests
    // assert on it before they use the cell.
    std::shared_ptr<QV_ZPImage_QVCell> imageCell(int row) { return cellOf<QV_ZPImage_QVCell>(row); }
    // Waits for the picture bubble to be laid out for a picture (no longer
    // the placeholder's 200-point width).
    bool waitForPicture(const std::shared_ptr<QV_ZPImage_QVCell>& cell, double width) {
        // The width tells shapes apart, not pictures: a second picture of the same proportions
        // satisfies the wait at once. Tests that need to know which picture is shown also check
        // its pixels or its frames.
        return runUntil([&] { return std::abs(cell->bubbleBg->frame().width() - width) < kImageCellTolerance; });
    }
};

TEST_F(ImageCellTest, BubbleLayoutForPictureShapesOnA375PointScreen) {
    struct Case {
        const char* what;
        platform::Size picture;
        bool mine;
        bool group;
        platform::Rect bubble;
    };
    // Every case has a picture 125 high. My bubble adds 10 to the width and 6 to the height, a
    // received one 5 and 10. For 1000 x 750 the picture is 125 * 4/3 = 166.67 wide, so mine is
    // 176.67 x 131 at x = 375 - 58 - 176.67 = 140.33, and a received one is 171.67 x 135 at x =
    // 58. The panorama would be 2500 wide and is held at 240, giving 250 and 245. A received group
    // bubble starts 10 lower.
    const double L = 125;
    const std::vector<Case> cases = {
        {"landscape, mine", {1000, 750}, true, false, {140.33333, 10, 176.66667, L + 6}},
        {"landscape, received", {1000, 750}, false, false, {58, 10, 171.66667, L + 10}},
        {"portrait, mine", {750, 1000}, true, false, {375 - 58 - 103.75, 10, 103.75, L + 6}},
        {"portrait, received in a group", {750, 1000}, false, true, {58, 20, 98.75, L + 10}},
        {"panorama clamped, mine", {2000, 100}, true, false, {375 - 58 - 250, 10, 250, L + 6}},
        {"panorama clamped, received", {2000, 100}, false, false, {58, 10, 245, L + 10}},
        {"no size: a square", {0, 0}, true, false, {375 - 58 - 135, 10, 135, L + 6}},
        {"the placeholder", {200, 375.0 / 3}, true, false, {375 - 58 - 210, 10, 210, L + 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Rect got = QV_ZPImage_QVCell::bubbleFrameForPicture(c.picture, c.mine, c.group, 46);
        EXPECT_NEAR(got.x(), c.bubble.x(), kImageCellTolerance);
        EXPECT_NEAR(got.y(), c.bubble.y(), kImageCellTolerance);
        EXPECT_NEAR(got.width(), c.bubble.width(), kImageCellTolerance);
        EXPECT_NEAR(got.height(), c.bubble.height(), kImageCellTolerance);
    }

    // In a cell: the time line moves the bubble down 40 and the picture
    // fills the bubble, the percentage ring at its centre.
    auto m = storeMedia("lay1", Msg::kTypeImage, true, "");
    // Set before show, since the layout reads the flag from this message object; the bubble's
    // usual top of 10 becomes 50.
    m->isShowTime = true;
    show({m});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    // Called directly with a size, so the layout is checked without loading any picture.
    cell->setCellSubViewFrame({1000, 750});
    EXPECT_NEAR(cell->bubbleBg->frame().y(), 50, kImageCellTolerance);
    // The picture's frame is in the bubble's own coordinates, hence the comparison with the
    // bubble's bounds and not with its frame.
    EXPECT_EQ(cell->chatImage->frame(), cell->bubbleBg->bounds());
    EXPECT_NEAR(cell->imageProgress->frame().midX(), cell->chatImage->bounds().midX(), kImageCellTolerance);
    EXPECT_NEAR(cell->imageProgress->frame().midY(), cell->chatImage->bounds().midY(), kImageCellTolerance);
}

TEST_F(ImageCellTest, RowHeightsOfPicturesAndTheirCache) {
    struct Case {
        const char* what;
        bool mine, group, showTime;
        int isReadDel;
        double height;
    };
    const std::vector<Case> cases = {
        {"plain", true, false, false, 0, 165},
        {"received, one-to-one", false, false, false, 0, 165},
        {"read-once", true, false, false, 3, 195},
        {"received in a group with the time line", false, true, true, 0, 205},
        {"read-once value from a peer outside the table", false, false, false, 12, 165},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m;
        m.type = Msg::kTypeImage;
        m.fromUserId = c.mine ? kMe : kFriend;
        m.isGroup = c.group;
        m.isShowTime = c.showTime;
        m.isReadDel = c.isReadDel;
        m.isNotUpdateHeight = true;
        EXPECT_DOUBLE_EQ(QV_ZPImage_QVCell::getChatCellHeight(m), c.height);
        // The height is also cached in the message as text, in the six-decimal form of
        // std::to_string, such as "165.000000".
        EXPECT_EQ(m.chatMsgHeight, std::to_string(c.height));
        // The table answers the same; a cached height above 1 stands.
        m.chatMsgHeight = "1.5";
        // No case computes 1.5, so this answer can only come from the cached text.
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(m), 1.5);
    }
    // Read-once rows are no taller while the server has the feature off.
    server().config->isDelAfterReading = "1";
    Msg off;
    off.type = Msg::kTypeImage;
    off.isReadDel = 3;
    off.isNotUpdateHeight = true;
    // The value 3 gave 195 in the cases above; with the feature off the extra 30 is gone.
    EXPECT_DOUBLE_EQ(QV_ZPImage_QVCell::getChatCellHeight(off), 165);
}

TEST_F(ImageCellTest, TheTableListsThePictureStickerAndVideoClasses) {
    struct Case {
        int type;
        const char* className;
    };
    // Two types share the video class, so the class name and not the type is what cells are made
    // and reused by.
    for (const Case& c : {Case{Msg::kTypeImage, "QV_ZPImage_QVCell"}, Case{Msg::kTypeGif, "QV_ZPGif_QVCell"},
                          Case{Msg::kTypeVideo, "QV_ZPVideo_QVCell"}, Case{Msg::kTypeAudio, "QV_ZPVideo_QVCell"}}) {
        SCOPED_TRACE(c.type);
        const auto* entry = ZPChatCellTable::entryForType(c.type);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->className, c.className);
        // A cell must report the name it was registered under, because that name is also its reuse
        // identifier.
        EXPECT_EQ(ZPChatCellTable::makeCell(c.type, c.className)->className(), c.className);
        Msg m;
        m.type = c.type;
        m.isReadDel = 3; // only a read-once text gets a row of its own
        // The row number 7 must not show up in the identifier; otherwise a cell could not be
        // reused for another row.
        EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 7), c.className);
        // The store's dispatch answers the class's height, not the core's
        // fixed default.
        m.isNotUpdateHeight = true;
        m.isReadDel = 0;
        const double registered = ZPChatCellHeights::shared().getChatCellHeight(m);
        // "0" is not above 1, so the table computes the height again and the comparison is not
        // made against a cached text.
        m.chatMsgHeight = "0";
        EXPECT_DOUBLE_EQ(registered, ZPChatCellTable::cellHeight(m));
        // Guards the comparison above: it would also hold if both sides fell back to the core's
        // default.
        EXPECT_NE(registered, ZPChatCellHeights::imageCellHeight(m));
    }
}

TEST_F(ImageCellTest, APageReadByTheStoreCarriesThePictureStickerAndVideoHeights) {
    // No cell is shown in this test, so the addresses serve only as stored text; the sizes and
    // types are what matter.
    storeMedia("pg1", Msg::kTypeImage, true, "http://127.0.0.1:9/a.png", "", 1000, 750);
    storeMedia("pg2", Msg::kTypeImage, false, "http://127.0.0.1:9/b.png", "", 750, 1000);
    storeMedia("pg3", Msg::kTypeGif, false, "gif_02.gif");
    storeMedia("pg4", Msg::kTypeVideo, true, "http://127.0.0.1:9/v.mp4", "", 720, 1280);
    storeMedia("pg5", Msg::kTypeAudio, false, "http://127.0.0.1:9/w.mp4", "", 1280, 720);
    // storeMedia inserts the row without a read-once value, so the column is written afterwards
    // and before the page is fetched.
    writeColumn("pg2", "isReadDel", 2);
    auto page = Msg::sharedInstance()->fetchMessageListWithUser(kFriend, 0, 20, 0);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->size(), 5u);
    for (const auto& m : *page) {
        SCOPED_TRACE(*m->messageId);
        const double h = std::strtod(m->chatMsgHeight.value_or("0").c_str(), nullptr);
        // A second copy of the same row, to compute the expected height independently of the
        // page's copy.
        auto fresh = Msg::sharedInstance()->getMsgWithMsgIdToUserId(*m->messageId, kFriend);
        ASSERT_NE(fresh, nullptr);
        // The time line is part of the height, so the page's decision about it is carried over;
        // without this the two heights could differ by the 40 points.
        fresh->isShowTime = m->isShowTime;
        // Clearing the cached text and setting the flag makes the class compute the height instead
        // of repeating the stored one.
        fresh->chatMsgHeight = "0";
        fresh->isNotUpdateHeight = true;
        double expected = 0;
        switch (fresh->typeValue()) {
        case Msg::kTypeImage: expected = QV_ZPImage_QVCell::getChatCellHeight(*fresh); break;
        case Msg::kTypeGif: expected = QV_ZPGif_QVCell::getChatCellHeight(*fresh); break;
        // The default takes both types drawn by the video class, pg4 and pg5.
        default: expected = QV_ZPVideo_QVCell::getChatCellHeight(*fresh); break;
        }
        EXPECT_DOUBLE_EQ(h, expected);
        EXPECT_NE(h, ZPChatCellHeights::imageCellHeight(*fresh));
        // And stored with the row.
        writeHeights();
        // Read after writeHeights, so that the column is compared once the page's heights have
        // been written out.
        const platform::SqlValue storedValue = column(*m->messageId, "chatMsgHeight");
        // get_if answers null when the column holds anything but text, and the assertion stops the
        // test before the pointer is used.
        const auto* storedText = std::get_if<std::string>(&storedValue);
        ASSERT_NE(storedText, nullptr);
        EXPECT_EQ(std::strtod(storedText->c_str(), nullptr), h);
    }
    // The burn row is the taller one.
    const auto byId = [&](const std::string& id) {
        // An id that is not on the page gives 0, which makes the difference below fail instead of
        // crashing.
        for (const auto& m : *page)
            if (m->messageId == id) return std::strtod(m->chatMsgHeight->c_str(), nullptr);
        return 0.0;
    };
    // 195 - 165. This holds only while both rows agree about the time line, whose 40 points would
    // otherwise enter the difference; both messages are stored with a send time 60 seconds before
    // the clock.
    EXPECT_DOUBLE_EQ(byId("pg2") - byId("pg1"), 30);
}

TEST_F(ImageCellTest, AGifAddressPlaysThroughTheStickerCacheTheSameBytesElsewhereLoadAsAStill) {
    const std::string gif = stickerBytes();
    ASSERT_FALSE(gif.empty());
    // The two addresses differ only in the ending, so any difference in behaviour comes from the
    // address and not from the bytes or the content type.
    const std::string animatedUrl = serve("/media/wave.gif", gif, "image/gif");
    const std::string stillUrl = serve("/media/wave", gif, "image/gif");
    auto animated = storeMedia("g1", Msg::kTypeImage, true, animatedUrl);
    auto still = storeMedia("g2", Msg::kTypeImage, false, stillUrl);
    show({animated, still});

    auto first = imageCell(0);
    auto second = imageCell(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A 120 x 120 picture: m = 125, so my bubble is 135 wide, the received
    // one 130.
    ASSERT_TRUE(waitForPicture(first, 135));
    ASSERT_TRUE(waitForPicture(second, 130));

    ASSERT_TRUE(first->chatImage->image());
    // More than one frame shows that the animation was decoded; isAnimating shows that it was also
    // started.
    EXPECT_GT(first->chatImage->image()->frames().size(), 1u);
    EXPECT_TRUE(first->chatImage->isAnimating());
    EXPECT_TRUE(platform::FileSystem::exists(ZPAnimatedImageLoader::cachePathForURL(animatedUrl)));

    ASSERT_TRUE(second->chatImage->image());
    EXPECT_FALSE(second->chatImage->isAnimating());
    // A still load must leave no file in the sticker cache, even though its bytes are an
    // animation.
    EXPECT_FALSE(platform::FileSystem::exists(ZPAnimatedImageLoader::cachePathForURL(stillUrl)));
    EXPECT_EQ(media.requestsTo("/media/wave.gif").size(), 1u);
    EXPECT_EQ(media.requestsTo("/media/wave").size(), 1u);

    // Shown again: the animated picture comes from its cache file.
    show({animated});
    ASSERT_TRUE(waitForPicture(imageCell(0), 135));
    // Still one request in total: the second showing did not go back to the server.
    EXPECT_EQ(media.requestsTo("/media/wave.gif").size(), 1u);
}

TEST_F(ImageCellTest, MyLocalPictureIsShownFromItsFileAndAFailedLoadKeepsThePlaceholder) {
    const std::string file = platform::AppPaths::home() + "/mine.png";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(
        file, pictureBytes({1000, 750}, platform::Color::redColor(), platform::Color::blueColor())));
    // The content is empty and only the file name is set, so the cell has nothing but the local
    // file to show.
    auto mine = storeMedia("f1", Msg::kTypeImage, true, "", file);
    auto broken = storeMedia("f2", Msg::kTypeImage, false, media.url("/missing.png"));
    show({mine, broken});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->pictureSource(), "file://" + file);
    ASSERT_TRUE(waitForPicture(cell, 176.66667));
    // The bubble shrinks the picture to 166.67 points, but the image keeps its full 1000 pixels.
    EXPECT_EQ(cell->chatImage->image()->pixelWidth(), 1000);

    // The missing picture: the placeholder's own size once the library
    // gives up.
    auto failed = imageCell(1);
    // The library asks a second time before it gives up, so the wait is for two requests; settle
    // then lets the final failure reach the cell.
    ASSERT_TRUE(runUntil([&] { return media.requestsTo("/missing.png").size() >= 2; }));
    settle();
    EXPECT_EQ(failed->chatImage->image(), QV_SkinManage::imageNamed(QV_ZPImage_QVCell::kPlaceholderImage));
    // 125 + 10, the height of a received bubble for any picture shape.
    EXPECT_NEAR(failed->bubbleBg->frame().height(), 135, kImageCellTolerance);
}

TEST_F(ImageCellTest, UploadPercentageFollowsThisMessageOnlyAndHidesWhenSent) {
    auto m = storeMedia("u1", Msg::kTypeImage, true, "");
    // storeMedia marks the message as sent, so it is put back to waiting in memory before it is
    // shown.
    m->isSend = 0;
    m->isShowWait = true;
    show({m});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->imageProgress->isHidden());

    postUploadProgress("u1", 0.427);
    EXPECT_FALSE(cell->imageProgress->isHidden());
    // 42.7 is cut off, not rounded to 43.
    EXPECT_EQ(cell->imageProgress->text(), "42%");
    postUploadProgress("other", 0.8);
    // Reports go out to every listener, so the cell has to compare the message id; without that
    // this would read 80%.
    EXPECT_EQ(cell->imageProgress->text(), "42%");
    postUploadProgress("u1", 1.0);
    // A finished upload is not yet a delivered message, so the text stops at 99% until the sending
    // is reported.
    EXPECT_EQ(cell->imageProgress->text(), "99%");
    postUploadProgress("other", 0.1);
    EXPECT_EQ(cell->imageProgress->text(), "99%");

    // Sent: the base reports it and the ring goes.
    m->isSend = 1;
    cell->drawIsSend();
    EXPECT_TRUE(cell->imageProgress->isHidden());
    EXPECT_EQ(cell->imageProgress->text(), "100%");
}

TEST_F(ImageCellTest, TheRingGoesWhenTheReadReceiptComesFirstAndALateReportBringsItNotBack) {
    auto m = storeMedia("u2", Msg::kTypeImage, true, "");
    m->isSend = 0;
    m->isShowWait = true;
    show({m});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    postUploadProgress("u2", 1.0);
    EXPECT_EQ(cell->imageProgress->text(), "99%");

    // The partner reads it before the delivery is drawn: read and sent at once.
    m->isRead = 1;
    m->isSend = 1;
    cell->drawIsRead();
    cell->drawIsSend();
    EXPECT_TRUE(cell->imageProgress->isHidden());

    // The uploader's last report, heard after the sending, shows nothing.
    postUploadProgress("u2", 1.0);
    EXPECT_TRUE(cell->imageProgress->isHidden());
}

TEST_F(ImageCellTest, AReusedCellNeverShowsThePreviousMessagesPicture) {
    // The first message's picture comes late; the cell shows another
    // message by then.
    TestReply late;
    late.body = stickerBytes();
    late.contentType = "image/gif";
    // Long enough for the second message to be shown in the same cell before the first answer
    // arrives.
    late.delaySeconds = 0.5;
    media.reply("GET", "/slow/first.gif", late);
    const std::string redUrl =
        serve("/fast/second.png", pictureBytes({400, 300}, platform::Color::redColor(), platform::Color::redColor()));
    auto first = storeMedia("r1", Msg::kTypeImage, false, media.url("/slow/first.gif"));
    auto second = storeMedia("r2", Msg::kTypeImage, false, redUrl);
    show({first});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    show({second});
    // If the table had made a new cell, the late picture could not reach this one and the checks
    // below would prove nothing.
    ASSERT_EQ(imageCell(0), cell) << "the row's cell was not reused";

    // 400 x 300: m = 166.67, the received bubble 171.67 wide.
    ASSERT_TRUE(waitForPicture(cell, 171.66667));
    // The late picture has arrived (and been cached) meanwhile...
    ASSERT_TRUE(runUntil(
        [&] { return platform::FileSystem::exists(ZPAnimatedImageLoader::cachePathForURL(media.url("/slow/first.gif"))); }));
    settle();
    // ...and was dropped.
    ASSERT_TRUE(cell->chatImage->image());
    EXPECT_TRUE(cell->chatImage->image()->frames().empty());
    // The served picture is 400 pixels wide and the late sticker 120, and the sticker would also
    // have made the bubble 130 wide.
    EXPECT_EQ(cell->chatImage->image()->pixelWidth(), 400);
    EXPECT_FALSE(cell->chatImage->isAnimating());
    EXPECT_NEAR(cell->bubbleBg->frame().width(), 171.66667, kImageCellTolerance);
    const PixelProbe probe(window->snapshot());
    const platform::Rect bubble = cell->bubbleBg->frameInWindow();
    EXPECT_TRUE(imageCellRed(probe.at({bubble.midX(), bubble.midY()})));
}

TEST_F(ImageCellTest, TheBrowsersCloseIsObservedOncePerCellAndATapOpensTheViewer) {
    // Counted first because other observers may already be registered; only the increase matters.
    const size_t before = platform::NotificationCenter::defaultCenter().observerCount(zpchatcells::kImageDidTouchEndNotification);
    auto m = storeMedia("t1", Msg::kTypeImage, false, "");
    m->isReadDel = 2;
    m->isRead = 0;
    writeColumn("t1", "isReadDel", 2);
    writeColumn("t1", "isRead", 0);
    // Showing the message again must not register the cell again, or one close would be handled
    // several times.
    for (int i = 0; i < 3; ++i) show({m});
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(zpchatcells::kImageDidTouchEndNotification),
              before + 1);
    // The close of the browser changes nothing on the cell.
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    platform::post(zpchatcells::kImageDidTouchEndNotification, m);
    EXPECT_TRUE(host->readDeleCalls.empty());

    // A tap: the viewer at this row, and a received read-once picture sends
    // its one receipt.
    NotificationRecorder taps{zpchatcells::kImageNotification};
    const auto receipts = [&] {
        auto rs = db()->executeQuery("SELECT COUNT(*) FROM " + Msg::quotedMsgTableName(kFriend) + " WHERE type=?",
                                     Msg::kTypeReadReceipt);
        // -1 tells a query without a result row from a count of zero.
        return rs.next() ? rs.int64ForColumn(0) : -1;
    };
    const int64_t receiptsBefore = receipts();
    cell->didTouch(*cell->bubbleBg);
    ASSERT_EQ(taps.objects.size(), 1u);
    // The notification carries the row number and not the message.
    EXPECT_EQ(taps.objects[0], 0);
    EXPECT_EQ(receipts(), receiptsBefore + 1);
    EXPECT_DOUBLE_EQ(cell->chatImage->alpha(), 1);
}

TEST_F(ImageCellTest, AReceivedReadOncePictureCountsFromItsReadAndLeavesWithOneNotice) {
    // Created before the rows are shown, so that a notice posted too early would be recorded too.
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto keep = storeMedia("keep", Msg::kTypeImage, true, "");
    auto burn = storeMedia("b1", Msg::kTypeImage, false, "");
    burn->isReadDel = 1; // 5 s
    burn->isRead = 0;
    writeColumn("b1", "isReadDel", 1);
    writeColumn("b1", "isRead", 0);
    show({keep, burn});
    auto cell = imageCell(1);
    ASSERT_NE(cell, nullptr);
    // Not read yet: no countdown, however long it shows.
    step(10);
    EXPECT_TRUE(burns.objects.empty());
    EXPECT_EQ(cell->timerTotal, 0);

    // Read (the receipt's acknowledgement): 5 s from now.
    burn->isRead = 1;
    // The redraw after the read flag is what starts the count; changing the flag alone tells the
    // cell nothing.
    cell->drawIsRead();
    EXPECT_EQ(cell->timerTotal, 5);
    // Stops one second short of the end, so that the next step pins the notice to the fifth
    // second.
    step(4);
    EXPECT_TRUE(burns.objects.empty());
    step(1);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_EQ(burns.objects[0], burn);
    // The stored row is already gone when the notice is out, while the bubble is still fading.
    EXPECT_FALSE(stored("b1"));
    // The picture fades, then the row leaves; the views are opaque again.
    step(0.6);
    EXPECT_EQ(host->messages, std::vector<MsgRef>{keep});
    EXPECT_EQ(host->readDeleCalls.size(), 1u);
    // The cell can be reused, so a fade left at zero would hide the next message's picture.
    EXPECT_DOUBLE_EQ(cell->chatImage->alpha(), 1);
    // Long past the end, to catch a timer that keeps running and posts a second notice.
    step(30);
    EXPECT_EQ(burns.objects.size(), 1u);
    EXPECT_TRUE(stored("keep"));
}

TEST_F(ImageCellTest, MyReadOncePictureCountsFromItsSending) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto burn = storeMedia("b2", Msg::kTypeImage, true, "");
    burn->isReadDel = 2; // 10 s
    // 4 of the 10 seconds have passed when the row is first shown, so the count must start at 6.
    // Only the object in memory is changed, and that is what the cell is given.
    burn->timeSend = clock->wallNow() - 4;
    writeColumn("b2", "isReadDel", 2);
    show({burn});
    auto cell = imageCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->timerIndex, 6);
    EXPECT_FALSE(cell->burnImage->isHidden());
    step(6);
    EXPECT_EQ(burns.objects.size(), 1u);
    step(0.6);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_FALSE(stored("b2"));
}

TEST_F(ImageCellTest, SnapshotsShowThePictureInsideBothBubbles) {
    const std::string left = serve("/snap/received.png",
                                   pictureBytes({1000, 750}, platform::Color::redColor(), platform::Color::blueColor()));
    const std::string right = serve("/snap/mine.png",
                                    pictureBytes({750, 1000}, platform::Color::greenColor(), platform::Color::greenColor()));
    auto received = storeMedia("s1", Msg::kTypeImage, false, left);
    auto mine = storeMedia("s2", Msg::kTypeImage, true, right);
    show({received, mine});
    ASSERT_TRUE(waitForPicture(imageCell(0), 171.66667));
    ASSERT_TRUE(waitForPicture(imageCell(1), 103.75));
    EXPECT_FALSE(driver->writeSnapshot("pictures").empty());
    // Taken after both waits, so the probe sees the loaded pictures and not the placeholders.
    const PixelProbe probe(window->snapshot());

    const platform::Rect theirs = imageCell(0)->bubbleBg->frameInWindow();
    // The picture changes colour at its middle, so 0.3 and 0.75 of the width fall clearly in the
    // red and the blue half.
    EXPECT_TRUE(imageCellRed(probe.at({theirs.x() + theirs.width() * 0.3, theirs.midY()})))
        << PixelProbe::describe(probe.at({theirs.x() + theirs.width() * 0.3, theirs.midY()}));
    EXPECT_TRUE(imageCellBlue(probe.at({theirs.x() + theirs.width() * 0.75, theirs.midY()})));
    const platform::Rect own = imageCell(1)->bubbleBg->frameInWindow();
    // The bubble is 103.75 x 131, about 13590 square points; the inset area holds about 9300 of
    // them, so roughly three quarters of it must be green to pass half of the whole.
    EXPECT_GT(probe.count(own.inset(10, 10), imageCellGreen), static_cast<int>(own.width() * own.height() * 0.5));
    // Nothing of the pictures outside their bubbles.
    EXPECT_EQ(probe.count(platform::Rect(0, theirs.y(), theirs.x() - 2, theirs.height()), imageCellRed), 0);
    // The received bubble's outline: its tail side's top corner is clipped.
    EXPECT_FALSE(imageCellRed(probe.at({theirs.x() + 0.5, theirs.maxY() - 0.5})));
}
