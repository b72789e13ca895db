// The red-packet bubble: its texts by kind and type, its heights with and
// without red packets shown, the taps it reports, and the opened packet's
// dimming, also for a packet whose kind arrived as a number and went
// through the store; snapshots with the dimmed card's pixels.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "QV_ZPImageView.h"
#include "QV_ZPRedPacket_QVCell.h"
#include "QV_ZPTransfer_QVCell.h"
#include "UserDefaults.h"
#include "TextsShownCut.h"

namespace {

using platform::Rect;

class RedPacketCellTest : public ChatCardCellTest {};

TEST_F(RedPacketCellTest, GreetingAndCaptionByKindAndType) {
    struct Case {
        int type;
        const char* kind;
        std::string name;
        std::string caption;
    };
    const std::string excl = localized("ZPChatCard_ExclusiveRedPacket");
    // The cases compare the cell with localized(), so a lookup that gave the same wrong text on
    // both sides would still agree. This one literal ties the lookup to a real English text before
    // the table relies on it.
    EXPECT_EQ(excl, "Exclusive red packet") << "the English texts of the constants database";
    // Kind and type act separately. Kind "3" puts the label before the content in the greeting,
    // whatever the type; the exclusive type sets the caption, whatever the kind. The last case has
    // both: labelled greeting, exclusive caption. An empty kind and the unknown "7" read like an
    // ordinary packet.
    const Case cases[] = {
        {Msg::kTypeRedPacket, "1", "Happy new year", localized("ZPredPacket")},
        {Msg::kTypeRedPacket, "2", "Happy new year", localized("ZPredPacket")},
        // The password is shown after its label: it is meant to be said.
        {Msg::kTypeRedPacket, "3", localized("ZP_Message") + "open sesame", localized("ZP_MesGift")},
        {Msg::kTypeRedPacket, "", "Happy new year", localized("ZPredPacket")},
        {Msg::kTypeRedPacket, "7", "Happy new year", localized("ZPredPacket")},
        {Msg::kTypeExclusiveRedPacket, "1", "Happy new year", excl},
        {Msg::kTypeExclusiveRedPacket, "3", localized("ZP_Message") + "open sesame", excl},
    };
    std::vector<MsgRef> list;
    int n = 0;
    for (const Case& c : cases) {
        // The kind is a const char*, so it is wrapped in a std::string to compare characters and
        // not pointers. What is stored is the bare password; the label expected in front of it is
        // the cell's addition.
        const std::string content = std::string(c.kind) == "3" ? "open sesame" : "Happy new year";
        const std::string id = "k" + std::to_string(n);
        list.push_back(storeKind(id, c.type, n % 2 == 0, content, "rp", std::string(c.kind)));
        ++n;
    }
    // The first rows in the table (the rest lie below the screen).
    show(list);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto cell = cellAt<QV_ZPRedPacket_QVCell>(static_cast<int>(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel->text(), cases[i].name);
        EXPECT_EQ(cell->title->text(), cases[i].caption);
        EXPECT_EQ(cell->checkLabel->text(), localized("QV_Check_RedPacket"));
        EXPECT_DOUBLE_EQ(cell->imageBackground->alpha(), 1);
    }
    // One reused cell shows each in turn.
    auto reused = QV_ZPBaseChat_QVCell::make<QV_ZPRedPacket_QVCell>("QV_ZPRedPacket_QVCell");
    // The order visits all seven cases, also 5 and 6, which the loop above leaves out. Password
    // packets come right before ordinary ones (2 then 0, 6 then 3), so a label or caption left
    // over from the previous message would show.
    for (size_t i : {2u, 0u, 6u, 3u, 5u, 4u, 1u}) {
        reused->msg = list[i];
        reused->setCellData();
        EXPECT_EQ(reused->nameLabel->text(), cases[i].name) << i;
        EXPECT_EQ(reused->title->text(), cases[i].caption) << i;
    }
}

TEST_F(RedPacketCellTest, LayoutOfBothSides) {
    auto mine = storeKind("l1", Msg::kTypeRedPacket, true, "For you", "rp", "1");
    auto theirs = storeKind("l2", Msg::kTypeRedPacket, false, "For you", "rp", "2");
    theirs->isShowTime = true;
    show({mine, theirs});
    auto own = cellAt<QV_ZPRedPacket_QVCell>(0);
    auto received = cellAt<QV_ZPRedPacket_QVCell>(1);
    ASSERT_TRUE(own && received);
    // On the 375-point screen my bubble starts at 375 - 58 - 220 = 97, with the same 58 points
    // free on its outer side as the received one. The received row has a time line, which moves
    // its bubble from 10 down to 50.
    EXPECT_EQ(own->bubbleBg->frame(), Rect(375 - 58 - 220, 10, 220, 87));
    EXPECT_EQ(received->bubbleBg->frame(), Rect(58, 50, 220, 87));
    EXPECT_EQ(own->imageBackground->frame(), Rect(0, 0, 220, 87));
    EXPECT_EQ(own->headImageView->frame(), Rect(12, 11, 35, 41));
    EXPECT_EQ(own->nameLabel->frame(), Rect(57, 8, 160, 23));
    EXPECT_EQ(own->checkLabel->frame(), Rect(57, 35, 160, 20));
    EXPECT_EQ(own->title->frame(), Rect(13, 66, 200, 17));
    // No unread dot on a received packet.
    EXPECT_TRUE(!received->readImage || received->readImage->isHidden());
}

TEST_F(RedPacketCellTest, HeightsAreAThirdOfTheScreenOrNothingWhileRedPacketsAreHidden) {
    struct Case {
        int type;
        bool mine;
        bool group;
        bool time;
        double height;
    };
    const Case cases[] = {
        {Msg::kTypeRedPacket, true, false, false, 125},          {Msg::kTypeRedPacket, false, true, false, 135},
        {Msg::kTypeExclusiveRedPacket, false, true, true, 175},  {Msg::kTypeTransfer, false, false, true, 165},
        {Msg::kTypeTransfer, true, true, false, 125},
    };
    for (const nlohmann::json& shown : {nlohmann::json(1), nlohmann::json("1"), nlohmann::json(0), nlohmann::json()}) {
        AppDelegateHooks::shared().isShowRedPacket = shown;
        // The setting may hold a number or a text. 1 and "1" both show the rows, 0 and null both
        // hide them; a json number never equals a json string, so both comparisons are needed.
        const bool on = shown == 1 || shown == "1";
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << shown.dump() << " type " << c.type << " mine " << c.mine << " group "
                                            << c.group << " time " << c.time);
            std::string cached;
            EXPECT_DOUBLE_EQ(rowHeight(c.type, c.mine, c.group, c.time, &cached), on ? c.height : 0);
            // The cached height is text with the six decimals of std::to_string, 125 giving
            // "125.000000". A hidden row caches its zero too.
            EXPECT_EQ(cached, on ? std::to_string(c.height) : "0.000000");
        }
        // Card rows keep their height.
        EXPECT_DOUBLE_EQ(rowHeight(Msg::kTypeCard, true, false, false), 165);
    }
}

