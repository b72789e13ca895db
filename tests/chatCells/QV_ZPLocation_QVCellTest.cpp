// The location bubble: its size and place, the map snapshot loaded over
// loopback (or my own snapshot file) with the placeholder first, the tap
// and its unread dot, a reused cell, and how both sides look.

#include "QV_ZPFile_QVCellTestSupport.h"

#include "Canvas.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "TestPaths.h"

#include <filesystem>

namespace {

// A PNG of one colour, as bytes.
std::string locationCellPng(platform::Color colour, platform::Size size) {
    // The picture goes through a file because writePng takes a path; its bytes are then read back
    // and the file is removed, so a caller gets a plain string it can serve or save.
    platform::Canvas canvas(size, 1);
    canvas.fillRect(platform::Rect(0, 0, size.width, size.height), colour);
    // The process id in the name keeps test programs running side by side from overwriting each
    // other's picture.
    const auto path = std::filesystem::temp_directory_path() / ("location-cell-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(canvas.writePng(path.string()));
    auto bytes = platform::FileSystem::readFile(path.string());
    std::filesystem::remove(path);
    // If the file could not be read the result is an empty string, so the trouble shows later as a
    // map that does not load.
    return bytes.value_or("");
}

const platform::Color kLocationCellMapGreen = platform::Color::fromRgb(0x33AA55);

} // namespace

// Adds a served map and a wait for it to the shared cell fixture. A test registers its picture
// with serveMap first, shows a message whose url points at the same path, then runs waitForMap
// before it looks at the picture.
class LocationCellTest : public FileReplyCellTest {
protected:
    // Every served map is 200 by 80 of one green, which lets a test tell it from the placeholder
    // by size and by colour. Call this before the message is shown, so that the reply is there
    // when the cell asks.
    void serveMap(const std::string& path) {
        TestReply reply;
        reply.body = locationCellPng(kLocationCellMapGreen, {200, 80});
        reply.contentType = "image/png";
        http.reply("GET", path, reply);
    }
    // Runs the loop until the map view holds a picture other than the
    // placeholder.
    bool waitForMap(QV_ZPLocation_QVCell& cell) {
        // Images are compared by identity, not by their pixels, so this counts on
        // placeholderImage() giving the same object each time. An empty view does not count as
        // loaded either.
        const auto placeholder = QV_ZPLocation_QVCell::placeholderImage();
        return runUntil([&] { return cell.mapImageView->image() && cell.mapImageView->image() != placeholder; });
    }
};

TEST_F(LocationCellTest, TheBubbleIsACardWideMapWithTheAddressAtItsFoot) {
    // The places below are worked out for a screen 375 points wide, so the test stops at once on
    // another width.
    ASSERT_EQ(platform::Screen::width(), 375);
    // A time line moves the bubble down by 40 and adds 20 to the last number; a received group
    // message moves it by 10 and adds 20. With both, 10 + 10 + 40 gives 60, and 165 + 20 + 20
    // gives 205.
    checkPlaces<QV_ZPLocation_QVCell>(
        {
            {"mine", true, false, false, 72, 10, 165},
            {"received", false, false, false, 44, 10, 165},
            {"received, time line", false, false, true, 44, 50, 185},
            {"received in a group", false, true, false, 44, 20, 185},
            {"received in a group, time line", false, true, true, 44, 60, 205},
        },
        [&](const std::string& id, const PlaceCase& c) {
            // The id is part of the address, so a label still holding another case's text would
            // fail the check below.
            return storeLocation(id, c.mine, "1 Harbour Road " + id, {}, c.group ? kCardRoom : "");
        },
        [&](QV_ZPLocation_QVCell& cell, const std::string& id, const PlaceCase& c) {
            EXPECT_EQ(cell.bubbleBg->frame().size, (platform::Size{259, 131}));
            // Mine ends 44 points from the right edge.
            if (c.mine) {
                // Mine starts at 72, and 72 + 259 = 331, which is 375 - 44.
                EXPECT_EQ(cell.bubbleBg->frame().maxX(), 375 - 44);
            }
            EXPECT_EQ(cell.imageBackground->frame(), platform::Rect(0, 0, 259, 131));
            EXPECT_EQ(cell.mapImageView->frame(), platform::Rect(0, 0, 259, 100));
            // The label starts where the 100 point map ends and is inset by 5 on both sides: 259 -
            // 10 = 249. It ends at 125, 6 points above the bubble's foot.
            EXPECT_EQ(cell.addressLabel->frame(), platform::Rect(5, 100, 249, 25));
            EXPECT_EQ(cell.addressLabel->text(), "1 Harbour Road " + id);
        });
}

TEST_F(LocationCellTest, TheSnapshotLoadsOverTheNetworkOverThePlaceholder) {
    serveMap("/maps/spot.png");
    auto m = storeLocation("m1", false, "The Pier", http.url("/maps/spot.png"));
    show({m});
    auto cell = cellAs<QV_ZPLocation_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    // Without this check the next one could pass with no picture at all, as two null images are
    // equal.
    ASSERT_NE(QV_ZPLocation_QVCell::placeholderImage(), nullptr);
    // This has to be looked at before waitForMap runs the loop and the served picture takes the
    // placeholder's place.
    EXPECT_EQ(cell->mapImageView->image(), QV_ZPLocation_QVCell::placeholderImage());
    ASSERT_TRUE(waitForMap(*cell));
    EXPECT_EQ(cell->mapImageView->image()->size(), (platform::Size{200, 80}));

    // A map that cannot be had leaves the placeholder.
    http.reply("GET", "/maps/gone.png", TestReply::text("no", 404));
    auto missing = storeLocation("m2", false, "Nowhere", http.url("/maps/gone.png"));
    show({missing});
    // It must be the same cell, still holding the green map from above; only then does the next
    // check prove that the old map was taken away.
    ASSERT_EQ(cellAs<QV_ZPLocation_QVCell>(0), cell);
    EXPECT_EQ(cell->mapImageView->image(), QV_ZPLocation_QVCell::placeholderImage());
    // The request has to be seen before the last check. Otherwise the placeholder might be showing
    // only because nothing had been asked for yet.
    EXPECT_TRUE(runUntil([&] { return !http.requestsTo("/maps/gone.png").empty(); }));
    settle();
    EXPECT_EQ(cell->mapImageView->image(), QV_ZPLocation_QVCell::placeholderImage());
}

TEST_F(LocationCellTest, MyOwnSnapshotFileIsShownFromTheDevice) {
    const std::string folder = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string snapshot = folder + "snapshot.png";
    // The size differs from the 200 by 80 of serveMap, so the size check below tells which picture
    // is shown.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(snapshot, locationCellPng(kLocationCellMapGreen, {120, 50})));
    auto mine = storeKind("o1", Msg::kTypeLocation, true, [&](Msg& m) {
        // The message has a url as well as a file, so the test can show that the file is
        // preferred: a request to this path would be recorded by the server.
        m.content = http.url("/never/asked.png");
        m.setFileName(snapshot);
        m.objectId = "Home";
    });
    show({mine});
    auto cell = cellAs<QV_ZPLocation_QVCell>(0);
    // There is no waitForMap here, because the file's picture must be in place as soon as the row
    // is shown. The placeholder is not null either, so it is the size that decides.
    ASSERT_NE(cell->mapImageView->image(), nullptr);
    EXPECT_EQ(cell->mapImageView->image()->size(), (platform::Size{120, 50}));
    // A request sent a little late would be missed if the list were read straight away.
    settle();
    EXPECT_TRUE(http.requestsTo("/never/asked.png").empty());
}

TEST_F(LocationCellTest, ATapPostsTheMessageAndTheDotWaitsForTheStoreInOneToOne) {
    NotificationRecorder taps{zpchatcells::kLocationNotification};
    auto place = storeLocation("p1", false, "Market Square");
    show({place});
    auto cell = cellAs<QV_ZPLocation_QVCell>(0);
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
    const platform::Rect bubble = cell->bubbleBg->frame();
    // The dot is 8 points square, so taking 4 from the bubble's middle centres it. With a bubble
    // from 44 to 303 it starts at 305.
    EXPECT_EQ(cell->readImage->frame(), platform::Rect(bubble.maxX() + 2, bubble.midY() - 4, 8, 8));

    // The address and the map take no touches of their own: the bubble does.
    const platform::Rect address = cell->addressLabel->frameInWindow();
    EXPECT_EQ(driver->tapAt({address.midX(), address.midY()}), cell->bubbleBg);
    ASSERT_EQ(taps.objects.size(), 1u);
    EXPECT_EQ(taps.objects[0], place);
    // The tap queues one receipt whose content is the message's id. The dot and isRead stay as
    // they were, since queueing alone does not make the message read.
    ASSERT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->content, "p1");
    EXPECT_FALSE(cell->readImage->isHidden());
    EXPECT_EQ(place->isRead, 0);

