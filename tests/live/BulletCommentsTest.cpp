// The bullet area on the headless window and the manual clock, with a seeded
// random source: lanes, the queue and its batches, the three phases of one
// bullet and the pool.

#include "QV_BulletGroupView.h"
#include "TextLayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::Font;
using platform::Rect;

// The live room's area: 160 high, row height 30, five rows.
constexpr double kAreaHeight = 160;
// One frame at 60 Hz. The timing tolerances further down are multiples of it, because a phase
// change can only be observed to within a frame or so.
constexpr double kStep = 1.0 / 60;

// The tests drive an area through startBullet and showNewBarrage, then read its containers:
// bulletArray holds the bullets under way, wholeDataArray and tmpLoadDataArray the texts that
// wait, trajectoryNumArray the free lanes and reuseableBulletArray the pool.
class BulletCommentsTest : public UiTest {
protected:
    // The area is on the window with its settings but not started, so each test calls startBullet
    // itself. The seed makes the random choices repeatable from run to run.
    std::shared_ptr<QV_BulletGroupView> makeArea(unsigned seed = 7, double height = kAreaHeight) {
        auto area = QV_BulletGroupView::initWithFrame(Rect(0, 100, 375, height), 30, 5,
                                                      std::make_shared<LiveRandomSource>(seed));
        BulletSettingDic settings;
        settings.setBulletTextColor(platform::Color::whiteColor());
        settings.setBulletAnimationDuration(5);
        area->setBulletDic(settings);
        return add(area);
    }

    // Moves the clock in frame-sized steps, so that each phase starts where
    // the previous one ended.
    void run(double seconds) {
        // The time is rounded up to whole frames, and since t is a rounded sum it may take one
        // frame more than seconds * 60. Checks after a run must therefore tolerate a slightly
        // later clock.
        for (double t = 0; t < seconds; t += kStep) {
            advance(kStep);
        }
    }

    // Looks only at bullets under way, so null means that the text is still waiting or already
    // gone. The first match wins, which is why the tests that use it give every text its own
    // wording.
    static std::shared_ptr<QV_BulletView> bulletWithText(const QV_BulletGroupView& area, const std::string& text) {
        for (const auto& bullet : area.bulletArray()) {
            if (bullet->commentLabel()->text() == text) {
                return bullet;
            }
        }
        return nullptr;
    }

    // Bullets not yet fully on screen hold their lane: no two share one,
    // and none of their lanes is listed free; the free list has no repeats.
    static void expectLanesApart(const QV_BulletGroupView& area) {
        std::set<int64_t> entering;
        const double screen = platform::Screen::width();
        for (const auto& bullet : area.bulletArray()) {
            // The presentation frame is where the bullet stands at this moment of its animation.
            // The half point keeps a bullet whose right edge has just met the screen's edge from
            // counting as still entering.
            if (bullet->presentationFrame().maxX() > screen + 0.5) {
                // insert reports false in second when the lane is already in the set, so two
                // entering bullets on one lane fail here with the lane's number.
                EXPECT_TRUE(entering.insert(bullet->qv_trajectory).second) << "lane " << bullet->qv_trajectory;
            }
        }
        const auto& free = area.trajectoryNumArray();
        // A set drops repeats: a free list of 0, 2, 2 would give 2 against 3 and fail.
        EXPECT_EQ(std::set<int64_t>(free.begin(), free.end()).size(), free.size());
        for (int64_t lane : free) {
            EXPECT_FALSE(entering.contains(lane)) << "lane " << lane << " is listed free while entering";
        }
    }
};

