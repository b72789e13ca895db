// The messages tab's rows on the real store: their order and pins, the
// single-row refresh after my sends and recalls, the placeholder, opening
// a row, bursts of received messages with the alert and the vibration, and
// the unread total on the tab, the icon and the server.

#include "QV_ZPMsgRowsTestSupport.h"

#include "AudioSession.h"
#include "Canvas.h"
#include "Image.h"
#include "UIFactory.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

namespace {

class QV_ZPMsg_QVViewControllerTest : public MsgRowsTest {};

TEST_F(QV_ZPMsg_QVViewControllerTest, PinnedRowsComeFirstEachBlockNewestFirstAndNewFriendsNeverShows) {
    conversation("10061", "Bob", "b", 50);
    conversation("10062", "Cy", "c", 40, 100);
    conversation("10063", "Dee", "d", 30);
    conversation("10064", "Eve", "e", 60, 200);
    conversation("10001", "New friends", "hi", 5);
    auto list = openList();
    EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"10062", "10064", "10063", "10061"}));
    EXPECT_EQ(list->topNum, 2);
    EXPECT_EQ(cellAtRow(*list, 0)->isStick(), true);
    EXPECT_EQ(cellAtRow(*list, 2)->isStick(), false);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, MySendMovesItsRowToTheHeadOfItsBlockAndANewPeerComesInAtTopNum) {
    conversation("10061", "Bob", "b", 50);
    conversation("10062", "Cy", "c", 40, 100);
    conversation("10063", "Dee", "d", 30);
    conversation("10064", "Eve", "e", 60, 200);
    auto list = openList();
    ASSERT_EQ(rowIds(*list), (std::vector<std::string>{"10062", "10064", "10063", "10061"}));

    storeText("s1", "to bob", true, 1, "10061")->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"10062", "10064", "10061", "10063"}));

    const double before = clock->wallNow();
    storeText("s2", "to eve", true, 1, "10064")->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"10064", "10062", "10061", "10063"}));
    EXPECT_GE(list->qv_array[0]->user->topTime.value_or(0), before);
    EXPECT_GE(me()->getUserById("10064")->topTime.value_or(0), before);
    EXPECT_EQ(cellAtRow(*list, 0)->subtitle().value_or(""), "to eve");

    // A stored contact with no conversation yet: its first message adds one
    // row just below the pinned ones.
    friendRow("10065", "Fay");
    storeText("s3", "first", true, 1, "10065")->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"10064", "10062", "10065", "10061", "10063"}));
    // A peer with no stored row gets none.
    storeText("s4", "nobody", true, 1, "10066")->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(list->qv_array.size(), 5u);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, ARowWrittenByTheStoreMeanwhileKeepsItsColumns) {
    conversation("10061", "Bob", "b", 50);
    auto list = openList();
    // The store changes the row after the list read it.
    auto stored = me()->getUserById("10061");
    stored->msgsNew = 3;
    stored->QV_updateNewMsgNum();
    stored->lastInput = "half a sentence";
    stored->updateLastInput();
    storeText("s1", "mine", true, 1, "10061")->notifyMyLastSend();
    settle(0.1);
    auto after = me()->getUserById("10061");
    EXPECT_EQ(ZPInteger(after->msgsNew), 3);
    EXPECT_EQ(after->lastInput.value_or(""), "half a sentence");
}

TEST_F(QV_ZPMsg_QVViewControllerTest, ARecallLowersTheUnreadCountOnlyForAnUnreadMessage) {
    struct Case {
        const char* name;
        int unread;
        int recalledIsRead;
        int expected;
    };
    const Case cases[] = {
        {"unread recalled", 2, 0, 1},
        {"read recalled", 2, 1, 2},
        {"nothing unread", 0, 0, 0},
    };
    conversation("10061", "Bob", "b", 50);
    auto list = openList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = me()->getUserById("10061");
        row->msgsNew = c.unread;
        row->QV_updateNewMsgNum();
        auto notice = std::make_shared<Msg>();
        notice->messageId = "gone";
        notice->type = Msg::kTypeTip;
        notice->content = std::string(" ");
        notice->fromUserId = "10061";
        notice->toUserId = std::string(kMe);
        notice->timeSend = clock->wallNow();
        notice->isRead = c.recalledIsRead;
        platform::post(zpsession::kWithdrawNotification, notice);
        settle(0.1);
        EXPECT_EQ(ZPInteger(me()->getUserById("10061")->msgsNew), c.expected);
        EXPECT_EQ(ZPInteger(list->qv_array[0]->user->msgsNew), c.expected);
    }
}

