// The nearby screen's map tab on the first map service, on the window and
// the manual clock against the development server: the fix centres the map
// and fetches the people around it as pins, moves over the threshold fetch
// again and move the shared position, the card strip's pages for one, two
// and five people, swipes, and only the newest reply applied.

#include "NearMapTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "PresentationListItem.h"
#include "QV_SearchData.h"
#include "QV_ZPImageView.h"
#include "QV_ZPLocMap_QVVC.h"
#include "QV_ZPNearSettings.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPConstant.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::Rect;

class LocMapTest : public NearMapTest {
protected:
    // The tab as the nearby screen makes it, on the home screen, after its
    // first fix and reply.
    std::shared_ptr<QV_ZPLocMap_QVVC> openMap(const QV_SearchData& search) {
        auto screen = QV_ZPLocMap_QVVC::initWithFrame(Rect(0, 0, platform::Screen::width(), kBodyHeight), 2);
        home->view()->addSubview(screen->view());
        screen->setSearch(search);
        // The fix asks (the map's starting place does not).
        EXPECT_TRUE(waitFor([&] { return !screen->nearbyData.empty(); }));
        EXPECT_EQ(nearbyRequests(), 1u);
        // The centring's animation ends; its region change is no move.
        advance(0.5);
        EXPECT_TRUE(waitIdle());
        return screen;
    }
    static QV_SearchData men(const std::string& name = "") {
        QV_SearchData search;
        search.sex = 1;
        if (!name.empty()) search.name = name;
        return search;
    }
    // The pin of row `row` now on the map.
    static std::shared_ptr<platform::BMKAnnotation> pinOf(QV_ZPLocMap_QVVC& screen, int row) {
        for (const auto& a : screen.imageMapView->annotations())
            if (a->title() == std::to_string(row)) return a;
        return nullptr;
    }
    static std::vector<int> pageRows(const QV_ZPLocMap_QVVC& screen) {
        return {screen.jobDetailOne.row, screen.jobDetailTwo.row, screen.jobDetailThree.row};
    }
    // The rows again with another filter.
    void refetch(QV_ZPLocMap_QVVC& screen, const QV_SearchData& search, size_t rows) {
        const size_t before = nearbyRequests();
        screen.setSearch(search);
        screen.getDataByCurrentLocation();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(nearbyRequests(), before + 1);
        ASSERT_EQ(screen.nearbyData.size(), rows) << screen.nearbyData.dump();
    }
    static std::string selectedTitle(const QV_ZPLocMap_QVVC& screen) {
        for (const auto& a : screen.imageMapView->annotations())
            if (a->subtitle() == "YES") return a->title();
        return "";
    }

    static constexpr double kBodyHeight = 600;
};

