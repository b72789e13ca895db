// The messages tab's row actions, message search, plus menu and the
// no-network bar, on the real store, loopback HTTP and the window.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "CaptureDevices.h"
#include "NetworkReachability.h"
#include "PixelProbe.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZP_QV2Cell.h"
#include "QV_ZP_SelectMenuView.h"
#include "TextField.h"
#include "TextsShownCut.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

namespace {

// Drives the conversation list through its methods and controls, and checks the outcome in the
// list's arrays and counters, in the store, in the requests the loopback server got, or on the
// screen. Tests that need rows store contacts and messages first and open the list afterwards, so
// it starts with them. The list keeps conversations in qv_array, the topNum pinned ones at the
// head, and search results apart in searchArray. Server answers are scripted before the action
// that asks for them, and time moves by the fixture's clock.
class QV_ZPMsgActionsTest : public ChatScreenTest {
protected:
    std::shared_ptr<QV_ZPMsg_QVViewController> openList() {
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // Stores an incoming text and then updates the contact's summary, which raises the unread
    // count by one: two calls for one peer leave two unread. A smaller `ago` means a newer
    // message.
    void receive(const std::string& id, const std::string& text, const std::string& peer, double ago = 30) {
        storeText(id, text, false, ago, peer)->updateLastSend(1);
    }
    size_t indexOf(QV_ZPMsg_QVViewController& list, const std::string& id) {
        for (size_t i = 0; i < list.qv_array.size(); ++i)
            if (list.qv_array[i]->user->userId == id) return i;
        // A missing id gives the list's size, which is no valid row, so a caller that can't be
        // sure of the row checks the index before using it.
        return list.qv_array.size();
    }
    std::shared_ptr<QV_ZPUserObject> stored(const std::string& id) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(id);
    }
    // Replaces the whole text and calls the change handler directly, so one call stands for one
    // finished edit.
    void type(QV_ZPMsg_QVViewController& list, const std::string& text) {
        list.seekTextField->setText(text);
        list.textFieldDidChange();
    }
};

TEST_F(QV_ZPMsgActionsTest, DeleteDropsThePinResetsTheRowTellsTheServerAndEmptiesTheMessages) {
    http.reply("POST", "/vornel/deleteOneLastChat", TestReply::json(R"({"resultCode":1})"));
    friendRow();
    friendRow("10061", "Bob");
    receive("a1", "hello", kFriend, 50);
    receive("b1", "from bob", "10061", 20);
    auto pinned = stored(kFriend);
    pinned->topTime = clock->wallNow();
    ASSERT_TRUE(pinned->QV_updateTopTime());
    auto list = openList();
    // Set by hand to match the one pinned row, so the deletion has a known count to lower to 0.
    list->topNum = 1;
    ASSERT_EQ(list->qv_array.size(), 2u);
    const size_t at = indexOf(*list, kFriend);
    // With two rows, an index of 2 would mean that the friend's row was not found.
    ASSERT_LT(at, 2u);

    // The titles depend on the row's state: one unread message offers "marked read", and the
    // stored pin offers its removal. The handlers are found by position, so the order matters too.
    const auto actions = list->editActionsForRow(*list->tableView, {0, static_cast<int>(at)});
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].title, localized("ZP_Delete"));
    EXPECT_EQ(actions[1].title, localized("ZP_MsgMarkedRead"));
    EXPECT_EQ(actions[2].title, localized("ZP_CancelTop"));
    actions[0].handler({0, static_cast<int>(at)});

    EXPECT_EQ(list->topNum, 0);
    ASSERT_EQ(list->qv_array.size(), 1u);
    EXPECT_EQ(list->qv_array[0]->user->userId, "10061");
    // The contact must outlive its conversation: only the pin, the unread count, the preview and
    // the messages go.
    auto row = stored(kFriend);
    ASSERT_TRUE(row);
    // A row counts as unpinned when topTime is either absent or 0.
    EXPECT_FALSE(row->topTime && *row->topTime != 0);
    EXPECT_EQ(ZPInteger(row->msgsNew), 0);
    EXPECT_FALSE(row->content && !row->content->empty());
    EXPECT_FALSE(QV_ZPMessageObject().fetchAllMessageListWithUser(kFriend).has_value());
    // The request travels on its own, so the local effects are checked above without waiting for
    // it.
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/vornel/deleteOneLastChat").empty(); }));
    EXPECT_EQ(http.requestsTo("/vornel/deleteOneLastChat")[0].formValue("jid"), kFriend);
}

