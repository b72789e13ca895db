// The long-press menu of the bubble cells (where it points, its items by
// kind and mode, what they ask the host), the avatar and check-box taps,
// and the receipts and read count that drawing a row involves.

#include "ChatCellHostTestSupport.h"

#include "TextsShownCut.h"
#include "ZPChatCellNotifications.h"
#include "ZPServerNotifications.h"
#include "PixelProbe.h"

#include <cmath>

namespace {

// The cell pads its menu titles with three spaces on each side, and the tests compare whole
// strings, so an expected title needs the same padding.
std::string menuTitle(const std::string& key) { return "   " + localized(key) + "   "; }

// Asks the cell for its items directly, with no press and no menu on screen. The order is kept, so
// a comparison with menuTitlesOf checks the order of the items as well as their presence.
std::vector<std::string> menuTitles(QV_ZPBaseChat_QVCell& cell) {
    std::vector<std::string> titles;
    for (const auto& item : cell.creatLongPressItems()) titles.push_back(item.title);
    return titles;
}

// List the keys in the order the menu shows them; a right set in the wrong order fails the
// comparison.
std::vector<std::string> menuTitlesOf(std::initializer_list<const char*> keys) {
    std::vector<std::string> titles;
    for (const char* key : keys) titles.push_back(menuTitle(key));
    return titles;
}

} // namespace

class BaseChatCellMenuTest : public ChatCellHostTest {
protected:
    // Holds a press on the view's centre for longer than the menu needs.
    void holdOn(const std::shared_ptr<platform::View>& view) {
        // A fatal assertion in a helper returns from the helper only. The calling test runs on, so
        // callers check for the menu, or for its absence, themselves.
        ASSERT_NE(view, nullptr);
        driver->longPress(*view, QV_ZPBaseChat_QVCell::kLongPressSeconds + 0.2);
    }
    // The press lands where the bubble is: the menu points at the bubble's
    // place in the window.
    void expectMenuOverTheBubble(bool mine) {
        // The held message is in row 1, under a row from the other side. Its place in the window
        // therefore differs from its place in its own cell, and a target rect left in cell
        // coordinates would not match.
        auto m = storeText(mine ? "mine" : "theirs", "hold me", mine);
        show({storeText("before", "a row above", !mine), m});
        auto cell = host->cellAt(1);
        ASSERT_NE(cell, nullptr);
        holdOn(cell->bubbleBg);
        auto menu = platform::EditMenu::current();
        ASSERT_NE(menu, nullptr);
        // The menu on screen has to be the very object the cell holds in popupMenu, not just some
        // menu that is open.
        EXPECT_EQ(menu.get(), cell->popupMenu.get());
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        const platform::Rect target = menu->targetRectInWindow();
        EXPECT_DOUBLE_EQ(target.y(), bubble.y());
        EXPECT_DOUBLE_EQ(target.height(), QV_ZPBaseChat_QVCell::kMenuHeight);
        // Rows of the cell's menu height: what does not fit across wraps.
        const double rows = menu->menuFrameInWindow().height() / QV_ZPBaseChat_QVCell::kMenuHeight;
        // The height divided by kMenuHeight is the number of rows: 1 when all items fit across, 2
        // when they wrap once. A fraction would mean a row of some other height.
        EXPECT_GE(rows, 1);
        EXPECT_DOUBLE_EQ(rows, std::round(rows));
        EXPECT_LE(menu->menuFrameInWindow().maxX(), window->bounds().maxX());
        // The two sides are held to different rules. For my bubble only the centre has to agree;
        // for a received one the target is 120 points wider than the bubble, so a bubble 80 wide
        // gives a target 200 wide.
        if (mine) EXPECT_DOUBLE_EQ(target.midX(), bubble.midX());
        else EXPECT_DOUBLE_EQ(target.width(), bubble.width() + 120);
        // The menu sits just above the bubble, not a status bar away.
        EXPECT_LE(menu->menuFrameInWindow().maxY(), bubble.y());
        // Together with the check before it this allows a gap of 0 to 20 points: for a bubble at y
        // 300 the menu has to end between 280 and 300.
        EXPECT_GE(menu->menuFrameInWindow().maxY(), bubble.y() - 20);
    }
};

