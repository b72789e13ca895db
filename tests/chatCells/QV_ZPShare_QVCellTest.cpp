// The share bubble: row heights by side, group and time line, the frames
// and texts from objectId, the picture falling back to the app icon, the
// tap and the dot, and a snapshot.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "QV_ZPImageView.h"
#include "QV_ZPShare_QVCell.h"

namespace {

using platform::Rect;

// Frames computed from the insets' fractions, to a hundredth of a point.
::testing::AssertionResult shareCellNear(const Rect& got, const Rect& want) {
    // Margins such as 239 / 32.25 are not exact in a double, so a difference under 0.01 in each of
    // the four numbers counts as equal.
    const auto close = [](double a, double b) { return std::abs(a - b) < 0.01; };
    if (close(got.x(), want.x()) && close(got.y(), want.y()) && close(got.width(), want.width()) &&
        close(got.height(), want.height()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x() << ", " << got.y() << ", " << got.width() << ", "
                                         << got.height() << ") is not (" << want.x() << ", " << want.y() << ", "
                                         << want.width() << ", " << want.height() << ")";
}

class ShareCellTest : public ChatCardCellTest {
protected:
    // The tests rely on three states of imageUrl: nullopt leaves the key out and the cell falls
    // back to the app icon, an empty string writes the key and the picture stays blank, and an
    // address is loaded.
    static std::string share(const std::string& title, const std::optional<std::string>& imageUrl,
                             const std::string& appIcon = "") {
        nlohmann::json j = {{"title", title}, {"subTitle", "What was shared, in a few words"}, {"appIcon", appIcon},
                            {"appName", "Notes"}, {"url", "notes://item/1"}, {"downloadUrl", "https://example.com/notes"}};
        if (imageUrl) j["imageUrl"] = *imageUrl;
        return j.dump();
    }
};

TEST_F(ShareCellTest, RowHeightsBySideGroupAndTimeLine) {
    struct Case {
        bool mine;
        bool group;
        bool time;
        double height;
    };
    const Case cases[] = {{true, false, false, 145}, {false, false, false, 145}, {true, true, false, 145},
                          {false, true, false, 165}, {false, true, true, 205},   {false, false, true, 185}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mine " << c.mine << " group " << c.group << " time " << c.time);
        EXPECT_DOUBLE_EQ(rowHeight(Msg::kTypeShareLink, c.mine, c.group, c.time), c.height);
    }
}

TEST_F(ShareCellTest, FramesAndTextsOfBothSides) {
    auto mine = storeKind("s1", Msg::kTypeShareLink, true, "", share("Shopping list", std::nullopt));
    auto theirs = storeKind("s2", Msg::kTypeShareLink, false, "", share("Recipe", std::string("")));
    show({mine, theirs});
    auto own = cellAt<QV_ZPShare_QVCell>(0);
    auto received = cellAt<QV_ZPShare_QVCell>(1);
    ASSERT_TRUE(own && received);
    // The bubbles mirror each other on a screen 375 wide: mine ends at 60 + 259 = 319, which
    // leaves 56 on the right, and theirs starts at 56.
    EXPECT_EQ(own->bubbleBg->frame(), Rect(60, 10, 259, 125));
    EXPECT_EQ(received->bubbleBg->frame(), Rect(56, 10, 259, 125));
    // The left margin is a fraction of the text width, 375 - 136 = 239: about 7.41 in my bubble
    // and 13.90 in theirs. In a bubble 259 wide that leaves about 12.59 and 6.10 on the right.
    const double mOwn = (375 - 136) / 32.25, mTheirs = (375 - 136) / 17.2;
    EXPECT_TRUE(shareCellNear(own->title->frame(), Rect(mOwn, 10, 239, 20)));
    EXPECT_TRUE(shareCellNear(received->title->frame(), Rect(mTheirs, 10, 239, 20)));
    // The summary gives up 60 of the title's 239: 179 of text, a gap of 5, the 50 wide picture,
    // and 5 left over.
    EXPECT_TRUE(shareCellNear(own->subTitle->frame(), Rect(mOwn, 35, 179, 55)));
    EXPECT_TRUE(shareCellNear(own->shareImage->frame(), Rect(mOwn + 179 + 5, 35, 50, 50)));
    // The footer runs from the line at 95 to the bubble's end at 125. The icon is centred in those
    // 30 points: 95 + (30 - 15) / 2 = 102.5.
    EXPECT_EQ(own->lineView->frame(), Rect(0, 95, 259, 0.5));
    EXPECT_TRUE(shareCellNear(own->skIcon->frame(), Rect(mOwn, 102.5, 15, 15)));
    EXPECT_EQ(own->skLabel->frame(), Rect(30, 95, 200, 30));
    EXPECT_EQ(own->title->text(), "Shopping list");
    EXPECT_EQ(own->subTitle->text(), "What was shared, in a few words");
    EXPECT_EQ(own->skLabel->text(), "Notes");
    EXPECT_EQ(own->title->numberOfLines(), 2);
    EXPECT_EQ(own->subTitle->numberOfLines(), 3);
    // The app icon's placeholder without an icon address.
    EXPECT_TRUE(own->skIcon->image());
    // An empty "imageUrl" is still the share's picture: none, the grey shows.
    EXPECT_FALSE(received->shareImage->image());
    // Nothing has been tapped yet, so the received row still shows its dot.
    ASSERT_TRUE(received->readImage);
    EXPECT_FALSE(received->readImage->isHidden());
}

TEST_F(ShareCellTest, WithoutImageUrlThePictureIsTheAppIcon) {
    const std::string icon = servePicture("/icon.png", {60, 60}, platform::Color::fromRgb(0x8A2BE2));
    auto m = storeKind("i1", Msg::kTypeShareLink, false, "", share("From Notes", std::nullopt, icon));
    show({m});
    auto cell = cellAt<QV_ZPShare_QVCell>(0);
    const auto violet = platform::Color::fromRgb(0x8A2BE2);
    // The picture arrives some time after show, so the window is drawn again until both centres
    // turn violet: one address has to fill the large picture and the small footer icon.
    ASSERT_TRUE(runUntil([&] {
        const PixelProbe p(window->snapshot());
        const Rect pic = inWindow(cell->shareImage), badge = inWindow(cell->skIcon);
        return PixelProbe::near(p.at({pic.midX(), pic.midY()}), violet) && PixelProbe::near(p.at({badge.midX(), badge.midY()}), violet);
    }));
    EXPECT_FALSE(driver->writeSnapshot("share-app-icon").empty());
}

TEST_F(ShareCellTest, ATapPostsTheMessageAndHidesTheGroupDot) {
    // A fatal assertion inside a helper leaves just that helper; the wrapper makes it end the test
    // too, which can't go on without the room.
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto theirs = storeKind("t1", Msg::kTypeShareLink, false, "", share("Tap", std::nullopt), std::nullopt, std::nullopt, kCardRoom);
    show({theirs});
    // 145 + 20 for a received group message. The bubble moves down by 10 of those 20, from 10 to
    // 20.
    EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 0}).height(), 165);
    auto cell = cellAt<QV_ZPShare_QVCell>(0);
    EXPECT_DOUBLE_EQ(cell->bubbleBg->frame().y(), 20);
    NotificationRecorder taps(zpchatcells::kShareNotification);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    step(0.1);
    // Fatal, since objects[0] would read past the end of an empty list.
    ASSERT_EQ(taps.count, 1);
    EXPECT_EQ(taps.objects[0], theirs);
    EXPECT_TRUE(cell->readImage->isHidden());
}

