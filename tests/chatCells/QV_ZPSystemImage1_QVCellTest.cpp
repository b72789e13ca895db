// The single-article bubble: the stacked layout under a title of measured
// height, its growth when title and summary wrap, the row height, the tap,
// bad content, and a snapshot with the article's picture loaded over
// loopback.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "Font.h"
#include "QV_ZPSystemImage1_QVCell.h"
#include "TextLayout.h"

namespace {

using platform::Rect;

class SystemImage1CellTest : public ChatCardCellTest {
protected:
    // The default img is an empty address, for cards that keep the placeholder picture.
    static std::string article(const std::string& title, const std::string& sub, const std::string& img = "") {
        return nlohmann::json{{"title", title}, {"sub", sub}, {"img", img}, {"url", "https://example.com/a"}}.dump();
    }
    // Measures one line at the given font size, so the expected heights follow the platform's font
    // instead of fixed numbers. The width of 1000 keeps "Ag" from wrapping.
    static double line(double font) {
        return platform::TextLayout::measure("Ag", platform::Font::systemFont(font), 1000).height;
    }
};

TEST_F(SystemImage1CellTest, TheBubbleAndRowGrowWithWrappedTitleAndSummary) {
    const std::string longTitle = "A title long enough to wrap onto a second line of the card at this width";
    const std::string longSub = "A summary long enough to wrap onto a second line of the card, in grey text";
    auto shortOne = storeKind("a1", Msg::kTypeGraphic, false, article("Short", "Brief"));
    auto longOne = storeKind("a2", Msg::kTypeGraphic, true, article(longTitle, longSub));
    show({shortOne, longOne});
    auto small = cellAt<QV_ZPSystemImage1_QVCell>(0);
    auto big = cellAt<QV_ZPSystemImage1_QVCell>(1);
    ASSERT_TRUE(small && big);
    const double t1 = line(15), s1 = line(14);
    // One line each.
    EXPECT_NEAR(small->title->frame().height(), t1, 0.01);
    EXPECT_NEAR(small->subtitle->frame().height(), s1, 0.01);
    // The bubble is the two text heights plus 260.5: six gaps of 15, the 150 picture, and 20.5 for
    // the line and the read label. Both bubbles are 375 - 66 = 309 wide and mirrored: theirs
    // starts at 44 and ends 22 short of the right edge, mine the other way round.
    EXPECT_EQ(small->bubbleBg->frame(), Rect(44, 10, 375 - 66, t1 + s1 + 260.5));
    // The row adds 10 above and 10 below the bubble, hence 280.5. The height is kept as text and
    // is read here after show has had the rows measured.
    EXPECT_NEAR(std::stod(*shortOne->chatMsgHeight), t1 + s1 + 280.5, 0.01);
    // Two lines each: the bubble and the row grow by the extra lines.
    const double t2 = big->title->frame().height(), s2 = big->subtitle->frame().height();
    // Two wrapped lines need not measure exactly twice one line, so 2 points are allowed; a third
    // line would go well past that.
    EXPECT_NEAR(t2, 2 * t1, 2);
    EXPECT_NEAR(s2, 2 * s1, 2);
    EXPECT_EQ(big->bubbleBg->frame(), Rect(22, 10, 375 - 66, t2 + s2 + 260.5));
    // The fixed parts cancel out in the difference, which leaves just the extra lines of text.
    EXPECT_NEAR(std::stod(*longOne->chatMsgHeight) - std::stod(*shortOne->chatMsgHeight), (t2 - t1) + (s2 - s1), 0.01);
    // The stack: 15 between each, the read line and arrow 15 under the line.
    for (auto cell : {small, big}) {
        EXPECT_DOUBLE_EQ(cell->title->frame().y(), 15);
        EXPECT_DOUBLE_EQ(cell->imageV->frame().y(), cell->title->frame().maxY() + 15);
        EXPECT_DOUBLE_EQ(cell->imageV->frame().height(), 150);
        EXPECT_DOUBLE_EQ(cell->subtitle->frame().y(), cell->imageV->frame().maxY() + 15);
        EXPECT_DOUBLE_EQ(cell->lineView->frame().y(), cell->subtitle->frame().maxY() + 15);
        EXPECT_DOUBLE_EQ(cell->showAllLabel->frame().y(), cell->lineView->frame().maxY() + 15);
        EXPECT_DOUBLE_EQ(cell->showAllImageView->frame().y(), cell->lineView->frame().maxY() + 15);
        // This closes the stack: a part that grew without the bubble growing with it would eat
        // into the last 15.
        EXPECT_DOUBLE_EQ(cell->bubbleBg->frame().height() - cell->showAllLabel->frame().maxY(), 15);
        EXPECT_EQ(cell->showAllLabel->text(), localized("ZP_ReadPassage"));
        // The row holds the bubble.
        EXPECT_LE(cell->bubbleBg->frame().maxY(), std::stod(*cell->msg->chatMsgHeight));
    }
    EXPECT_EQ(big->title->text(), longTitle);
    EXPECT_EQ(big->subtitle->text(), longSub);
}

TEST_F(SystemImage1CellTest, TimeLineGroupAndBadContent) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto group = storeKind("g1", Msg::kTypeGraphic, false, article("T", "S"), std::nullopt, std::nullopt, std::nullopt, kCardRoom);
    // Set before show, because the time line changes the height that is measured and stored there.
    group->isShowTime = true;
    auto bad = storeKind("g2", Msg::kTypeGraphic, false, "{not json", std::nullopt, std::nullopt, std::nullopt, kCardRoom);
    show({group, bad});
    auto timed = cellAt<QV_ZPSystemImage1_QVCell>(0);
    auto broken = cellAt<QV_ZPSystemImage1_QVCell>(1);
    ASSERT_TRUE(timed && broken);
    EXPECT_DOUBLE_EQ(timed->bubbleBg->frame().y(), 60);
    // The time line adds 40 to the row: 280.5 + 40 = 320.5. The group adds nothing, as the broken
    // row in the same room stays at 280.5.
    EXPECT_NEAR(std::stod(*group->chatMsgHeight), line(15) + line(14) + 320.5, 0.01);
    // Bad JSON: empty texts, the placeholder picture, the smallest card.
    EXPECT_EQ(broken->title->text(), "");
    EXPECT_EQ(broken->subtitle->text(), "");
    EXPECT_TRUE(broken->imageV->image());
    // Empty texts take no height, so the fixed 260.5 is what remains, and the row is again 20
    // more.
    EXPECT_DOUBLE_EQ(broken->bubbleBg->frame().height(), 260.5);
    EXPECT_DOUBLE_EQ(std::stod(*bad->chatMsgHeight), 280.5);
}