// A font size at which the text is exactly `width` points wide.
Font fontForWidth(const std::string& text, double width) {
    // The search is for an exact width, not the nearest, because the speeds of 97 and 194 in the
    // speed test are computed from a text of exactly 100 pt.
    for (double size = 8; size < 40; size += 0.05) {
        const Font font = Font::systemFont(size);
        if (platform::TextLayout::measure(text, font, 1e6, 1).width == width) {
            return font;
        }
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // a usable font is still returned. The caller's own ASSERT on the bullet's width then stops
    // the test.
    ADD_FAILURE() << "no font size gives " << width << " pt";
    return Font::systemFont(14);
}

TEST_F(BulletCommentsTest, LaneCountFollowsRowsThatFitTheHeight) {
    // The lane count is the requested number of rows, or three when that is 0, cut to the whole
    // rows that fit. For 100 / 30 / 5 only 3 rows fit; for 50 / 30 / 0 the default of three is cut
    // to 1; for 160 / 30 / 0 it stays 3 although five would fit.
    struct Case {
        double height, rowHeight;
        unsigned rows;
        int64_t lanes;
    } cases[] = {
        {160, 30, 5, 5}, // the live room's area
        {160, 30, 0, 3}, // no row count: three
        {100, 30, 5, 3}, // five rows of 30 do not fit 100
        {50, 30, 0, 1},
    };
    for (const auto& c : cases) {
        const auto area = QV_BulletGroupView::initWithFrame(Rect(0, 0, 375, c.height), c.rowHeight, c.rows,
                                                            std::make_shared<LiveRandomSource>(1));
        EXPECT_EQ(area->trajectoryNum(), c.lanes) << c.height << " / " << c.rowHeight << " / " << c.rows;
    }
}

TEST_F(BulletCommentsTest, SettingsKeepNumbersAsTextAndFallBackToDefaults) {
    // With nothing set, the getters still give usable numbers; only the text and the height have
    // no default of their own here.
    BulletSettingDic empty;
    EXPECT_FALSE(empty.bulletText());
    EXPECT_EQ(empty.bulletHeight(), 0);
    EXPECT_EQ(empty.bulletAnimationDuration(), 5);
    EXPECT_EQ(empty.bulletAnimationSpeedRate(), 1);

    // Zero counts as not set. The speed is a distance divided by the duration, so a duration of 0
    // must not get through to it.
    BulletSettingDic zero;
    zero.setBulletAnimationDuration(0);
    zero.setBulletAnimationSpeedRate(0);
    EXPECT_EQ(zero.bulletAnimationDuration(), 5);
    EXPECT_EQ(zero.bulletAnimationSpeedRate(), 1);

    BulletSettingDic set;
    set.setBulletAnimationDuration(2.5f);
    set.setBulletAnimationSpeedRate(2);
    set.setBulletHeight(30);
    EXPECT_EQ(set.bulletAnimationDuration(), 2.5f);
    EXPECT_EQ(set.bulletAnimationSpeedRate(), 2);
    // The number is stored as text with six decimals, and the getter parses it back. 2.5 survives
    // this unchanged, which is why the getter above can be compared exactly.
    EXPECT_EQ(std::get<std::string>(set.settingDic().at("moveduration")), "2.500000");

    // A bullet without a height setting is 25 high, with the text 5 pt in.
    empty.setbulletText("hello");
    const auto bullet = QV_BulletView::initWithCommentDic(empty);
    EXPECT_EQ(bullet->bounds().height(), 25);
    EXPECT_EQ(bullet->commentLabel()->frame().x(), 5);
    // The 10 is the 5 pt inset on the left and the same again on the right.
    EXPECT_EQ(bullet->bounds().width(), bullet->commentLabel()->frame().width() + 10);
    EXPECT_EQ(bullet->commentLabel()->textColor(), platform::Color::blackColor());
}

TEST_F(BulletCommentsTest, SpeedCountsTheScreenWidthAndEveryBulletCrossesInTheSameTime) {
    const std::string text = "Bullet comment";
    struct Case {
        float rate;
        // The speed is (screen width + bullet width) / duration * rate. A text of 100 pt makes a
        // bullet of 110, so (375 + 110) / 5 = 97 pt/s, and a rate of 2 doubles it to 194.
        float speed;
    } cases[] = {{1, 97}, {2, 194}};
    for (const auto& c : cases) {
        BulletSettingDic settings;
        settings.setbulletText(text);
        settings.setBulletTextFont(fontForWidth(text, 100));
        settings.setBulletAnimationSpeedRate(c.rate);
        const auto bullet = QV_BulletView::initWithCommentDic(settings);
        ASSERT_EQ(bullet->bounds().width(), 110);
        EXPECT_FLOAT_EQ(bullet->real_speed(), c.speed) << "rate " << c.rate;

        // An area narrower than the screen starts it at the same speed: the
        // speed counts the screen's width, not the area's.
        const auto narrow = add(QV_BulletGroupView::initWithFrame(Rect(0, 0, 200, 160), 30, 5,
                                                                  std::make_shared<LiveRandomSource>(2)));
        // With the area's 200 pt in place of the screen's 375 the speed at rate 1 would be (200 +
        // 110) / 5 = 62, so this check tells the two widths apart.
        narrow->setBulletDic(settings);
        narrow->startBullet();
        narrow->showNewBarrage(text);
        ASSERT_EQ(narrow->bulletArray().size(), 1u);
        EXPECT_FLOAT_EQ(narrow->bulletArray().front()->real_speed(), c.speed);
        narrow->removeFromSuperview();

        // Started as the area starts it, 90 pt right of the screen: from
        // entering to gone takes 5 s / rate.
        const auto parent = add(std::make_shared<platform::View>(Rect(0, 0, 375, 100)));
        parent->addSubview(bullet);
        bullet->setFrame(Rect(375 + 110 - 20, 0, 110, 25));
        std::vector<std::pair<int64_t, double>> statuses;
        const double start = clock->monotonicNow();
        // The block borrows statuses and start by reference, so the bullet has to finish within
        // this pass of the loop, before they go out of scope.
        bullet->qv_moveBlock = [&](int64_t s) { statuses.emplace_back(s, clock->monotonicNow() - start); };
        bullet->startAnimation();
        // At rate 1 the bullet needs 90 / 97 + 5, about 5.9 s, to be gone; 8 s covers both rates.
        run(8);
        ASSERT_EQ(statuses.size(), 3u);
        EXPECT_EQ(statuses[0].first, 0);
        EXPECT_EQ(statuses[1].first, 1);
        EXPECT_EQ(statuses[2].first, 2);
        // Status 0 comes when the left edge reaches the screen, 1 when the right edge has followed
        // and the bullet is fully shown, 2 when it has left on the other side. At rate 1 that is
        // 0.93 s after the start, 1.13 s later, and 5 s after entering.
        EXPECT_NEAR(statuses[0].second, 90 / c.speed, 2 * kStep);
        EXPECT_NEAR(statuses[1].second - statuses[0].second, 110 / c.speed, 2 * kStep);
        EXPECT_NEAR(statuses[2].second - statuses[0].second, 5 / c.rate, 3 * kStep);
        // The bullet takes itself out of its parent at the end; nothing in the test does it.
        EXPECT_EQ(bullet->superview(), nullptr);
        parent->removeFromSuperview();
    }
}

TEST_F(BulletCommentsTest, FiveLanesTakeFiveTextsAndTheRestWaitForTheFirstFullyShownBullets) {
    const auto area = makeArea();
    area->startBullet();
    // The lengths differ so that the lanes come free at different moments. A bullet of width w
    // crosses the screen's edge in w * 5 / (375 + w) seconds, which grows with w: 0.48 s for 40
    // pt, 1.13 s for 110 pt.
    const std::vector<std::string> first = {"Hi", "Hello there", "Good evening everyone", "Nice",
                                            "What a wonderful stream tonight"};
    for (const auto& text : first) {
        area->showNewBarrage(text);
    }
    area->showNewBarrage("A long comment number six that waits");
    area->showNewBarrage("Seventh");

    ASSERT_EQ(area->bulletArray().size(), 5u);
    std::set<int64_t> lanes;
    for (const auto& bullet : area->bulletArray()) {
        lanes.insert(bullet->qv_trajectory);
        // Lanes lie 34 pt apart, 4 more than the row height of 30, so lane 4 starts at y = 136.
        EXPECT_EQ(bullet->frame().y(), 34.0 * static_cast<double>(bullet->qv_trajectory));
    }
    EXPECT_EQ(lanes, (std::set<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(area->trajectoryNumArray().empty());
    EXPECT_EQ(area->wholeDataArray().size(), 2u);

    // The shortest text is fully on screen first, the fourth next.
    const int64_t laneOfHi = bulletWithText(*area, "Hi")->qv_trajectory;
    const int64_t laneOfNice = bulletWithText(*area, "Nice")->qv_trajectory;
    // Stops on the very frame the sixth text appears, at most 2 s on. Running for a fixed time
    // could let the seventh start as well, and the check that it still waits would fail.
    for (int i = 0; i < 120 && !bulletWithText(*area, "A long comment number six that waits"); ++i) {
        advance(kStep);
    }
    const auto sixth = bulletWithText(*area, "A long comment number six that waits");
    ASSERT_TRUE(sixth);
    EXPECT_EQ(sixth->qv_trajectory, laneOfHi);
    EXPECT_FALSE(bulletWithText(*area, "Seventh"));
    run(0.5);
    const auto seventh = bulletWithText(*area, "Seventh");
    ASSERT_TRUE(seventh);
    EXPECT_EQ(seventh->qv_trajectory, laneOfNice);
    expectLanesApart(*area);
}

TEST_F(BulletCommentsTest, ALaneWithNothingWaitingIsFreeAgainAndPooledBulletsAreReused) {
    const auto area = makeArea();
    area->startBullet();
    area->showNewBarrage("first");
    ASSERT_EQ(area->bulletArray().size(), 1u);
    // Holding this pointer keeps the bullet alive, so the later comparison shows that the same
    // object was reused and not that a new one happened to get its address.
    const auto firstBullet = area->bulletArray().front();
    EXPECT_EQ(area->trajectoryNumArray().size(), 4u);

    run(1); // fully on screen, nothing waiting
    EXPECT_EQ(area->trajectoryNumArray().size(), 5u);
    area->showNewBarrage("second");
    EXPECT_EQ(area->bulletArray().size(), 2u) << "starts at once on a free lane";

    run(6); // both gone
    // Bullets that are gone leave both the list and the view tree, and only the pool keeps them.
    EXPECT_TRUE(area->bulletArray().empty());
    EXPECT_EQ(area->reuseableBulletArray().size(), 2u);
    EXPECT_TRUE(area->subviews().empty());

    // A refitted bullet keeps the crossing time it was built with.
    BulletSettingDic faster = area->bulletDic();
    faster.setBulletAnimationDuration(2);
    area->setBulletDic(faster);
    area->showNewBarrage("a third, longer text");
    ASSERT_EQ(area->bulletArray().size(), 1u);
    EXPECT_EQ(area->bulletArray().front(), firstBullet) << "the pool's first bullet, refitted";
    EXPECT_EQ(firstBullet->commentLabel()->text(), "a third, longer text");
    EXPECT_EQ(firstBullet->qv_moveDuration(), 5);
    // The speed is worked out again for the new text's width, still with the old 5 s and not the 2
    // s now set.
    EXPECT_FLOAT_EQ(firstBullet->qv_speed(), (firstBullet->bounds().width() + 375) / 5);
    EXPECT_EQ(area->reuseableBulletArray().size(), 1u);
}

TEST_F(BulletCommentsTest, StartingTheAreaAgainWhileEveryLaneIsBusyHandsOutNoBusyLane) {
    const auto area = makeArea(3);
    area->startBullet();
    for (int i = 0; i < 5; ++i) {
        area->showNewBarrage("busy lane " + std::to_string(i));
    }
    // Every lane is taken by now, so all twenty texts have to wait.
    for (int i = 0; i < 20; ++i) {
        area->showNewBarrage("waiting " + std::to_string(i));
    }
    area->startBullet();
    area->startBullet();
    EXPECT_EQ(area->bulletArray().size(), 5u);
    // After both starts the twenty texts are split into a batch of 15 and 5 left behind. The sum
    // shows that none was lost or doubled, and that starting again does not pile a second batch
    // onto an unfinished one.
    EXPECT_EQ(area->tmpLoadDataArray().size(), 15u);
    EXPECT_EQ(area->wholeDataArray().size(), 5u);
    expectLanesApart(*area);

    // Twenty seconds of frames with another start every half second, the lane rule being checked
    // after each frame. A lane handed out twice for just a moment would be missed by a check at
    // the end alone.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        advance(kStep);
        if (frame % 30 == 0) {
            area->startBullet();
        }
        expectLanesApart(*area);
    }
    // By the end all 25 texts have been started, and all five lanes are back in the free list,
    // each once.
    EXPECT_TRUE(area->tmpLoadDataArray().empty());
    EXPECT_TRUE(area->wholeDataArray().empty());
    EXPECT_EQ(area->trajectoryNumArray().size(), 5u);
}

TEST_F(BulletCommentsTest, AnEmptyTextIsNeitherQueuedNorShown) {
    const auto area = makeArea();
    // The area is started and all its lanes are free, so any other text would appear at once; only
    // its emptiness can keep this one out.
    area->startBullet();
    area->showNewBarrage("");
    EXPECT_TRUE(area->wholeDataArray().empty());
    EXPECT_TRUE(area->tmpLoadDataArray().empty());
    EXPECT_TRUE(area->bulletArray().empty());
}

} // namespace