TEST_F(RedPacketCellTest, ATapOnAPacketOfAKnownKindPostsItOnce) {
    auto normal = storeKind("t1", Msg::kTypeRedPacket, false, "a", "rp1", "1");
    auto password = storeKind("t2", Msg::kTypeExclusiveRedPacket, false, "b", "rp2", "3");
    auto unknown = storeKind("t3", Msg::kTypeRedPacket, false, "c", "rp3", "9");
    show({normal, password, unknown});
    NotificationRecorder taps(zpchatcells::kRedPacketDidTouchNotification);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(driver->tap(cellAt<QV_ZPRedPacket_QVCell>(row)->bubbleBg));
        step(0.1);
    }
    // All three taps land, but the packet of kind "9" posts nothing. The first two are 0.1 s apart
    // in different cells and both count, so the one-second limit does not reach from one cell to
    // the next.
    ASSERT_EQ(taps.count, 2);
    EXPECT_EQ(taps.objects[0], normal);
    EXPECT_EQ(taps.objects[1], password);
    // A second tap within a second counts once; after a pause it counts.
    auto cell = cellAt<QV_ZPRedPacket_QVCell>(0);
    step(1.5);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    step(0.3);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    step(0.1);
    // The tap 0.3 s after the counted one is dropped, so the count goes from 2 to 3. The next tap
    // comes 0.1 + 1.5 = 1.6 s after the dropped one and counts again.
    EXPECT_EQ(taps.count, 3);
    step(1.5);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    step(0.1);
    EXPECT_EQ(taps.count, 4);
}

// The session stores a red packet whose kind came as a number; the chat
// screen marks it opened; read back through the store and shown twice, it
// stays dimmed and the stored opened mark is kept.
TEST_F(RedPacketCellTest, AnOpenedPacketWhoseKindArrivedAsANumberStaysDimmedAfterAReload) {
    // The kind travels in fileName and the opened mark in fileSize. Here the kind is the number 2,
    // which fromDictionary has to turn into the text "2" for the cell to know it.
    const nlohmann::json body = {{"messageId", "n1"}, {"type", Msg::kTypeRedPacket}, {"content", "Lucky you"},
                                 {"objectId", "rp9"}, {"fileName", 2}, {"fileSize", 2},
                                 {"fromUserId", kFriend}, {"fromUserName", kFriendName}, {"toUserId", kMe},
                                 {"timeSend", clock->wallNow() - 30}};
    auto received = std::make_shared<Msg>();
    ASSERT_TRUE(received->fromDictionary(body));
    EXPECT_EQ(received->fileName(), "2");
    ASSERT_TRUE(received->insert());
    // The second pass reads whatever the first showing left in the store, so a cell that wrote
    // over the kind or the mark while drawing would fail here.
    for (int reload = 0; reload < 2; ++reload) {
        SCOPED_TRACE(reload);
        auto page = readPage();
        auto m = byId(page, "n1");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->fileName(), "2");
        EXPECT_EQ(m->fileSize, 2);
        show(page);
        host->reload();
        auto cell = cellAt<QV_ZPRedPacket_QVCell>(0);
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->imageBackground->alpha(), QV_ZPRedPacket_QVCell::kOpenedAlpha);
        EXPECT_EQ(cell->nameLabel->text(), "Lucky you");
        EXPECT_EQ(cell->checkLabel->text(), "Opened") << "the English texts of the constants database";
        EXPECT_EQ(m->fileSize, 2);
        EXPECT_EQ(column("n1", "fileSize"), platform::SqlValue(int64_t{2}));
    }
}

