// The live room's gift banners on the manual clock: a combo's counts and
// its leaving, the 3-s memory of a finished combo, the two lanes and their
// queues, repeats for a banner still waiting or already leaving, a memory
// warning in the middle of a combo, and two banners on rendered pixels.

#include "Color.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "MemoryWarning.h"
#include "PixelProbe.h"
#include "PresentView.h"
#include "QV_AnimOperationManager.h"
#include "ShakeLabel.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::Color;
using platform::Rect;

namespace {

// Ten milliseconds of slack, added or taken away to put a check clearly on one side of a deadline,
// as in 3 - kEps and 3 + kEps for the memory of a combo.
constexpr double kEps = 0.01;
// From a gift to its first count: the queue's turn, then the slide.
constexpr double kArrive = PresentView::kSlideDuration + kEps;
// From the last bump to the banner's end.
constexpr double kLeave = PresentView::kHideAfterBump + PresentView::kHideDelay + PresentView::kHideDuration;

// The room's part: its view, 375 wide, where the banners go.
class GiftBannerTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        room = add(std::make_shared<platform::View>(window->bounds()));
        room->setBackgroundColor(Color::grayColor());
        manager = std::make_unique<QV_AnimOperationManager>();
    }
    // The manager goes first, while the window and the room it put its banners into are still
    // there.
    void TearDown() override {
        manager.reset();
        WidgetViewsTest::TearDown();
    }

    // Sends one gift. The key decides the combo and the lane; the sender's name is only shown, and
    // the gift is the same whatever the key. The room is set again on each call, so a test that
    // changed parentView gets it back.
    void give(const std::string& key, const std::string& sender = "Ann") {
        GiftModel model;
        model.name = sender;
        model.giftName = "Rose";
        model.headImage = platform::Image::solidColor(Color::redColor(), {40, 40});
        model.giftImage = platform::Image::solidColor(Color::blueColor(), {50, 50});
        manager->parentView = room;
        // The callback runs long after give has returned, so it holds its own copy of the key. It
        // comes once for each banner, not for each gift: three gifts in one combo leave a single
        // entry with count 3.
        manager->animWithUserID(key, model, [this, key](bool finished, int64_t count) {
            ended.push_back({key, count});
            // A banner that ends without having been shown fails here, so a test that expects such
            // an end passes its own callback.
            EXPECT_TRUE(finished);
        });
    }

    std::vector<std::shared_ptr<PresentView>> banners() const {
        std::vector<std::shared_ptr<PresentView>> found;
        for (const auto& view : room->subviews())
            if (auto banner = std::dynamic_pointer_cast<PresentView>(view)) found.push_back(banner);
        return found;
    }
    // The count the only banner on screen shows ("" without one).
    std::string shownCount() const {
        // The empty string can also mean a banner that has no count yet, so tests that must tell
        // the two apart check banners() as well.
        const auto all = banners();
        EXPECT_LE(all.size(), 1u);
        return all.empty() ? std::string() : all.front()->skLabel().text();
    }

    std::shared_ptr<platform::View> room;
    std::unique_ptr<QV_AnimOperationManager> manager;
    std::vector<std::pair<std::string, int64_t>> ended;
};

TEST_F(GiftBannerTest, RepeatsUnderTwoSecondsApartCountOneTwoThreeAndTheBannerLeavesFourSecondsAfterTheLast) {
    give("8_1");
    advance(kEps / 2);
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_EQ(shownCount(), "");
    // The slide has just begun: the banner starts half a screen to the left, at -187.5, and shows
    // no count until it has arrived.
    EXPECT_NEAR(banners().front()->presentationFrame().x(), -375.0 / 2, 5);
    advance(kArrive);
    EXPECT_EQ(shownCount(), "X 1");
    EXPECT_NEAR(banners().front()->presentationFrame().x(), 0, 1e-9);
    // The two waits add up to 3.8 s and the banner still takes the third gift, because each bump
    // starts the wait for the hide anew.
    advance(1.9);
    give("8_1");
    EXPECT_EQ(shownCount(), "X 2");
    advance(1.9);
    give("8_1");
    EXPECT_EQ(shownCount(), "X 3");

    // The pointer is kept so that the banner can still be examined once it has left the room.
    const auto banner = banners().front();
    advance(4 - kEps);
    EXPECT_NEAR(banner->presentationAlpha(), 1, 1e-9);
    EXPECT_NEAR(banner->presentationFrame().y(), 240, 1e-9);
    // The step of 2 * kEps moves from just before the 4 s mark to just after it, and half the
    // hide's duration then lands in the middle of the fade, while the banner rises from y = 240
    // towards 220.
    advance(2 * kEps + PresentView::kHideDuration / 2);
    EXPECT_GT(banner->presentationAlpha(), 0);
    EXPECT_LT(banner->presentationAlpha(), 1);
    EXPECT_LT(banner->presentationFrame().y(), 240);
    EXPECT_GT(banner->presentationFrame().y(), 220);
    EXPECT_TRUE(ended.empty());
    advance(PresentView::kHideDuration / 2);
    EXPECT_TRUE(banners().empty());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front().second, 3);
    // Gone, the banner is back at its start, opaque, with no count.
    EXPECT_EQ(banner->frame(), Rect(-375.0 / 2, 240, 375.0 / 2, 40));
    EXPECT_DOUBLE_EQ(banner->alpha(), 1);
    EXPECT_EQ(banner->animCount(), 0);
    EXPECT_EQ(banner->skLabel().text(), "");
    // The record of the running banner and its place in the queue both go with it. Key 8 is even,
    // hence queue2.
    EXPECT_EQ(manager->operationForKey("8_1"), nullptr);
    EXPECT_EQ(manager->queue2().operationCount(), 0u);
}