TEST_F(SystemImage1CellTest, ATapPostsTheMessage) {
    auto m = storeKind("a1", Msg::kTypeGraphic, false, article("Tap me", "Sub"));
    show({m});
    NotificationRecorder taps(zpchatcells::kSystemImage1DidTouchNotification);
    EXPECT_TRUE(driver->tap(cellAt<QV_ZPSystemImage1_QVCell>(0)->bubbleBg));
    step(0.1);
    // Fatal, so that objects[0] is read when there is one.
    ASSERT_EQ(taps.count, 1);
    EXPECT_EQ(taps.objects[0], m);
}

TEST_F(SystemImage1CellTest, SnapshotShowsTheLoadedPictureInTheWhiteCard) {
    const std::string url = servePicture("/article1.png", {300, 150}, platform::Color::fromRgb(0x2E8B57));
    auto m = storeKind("a1", Msg::kTypeGraphic, false, article("Spring in the park", "Flowers everywhere", url));
    auto mine = storeKind("a2", Msg::kTypeGraphic, true, article("My article", "Written by me"));
    show({m, mine});
    auto cell = cellAt<QV_ZPSystemImage1_QVCell>(0);
    ASSERT_TRUE(cell);
    const auto green = platform::Color::fromRgb(0x2E8B57);
    // The picture loads after show. Layout is brought up to date on each pass, so that the frame
    // used for sampling matches the window as drawn.
    ASSERT_TRUE(runUntil([&] {
        window->layoutIfNeeded();
        const PixelProbe p(window->snapshot());
        const Rect pic = inWindow(cell->imageV);
        return PixelProbe::near(p.at({pic.midX(), pic.midY()}), green);
    }));
    EXPECT_FALSE(driver->writeSnapshot("article-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    // The picture begins one title line plus 30 below the card's top and is 150 high, so a point
    // 100 down lies level with it. White at 9 from the left shows that the picture stays clear of
    // the card's edge.
    const Rect card = inWindow(cell->bubbleBg);
    // White card round the picture; the title's and summary's ink.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 9, card.y() + 100}), platform::Color::fromRgb(0xFFFFFF)));
    EXPECT_FALSE(probe.inkBounds(inWindow(cell->title), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
    EXPECT_FALSE(probe.inkBounds(inWindow(cell->subtitle), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
    EXPECT_FALSE(probe.inkBounds(inWindow(cell->showAllImageView), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
    // My article without a picture shows the grey placeholder.
    auto own = cellAt<QV_ZPSystemImage1_QVCell>(1);
    const Rect ownPic = inWindow(own->imageV);
    // Sampled 5 in from the corner, so that the point lies inside the picture and not on its edge.
    EXPECT_TRUE(PixelProbe::near(probe.at({ownPic.x() + 5, ownPic.y() + 5}), platform::Color::fromRgb(0xE4E6EA), 0.04))
        << PixelProbe::describe(probe.at({ownPic.x() + 5, ownPic.y() + 5}));
}

} // namespace