TEST_F(LocMapTest, TheFixCentresFetchesAroundItAndOnlyMovesOverTheThresholdFetchAgain) {
    auto& server = ZPServer::sharedServer();
    auto screen = openMap(men());
    // Around the fix, page 0 of 12, the filter with it; nearest first.
    auto first = lastNearbyRequest();
    EXPECT_EQ(first.queryValue("pageIndex"), "0");
    EXPECT_EQ(first.queryValue("pageSize"), "12");
    EXPECT_EQ(first.formValue("sex"), "1");
    EXPECT_NEAR(std::stod(first.formValue("latitude")), kQianhaiLat, 1e-6);
    EXPECT_NEAR(std::stod(first.formValue("longitude")), kQianhaiLng, 1e-6);
    ASSERT_EQ(screen->nearbyData.size(), 5u);
    EXPECT_EQ(screen->nearbyData[0].value("nickname", ""), "Ann");
    EXPECT_EQ(screen->nearbyData[4].value("nickname", ""), "Dan");
    EXPECT_EQ(screen->imageMapView->annotations().size(), 5u);
    EXPECT_NEAR(server.latitude, kQianhaiLat, 1e-9);
    EXPECT_NEAR(server.longitude, kQianhaiLng, 1e-9);
    EXPECT_NEAR(screen->imageMapView->centerCoordinate().latitude, kQianhaiLat, 1e-7);

    // Ann's pin stands on her position: its picture is drawn just above it.
    auto annPin = std::dynamic_pointer_cast<QV_ZPLocPerImage_QVVC>(
        screen->imageMapView->viewForAnnotation(pinOf(*screen, 0)));
    ASSERT_TRUE(annPin);
    const platform::Point at =
        screen->imageMapView->convertPointTo(screen->imageMapView->pointForCoordinate({22.5432, 113.9001}), nullptr);
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({at.x, at.y - 8}), platform::Color::fromRgb(0x2A7FFF), 0.1))
        << PixelProbe::describe(probe.at({at.x, at.y - 8}));

    struct Move {
        double dLat, dLng;
        bool fetches;
    };
    for (const Move& m : {Move{0.00005, 0.00005, false}, Move{0.0002, 0, true}, Move{0, -0.00015, true},
                          Move{-0.00009, 0.00009, false}}) {
        SCOPED_TRACE(m.dLat);
        SCOPED_TRACE(m.dLng);
        const size_t before = nearbyRequests();
        const double lat = screen->locY + m.dLat, lng = screen->locX + m.dLng;
        const double sharedLat = server.latitude;
        screen->imageMapView->setCenterCoordinate({lat, lng}, false);
        driver->settle();
        ASSERT_TRUE(waitIdle());
        if (!m.fetches) {
            EXPECT_EQ(nearbyRequests(), before);
            EXPECT_EQ(server.latitude, sharedLat);
            continue;
        }
        ASSERT_EQ(nearbyRequests(), before + 1);
        const auto sent = lastNearbyRequest();
        EXPECT_EQ(sent.queryValue("pageIndex"), "0");
        EXPECT_NEAR(std::stod(sent.formValue("latitude")), lat, 1e-6);
        EXPECT_NEAR(std::stod(sent.formValue("longitude")), lng, 1e-6);
        EXPECT_NEAR(server.latitude, lat, 1e-9);
        EXPECT_NEAR(server.longitude, lng, 1e-9);
    }
    // An update without a position changes neither the stored nor the shared one.
    const double storedLat = screen->locY, sharedLat = server.latitude;
    screen->didUpdateBMKUserLocation(platform::BMKUserLocation{});
    EXPECT_EQ(server.latitude, sharedLat);
    EXPECT_EQ(screen->locY, storedLat);
    EXPECT_FALSE(server.latitude == 0 && server.longitude == 0);

    // Zooming out a step from the closest zoom the centring chose.
    advance(0.5);
    ASSERT_TRUE(waitIdle());
    ASSERT_DOUBLE_EQ(screen->imageMapView->zoomLevel(), 21);
    ASSERT_TRUE(driver->tap(screen->scaleView->viewWithTag(QV_ZPNearMap_QVBase::kZoomOutTag)));
    advance(0.5);
    EXPECT_DOUBLE_EQ(screen->imageMapView->zoomLevel(), 20);
}