// Runs the inherited helpers on a screen whose header ends at 64 instead of 88, so a header height
// fixed in the menu's position would fail in one of the two classes.
class BaseChatCellMenuShortHeaderTest : public BaseChatCellMenuTest {
protected:
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

TEST_F(BaseChatCellMenuTest, UnderATallHeaderTheMenuPointsAtTheBubble) {
    // Guards the premise: if the default screen profile changed, the test would otherwise go on
    // passing without a tall header.
    ASSERT_EQ(host->container->frame().y(), 88);
    expectMenuOverTheBubble(true);
}

TEST_F(BaseChatCellMenuTest, UnderATallHeaderTheMenuPointsAtAReceivedBubble) { expectMenuOverTheBubble(false); }

TEST_F(BaseChatCellMenuShortHeaderTest, UnderAShortHeaderTheMenuPointsAtTheBubble) {
    ASSERT_EQ(host->container->frame().y(), 64);
    expectMenuOverTheBubble(true);
}

TEST_F(BaseChatCellMenuTest, ItemsFollowTheKindSideAndMode) {
    struct Case {
        const char* name;
        int type;
        bool mine;
        int isReadDel;
        bool course;
        std::vector<std::string> titles;
    };
    // Left without menuTitle on purpose: the start item is compared without the padding, while the
    // stop item further down is compared with it.
    const std::string start = localized("ZP_StartRecording");
    // What the rows pin down: only my plain text has withdraw, and my messages have no reply.
    // Read-once texts lose copy, favourite and forward on both sides, and a course drops forward
    // and multi-select.
    std::vector<Case> cases = {
        {"my text", Msg::kTypeText, true, 0, false,
         menuTitlesOf({"ZP_Copy", "ZP_Collection", "ZP_Delete", "ZP_Relay", "ZP_Withdraw", "ZP_Multiselect"})},
        {"received text", Msg::kTypeText, false, 0, false,
         menuTitlesOf({"ZP_Copy", "ZP_Reply", "ZP_Collection", "ZP_Delete", "ZP_Relay", "ZP_Multiselect"})},
        {"my read-once text", Msg::kTypeText, true, 2, false, menuTitlesOf({"ZP_Delete", "ZP_Multiselect"})},
        {"received read-once text", Msg::kTypeText, false, 3, false,
         menuTitlesOf({"ZP_Reply", "ZP_Delete", "ZP_Multiselect"})},
        {"received text in a course", Msg::kTypeText, false, 0, true,
         menuTitlesOf({"ZP_Copy", "ZP_Reply", "ZP_Collection", "ZP_Delete"})},
        {"received image", Msg::kTypeImage, false, 0, false,
         menuTitlesOf({"ZP_Reply", "ZP_AddToTheExpression", "ZP_Collection", "ZP_Delete", "ZP_Relay",
                       "ZP_Multiselect"})},
        // A reply has no collect type: no favourite.
        {"received reply", Msg::kTypeReply, false, 0, false,
         menuTitlesOf({"ZP_Copy", "ZP_Reply", "ZP_Delete", "ZP_Relay", "ZP_Multiselect"})},
        {"received card", Msg::kTypeCard, false, 0, false,
         menuTitlesOf({"ZP_Reply", "ZP_Delete", "ZP_Relay", "ZP_Multiselect"})},
        {"received notice", Msg::kTypeTip, false, 0, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These records are never stored and no host draws their cells, so the fields the menu
        // depends on, on the message and on the cell, are set by hand here.
        auto m = std::make_shared<Msg>();
        m->messageId = "item" + std::to_string(n++);
        m->type = c.type;
        m->content = "x";
        m->fromUserId = c.mine ? kMe : kFriend;
        m->toUserId = c.mine ? kFriend : kMe;
        m->isReadDel = c.isReadDel;
        auto cell = ZPChatCellTable::makeCell(c.type, "probe");
        cell->msg = m;
        cell->isCourse = c.course;
        cell->isWithdraw = c.mine;
        EXPECT_EQ(menuTitles(*cell), c.titles);
    }
    // Course recording, on my messages when the host offers it.
    auto mine = storeText("rec", "record me", true);
    // This part needs a cell drawn by the host, because the recording item depends on the host's
    // recording state.
    show({mine});
    auto cell = host->cellAt(0);
    ASSERT_TRUE(cell->isShowRecordCourse);
    EXPECT_EQ(menuTitles(*cell).back(), start);
    // The row is not drawn again after these changes, so the items have to follow the host's state
    // at the moment they are asked for. A recording started at row 0 still offers stop on row 0.
    host->recording = true;
    host->recordStartRow = 0;
    EXPECT_EQ(menuTitles(*cell).back(), menuTitle("ZP_StopRecording"));
    host->recordStartRow = 3; // a recording that started below this row
    EXPECT_EQ(menuTitles(*cell).back(), menuTitle("ZP_Multiselect"));
    // Multi-select mode has no menu.
    cell->isSelectMore = true;
    EXPECT_TRUE(menuTitles(*cell).empty());
}

TEST_F(BaseChatCellMenuTest, TheItemsAskTheHostWithTheRow) {
    auto m = storeText("ask", "ask the host", false);
    // The message asked about is in row 1, so a row number left at 0 would be noticed in the
    // calls.
    show({storeText("first", "row 0", true), m});
    auto cell = host->cellAt(1);
    // Opens the menu afresh for each item, since an answer closes it. The position of the title
    // among the button titles is the index to answer with, so the item is found whatever its
    // place.
    const auto choose = [&](const std::string& key) {
        holdOn(cell->bubbleBg);
        auto menu = platform::EditMenu::current();
        ASSERT_NE(menu, nullptr) << key;
        const auto titles = menu->buttonTitles();
        const auto it = std::find(titles.begin(), titles.end(), menuTitle(key));
        ASSERT_NE(it, titles.end()) << key;
        EXPECT_TRUE(menu->answer(static_cast<size_t>(it - titles.begin())));
        EXPECT_EQ(platform::EditMenu::current(), nullptr);
    };
    choose("ZP_Reply");
    choose("ZP_Collection");
    choose("ZP_Delete");
    choose("ZP_Relay");
    choose("ZP_Multiselect");
    // Copy is chosen only after these checks, because its result is read from the pasteboard. The
    // fatal size check also keeps the indexing below within range.
    ASSERT_EQ(host->calls.size(), 5u);
    EXPECT_EQ(host->calls[0].name, "reply");
    EXPECT_EQ(host->calls[1].name, "favorit");
    EXPECT_EQ(host->calls[1].value, 5u); // a text's collect type
    EXPECT_EQ(host->calls[2].name, "delete");
    EXPECT_EQ(host->calls[3].name, "relay");
    EXPECT_EQ(host->calls[4].name, "selectMore");
    for (const auto& call : host->calls) EXPECT_EQ(call.row, 1) << call.name;
    choose("ZP_Copy");
    EXPECT_EQ(platform::Pasteboard::general().string(), "ask the host");
}

TEST_F(BaseChatCellMenuTest, AHeldAvatarMentionsSomeoneElseAndShowsNoMenu) {
    // Created before the presses, because it has to be listening when the notification is posted.
    NotificationRecorder mentions(zpchatcells::kLongGesHeadImageNotification);
    auto theirs = storeText("a1", "theirs", false);
    auto mine = storeText("a2", "mine", true);
    show({theirs, mine});
    holdOn(host->cellAt(0)->headImage);
    ASSERT_EQ(mentions.objects.size(), 1u);
    EXPECT_EQ(mentions.objects[0], theirs);
    EXPECT_EQ(platform::EditMenu::current(), nullptr);
    // Holding my own avatar must add nothing, so the count stays at the one from the received row.
    holdOn(host->cellAt(1)->headImage);
    EXPECT_EQ(mentions.objects.size(), 1u);
    EXPECT_EQ(platform::EditMenu::current(), nullptr);
}

TEST_F(BaseChatCellMenuTest, TapsOnTheAvatarTheBoxAndTheFailureMark) {
    NotificationRecorder avatars(zpchatcells::kHeadImageNotification);
    auto failed = storeText("f1", "did not go", true);
    // Set before the row is shown, like the multi-select mode, so that the first draw already has
    // the failure mark and the box to tap.
    failed->isSend = -2;
    host->isSelectMore = true;
    show({failed});
    auto cell = host->cellAt(0);
    // Two taps within a quarter second: one notice.
    EXPECT_TRUE(driver->tap(cell->headImage));
    // The taps fall at about 0, 0.1 and 0.4 seconds. The third is more than a quarter second after
    // both others, so it counts whether or not the ignored tap restarts the wait.
    step(0.1);
    driver->tap(cell->headImage);
    EXPECT_EQ(avatars.objects.size(), 1u);
    step(0.3);
    EXPECT_TRUE(driver->tap(cell->headImage));
    EXPECT_EQ(avatars.objects.size(), 2u);

    ASSERT_FALSE(cell->checkBox->isHidden());
    EXPECT_TRUE(driver->tap(cell->checkBox));
    ASSERT_EQ(host->callCount("checkBox"), 1u);
    EXPECT_EQ(host->calls.back().value, 1u);

    ASSERT_FALSE(cell->sendFailed->isHidden());
    EXPECT_TRUE(driver->tap(cell->sendFailed));
    // The resend is looked for only after the clock has moved on, unlike the check box, whose call
    // is expected straight after the tap.
    step(0.1);
    EXPECT_EQ(host->callCount("resend"), 1u);
}

// ---- receipts and the read count --------------------------------------------------------------

TEST_F(BaseChatCellMenuTest, DrawingARowAgainBeforeItsReceiptIsAcknowledgedSendsNoSecondOne) {
    auto unread = storeText("r1", "unread", false);
    unread->isRead = 0;
    // The stored row is set to unread along with the record in memory, so the two agree when the
    // row is drawn.
    ASSERT_TRUE(db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) + " SET isRead=0 WHERE messageId='r1'"));
    show({unread});
    ASSERT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->content, "r1");
    // Nothing acknowledges the first receipt in this test, so it is still in the pool during both
    // reloads.
    host->reload();
    host->reload();
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    // The table is counted as well as the pool, so a second receipt that was stored but not queued
    // would also fail.
    auto rs = db()->executeQuery("SELECT count(*) FROM " + Msg::quotedMsgTableName(kFriend) + " WHERE type=26");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.int64ForColumn(0), 1);
}