TEST_F(QV_ZPMsgActionsTest, TheServersRefusalOrAbsenceForADeletedRowShowsNothing) {
    friendRow();
    friendRow("10061", "Bob");
    receive("a1", "hello", kFriend, 50);
    receive("b1", "from bob", "10061", 20);
    auto list = openList();
    // Each answer uses up one of the two rows, since every pass deletes row 0.
    const std::vector<std::pair<const char*, TestReply>> answers = {
        {"refused", TestReply::json(R"({"resultCode":0,"resultMsg":"not yours"})")},
        {"no server reached", TestReply::dropConnection()},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        shell.toasts.clear();
        http.reply("POST", "/vornel/deleteOneLastChat", answer);
        // The server's request log grows across the passes, so a new request shows only as a count
        // above this one.
        const size_t asked = http.requestsTo("/vornel/deleteOneLastChat").size();
        ASSERT_FALSE(list->qv_array.empty());
        list->deleteChatRow(0);
        ASSERT_TRUE(runUntil([&] {
            // Arrival alone is not enough: the client must also have finished with the connection,
            // or the toast check would run before a refusal or failure could show anything.
            return http.requestsTo("/vornel/deleteOneLastChat").size() > asked &&
                   ZPServer::sharedServer().arrayConnections.empty();
        }));
        settle();
        EXPECT_TRUE(shell.toasts.empty());
    }
    // The rows stay deleted locally even though the server never agreed.
    EXPECT_TRUE(list->qv_array.empty());
}

TEST_F(QV_ZPMsgActionsTest, MarkReadAndUnreadAndThePinArithmetic) {
    for (const char* id : {"10061", "10062", "10063", "10064"}) friendRow(id, std::string("P") + id);
    receive("x1", "one", "10061", 40);
    receive("x2", "two", "10061", 39);
    receive("y1", "three", "10062", 30);
    receive("z1", "four", "10063", 20);
    receive("w1", "five", "10064", 10);
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 4u);

    // Mark read, then unread.
    const size_t p61 = indexOf(*list, "10061");
    // One method toggles both ways, by the row's current unread count.
    list->markChatRowReadOrUnread(p61);
    EXPECT_EQ(ZPInteger(stored("10061")->msgsNew), 0);
    // Five messages came, two of them from 10061; clearing that row leaves one for each of the
    // other three.
    EXPECT_EQ(list->qv_msgTotal(), 3);
    EXPECT_EQ(list->editActionsForRow(*list->tableView, {0, static_cast<int>(p61)})[1].title,
              localized("ZP_MsgMarkedUnread"));
    list->markChatRowReadOrUnread(p61);
    // Marking unread sets the count to 1 and does not bring back the earlier 2, so the total
    // becomes 3 + 1 = 4.
    EXPECT_EQ(ZPInteger(stored("10061")->msgsNew), 1);
    EXPECT_EQ(list->qv_msgTotal(), 4);

    // Pin two rows: each goes to the head; then unpin the first pinned one:
    // it goes right below the one still pinned, whatever its time.
    list->topOrUntopChatRow(indexOf(*list, "10062"));
    list->topOrUntopChatRow(indexOf(*list, "10061"));
    EXPECT_EQ(list->topNum, 2);
    EXPECT_EQ(list->qv_array[0]->user->userId, "10061");
    EXPECT_EQ(list->qv_array[1]->user->userId, "10062");
    EXPECT_TRUE(stored("10061")->topTime.has_value());
    list->topOrUntopChatRow(0);
    EXPECT_EQ(list->topNum, 1);
    EXPECT_EQ(list->qv_array[0]->user->userId, "10062");
    // The newest message of 10061 is 39 seconds old, the oldest of the four, so order by time
    // would put it at index 3. It lands at index 1, the new topNum, which keeps the pinned rows
    // together at the head.
    EXPECT_EQ(list->qv_array[1]->user->userId, "10061");
    EXPECT_FALSE(stored("10061")->topTime && *stored("10061")->topTime != 0);

    // Deleting an unpinned row leaves the pinned count.
    list->deleteChatRow(indexOf(*list, "10064"));
    EXPECT_EQ(list->topNum, 1);
}

