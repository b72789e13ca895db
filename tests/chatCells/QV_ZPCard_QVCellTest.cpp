// The business-card bubble: its layout and row heights, the unread dot of
// a received card and what a tap does (the read receipt, over a real XMPP
// session, and the notification), a page of every card kind read by the
// store with its heights, and snapshots of both sides.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "QV_ZPCard_QVCell.h"
#include "QV_ZPImageView.h"

namespace {

using platform::Rect;

class CardCellTest : public ChatCardCellTest {};

TEST_F(CardCellTest, RowHeightsBySideGroupAndTimeLine) {
    struct Case {
        bool mine;
        bool group;
        bool time;
        double height;
    };
    // W / 3 = 125 on the 375-point screen.
    const Case cases[] = {
        {true, false, false, 165},  {false, false, false, 165}, {false, true, false, 185},
        {false, true, true, 205},   {true, true, true, 185},    {true, false, true, 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mine " << c.mine << " group " << c.group << " time " << c.time);
        std::string cached;
        EXPECT_DOUBLE_EQ(rowHeight(Msg::kTypeCard, c.mine, c.group, c.time, &cached), c.height);
        EXPECT_EQ(cached, std::to_string(c.height));
    }
}

TEST_F(CardCellTest, TheCardSitsBesideTheAvatarWithNameCaptionAndLine) {
    auto mine = storeKind("c1", Msg::kTypeCard, true, "Carol", "10080");
    auto theirs = storeKind("c2", Msg::kTypeCard, false, "Dave", "10090");
    theirs->isShowTime = true;
    show({mine, theirs});
    auto own = cellAt<QV_ZPCard_QVCell>(0);
    auto received = cellAt<QV_ZPCard_QVCell>(1);
    ASSERT_TRUE(own && received);
    EXPECT_EQ(own->bubbleBg->frame(), Rect(375 - 10 - 36 - 12 - 235, 10, 235, 94));
    EXPECT_EQ(received->bubbleBg->frame(), Rect(10 + 36 + 12, 50, 235, 94));
    EXPECT_EQ(own->imageBackground->frame(), Rect(0, 0, 235, 94));
    EXPECT_EQ(own->lineView->frame(), Rect(12, 69, 211, 1));
    EXPECT_EQ(own->title->frame(), Rect(12, 72, 200, 17));
    EXPECT_EQ(own->nameLabel->text(), "Carol");
    EXPECT_EQ(received->nameLabel->text(), "Dave");
    EXPECT_EQ(own->title->text(), localized("ZP_BusinessCard"));
    EXPECT_NE(localized("ZP_BusinessCard"), "ZP_BusinessCard");
    EXPECT_DOUBLE_EQ(own->nameLabel->center().y, own->cardHeadImage->center().y);
    // A received unread card has its dot 2 points right of the bubble,
    // centred on it; my card has none.
    ASSERT_TRUE(received->readImage);
    EXPECT_FALSE(received->readImage->isHidden());
    const Rect dot = received->readImage->frame();
    const Rect bubble = received->bubbleBg->frame();
    EXPECT_EQ(dot, Rect(bubble.maxX() + 2, bubble.midY() - 4, 8, 8));
    EXPECT_TRUE(!own->readImage || own->readImage->isHidden() ||
                own->readImage->frame().maxX() <= own->bubbleBg->frame().x());
}

TEST_F(CardCellTest, TappingAGroupCardMarksItReadAndPostsTheMessage) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto theirs = storeKind("gc1", Msg::kTypeCard, false, "Erin", "10100", std::nullopt, std::nullopt, kCardRoom);
    auto mine = storeKind("gc2", Msg::kTypeCard, true, "Finn", "10110", std::nullopt, std::nullopt, kCardRoom);
    show({theirs, mine});
    auto received = cellAt<QV_ZPCard_QVCell>(0);
    auto own = cellAt<QV_ZPCard_QVCell>(1);
    ASSERT_TRUE(received && own);
    ASSERT_TRUE(received->readImage);
    EXPECT_FALSE(received->readImage->isHidden());

    NotificationRecorder cards(zpchatcells::kShowCardNotification);
    EXPECT_TRUE(driver->tap(received->bubbleBg));
    step(0.1);
    ASSERT_EQ(cards.count, 1);
    EXPECT_EQ(cards.objects[0], theirs);
    // The dot goes at once and the read mark is stored.
    EXPECT_TRUE(received->readImage->isHidden());
    EXPECT_EQ(column("gc1", "isRead", kCardRoom), platform::SqlValue(int64_t{1}));
    // My card shows no dot when tapped, and posts all the same.
    step(1.1);
    EXPECT_TRUE(driver->tap(own->bubbleBg));
    step(0.1);
    EXPECT_EQ(cards.count, 2);
    EXPECT_TRUE(!own->readImage || own->readImage->isHidden() || own->readImage->frame().maxX() <= own->bubbleBg->frame().x());
}

// The page the chat screen reads from the store carries each card kind's
// height, measured when the row was written.
TEST_F(CardCellTest, APageReadByTheStoreCarriesTheCardHeights) {
    const std::string three = R"([{"title":"One","img":""},{"title":"Two","img":""},{"title":"Three","img":""}])";
    storeKind("p1", Msg::kTypeCard, false, "Gail", "10120");
    storeKind("p2", Msg::kTypeRedPacket, true, "Best wishes", "rp1", "1");
    storeKind("p3", Msg::kTypeTransfer, false, "10.00", "tr1", "");
    storeKind("p4", Msg::kTypeGraphic2, false, three);
    storeKind("p5", Msg::kTypeLink, false, R"({"title":"A page","img":""})");
    storeKind("p6", Msg::kTypeShareLink, true, "", R"({"title":"Shared"})");
    const auto page = readPage();
    const std::pair<const char*, double> expected[] = {{"p1", 165}, {"p2", 125}, {"p3", 125},
                                                       {"p4", 340}, {"p5", 165}, {"p6", 145}};
    for (const auto& [id, height] : expected) {
        SCOPED_TRACE(id);
        auto m = byId(page, id);
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->chatMsgHeight);
        EXPECT_DOUBLE_EQ(std::stod(*m->chatMsgHeight), height);
    }
    // The table shows the rows at those heights.
    show(page);
    for (size_t row = 0; row < page.size(); ++row)
        EXPECT_DOUBLE_EQ(host->table->rectForRow({0, static_cast<int>(row)}).height(), std::stod(*page[row]->chatMsgHeight));
}