TEST_F(QV_ZPMsg_QVViewControllerTest, ThePlaceholderShowsForAnEmptyListAndGoesWithTheFirstConversation) {
    auto list = openList();
    EXPECT_TRUE(list->qv_array.empty());
    auto placeholder = list->tableView->qv_emptyView();
    ASSERT_NE(placeholder, nullptr);
    window->layoutIfNeeded();
    EXPECT_FALSE(driver->writeSnapshot("messages-tab-empty").empty());
    // The placeholder's picture and text are drawn inside its frame.
    const PixelProbe probe(window->snapshot());
    const platform::Rect area = placeholder->frameInWindow();
    const auto background = probe.at(platform::Point(area.minX() + 2, area.minY() + 2));
    EXPECT_GT(probe.count(area, [&](platform::Color c) { return !PixelProbe::near(c, background, 0.05); }),
              200);
    conversation("10061", "Bob", "b", 5);
    storeText("r1", "hello", false, 1, "10061")->notifyNewMsg();
    settle(1.0);
    EXPECT_EQ(list->qv_array.size(), 1u);
    EXPECT_EQ(list->tableView->qv_emptyView(), nullptr);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, AGroupTheUserCannotEnterShowsItsToastAndKeepsItsCount) {
    struct Case {
        int status;
        const char* toast;
    };
    const Case cases[] = {{1, "ZPMsgList_RemovedFromGroup"}, {2, "ZPMsgList_GroupDissolved"},
                          {7, "ZPMsgList_GroupLocked"}};
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };
    auto room = roomConversation(0);
    auto list = openList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        toasts.clear();
        list->qv_array[0]->user->groupStatus = c.status;
        ASSERT_TRUE(driver->tap(cellAtRow(*list, 0)));
        // The table takes no touch for a second after a tap.
        settle(1.1);
        EXPECT_EQ(navigation->topViewController(), list);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0], localized(c.toast));
        EXPECT_EQ(ZPInteger(me()->getUserById(kRoomJid)->msgsNew), 2);
    }
    AppDelegateHooks::shared().toast = nullptr;
}

TEST_F(QV_ZPMsg_QVViewControllerTest, ATapOpensTheChatAndClearsTheCount) {
    conversation("10061", "Bob", "b", 50);
    receive("r1", "one", "10061");
    receive("r2", "two", "10061");
    auto list = openList();
    ASSERT_EQ(ZPInteger(list->qv_array[0]->user->msgsNew), 2);
    EXPECT_EQ(cellAtRow(*list, 0)->bage().value_or(""), "2");
    ASSERT_TRUE(driver->tap(cellAtRow(*list, 0)));
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->chatPerson()->userId, "10061");
    EXPECT_EQ(chat->rowIndex, 0);
    EXPECT_EQ(ZPInteger(me()->getUserById("10061")->msgsNew), 0);
    EXPECT_EQ(list->qv_msgTotal(), 0);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, LeavingAChatOpenedFromNoRowReadsTheRowsAgain) {
    conversation("10061", "Bob", "b", 50);
    receive("r1", "one", "10061");
    receive("r2", "two", "10061");
    auto list = openList();
    ASSERT_EQ(cellAtRow(*list, 0)->bage().value_or(""), "2");
    // A forward opens the chat on its own, clearing the stored count.
    auto row = me()->getUserById("10061");
    row->msgsNew = 0;
    row->update();
    auto chat = openChat(row);
    chat->actionQuit();
    settle();
    EXPECT_EQ(ZPInteger(list->qv_array[0]->user->msgsNew), 0);
    EXPECT_EQ(cellAtRow(*list, 0)->bage().value_or("0"), "0") << "no count left on the row";
}