TEST_F(LocMapTest, TheStripShowsTheChosenPersonsPageForOneTwoAndFivePeople) {
    const double w = platform::Screen::width();
    auto screen = openMap(men());
    struct Case {
        std::string name;
        size_t rows;
        double contentPages;
        int select;
        double offsetPages;
        std::vector<int> pages;
    };
    for (const Case& c : {Case{"Ann", 1, 1, 0, 0, {0, -1, -1}}, Case{"Bob", 2, 2, 1, 1, {0, 1, -1}},
                          Case{"Bob", 2, 2, 0, 0, {0, 1, -1}}, Case{"", 5, 3, 4, 2, {-1, 3, 4}},
                          Case{"", 5, 3, 2, 1, {1, 2, 3}}, Case{"", 5, 3, 0, 0, {0, 1, -1}}}) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.select));
        refetch(*screen, men(c.name), c.rows);
        // A new reply: the strip hidden, the pins replaced, none chosen.
        EXPECT_TRUE(screen->resumeScrolView->isHidden());
        EXPECT_EQ(screen->imageMapView->annotations().size(), c.rows);
        EXPECT_EQ(selectedTitle(*screen), "");
        EXPECT_EQ(screen->resumeScrolView->contentSize().width, c.contentPages * w);
        screen->imageMapView->selectAnnotation(pinOf(*screen, c.select), true);
        driver->settle();
        EXPECT_EQ(screen->currentIndex, c.select);
        EXPECT_FALSE(screen->resumeScrolView->isHidden());
        EXPECT_EQ(screen->resumeScrolView->contentOffset().x, c.offsetPages * w);
        EXPECT_EQ(pageRows(*screen), c.pages);
        EXPECT_EQ(selectedTitle(*screen), std::to_string(c.select));
        EXPECT_EQ(screen->imageMapView->annotations().size(), c.rows);
    }
    // The strip slides up with the buttons; a tap on the blank map takes it away.
    advance(0.5);
    const double h = kBodyHeight;
    EXPECT_EQ(screen->scrollBackground->frame(), Rect(0, h - 100, w, 100));
    EXPECT_EQ(screen->resetLoca->frame(), Rect(20, h - 140, 30, 30));
    EXPECT_EQ(screen->scaleView->frame(), Rect(w - 100, h - 145, 90, 30));
    // The shown card: the name and the distance, no telephone for an ordinary account.
    EXPECT_EQ(screen->jobDetailOne.titleLabel->text(), "Ann");
    EXPECT_EQ(screen->jobDetailOne.payLabel->text(), "");
    EXPECT_EQ(screen->jobDetailOne.distanceLabel->text(), "0.015km");
    // The special account sees the telephone of a record that has one (the
    // stack tells nobody else's).
    screen->nearbyData[1]["telephone"] = "13920002";
    screen->imageMapView->selectAnnotation(pinOf(*screen, 1), true);
    EXPECT_EQ(screen->jobDetailTwo.payLabel->text(), "");
    BuildSettings::shared().set("specialAccountPhone", kMyPhone);
    screen->imageMapView->selectAnnotation(pinOf(*screen, 0), true);
    screen->imageMapView->selectAnnotation(pinOf(*screen, 1), true);
    EXPECT_EQ(screen->jobDetailTwo.payLabel->text(), "13920002");

    // No distance while one's own position is unknown.
    auto& server = ZPServer::sharedServer();
    const double lat = server.latitude, lng = server.longitude;
    server.latitude = server.longitude = 0;
    screen->imageMapView->selectAnnotation(pinOf(*screen, 0), true);
    EXPECT_EQ(screen->jobDetailOne.distanceLabel->text(), "");
    server.latitude = lat;
    server.longitude = lng;

    ASSERT_TRUE(driver->tapAt({w / 2, 150}));
    advance(0.5);
    EXPECT_TRUE(screen->resumeScrolView->isHidden());
    EXPECT_EQ(screen->scrollBackground->frame(), Rect(0, h + 100, w, 100));
    EXPECT_EQ(screen->resetLoca->frame(), Rect(20, h - 40, 30, 30));
}