TEST_F(QV_ZPMsgActionsTest, NoSwipeForTheRequestAndBusinessRowsNorWhileSearching) {
    friendRow();
    friendRow("10002", "Business");
    receive("a1", "hello", kFriend, 50);
    receive("b1", "offer", "10002", 20);
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 2u);
    auto& table = *list->tableView;
    EXPECT_FALSE(list->canEditRow(table, {0, static_cast<int>(indexOf(*list, "10002"))}));
    EXPECT_TRUE(list->canEditRow(table, {0, static_cast<int>(indexOf(*list, kFriend))}));
    type(*list, "hel");
    EXPECT_TRUE(list->isSearchMode());
    // The same row could be swiped a moment ago; only the search mode has changed.
    EXPECT_FALSE(list->canEditRow(table, {0, static_cast<int>(indexOf(*list, kFriend))}));
    EXPECT_TRUE(list->editActionsForRow(table, {0, 0}).empty());
    // Delete does nothing in search mode.
    list->deleteChatRow(0);
    EXPECT_EQ(list->qv_array.size(), 2u);
}

TEST_F(QV_ZPMsgActionsTest, SearchGivesOneRowPerMatchInListOrderAndBindsTheText) {
    friendRow();
    friendRow("10061", "Bob");
    receive("a1", "apple pie", kFriend, 50);
    receive("a2", "an apple a day", kFriend, 40);
    receive("a3", "100% sure_ok", kFriend, 35);
    receive("b1", "apple juice", "10061", 30);
    receive("b2", "it's fine", "10061", 20);
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 2u);
    // The expected order is taken from the open list, so the test holds whichever conversation
    // comes first.
    const std::string first = list->qv_array[0]->user->userId;

    type(*list, "apple");
    ASSERT_EQ(list->searchArray.size(), 3u);
    EXPECT_EQ(list->searchArray[0]->user->userId, first);
    // Conversations keep the list's order; within one, newest first.
    std::vector<std::string> texts;
    for (auto& r : list->searchArray) texts.push_back(r->message->content.value_or(""));
    if (first == kFriend) EXPECT_EQ(texts, (std::vector<std::string>{"an apple a day", "apple pie", "apple juice"}));
    else EXPECT_EQ(texts, (std::vector<std::string>{"apple juice", "an apple a day", "apple pie"}));

    // The text is a bound LIKE pattern: "%" and "_" are its wildcards and
    // match every text; quotes are plain characters.
    struct Case {
        const char* text;
        size_t results;
    };
    // Read literally, "%" and "_" would each match only "100% sure_ok"; as wildcards they match
    // all five texts. The quote is found only in "it's fine".
    for (const Case c : {Case{"%", 5}, Case{"_", 5}, Case{"'", 1}, Case{"it's", 1}, Case{"\"", 0},
                         Case{"'; DROP TABLE friend; --", 0}}) {
        type(*list, c.text);
        EXPECT_EQ(list->searchArray.size(), c.results) << c.text;
    }
    // The contact can still be read, so the text with DROP TABLE was matched as data and not run
    // as SQL.
    EXPECT_TRUE(stored(kFriend));

    // Clearing the text ends search mode with a full reload.
    const int reloads = list->reloadCount;
    list->QV_cancelBtnAction();
    EXPECT_FALSE(list->isSearchMode());
    EXPECT_EQ(list->reloadCount, reloads + 1);
    EXPECT_EQ(list->qv_array.size(), 2u);
}

TEST_F(QV_ZPMsgActionsTest, ThePlusMenuFollowsTheSwitches) {
    auto& config = *server().config;
    struct Case {
        int createGroup, hideSearch, findFriends, position;
        bool role;
        std::vector<std::string> sels;
    };
    // onNewRoom shows when createGroup is 0 or there is a role. onSearch needs hideSearch at 1,
    // against what the name suggests, and also findFriends at 0 or a role. onNear is gone where
    // findFriends and position are both 1, and a role does not bring it back.
    const std::vector<Case> cases = {
        {0, 1, 0, 0, false, {"onNewRoom", "onSearch", "showScanViewController", "onNear", "searchPublicNumber"}},
        {1, 1, 0, 0, false, {"onSearch", "showScanViewController", "onNear", "searchPublicNumber"}},
        {1, 1, 1, 1, true, {"onNewRoom", "onSearch", "showScanViewController", "searchPublicNumber"}},
        {0, 1, 1, 1, false, {"onNewRoom", "showScanViewController", "searchPublicNumber"}},
        {0, 0, 0, 0, false, {"onNewRoom", "showScanViewController", "onNear", "searchPublicNumber"}},
    };
    for (const Case& c : cases) {
        config.isCommonCreateGroup = c.createGroup;
        config.hideSearchByFriends = c.hideSearch;
        config.isCommonFindFriends = c.findFriends;
        config.isOpenPositionService = c.position;
        server().myself->role = c.role ? nlohmann::json::array({1}) : nlohmann::json::array();
        const auto m = QV_ZPMsg_QVViewController::plusMenuEntries();
        EXPECT_EQ(m.sels, c.sels);
        // Titles, images and selectors are parallel lists: an entry left out of just one would
        // shift the entries after it.
        EXPECT_EQ(m.titles.size(), m.sels.size());
        EXPECT_EQ(m.images.size(), m.sels.size());
    }

    // With a role the group entry shows, and it answers with the toast.
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& t) { toasts.push_back(t); };
    config.isCommonCreateGroup = 1;
    auto list = openList();
    list->onNewRoom();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], localized("ZP_NotCreateNewRoom"));
    EXPECT_EQ(navigation->topViewController(), list);
    config.isCommonCreateGroup = 0;
    list->onNewRoom();
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isNewRoom);
    // A new group starts with a single member, whose role is 1, before anyone is picked.
    ASSERT_EQ(picker->room->members.size(), 1u);
    EXPECT_EQ(picker->room->members[0]->role, 1);
    // The hook is shared beyond this test and its lambda refers to the local `toasts`, so it must
    // be cleared before that vector goes.
    AppDelegateHooks::shared().toast = nullptr;
}