TEST_F(QV_ZPMsg_QVViewControllerTest, ABurstGivesOneReloadAboutAfterItsLastMessageAndOneAlert) {
    conversation("10061", "Bob", "b", 50);
    auto list = openList();
    const int reloads = list->reloadCount;
    int ended = 0;
    for (int i = 0; i < 10; ++i) {
        receive("burst" + std::to_string(i), "m" + std::to_string(i), "10061")->notifyNewMsg();
        if (i == 0 && QV_ZPMsg_QVViewController::alertSound())
            platform::SystemSound::setCompletion(*QV_ZPMsg_QVViewController::alertSound(), [&] { ++ended; });
        settle(0.03);
    }
    EXPECT_EQ(list->reloadCount, reloads);
    settle(0.6);
    EXPECT_EQ(list->reloadCount, reloads);
    settle(0.3);
    EXPECT_EQ(list->reloadCount, reloads + 1);
    EXPECT_EQ(ZPInteger(list->qv_array[0]->user->msgsNew), 10);
    EXPECT_EQ(cellAtRow(*list, 0)->subtitle().value_or(""), "m9");
    ASSERT_TRUE(QV_ZPMsg_QVViewController::alertSound().has_value());
    EXPECT_EQ(platform::AudioSession::shared().category(), platform::AudioSessionCategory::Playback);
    runUntil([&] { return ended > 0; });
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(platform::SystemSound::vibrations().empty());

    // A message 1.2 s after the first alert sounds again, with the vibration now.
    me()->profile().isVibration = 1;
    settle(0.3);
    receive("late", "later", "10061")->notifyNewMsg();
    settle(0.1);
    EXPECT_EQ(platform::SystemSound::vibrations().size(), 1u);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, AReloadAfterABurstShowsTheNewOrderAndDrawsOnlyTheRowsThatChanged) {
    conversation("10071", "Pinned Pat", "see you at six [微笑]", 30, 300);
    conversation("10072", "Amy", "first", 40);
    conversation("10073", "Ben", "second", 50);
    conversation("10074", "Cat", "third", 60);
    auto list = openList();
    ASSERT_EQ(rowIds(*list), (std::vector<std::string>{"10071", "10072", "10073", "10074"}));
    platform::Canvas canvas(window->bounds().size, 2);
    window->renderFrame(canvas);
    const auto pinned = cellAtRow(*list, 0);
    const int titleLayouts = pinned->lbTitle->layoutsMade(), previewLayouts = pinned->lbSubTitle->layoutsMade();

    const std::weak_ptr<QV_ZPMsgAndUserObject> oldRow = list->qv_array.back();
    const int reloads = list->reloadCount;
    receive("n1", "news from cat", "10074")->notifyNewMsg();
    receive("n2", "more from cat", "10074")->notifyNewMsg();
    settle(1.0);
    ASSERT_EQ(list->reloadCount, reloads + 1);
    EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"10071", "10074", "10072", "10073"}));
    EXPECT_TRUE(oldRow.expired()) << "the rows read before are let go";
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Pinned Pat", "see you at six [微笑]"}, {"Cat", "more from cat"}, {"Amy", "first"}, {"Ben", "second"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cellAtRow(*list, row)->title(), shown[row].first);
        EXPECT_EQ(cellAtRow(*list, row)->subtitle().value_or(""), shown[row].second);
    }
    EXPECT_EQ(cellAtRow(*list, 1)->bageNumber->qv_lb->text(), "2");

    // The pinned row did not change: its cell stays, lays nothing out and
    // is not drawn again; the frame is the one drawn whole.
    const std::vector<platform::Rect> drawn = window->renderFrame(canvas);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(cellAtRow(*list, 0), pinned);
    EXPECT_EQ(pinned->lbTitle->layoutsMade(), titleLayouts);
    EXPECT_EQ(pinned->lbSubTitle->layoutsMade(), previewLayouts);
    const platform::Rect card = pinned->bgView->frameInWindow();
    for (const platform::Rect& r : drawn) EXPECT_FALSE(r.intersects(card)) << r.y() << " " << r.height();
    EXPECT_EQ(PixelProbe::differingPixels(*canvas.makeImage(), *window->snapshot(2)), 0);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, AReadOnceTextPreviewsAsItsLabelNeverAsItsText) {
    conversation("10061", "Bob", "b", 50);
    auto list = openList();
    // Mine, sent: the row's own refresh.
    auto once = storeText("once", "for your eyes only", true, 1, "10061");
    once->isReadDel = 1;
    once->updateLastSend(0);
    once->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(cellAtRow(*list, 0)->subtitle().value_or(""), once->getLastContent());
    EXPECT_NE(once->getLastContent(), "for your eyes only");
    // An ordinary text after it previews as itself again.
    auto plain = storeText("plain", "and this you may read", true, 0.5, "10061");
    plain->updateLastSend(0);
    plain->notifyMyLastSend();
    settle(0.1);
    EXPECT_EQ(cellAtRow(*list, 0)->subtitle().value_or(""), "and this you may read");
}

