// The link bubble: its size at 375 points (131 high, a 100-point picture),
// the caption and its clearing in a reused cell, the picture cropped to its
// frame once loaded over loopback, the unread dot and the tap's receipt
// and notification, and snapshots.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "QV_ZPImageView.h"
#include "QV_ZPLink_QVCell.h"

namespace {

using platform::Rect;

// Builds link messages as the JSON text a link bubble reads its picture, address and caption from.
// The tests store such messages, show them, and then check frames, captions, pixels and the
// effects of a tap.
class LinkCellTest : public ChatCardCellTest {
protected:
    static std::string link(const std::optional<std::string>& title, const std::string& img = "") {
        nlohmann::json j = {{"img", img}, {"url", "https://example.com/page"}};
        // Without a title the key is left out altogether, which is a different input from an empty
        // title; "img" is present in both cases, possibly empty.
        if (title) j["title"] = *title;
        return j.dump();
    }
};

TEST_F(LinkCellTest, SizesAndHeightsAt375) {
    auto theirs = storeKind("l1", Msg::kTypeLink, false, link("A page"));
    auto mine = storeKind("l2", Msg::kTypeLink, true, link("My page"));
    // Only my row gets the time line, so the two rows also show what it changes.
    mine->isShowTime = true;
    show({theirs, mine});
    auto received = cellAt<QV_ZPLink_QVCell>(0);
    auto own = cellAt<QV_ZPLink_QVCell>(1);
    ASSERT_TRUE(received && own);
    EXPECT_EQ(received->bubbleBg->frame(), Rect(44, 10, 259, 131));
    // The two sides mirror each other: 375 - 44 - 259 = 72. The time line moves the bubble from 10
    // down to 50.
    EXPECT_EQ(own->bubbleBg->frame(), Rect(72, 50, 259, 131));
    EXPECT_EQ(received->headImageView->frame(), Rect(0, 0, 259, 100));
    // The caption starts where the picture ends and is inset by 5 on both sides, 259 - 10 = 249.
    // Picture, caption and the 6 points left below it make up the 131.
    EXPECT_EQ(received->nameLabel->frame(), Rect(5, 100, 249, 25));
    EXPECT_EQ(received->nameLabel->text(), "[" + localized("ZPLink") + "] A page");
    EXPECT_DOUBLE_EQ(std::stod(*theirs->chatMsgHeight), 165);
    // The time line adds 20 to the row although it moves the bubble by 40; the bubble then ends at
    // 50 + 131 = 181, still inside the 185.
    EXPECT_DOUBLE_EQ(std::stod(*mine->chatMsgHeight), 185);
    EXPECT_DOUBLE_EQ(rowHeight(Msg::kTypeLink, false, true, true), 205);
    EXPECT_DOUBLE_EQ(rowHeight(Msg::kTypeLink, true, true, false), 165);
}

TEST_F(LinkCellTest, AReusedCellWithAnEmptyOrMissingTitleShowsABlankCaption) {
    auto titled = storeKind("r1", Msg::kTypeLink, false, link("First"));
    auto emptyTitle = storeKind("r2", Msg::kTypeLink, false, link(std::string("")));
    auto noTitle = storeKind("r3", Msg::kTypeLink, false, link(std::nullopt));
    // This content is not JSON at all, so neither a title nor a picture can be read from it.
    auto bad = storeKind("r4", Msg::kTypeLink, false, "<html>");
    auto cell = QV_ZPBaseChat_QVCell::make<QV_ZPLink_QVCell>("QV_ZPLink_QVCell");
    for (const auto& next : {emptyTitle, noTitle, bad}) {
        SCOPED_TRACE(*next->messageId);
        // Each round first fills the caption again, so a cell that merely skips a missing title
        // would still show "First" and fail.
        cell->msg = titled;
        cell->setCellData();
        ASSERT_EQ(cell->nameLabel->text(), "[" + localized("ZPLink") + "] First");
        cell->msg = next;
        cell->setCellData();
        EXPECT_EQ(cell->nameLabel->text(), "");
        // Without "img" the placeholder shows.
        EXPECT_TRUE(cell->headImageView->image());
    }
    // Through the table too: the same cell, dequeued again for the next row.
    show({titled});
    auto shown = cellAt<QV_ZPLink_QVCell>(0);
    // Replacing the messages and reloading keeps the table, which gives it the chance to hand out
    // the same cell.
    host->messages = {noTitle};
    host->reload();
    auto again = cellAt<QV_ZPLink_QVCell>(0);
    // Without the same cell the blank caption would say nothing about clearing.
    EXPECT_EQ(again, shown);
    EXPECT_EQ(again->nameLabel->text(), "");
    EXPECT_FALSE(driver->writeSnapshot("link-blank-caption").empty());
    const PixelProbe probe(window->snapshot());
    // Reads the drawn pixels as well as the text: nothing but white may remain where the caption
    // was.
    EXPECT_TRUE(probe.inkBounds(inWindow(again->nameLabel), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
}

TEST_F(LinkCellTest, TheLoadedPictureIsCroppedToItsFrame) {
    // A tall picture: red top half, blue bottom half. Cropped to the wide
    // frame's shape, its middle band fills the frame: both colours show,
    // each over the full width, neither squashed into the other's half.
    platform::Canvas canvas({100, 400}, 1);
    canvas.fillRect(Rect(0, 0, 100, 200), platform::Color::fromRgb(0xFF0000));
    canvas.fillRect(Rect(0, 200, 100, 200), platform::Color::fromRgb(0x0000FF));
    TestReply reply;
    reply.body = canvas.makeImage()->pngData();
    reply.contentType = "image/png";
    http.reply("GET", "/tall.png", reply);
    auto m = storeKind("c1", Msg::kTypeLink, false, link("Tall", http.url("/tall.png")));
    show({m});
    auto cell = cellAt<QV_ZPLink_QVCell>(0);
    ASSERT_TRUE(runUntil([&] {
        auto image = cell->headImageView->image();
        // A height of 300 is three times the frame's 100 points and differs from the served 400,
        // so it marks the cropped picture and not the raw one.
        return image && image->size().height == 300;
    }));
    const auto image = cell->headImageView->image();
    // 2.59 * 300 = 777, the shape of the frame; the tolerance of 1 covers rounding to whole
    // pixels. From the 100 x 400 source this is a band about 38.6 high around the colour change at
    // 200.
    EXPECT_NEAR(image->size().width, 259.0 / 100 * 300, 1);
    const PixelProbe probe(window->snapshot());
    const Rect pic = inWindow(cell->headImageView);
    // The colours meet at half of the frame's height, so 20 points from the top must be red and 20
    // from the bottom blue. Opposite corners also show that the picture reaches across the frame.
    EXPECT_TRUE(PixelProbe::near(probe.at({pic.x() + 20, pic.y() + 20}), platform::Color::fromRgb(0xFF0000)));
    EXPECT_TRUE(PixelProbe::near(probe.at({pic.maxX() - 20, pic.maxY() - 20}), platform::Color::fromRgb(0x0000FF)));
}

TEST_F(LinkCellTest, ATapSendsTheReceiptHidesTheGroupDotAndPostsTheMessage) {
    // A fatal failure inside the helper only leaves the helper; the macro stops the test as well,
    // so it does not go on without the room.
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto theirs = storeKind("t1", Msg::kTypeLink, false, link("Group page"), std::nullopt, std::nullopt, std::nullopt, kCardRoom);
    show({theirs});
    auto cell = cellAt<QV_ZPLink_QVCell>(0);
    ASSERT_TRUE(cell->readImage);
    EXPECT_FALSE(cell->readImage->isHidden());
    // The dot sits 2 points right of the bubble, and half of its 8 points above the bubble's
    // middle centres it vertically.
    EXPECT_EQ(cell->readImage->frame(), Rect(cell->bubbleBg->frame().maxX() + 2, cell->bubbleBg->frame().midY() - 4, 8, 8));
    // Must exist before the tap, or the notification would go unrecorded.
    NotificationRecorder taps(zpchatcells::kSystemLinkNotification);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    step(0.1);
    ASSERT_EQ(taps.count, 1);
    EXPECT_EQ(taps.objects[0], theirs);
    EXPECT_TRUE(cell->readImage->isHidden());
    // Read from the room's table, where the message was stored, so the read state is kept and not
    // only drawn.
    EXPECT_EQ(column("t1", "isRead", kCardRoom), platform::SqlValue(int64_t{1}));
}

TEST_F(LinkCellTest, SnapshotOfBothSidesShowsPictureAndCaption) {
    const std::string url = servePicture("/link.png", {300, 200}, platform::Color::fromRgb(0xFF8C00));
    auto theirs = storeKind("s1", Msg::kTypeLink, false, link("A page", url));
    auto mine = storeKind("s2", Msg::kTypeLink, true, link("My page"));
    show({theirs, mine});
    auto received = cellAt<QV_ZPLink_QVCell>(0);
    const auto orange = platform::Color::fromRgb(0xFF8C00);
    // Waits for the drawn pixel instead of the image object, so a picture that is loaded but not
    // yet on screen does not end the wait.
    ASSERT_TRUE(runUntil([&] {
        const PixelProbe p(window->snapshot());
        const Rect pic = inWindow(received->headImageView);
        return PixelProbe::near(p.at({pic.midX(), pic.midY()}), orange);
    }));
    EXPECT_FALSE(driver->writeSnapshot("link-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPLink_QVCell>(row);
        const Rect caption = inWindow(cell->nameLabel);
        EXPECT_FALSE(probe.inkBounds(caption, platform::Color::fromRgb(0xFFFFFF)).isEmpty());
        // White under the caption's text, inside the card.
        EXPECT_TRUE(PixelProbe::near(probe.at({caption.midX(), caption.maxY() + 3}), platform::Color::fromRgb(0xFFFFFF)))
            << PixelProbe::describe(probe.at({caption.midX(), caption.maxY() + 3}));
    }
    const Rect dot = inWindow(received->readImage);
    // Only the red channel is checked, which is enough to tell the dot from a dark or missing one
    // but not from white.
    EXPECT_GT(probe.at({dot.midX(), dot.midY()}).red, 0.8);
    // My link without a picture: the grey placeholder.
    const Rect ownPic = inWindow(cellAt<QV_ZPLink_QVCell>(1)->headImageView);
    // Probed 10 points in from the corner, with a tolerance of 0.04 around the placeholder's grey.
    EXPECT_TRUE(PixelProbe::near(probe.at({ownPic.x() + 10, ownPic.y() + 10}), platform::Color::fromRgb(0xE4E6EA), 0.04))
        << PixelProbe::describe(probe.at({ownPic.x() + 10, ownPic.y() + 10}));
}

} // namespace