TEST_F(LocMapTest, TheChosenPersonFollowsThePageTheSwipeRestsOn) {
    const double w = platform::Screen::width();
    auto screen = openMap(men());
    // A tap on Ann's avatar chooses her pin, which comes up enlarged.
    auto annPin = std::dynamic_pointer_cast<QV_ZPLocPerImage_QVVC>(
        screen->imageMapView->viewForAnnotation(pinOf(*screen, 0)));
    ASSERT_TRUE(annPin);
    ASSERT_TRUE(driver->tap(*annPin->qv_headImage));
    advance(0.5);
    EXPECT_EQ(screen->currentIndex, 0);
    EXPECT_EQ(selectedTitle(*screen), "0");
    EXPECT_EQ(screen->lastAnnotationView->qv_headView->frame(), Rect(-30, -70, 60, 70));

    screen->imageMapView->selectAnnotation(pinOf(*screen, 4), true);
    advance(0.5);
    ASSERT_EQ(screen->resumeScrolView->contentOffset().x, 2 * w);
    // A short drag springs back: nobody else is chosen.
    const Rect strip = screen->resumeScrolView->frameInWindow();
    const double y = strip.origin.y + 45;
    driver->pan({w - 40, y}, {w - 120, y}, 0.5);
    advance(1);
    EXPECT_EQ(screen->currentIndex, 4);
    EXPECT_EQ(selectedTitle(*screen), "4");
    // A page back: Cat (row 3) is chosen, her page in the middle, her pin enlarged.
    driver->pan({40, y}, {w - 20, y}, 0.3);
    advance(1);
    EXPECT_EQ(screen->currentIndex, 3);
    EXPECT_EQ(screen->resumeScrolView->contentOffset().x, w);
    EXPECT_EQ(pageRows(*screen), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(selectedTitle(*screen), "3");
    ASSERT_TRUE(screen->lastAnnotationView);
    EXPECT_EQ(screen->lastAnnotationView->annotation->title(), "3");
    EXPECT_EQ(screen->lastAnnotationView->qv_headView->frame(), Rect(-30, -70, 60, 70));
    EXPECT_EQ(screen->jobDetailTwo.titleLabel->text(), "Cat");

    // The card opens the person's profile.
    ASSERT_TRUE(driver->tap(screen->jobDetailTwo.button));
    advance(platform::ViewController::kTransitionDuration);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, "20004");
    EXPECT_EQ(profile->qv_fromAddType, 6);
}

TEST_F(LocMapTest, OnlyTheNewestRequestsReplyIsApplied) {
    auto screen = openMap(men());
    // Ann alone is asked for first, but her reply comes after everyone's.
    holdNextReply();
    const size_t before = nearbyRequests();
    screen->setSearch(men("Ann"));
    screen->getDataByCurrentLocation();
    ASSERT_TRUE(waitFor([&] { return nearbyRequests() == before + 1; }));
    screen->setSearch(men("Bob"));
    screen->getDataByCurrentLocation();
    ASSERT_TRUE(waitFor([&] { return screen->nearbyData.size() == 2; }));
    release();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->nearbyData.size(), 2u);
    EXPECT_EQ(screen->imageMapView->annotations().size(), 2u);
}

TEST_F(LocMapTest, WithoutAPositionTheButtonAndAnEmptyUpdateOnlyTellTheUser) {
    platform::LocationDeviceSettings device;
    device.servicesEnabled = true;
    device.authorizationStatus = platform::LocationAuthorizationStatus::Denied;
    platform::LocationService::configure(device);
    auto screen = QV_ZPLocMap_QVVC::initWithFrame(Rect(0, 0, platform::Screen::width(), kBodyHeight), 2);
    home->view()->addSubview(screen->view());
    // Before anything is known.
    screen->didUpdateBMKUserLocation(platform::BMKUserLocation{});
    ASSERT_TRUE(driver->tap(screen->resetLoca));
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("ZPLoc_StartLocNotice"), localized("ZPLoc_StartLocNotice")}));
    EXPECT_EQ(ZPServer::sharedServer().latitude, 0);
    ASSERT_TRUE(waitIdle());
    // Access refused: a fix brings the alert, and no request.
    const size_t before = nearbyRequests();
    screen->didUpdateBMKUserLocation(platform::BMKUserLocation{platform::Location{{kQianhaiLat, kQianhaiLng}, 0}, false});
    driver->settle();
    ASSERT_TRUE(driver->topAlert());
    EXPECT_EQ(driver->topAlert()->message(), localized("ZP_LocationDisable"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(nearbyRequests(), before);
}

} // namespace