TEST_F(QV_ZPMsg_QVViewControllerTest, NoAlertForTheOpenChatAMutedChatMyOtherDeviceOrWhileVoicePlays) {
    me()->profile().isVibration = 1;
    conversation("10061", "Bob", "b", 50);
    auto muted = conversation("10062", "Cy", "c", 40);
    muted->offlineNoPushMsg = 1;
    muted->updateOfflineNoPushMsg();
    auto list = openList();

    ZPOpenChat::setOpenChatUserId("10061");
    receive("o1", "open", "10061")->notifyNewMsg();
    ZPOpenChat::clearOpenChatUserId();
    receive("u1", "muted", "10062")->notifyNewMsg();
    auto mine = storeText("d1", "from my pc", true, 1, std::string(kMe) + "_pc");
    mine->notifyNewMsg();
    settle(0.1);
    EXPECT_FALSE(QV_ZPMsg_QVViewController::lastAlertTime().has_value());
    EXPECT_TRUE(platform::SystemSound::vibrations().empty());

    // While a voice message plays.
    auto voice = playVoice();
    if (voice && voice->qv_isPlaying()) {
        receive("v1", "during voice", "10061")->notifyNewMsg();
        settle(0.1);
        EXPECT_FALSE(QV_ZPMsg_QVViewController::lastAlertTime().has_value());
        voice->qv_stop();
    } else {
        ADD_FAILURE() << "no voice played";
    }
    receive("n1", "now", "10061")->notifyNewMsg();
    settle(0.1);
    EXPECT_TRUE(QV_ZPMsg_QVViewController::lastAlertTime().has_value());
    EXPECT_EQ(platform::SystemSound::vibrations().size(), 1u);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, TheUnreadTotalReachesTheTabTheIconAndTheServer) {
    conversation("10061", "Bob", "b", 50);
    conversation("10062", "Cy", "c", 40);
    std::vector<int64_t> told;
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->onMsgTotal = [&](int64_t total) { told.push_back(total); };
    ZPXMPP::sharedInstance().isLogined = -1;
    receive("a1", "x", "10061");
    receive("a2", "y", "10061");
    receive("a3", "z", "10062");
    list->init();
    navigation->pushViewController(list, false);
    settle();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 3);
    EXPECT_EQ(platform::Application::shared().applicationIconBadgeNumber(), 3);
    // Every report the list sent while it opened has come in (it reports
    // at each count, so more than one may be on its way).
    EXPECT_TRUE(runUntil([&] { return ZPServer::sharedServer().arrayConnections.empty(); }));
    EXPECT_EQ(lastReportedNum(), "3");

    // While connecting nothing goes to the server.
    ZPXMPP::sharedInstance().isLogined = 0;
    const size_t reports = reportCount();
    me()->getUserById("10062")->QV_updateNewMsgNum();
    receive("a4", "w", "10062")->notifyNewMsg();
    settle(1.0);
    EXPECT_EQ(told.back(), 4);
    runFor(0.3);
    EXPECT_EQ(reportCount(), reports);
    ZPXMPP::sharedInstance().isLogined = -1;
}

} // namespace