    // In a group it is stored read at once and the dot goes.
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto groupPlace = storeLocation("p2", false, "Town Hall", {}, kCardRoom);
    show({groupPlace});
    cell = cellAs<QV_ZPLocation_QVCell>(0);
    EXPECT_FALSE(cell->readImage->isHidden());
    const platform::Rect map = cell->mapImageView->frameInWindow();
    EXPECT_EQ(driver->tapAt({map.midX(), map.midY()}), cell->bubbleBg);
    ASSERT_EQ(taps.objects.size(), 2u);
    EXPECT_TRUE(cell->readImage->isHidden());
    // Read back from the room's stored row, which shows that the change was written and not only
    // made on the message in memory.
    EXPECT_EQ(column("p2", "isRead", kCardRoom), platform::SqlValue(1));
}

TEST_F(LocationCellTest, AReusedCellWithoutAddressOrMapShowsNeither) {
    serveMap("/maps/first.png");
    auto first = storeLocation("u1", false, "First Street", http.url("/maps/first.png"));
    show({first});
    auto cell = cellAs<QV_ZPLocation_QVCell>(0);
    // The cell must really hold a loaded map before it is reused, or there would be nothing left
    // over to clear.
    ASSERT_TRUE(waitForMap(*cell));
    auto bare = storeLocation("u2", false, "", "");
    show({bare});
    ASSERT_EQ(cellAs<QV_ZPLocation_QVCell>(0), cell);
    EXPECT_EQ(cell->addressLabel->text(), "");
    EXPECT_EQ(cell->mapImageView->image(), QV_ZPLocation_QVCell::placeholderImage());
}