TEST_F(CardCellTest, SnapshotOfBothSidesShowsWhiteCardsWithTheirLine) {
    auto mine = storeKind("s1", Msg::kTypeCard, true, "Carol", "10080");
    auto theirs = storeKind("s2", Msg::kTypeCard, false, "Dave", "10090");
    show({mine, theirs});
    EXPECT_FALSE(driver->writeSnapshot("card-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPCard_QVCell>(row);
        ASSERT_TRUE(cell);
        const Rect card = inWindow(cell->bubbleBg);
        // White inside the card, right of the name.
        EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 20, card.y() + 30}), platform::Color::fromRgb(0xFFFFFF)))
            << PixelProbe::describe(probe.at({card.maxX() - 20, card.y() + 30}));
        // The line across it at y 69.
        EXPECT_TRUE(PixelProbe::near(probe.at({card.midX(), card.y() + 69.5}), platform::Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0)))
            << PixelProbe::describe(probe.at({card.midX(), card.y() + 69.5}));
        // The name's ink beside the avatar.
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->nameLabel), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
    }
    // The received card's red dot.
    auto received = cellAt<QV_ZPCard_QVCell>(1);
    const Rect dot = inWindow(received->readImage);
    const auto red = probe.at({dot.midX(), dot.midY()});
    EXPECT_GT(red.red, 0.8);
    EXPECT_LT(red.green, 0.4);
}

// A received card tapped in a one-to-one chat sends its read receipt to
// the friend over the session.
class CardCellSessionTest : public ChatCardCellTest {};

TEST_F(CardCellSessionTest, TappingAReceivedCardSendsOneReadReceiptToTheFriend) {
    startServer();
    ASSERT_TRUE(loginAndWait());
    auto peer = connectPeer(kFriend);
    // Online, so that the server hands it what comes to the friend's id.
    peer->send(platform::XmlElement::presence());
    ASSERT_TRUE(peer->sync());
    auto card = storeKind("rc1", Msg::kTypeCard, false, "Hana", "10130");
    show({card});
    // Showing it sends nothing: the card is read when it is opened.
    settle(0.2);
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());
    auto cell = cellAt<QV_ZPCard_QVCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(driver->tap(cell->bubbleBg));
    const auto receipts = [&] {
        int n = 0;
        for (const auto& s : peer->messages) {
            Msg body;
            if (body.fromBodyText(s.body()) && body.typeValue() == Msg::kTypeReadReceipt && body.content == "rc1") ++n;
        }
        return n;
    };
    ASSERT_TRUE(peer->waitFor([&] { return receipts() >= 1; }));
    EXPECT_EQ(receipts(), 1);
    auto rs = db()->executeQuery("SELECT count(*) FROM " + Msg::quotedMsgTableName(kFriend) + " WHERE type=26");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.int64ForColumn(0), 1);
}

} // namespace