TEST_F(BaseChatCellMenuTest, TwoReceiptsFromOneReaderCountOnceInThePill) {
    const std::string roomJid = "pillroom0123456789abcdef0123";
    host->room = std::make_shared<QV_RoomData>();
    host->room->roomId = roomJid;
    host->showRead = true;
    auto m = std::make_shared<Msg>();
    m->messageId = "g1";
    m->type = Msg::kTypeText;
    m->content = "who read this?";
    m->fromUserId = kMe;
    m->toUserId = roomJid;
    m->isGroup = true;
    m->setTimeSend(clock->wallNow());
    ASSERT_TRUE(m->insert(roomJid));
    // Stores a receipt in the room: its content names the message that was read and fromUserId is
    // the reader. It returns whether the insert succeeded.
    const auto receipt = [&](const std::string& id, const std::string& reader) {
        auto r = std::make_shared<Msg>();
        r->messageId = id;
        r->type = Msg::kTypeReadReceipt;
        r->content = "g1";
        r->fromUserId = reader;
        r->fromUserName = "Bob";
        r->toUserId = roomJid;
        r->isGroup = true;
        r->timeSend = clock->wallNow();
        r->isTimeSendCorrected = true;
        return r->insert(roomJid);
    };
    EXPECT_TRUE(receipt("rr1", kMember));
    // The result is left unchecked: whether the store takes or refuses a second receipt from the
    // same reader, the pill has to say one.
    receipt("rr2", kMember);
    show({m});
    auto cell = host->cellAt(0);
    EXPECT_FALSE(cell->readView->isHidden());
    EXPECT_EQ(cell->readNum->text(), "1" + localized("ZPLiveVC_countOnePerson")) << "one reader is one person";
    // A group message never shows the sent or read picture.
    EXPECT_TRUE(!cell->readImage || cell->readImage->isHidden());
    // The third receipt comes from the second distinct reader, so the count becomes 2 and the text
    // changes from the singular to the plural string.
    EXPECT_TRUE(receipt("rr3", "10080"));
    cell->drawIsSend();
    EXPECT_EQ(cell->readNum->text(), "2" + localized("ZPLiveVC_countPeople"));
    EXPECT_EQ(textsShownCut(*driver), "") << "the count's pill is as wide as its text";
    // A tap on the count asks for the readers of the row.
    NotificationRecorder readers(zpchatcells::kShowReadPersonsNotification);
    EXPECT_TRUE(driver->tap(cell->readView));
    step(0.1);
    ASSERT_EQ(readers.objects.size(), 1u);
    // The notification carries the row's index, here 0, where the avatar's long press carries the
    // message record.
    EXPECT_EQ(readers.objects[0], 0);
}