TEST_F(LocationCellTest, SnapshotsShowTheMapPictureAndTheAddressLine) {
    serveMap("/maps/snap.png");
    auto received = storeLocation("s1", false, "Harbour View 8", http.url("/maps/snap.png"));
    // With no url this bubble stays on the placeholder, so one snapshot covers both kinds of
    // picture.
    auto mine = storeLocation("s2", true, "Old Town Gate", "");
    show({received, mine});
    // The window is drawn only after the map has come; earlier, the received bubble would still
    // show the placeholder.
    ASSERT_TRUE(waitForMap(*cellAs<QV_ZPLocation_QVCell>(0)));
    EXPECT_FALSE(driver->writeSnapshot("location-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    auto theirs = cellAs<QV_ZPLocation_QVCell>(0);
    auto own = cellAs<QV_ZPLocation_QVCell>(1);
    // The loaded map's green fills the received picture area.
    const platform::Rect map = theirs->mapImageView->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({map.midX(), map.midY()}), kLocationCellMapGreen, 0.03))
        << PixelProbe::describe(probe.at({map.midX(), map.midY()}));
    // My bubble shows the placeholder: its pin's red in the middle.
    const platform::Rect placeholder = own->mapImageView->frameInWindow();
    // The box is 16 points wide about the map's middle and runs from 25 to 45 points below its
    // top. A count of pixels is used because the pin's exact outline does not matter.
    EXPECT_GT(probe.count(platform::Rect(placeholder.midX() - 8, placeholder.y() + 25, 16, 20),
                          [](platform::Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; }),
              20);
    // Both address lines are dark ink on white under the picture.
    for (const auto& cell : {theirs, own}) {
        const platform::Rect address = cell->addressLabel->frameInWindow();
        EXPECT_GT(probe.count(address, [](platform::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; }), 20);
        EXPECT_TRUE(PixelProbe::near(probe.at({address.x() + 3, address.midY()}), platform::Color::fromRgb(0xFFFFFF)));
    }
}
