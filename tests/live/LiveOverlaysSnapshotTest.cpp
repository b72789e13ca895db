// Bullet comments and floating hearts together over a dark room, as the live
// room layers them: a snapshot to look at, with pixel checks.

#include "DMHeartFlyView.h"
#include "PixelProbe.h"
#include "QV_BulletGroupView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Rect;

class LiveOverlaysSnapshotTest : public UiTest {};

TEST_F(LiveOverlaysSnapshotTest, BulletsAndHeartsOverADarkRoom) {
    const Color dark = Color::fromRgb(0x1c1c24);
    const auto room = add(std::make_shared<platform::View>(Rect(0, 0, 375, 812)));
    room->setBackgroundColor(dark);

    // The fixed seeds, 21 here and 4 for the hearts, make the random choices the same on each run.
    const auto bullets = QV_BulletGroupView::initWithFrame(Rect(0, 69, 375, 160), 30, 5,
                                                           std::make_shared<LiveRandomSource>(21));
    BulletSettingDic settings;
    settings.setBulletTextColor(Color::whiteColor());
    settings.setBulletAnimationDuration(5);
    bullets->setBulletDic(settings);
    room->addSubview(bullets);
    bullets->startBullet();
    for (const char* text : {"Hello everyone", "好漂亮的直播间", "666", "Where is this?", "主播加油！", "one more"}) {
        bullets->showNewBarrage(text);
    }

    const auto hearts = std::make_shared<platform::View>(Rect(255, 420, 120, 300));
    room->addSubview(hearts);
    const auto random = std::make_shared<LiveRandomSource>(4);
    std::vector<std::shared_ptr<DMHeartFlyView>> flying;
    for (int i = 0; i < 6; ++i) {
        // The hearts share one source, so each goes on in its sequence instead of repeating the
        // first one's choices.
        auto heart = DMHeartFlyView::initWithFrame(Rect(0, 0, 36, 36), random);
        hearts->addSubview(heart);
        heart->setPosition({40, 300});
        heart->animateInView(hearts);
        flying.push_back(heart);
        // Half a second passes after each heart. With six of them and the 45 frames that follow,
        // the snapshot comes when the first heart is 3.75 s old and the last 1.25 s, and the
        // bullets' duration of 5 is not yet over.
        for (int frame = 0; frame < 30; ++frame) {
            advance(1.0 / 60);
        }
    }
    for (int frame = 0; frame < 45; ++frame) {
        advance(1.0 / 60);
    }
    driver->writeSnapshot("bullets-and-hearts");
    const PixelProbe probe(window->snapshot());

    // White text in the lane of every bullet in flight, inside the area.
    const auto isText = [](Color c) { return c.red > 0.8 && c.green > 0.8 && c.blue > 0.8; };
    ASSERT_GE(bullets->bulletArray().size(), 5u);
    for (const auto& bullet : bullets->bulletArray()) {
        const Rect shown = bullet->presentationFrame();
        // Cuts the lane to the room's width, since a bullet may be partly outside it: one from 300
        // to 450 gives a lane 75 wide. Adding 69 turns the area's y into the window's.
        const double left = std::max(0.0, shown.minX());
        const Rect lane(left, 69 + shown.minY(), std::min(375.0, shown.maxX()) - left, 25);
        EXPECT_GT(probe.count(lane, isText), 10) << bullet->commentLabel()->text();
    }
    // Nothing outside the area's lanes but the room's colour.
    EXPECT_TRUE(PixelProbe::near(probe.at({10, 60}), dark));
    EXPECT_TRUE(PixelProbe::near(probe.at({10, 300}), dark));

    // Each heart still up shows its own colour around its middle.
    int seen = 0;
    for (const auto& heart : flying) {
        // A heart off its parent can't be probed, but the final count of 6 then fails.
        if (!heart->superview()) {
            continue;
        }
        ++seen;
        const Rect box = heart->convertRectTo(Rect(11, 12, 14, 10), nullptr);
        const Color fill = heart->fillColor();
        // Counts pixels closer to the heart's fill than the room's colour is, which leaves space
        // for blending. For a pure red fill the room is about 1.14 away, so a pixel counts below
        // that.
        const int own = probe.count(box, [&](Color c) {
            return std::abs(c.red - fill.red) + std::abs(c.green - fill.green) + std::abs(c.blue - fill.blue) <
                   std::abs(dark.red - fill.red) + std::abs(dark.green - fill.green) + std::abs(dark.blue - fill.blue);
        });
        EXPECT_GT(own, 0) << "heart " << seen;
    }
    EXPECT_EQ(seen, 6);
}

} // namespace