TEST_F(RedPacketCellTest, SnapshotShowsThePacketsAndTheOpenedOneDimmed) {
    auto mine = storeKind("s1", Msg::kTypeRedPacket, true, "Best wishes", "rp1", "1");
    auto theirs = storeKind("s2", Msg::kTypeExclusiveRedPacket, false, "open sesame", "rp2", "3");
    auto opened = storeKind("s3", Msg::kTypeRedPacket, false, "Opened", "rp3", "2", 2);
    auto transfer = storeKind("s4", Msg::kTypeTransfer, true, "88.00", "tr1", "Dinner", 2);
    show({mine, theirs, opened, transfer});
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer greeting keeps to its line by design";
    EXPECT_FALSE(driver->writeSnapshot("red-packet-bubbles").empty());
    {
        // The language is read through QV_ZPConstant, so it is reset after the setting changes,
        // and the rows are shown again to take the new texts. The same three steps lead back to
        // the default before the pixels are probed.
        platform::UserDefaults::standard().set("kLocalLanguage", "zh");
        QV_ZPConstant::resetForTesting();
        show({mine, theirs, opened, transfer});
        EXPECT_EQ(textsShownCut(*driver), "");
        EXPECT_FALSE(driver->writeSnapshot("red-packet-bubbles-zh").empty());
        platform::UserDefaults::standard().set("kLocalLanguage", nullptr);
        QV_ZPConstant::resetForTesting();
        show({mine, theirs, opened, transfer});
    }
    const PixelProbe probe(window->snapshot());
    const platform::Color orange = platform::Color::fromRgb(0xFA9D3B);
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    // Both points lie 8 points in from the right edge, beyond short texts. In a card of 220 x 87
    // they are (212, 40) in the orange part and (212, 83) in the white band, at the lower edge of
    // the caption's box (66 + 17 = 83).
    const auto bodyPoint = [](const Rect& card) { return platform::Point{card.maxX() - 8, card.y() + 40}; };
    const auto bandPoint = [](const Rect& card) { return platform::Point{card.maxX() - 8, card.maxY() - 4}; };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPRedPacket_QVCell>(row);
        const Rect card = inWindow(cell->imageBackground);
        EXPECT_TRUE(PixelProbe::near(probe.at(bodyPoint(card)), orange)) << PixelProbe::describe(probe.at(bodyPoint(card)));
        EXPECT_TRUE(PixelProbe::near(probe.at(bandPoint(card)), white)) << PixelProbe::describe(probe.at(bandPoint(card)));
        // The envelope's red and the greeting's white ink.
        const Rect envelope = inWindow(cell->headImageView);
        // The card's orange has a green share of 0x9D / 255, about 0.62, so it passes neither this
        // test for red nor the one for white below; what is counted is the drawing on top of it.
        EXPECT_GT(probe.count(envelope, [](platform::Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; }), 50);
        EXPECT_GT(probe.count(inWindow(cell->nameLabel), [](platform::Color c) { return c.red > 0.95 && c.green > 0.95 && c.blue > 0.95; }), 10);
        // The caption's grey ink in the white band.
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->title), white).isEmpty());
    }
    // The opened packet and the received transfer: alpha 0.7 over the table.
    auto dimmed = cellAt<QV_ZPRedPacket_QVCell>(2);
    const Rect card = inWindow(dimmed->imageBackground);
    // The expected colour is mixed as 0.7 of the card's and 0.3 of the table's behind it. The
    // wider tolerance of 0.03 leaves room for rounding in the blend.
    EXPECT_TRUE(PixelProbe::near(probe.at(bodyPoint(card)), over(orange, 0.7, tableColor()), 0.03))
        << PixelProbe::describe(probe.at(bodyPoint(card)));
    EXPECT_TRUE(PixelProbe::near(probe.at(bandPoint(card)), over(white, 0.7, tableColor()), 0.03))
        << PixelProbe::describe(probe.at(bandPoint(card)));
    auto paid = std::dynamic_pointer_cast<QV_ZPTransfer_QVCell>(host->cellAt(3));
    ASSERT_TRUE(paid);
    const Rect transferCard = inWindow(paid->imageBackground);
    EXPECT_TRUE(PixelProbe::near(probe.at(bodyPoint(transferCard)), over(orange, 0.7, tableColor()), 0.03))
        << PixelProbe::describe(probe.at(bodyPoint(transferCard)));
}

} // namespace