TEST_F(GiftBannerTest, AFinishedComboIsContinuedForThreeSecondsAndThenStartsAgain) {
    struct Case {
        double afterEnd;
        const char* firstCount;
    };
    // The remembered 3 is continued as 4 or forgotten. The time runs from the banner's end to the
    // moment the gift is given, not to the banner's arrival: at 3 - kEps the new banner only
    // arrives after the 3 s are over and still shows X 4.
    for (const Case& c : {Case{1, "X 4"}, Case{4, "X 1"}, Case{3 - kEps, "X 4"}, Case{3 + kEps, "X 1"}}) {
        SCOPED_TRACE(c.afterEnd);
        give("2_7");
        advance(kArrive);
        give("2_7");
        give("2_7");
        ASSERT_EQ(shownCount(), "X 3");
        advance(kLeave);
        ASSERT_TRUE(banners().empty());
        advance(c.afterEnd);
        give("2_7");
        advance(kArrive);
        EXPECT_EQ(shownCount(), c.firstCount);
        advance(kLeave + 3 + kEps); // forgotten again before the next case
        EXPECT_EQ(manager->rememberedCountForKey("2_7"), nullptr);
    }
}

TEST_F(GiftBannerTest, OneSendersTwoGiftsWaitForEachOtherInOneLane) {
    give("7_1");
    give("7_2");
    advance(kArrive);
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_EQ(banners().front()->model().giftName, "Rose");
    // The queue counts the running banner as well as the one that waits. Both keys begin with 7,
    // an odd number, so they share queue1.
    EXPECT_EQ(manager->queue1().operationCount(), 2u);
    const auto first = banners().front();
    // The first count came kEps ago, so this stops kEps before the first banner's end, and the
    // second must not have entered yet.
    advance(kLeave - 2 * kEps);
    EXPECT_EQ(banners(), std::vector{first});
    advance(2 * kEps + kArrive);
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_NE(banners().front(), first);
    // The count belongs to the whole key, not to the sender, so the second gift starts at 1.
    EXPECT_EQ(shownCount(), "X 1");
    EXPECT_EQ(manager->queue1().operationCount(), 1u);
}