namespace {

class QV_ZPMsgRowsSnapshotTest : public MsgRowsTest {};

TEST_F(QV_ZPMsgRowsSnapshotTest, TheTabWithPinnedMutedDraftAndMentionRows) {
    auto setUnread = [](const std::shared_ptr<QV_ZPUserObject>& row, int n) {
        row->msgsNew = n;
        row->QV_updateNewMsgNum();
    };
    setUnread(conversation("10071", "Pinned Pat", "see you at six", 30, 300), 1);
    auto muted = conversation("10072", "Muted Max", "lots of news", 40);
    muted->offlineNoPushMsg = 1;
    muted->updateOfflineNoPushMsg();
    setUnread(muted, 42);
    auto drafted = conversation("10073", "Draft Dora", "what time?", 50);
    drafted->lastInput = "I will be";
    drafted->updateLastInput();
    auto room = roomConversation(0);
    room->isAtMe = 1;
    room->updateIsAtMe();
    setUnread(room, 120);
    for (int i = 0; i < 16; ++i)
        conversation(std::to_string(10080 + i), "Friend " + std::to_string(i), "hello " + std::to_string(i),
                     100 + i * 60);
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 20u);
    ASSERT_EQ(list->qv_array[0]->user->userId, "10071");
    const auto path = driver->writeSnapshot("messages-tab");
    EXPECT_FALSE(path.empty());

    auto rowOf = [&](const std::string& id) {
        for (size_t i = 0; i < list->qv_array.size(); ++i)
            if (list->qv_array[i]->user->userId == id) return static_cast<int>(i);
        return -1;
    };
    const PixelProbe probe(window->snapshot());
    auto inkIn = [&](const std::shared_ptr<platform::View>& view, platform::Color colour) {
        return probe.count(view->frameInWindow(), [&](platform::Color c) { return PixelProbe::near(c, colour, 0.08); });
    };
    const auto red = UIFactory::sharedUIFactory().badgeBgColor;
    auto pinned = cellAtRow(*list, rowOf("10071"));
    auto mutedCell = cellAtRow(*list, rowOf("10072"));
    auto roomCell = cellAtRow(*list, rowOf(kRoomJid));
    auto drafted_cell = cellAtRow(*list, rowOf("10073"));
    EXPECT_GT(inkIn(pinned->bageNumber, red), 20) << "red badge of 1";
    EXPECT_GT(inkIn(roomCell->bageNumber, red), 20) << "red badge of 99+";
    EXPECT_EQ(roomCell->bageNumber->qv_lb->text(), "99+");
    EXPECT_GT(inkIn(mutedCell->bageNumber, QV_ZP_QV2Cell::mutedBadgeColor()), 20) << "grey badge of 42";
    EXPECT_EQ(inkIn(mutedCell->bageNumber, red), 0);
    EXPECT_FALSE(mutedCell->notPushImageView->isHidden());
    // The pin mark: ink in its corner on the pinned row only.
    auto notWhite = [](platform::Color c) { return !PixelProbe::near(c, platform::Color::white(248 / 255.0), 0.05); };
    EXPECT_GT(probe.count(pinned->stickView->frameInWindow(), notWhite), 5);
    EXPECT_TRUE(cellAtRow(*list, rowOf("10080"))->stickView->isHidden());
    EXPECT_EQ(drafted_cell->subtitle().value_or(""), localized("ZP_Draft") + "I will be");
    EXPECT_EQ(roomCell->subtitle().value_or(""), localized("ZP_Someone@Me") + "hi all");
}

} // namespace