TEST_F(BaseChatCellMenuTest, MyOneToOneTextShowsItsSentThenReadMark) {
    auto m = storeText("s1", "did you see?", true);
    show({m});
    auto cell = host->cellAt(0);
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
    const platform::Rect bubble = cell->bubbleBg->frame();
    // The mark is 20 wide and starts 25 left of the bubble, which leaves a gap of 5: with the
    // bubble at x 200 it covers 175 to 195.
    EXPECT_EQ(cell->readImage->frame(), platform::Rect(bubble.x() - 25, bubble.y() + 2, 20, 10));
    // Kept before the message turns read, to compare with the picture drawn afterwards.
    const auto sent = cell->readImage->image();
    m->isRead = 1;
    cell->drawIsSend();
    EXPECT_FALSE(PixelProbe::samePicture(cell->readImage->image(), sent));
    EXPECT_TRUE(cell->burnImage->isHidden());
}

TEST_F(BaseChatCellMenuTest, DownloadAndUploadNoticesReachTheCellOfThatMessage) {
    auto m = storeText("d1", "a file soon", false);
    show({m});
    auto cell = host->cellAt(0);
    // Changed after the row was drawn, so the spinner can only appear through the notification.
    m->isReceive = 0;
    // Another record of the same message does not redraw this cell.
    auto copy = std::make_shared<Msg>(*m);
    // The copy has the same id and the same isReceive, so only the identity of the object tells
    // the two apart.
    platform::post(zpchatcells::kMsgDrawIsReceiveNotification, copy);
    EXPECT_TRUE(cell->wait->isHidden());
    platform::post(zpchatcells::kMsgDrawIsReceiveNotification, m);
    EXPECT_FALSE(cell->wait->isHidden());
    EXPECT_TRUE(cell->wait->isAnimating());
    // A failed download swaps the spinner for the failure mark.
    m->isReceive = -2;
    platform::post(zpchatcells::kMsgDrawIsReceiveNotification, m);
    EXPECT_TRUE(cell->wait->isHidden());
    EXPECT_FALSE(cell->sendFailed->isHidden());

    // Upload progress is matched differently: the notice is JSON naming the message id in "file",
    // not the record itself, and its fraction ends up in loadProgress.
    platform::post(
        zpserver::kUploadFileProgressNotification,
        nlohmann::json{{"file", "d1"}, {"uploadProgress", {{"fractionCompleted", 0.25}}}});
    EXPECT_EQ(cell->fileDict, "d1");
    EXPECT_DOUBLE_EQ(cell->loadProgress, 0.25);
}