TEST_F(GiftBannerTest, TheKeysLeadingNumberChoosesTheLane) {
    struct Case {
        const char* key;
        int64_t value;
        double y;
    };
    // Odd numbers go to y = 300, even ones to 240. A key without leading digits gives 0 and so the
    // even lane. Leading blanks are skipped and a sign is kept; in C++ -7 % 2 is -1, so a lane
    // choice that compared the remainder with 1 would get -7 wrong. Twenty digits do not fit and
    // stop at INT64_MAX, which is odd.
    const std::vector<Case> cases{
        {"10001_3", 10001, 300}, {"10002_3", 10002, 240}, {"gift_3", 0, 240},
        {"_5", 0, 240},          {" -7_1", -7, 300},      {"99999999999999999999_1", INT64_MAX, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(QV_AnimOperationManager::leadingInteger(c.key), c.value);
        give(c.key);
        const bool odd = c.y == 300;
        EXPECT_EQ((odd ? manager->queue1() : manager->queue2()).operationCount(), 1u);
        EXPECT_EQ((odd ? manager->queue2() : manager->queue1()).operationCount(), 0u);
        advance(kArrive);
        ASSERT_EQ(banners().size(), 1u);
        EXPECT_EQ(banners().front()->frame(), Rect(0, c.y, 375.0 / 2, 40));
        // Lets the banner leave before the next case, whose queue counts expect both lanes to be
        // empty.
        advance(kLeave);
    }
    // One of each lane: both at once.
    give("13_1", "Odd");
    give("24_1", "Even");
    advance(kArrive);
    // The two queues do not wait for each other. The order of the banners in the room is not
    // relied on: each is recognised by its sender's name.
    const auto both = banners();
    ASSERT_EQ(both.size(), 2u);
    for (const auto& banner : both)
        EXPECT_EQ(banner->presentationFrame().y(), banner->nameLabel().text() == "Odd" ? 300 : 240);
}

TEST_F(GiftBannerTest, ARepeatForAWaitingBannerRaisesTheCountItArrivesWith) {
    give("1_1");
    give("3_1");
    advance(kArrive);
    // 3_1 is still queued behind 1_1, so these two gifts raise its count from 1 to 3 without
    // opening further banners.
    give("3_1");
    give("3_1");
    advance(PresentView::kSlideDuration / 2);
    give("1_1"); // no effect on the other combo
    EXPECT_EQ(shownCount(), "X 2");
    // The gift to 1_1 has just bumped it, so its full leaving time starts here; the next banner
    // then slides in and arrives with X 3, not X 1.
    advance(kLeave + kArrive);
    EXPECT_EQ(shownCount(), "X 3");
    // A repeat while it slides in still only counts.
    give("5_1");
    give("7_1");
    // 5_1 takes its turn when 3_1 leaves and is now about halfway through its slide, a state
    // between waiting and showing a count.
    advance(kLeave + PresentView::kSlideDuration / 2);
    give("5_1");
    EXPECT_EQ(shownCount(), "");
    advance(PresentView::kSlideDuration);
    EXPECT_EQ(shownCount(), "X 2");
}

TEST_F(GiftBannerTest, ARepeatOnceTheHideHasBegunOpensABannerThatContinuesTheCount) {
    give("5_1");
    advance(kArrive);
    give("5_1");
    const auto leaving = banners().front();
    // The banner is now in the hide delay: not yet fading, but already closed to further gifts.
    // That is why the next one opens a new banner, while this one keeps X 2.
    advance(PresentView::kHideAfterBump + kEps); // the hide has begun
    ASSERT_EQ(leaving->phase(), PresentView::Phase::Leaving);
    give("5_1");
    EXPECT_EQ(leaving->skLabel().text(), "X 2");
    EXPECT_EQ(manager->queue1().operationCount(), 2u);
    give("5_1"); // the new banner waits: its count rises
    advance(PresentView::kHideDelay + PresentView::kHideDuration);
    EXPECT_TRUE(banners().empty() || banners().front() != leaving);
    advance(kArrive);
    EXPECT_EQ(shownCount(), "X 4");
    // giftCount keeps the number the new banner was opened with, 2 + 1 = 3. The gift that came
    // while it waited raises only the count shown, to 4.
    EXPECT_EQ(banners().front()->model().giftCount, 3);
    advance(kLeave);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].second, 2);
    EXPECT_EQ(ended[1].second, 4);
    // The leaving banner's memory does not cut the newer one's short.
    advance(3 - kLeave - kArrive + kEps);
    // A little over 3 s have passed since the first banner ended, so its own forgetting is due,
    // while the second banner ended later. The count under the shared key must still be there, and
    // be the newer one.
    ASSERT_NE(manager->rememberedCountForKey("5_1"), nullptr);
    EXPECT_EQ(*manager->rememberedCountForKey("5_1"), 4);
}

TEST_F(GiftBannerTest, AMemoryWarningInTheMiddleOfAComboStartsANewCount) {
    give("6_2");
    advance(kArrive);
    give("6_2");
    platform::receiveMemoryWarning();
    give("6_2"); // no record: a new banner, behind the running one
    // The warning drops the records, not the banner on screen. That one stays with its count, and
    // the new banner is not among the room's views until its turn comes.
    EXPECT_EQ(banners().front()->skLabel().text(), "X 2");
    EXPECT_EQ(manager->queue2().operationCount(), 2u);
    advance(kLeave + kArrive);
    EXPECT_EQ(shownCount(), "X 1");
    advance(kLeave);
    ASSERT_EQ(ended.size(), 2u);
    // Both banners ran under one key, yet each reports its own count at its end.
    EXPECT_EQ(ended[0].second, 2);
    EXPECT_EQ(ended[1].second, 1);
    // The memory of the finished combo goes the same way.
    ASSERT_NE(manager->rememberedCountForKey("6_2"), nullptr);
    platform::receiveMemoryWarning();
    // Without the second warning the remembered 1 would be continued, and this banner would show X
    // 2.
    give("6_2");
    advance(kArrive);
    EXPECT_EQ(shownCount(), "X 1");
}