TEST_F(QV_ZPMsgActionsTest, PlusAcceptsOneTapPerSecond) {
    auto list = openList();
    int opened = 0;
    ASSERT_TRUE(list->moreBtn);
    // A second target counts the touches the button lets through. It stays at 1 after the quick
    // second tap, so the limit holds for the button as a whole and not just for the list's own
    // handler.
    list->moreBtn->addTarget(platform::ControlEvent::TouchUpInside, [&](platform::Control&) { ++opened; });
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(list->moreBtn));
    ASSERT_TRUE(list->menuView);
    // Hidden first, so that an open menu can't be the reason the second tap doesn't count.
    list->menuView->hide();
    ASSERT_TRUE(driver->tap(list->moreBtn));
    EXPECT_EQ(opened, 1);
    // Just past the one-second limit on the manual clock, so no real waiting is needed.
    advance(1.1);
    ASSERT_TRUE(driver->tap(list->moreBtn));
    EXPECT_EQ(opened, 2);
    list->menuView->hide();
}

TEST_F(QV_ZPMsgActionsTest, TheBarFollowsTheFlagAndTheHeaderIsBuiltOnlyOnChange) {
    auto list = openList();
    EXPECT_FALSE(list->topPrompV);
    // Later checks compare with this count, because opening the list has already built the header.
    const int built = list->headerBuildCount;
    list->setQv_isShowTopPromptV(false);
    EXPECT_EQ(list->headerBuildCount, built);
    list->seekTextField->setText("abc");
    list->setQv_isShowTopPromptV(true);
    EXPECT_EQ(list->headerBuildCount, built + 1);
    ASSERT_TRUE(list->topPrompV);
    EXPECT_EQ(list->tableHeadView->frame().height(), 100);
    // Building the header anew leaves the search field empty, so the typed "abc" is lost.
    EXPECT_TRUE(list->seekTextField->text().empty());
    // The pink bar below the search field, in the window.
    window->layoutIfNeeded();
    EXPECT_EQ(textsShownCut(*driver), "") << "the bar's prompt takes its second line";
    EXPECT_FALSE(driver->writeSnapshot("msg-no-network-bar").empty());
    // A point in the middle of the bar's width and 3 below its top edge, to sample the background.
    // It is converted to window coordinates because the snapshot is of the window.
    const platform::Point inBar = list->topPrompV->convertPointTo({list->topPrompV->bounds().width() / 2, 3}, window.get());
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at(inBar), QV_TopPrompt_QVView::backgroundTint()))
        << PixelProbe::describe(probe.at(inBar));
    // Setting the value it already has must not rebuild, or text being typed would be wiped each
    // time the same state is reported.
    list->setQv_isShowTopPromptV(true);
    EXPECT_EQ(list->headerBuildCount, built + 1);
    list->clickTopPromptV();
    settle();
    auto help = std::dynamic_pointer_cast<QV_NoInternet_QVController>(navigation->topViewController());
    ASSERT_TRUE(help);
    help->didDissVC();
    settle();
    EXPECT_EQ(navigation->topViewController(), list);
    list->setQv_isShowTopPromptV(false);
    EXPECT_FALSE(list->topPrompV);
    // The header is 50 high without the bar and 100 with it, so hiding the bar gives its 50 back
    // to the rows.
    EXPECT_EQ(list->tableHeadView->frame().height(), 50);
}

} // namespace
