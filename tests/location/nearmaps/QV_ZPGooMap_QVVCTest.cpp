// The nearby screen's map tab on the second map service, on the window and
// the manual clock against the development server: the camera's start, the
// markers (none for the system's accounts, the avatar's address), a rest of
// the camera fetching around it, choosing markers (scaled from their
// original picture), the strip and the zoom buttons.

#include "NearMapTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPGooMap_QVVC.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using platform::Rect;

class GooMapTest : public NearMapTest {
protected:
    static constexpr double kBodyHeight = 600;

    std::shared_ptr<platform::GMSMarker> markerOf(QV_ZPGooMap_QVVC& screen, int64_t userId) {
        for (const auto& marker : screen.gooMapView->markers())
            if (screen.nearbyData[size_t(marker->userData)].value("userId", int64_t{0}) == userId) return marker;
        return nullptr;
    }
    // Taps the marker's picture (it stands on its position).
    void tapMarker(QV_ZPGooMap_QVVC& screen, const platform::GMSMarker& marker) {
        const platform::Point p =
            screen.gooMapView->convertPointTo(screen.gooMapView->pointForCoordinate(marker.position), nullptr);
        driver->tapAt({p.x, p.y - 30});
        driver->settle();
    }
    static platform::Size iconSize(const platform::GMSMarker& marker) {
        return marker.icon ? marker.icon->size() : platform::Size();
    }
};