TEST_F(GiftBannerTest, WithoutTheRoomsViewAGiftIsDroppedAndAWaitingBannerEndsUnshown) {
    manager->parentView = nullptr;
    manager->animWithUserID("1_1", GiftModel{});
    EXPECT_EQ(manager->queue1().operationCount(), 0u);
    // The dropped gift must leave no record either, or later gifts with this key would count up a
    // banner that never comes.
    EXPECT_EQ(manager->operationForKey("1_1"), nullptr);

    // A banner waits for a room view that goes meanwhile.
    give("1_1");
    auto closedRoom = std::make_shared<platform::View>(window->bounds());
    // The waiting banner takes its room at the moment of the gift and does not keep it alive.
    // Setting parentView back to the open room therefore does not rescue it once the closed one is
    // gone.
    manager->parentView = closedRoom;
    bool endedUnshown = false;
    manager->animWithUserID("3_1", GiftModel{}, [&](bool finished, int64_t) { endedUnshown = !finished; });
    manager->parentView = room;
    closedRoom.reset();
    // Time for 1_1 to be shown and leave in full, and a little more for 3_1 to get its turn, find
    // no room and end.
    advance(kArrive + kLeave + 0.1);
    EXPECT_TRUE(endedUnshown);
    EXPECT_EQ(manager->operationForKey("3_1"), nullptr);
    EXPECT_EQ(manager->queue1().operationCount(), 0u);
    // The unshown banner left no record and no remembered count behind, so the same key works
    // again and starts at 1.
    give("3_1");
    advance(kArrive);
    EXPECT_EQ(shownCount(), "X 1");
}

TEST_F(GiftBannerTest, TwoBannersInTheirLanesOnRenderedPixels) {
    give("11_1", "Odd sender");
    give("20_1", "Even sender");
    // Waits until the slide, the pop and the count's spring are over, since the frames and pixels
    // below hold only for banners at rest.
    advance(kArrive + PresentView::kPopDuration + ShakeLabel::kSpringDuration + 2 * kEps);
    ASSERT_EQ(banners().size(), 2u);
    for (const auto& banner : banners()) {
        banner->layoutIfNeeded();
        EXPECT_EQ(banner->headImageView().frame(), Rect(0, 0, 40, 40));
        EXPECT_EQ(banner->nameLabel().frame(), Rect(45, 5, 120, 10));
        EXPECT_EQ(banner->giftLabel().frame(), Rect(45, 25, 120, 10));
        // The gift picture ends flush with the banner, at 187.5, and stands 10 pt above its top.
        // The count lies outside the banner: 5 pt beyond its end and 20 above it, so in the lower
        // lane it starts at y = 280, just where the upper banner ends.
        EXPECT_EQ(banner->giftImageView().frame(), Rect(375.0 / 2 - 50, -10, 50, 50));
        EXPECT_EQ(banner->skLabel().frame(), Rect(375.0 / 2 + 5, -20, 50, 30));
        EXPECT_EQ(banner->giftLabel().text(), localized("ZPLiveVC_Give") + "Rose");
    }
    driver->writeSnapshot();
    const PixelProbe probe(window->snapshot());
    const Color grey = Color::grayColor();
    const Color shaded{0.35, 0.35, 0.35, 1}; // grey under 30 % black
    for (const double y : {300.0, 240.0}) {
        SCOPED_TRACE(y);
        // The room fills the window, so banner positions can be used as window points. This one is
        // the middle of the 40 pt sender's picture; the next lies on its top edge, where a cyan
        // border is drawn.
        EXPECT_TRUE(PixelProbe::near(probe.at({20, y + 20}), Color::redColor(), 0.1)) << PixelProbe::describe(probe.at({20, y + 20}));
        EXPECT_TRUE(PixelProbe::near(probe.at({20, y + 0.5}), Color{0, 1, 1, 1}, 0.25));
        EXPECT_TRUE(PixelProbe::near(probe.at({120, y + 30}), shaded, 0.08)) << PixelProbe::describe(probe.at({120, y + 30}));
        EXPECT_TRUE(PixelProbe::near(probe.at({160, y - 5}), Color::blueColor(), 0.1));
        // Past the banner's end at 187.5 and below the count, which stops at y + 10: the room's
        // plain grey shows that the shade does not reach beyond the banner.
        EXPECT_TRUE(PixelProbe::near(probe.at({230, y + 20}), grey, 0.02));
        // The count beyond the banner's end: green text in a yellow outline.
        const Rect count(375.0 / 2 + 5, y - 20, 50, 30);
        // Where the strokes of a glyph fall depends on the font, so the pixels of a colour are
        // counted within the label's area instead of being probed at one point.
        EXPECT_GT(probe.count(count, [](Color c) { return PixelProbe::near(c, Color::greenColor(), 0.2); }), 10);
        EXPECT_GT(probe.count(count, [](Color c) { return PixelProbe::near(c, Color{1, 1, 0, 1}, 0.2); }), 10);
        // The names in white over the shade.
        const Rect name(45, y + 5, 120, 10);
        EXPECT_GT(probe.count(name, [](Color c) { return PixelProbe::near(c, Color::whiteColor(), 0.2); }), 5);
    }
}

} // namespace