TEST_F(ShareCellTest, SnapshotOfBothSides) {
    const std::string pic = servePicture("/shared.png", {100, 100}, platform::Color::fromRgb(0x20B2AA));
    auto mine = storeKind("s1", Msg::kTypeShareLink, true, "", share("Shopping list", pic));
    auto theirs = storeKind("s2", Msg::kTypeShareLink, false, "", share("Recipe", pic));
    show({mine, theirs});
    const auto teal = platform::Color::fromRgb(0x20B2AA);
    // Both rows must show teal in the same snapshot; a row that does not yet sends the wait round
    // again.
    ASSERT_TRUE(runUntil([&] {
        const PixelProbe p(window->snapshot());
        for (int row = 0; row < 2; ++row) {
            const Rect r = inWindow(cellAt<QV_ZPShare_QVCell>(row)->shareImage);
            if (!PixelProbe::near(p.at({r.midX(), r.midY()}), teal)) return false;
        }
        return true;
    }));
    EXPECT_FALSE(driver->writeSnapshot("share-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPShare_QVCell>(row);
        // White is the background here, so empty bounds would mean that no text was drawn.
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->title), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->skLabel), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
        const Rect line = inWindow(cell->lineView);
        // The line is 0.5 high, so the sample is taken 0.25 down, in its middle.
        EXPECT_TRUE(PixelProbe::near(probe.at({line.midX(), line.y() + 0.25}), platform::Color::fromRgb(0xE3E3E3), 0.05))
            << PixelProbe::describe(probe.at({line.midX(), line.y() + 0.25}));
        // The app logo (the placeholder) is drawn in its slot.
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->skIcon), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
    }
}

} // namespace