TEST_F(GooMapTest, MarkersAroundTheCameraTheChosenOneEnlargedFromItsOriginal) {
    auto& server = ZPServer::sharedServer();
    server.latitude = kQianhaiLat;
    server.longitude = kQianhaiLng;
    auto screen = QV_ZPGooMap_QVVC::initWithFrame(Rect(0, 0, platform::Screen::width(), kBodyHeight), 2);
    home->view()->addSubview(screen->view());
    const auto camera = screen->gooMapView->camera();
    EXPECT_DOUBLE_EQ(camera.target.latitude, 22.290664);
    EXPECT_DOUBLE_EQ(camera.target.longitude, 114.195304);
    EXPECT_DOUBLE_EQ(camera.zoom, 14);
    // The map knows no position yet: the first request goes around the API
    // client's, which stays as it was.
    ASSERT_TRUE(waitFor([&] { return screen->nearbyData.size() == 12; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_NEAR(std::stod(lastNearbyRequest().formValue("latitude")), kQianhaiLat, 1e-6);
    EXPECT_EQ(server.latitude, kQianhaiLat);
    EXPECT_EQ(screen->locY, 0);
    // Everyone but the system account has a marker, its picture made once
    // the avatar's load ended (here: none is found).
    EXPECT_EQ(screen->gooMapView->markers().size(), 9u);
    for (auto [id, shown] : {std::pair{9999, true}, std::pair{10000, false}, std::pair{10050, false},
                             std::pair{10099, false}, std::pair{10100, true}, std::pair{123456, true}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bool(markerOf(*screen, id)), shown);
        const std::string avatar = "/avatars/avatar/t/" + std::to_string(id % 10000) + "/" + std::to_string(id) + ".jpg";
        EXPECT_EQ(relay_->requestsTo(avatar).size(), shown ? 1u : 0u);
    }
    EXPECT_EQ(relay_->requestsTo("/avatars/avatar/t/3456/123456.jpg").size(), 1u);
    for (const auto& marker : screen->gooMapView->markers()) EXPECT_EQ(iconSize(*marker), platform::Size(50, 60));

    // The camera moves: the markers go; at rest the people around it come.
    const size_t before = nearbyRequests();
    screen->gooMapView->animateToLocation({22.2905, 114.1950});
    driver->settle();
    EXPECT_TRUE(screen->gooMapView->markers().empty());
    advance(0.5);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(nearbyRequests(), before + 1);
    EXPECT_EQ(lastNearbyRequest().queryValue("pageIndex"), "0");
    EXPECT_NEAR(std::stod(lastNearbyRequest().formValue("latitude")), 22.2905, 1e-6);
    EXPECT_NEAR(server.latitude, 22.2905, 1e-9);
    EXPECT_NEAR(server.longitude, 114.1950, 1e-9);
    ASSERT_EQ(screen->gooMapView->markers().size(), 9u);
    ASSERT_EQ(screen->nearbyData[2].value("nickname", ""), "Eve");

    // Far, then Eve: each chosen one enlarged and on top, the other back to
    // its very own picture; the strip shows the chosen row.
    auto far = markerOf(*screen, 123456), eve = markerOf(*screen, 20006);
    ASSERT_TRUE(far && eve);
    const auto farOriginal = screen->originalIconOf(far);
    ASSERT_TRUE(farOriginal);
    tapMarker(*screen, *far);
    EXPECT_EQ(screen->lastMarkerView, far);
    EXPECT_EQ(iconSize(*far), platform::Size(65, 78));
    EXPECT_EQ(far->zIndex, 1);
    EXPECT_FALSE(screen->resumeScrolView->isHidden());
    EXPECT_EQ(screen->currentIndex, far->userData);
    tapMarker(*screen, *eve);
    EXPECT_EQ(screen->lastMarkerView, eve);
    EXPECT_EQ(eve->zIndex, 2);
    EXPECT_EQ(iconSize(*eve), platform::Size(65, 78));
    EXPECT_EQ(far->icon, farOriginal);
    EXPECT_EQ(screen->currentIndex, 2);
    EXPECT_EQ(screen->jobDetailTwo.titleLabel->text(), "Eve");
    // The third card shows its distance too.
    EXPECT_FALSE(screen->jobDetailThree.distanceLabel->text().empty());
    EXPECT_EQ(screen->jobDetailThree.distanceLabel->text().substr(
                  screen->jobDetailThree.distanceLabel->text().size() - 2),
              "km");
    // The chosen marker again: left to the map.
    EXPECT_FALSE(screen->mapViewDidTapMarker(*screen->gooMapView, *eve));
    EXPECT_EQ(iconSize(*eve), platform::Size(65, 78));

    // A page on in the strip: the next row's marker is the chosen one.
    advance(0.5);
    const double w = platform::Screen::width();
    const double y = screen->resumeScrolView->frameInWindow().origin.y + 45;
    driver->pan({w - 20, y}, {40, y}, 0.3);
    advance(1);
    EXPECT_EQ(screen->currentIndex, 3);
    auto next = markerOf(*screen, screen->nearbyData[3].value("userId", int64_t{0}));
    ASSERT_TRUE(next);
    EXPECT_EQ(screen->lastMarkerView, next);
    EXPECT_EQ(iconSize(*next), platform::Size(65, 78));
    EXPECT_EQ(iconSize(*eve), platform::Size(50, 60));

    // The zoom buttons step the camera; a tap on the map hides the strip at once.
    ASSERT_TRUE(driver->tap(screen->scaleView->viewWithTag(QV_ZPNearMap_QVBase::kZoomInTag)));
    advance(0.5);
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().zoom, 15);
    ASSERT_TRUE(driver->tap(screen->scaleView->viewWithTag(QV_ZPNearMap_QVBase::kZoomOutTag)));
    advance(0.5);
    EXPECT_DOUBLE_EQ(screen->gooMapView->camera().zoom, 14);
    ASSERT_TRUE(waitIdle());
    driver->tapAt({w / 2, 40});
    EXPECT_TRUE(screen->resumeScrolView->isHidden());
    EXPECT_EQ(screen->scrollBackground->frame(), Rect(0, kBodyHeight + 100, w, 100));
    EXPECT_EQ(screen->scaleView->frame(), Rect(20, kBodyHeight - 40, 90, 30));
    EXPECT_FALSE(server.latitude == 0 && server.longitude == 0);
}

} // namespace
