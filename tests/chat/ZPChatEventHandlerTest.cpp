// The open chat's incoming events on the real store and a real XMPP
// session on Prosody, the friend a raw client: messages in and out of the
// chat, the live-room filter, the lifted black-listing, recalls from my
// other device and by the partner, read receipts, burnt read-once messages
// (the batched reload on the manual clock), the cells' delete, resend and
// readers requests by row, continuous voice playback, the password red
// packets, and the table's scrolling and shake rules for new rows.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPImageView.h"

#include "ChatMoreButton.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ReadDelTimeCell.h"
#include "QV_ZPAudio_QVCell.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPReadList_QVVC.h"
#include "XMPPMessage+XEP_0184.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatEventHandler.h"
#include "ZPChatNotifications.h"
#include "ZPJsonRead.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A chat screen that counts how often its table asks for its rows: once
// per reload (and per row update) when the table lays out.
class ZPChatEventHandlerTestChat : public QV_ZPChat_QVViewController {
public:
    // The count keeps growing from construction on, so opening the chat already raises it. A test
    // takes its value beforehand and compares differences.
    int rowQueries = 0;
    // The rows themselves come from the real screen; this override must stay a plain pass-through,
    // or the counted chat would behave unlike the one under test.
    int numberOfRows(platform::TableView& table, int section) override {
        ++rowQueries;
        return QV_ZPChat_QVViewController::numberOfRows(table, section);
    }
};

// Adds raw XMPP clients and a few shorthands to the shared chat-screen fixture. Events reach the
// chat in two ways: deliver() takes the whole path through the server and the session, while
// post() hands a record straight to the notification listeners without moving the clock.
class ZPChatEventHandlerTest : public ChatScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }

    // The clients go before the base fixture takes down what they are connected to. The live-room
    // registry is shared by the whole process, so a room left in it would hide messages from the
    // tests that follow.
    void TearDown() override {
        peer.reset();
        third.reset();
        QV_ZPLiveJid_QVManager::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // Signed in, the friend online, its chat open.
    void goOnline() {
        // The fatal gtest assertions need a function returning void, which is why helpers such as
        // this one return nothing and leave their result in a member.
        ASSERT_TRUE(loginAndWait());
        peer = connectPeer(kFriend, "phone");
        // The sync that follows waits for an answer from the connection, so the presence has gone
        // out before a test opens the chat.
        peer->send(platform::XmlElement::presence());
        ASSERT_TRUE(peer->sync());
    }

    // A record from `from` to me.
    MsgRef incoming(const std::string& id, int type, const std::string& content, const std::string& from = kFriend,
                    int readDel = 0) {
        // The defaults describe a plain message from the friend to me. For something done on
        // another device of mine, the caller passes kMe as sender and then overwrites toUserId
        // with the friend, because the record is addressed to me here.
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = from;
        m->fromUserName = from == kFriend ? kFriendName : "Cy";
        m->toUserId = kMe;
        m->isReadDel = readDel;
        // The time comes from the manual clock, like the rest of the test's timing, so it doesn't
        // depend on how long the test really runs.
        m->setTimeSend(clock->wallNow());
        return m;
    }
    // Sends the record as its sender's client does and waits until this
    // client has read it: it answered a ping sent after the record, and it
    // handles stanzas in order as it reads them. Then what the handling
    // queued runs while the manual clock moves on by 0.2 s.
    void deliver(SessionPeer& from, const MsgRef& m) {
        // The stanza carries the record's own id, which is dereferenced here, so a record without
        // an id must not be passed. Sending the same id twice is how a test makes a duplicate.
        from.sendChat(prosody().jid(kMe), m->toBodyText(), *m->messageId);
        ASSERT_TRUE(from.sync(session().myJid()));
        // The time moves in small steps, so that work queued by one timer can run before the next
        // timer is due. Each step runs at most 50 turns of the main loop and stops sooner when
        // nothing is left; the cap keeps work that queues itself again from holding the test
        // forever.
        for (double moved = 0; moved < 0.2; moved += kSessionClockStep) {
            clock->advance(kSessionClockStep);
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
    }
    // type_identity_t keeps the second argument out of template deduction, so Payload is taken
    // from the name alone. A plain int or a pointer to a derived cell then converts to the payload
    // type instead of making the deduction fail.
    template <class Payload>
    static void post(const platform::Name<Payload>& name, std::type_identity_t<Payload> object) {
        // The qualification matters: an unqualified post would find this member function and call
        // itself.
        platform::post(name, std::move(object));
    }
    // A row without a cell gives a readable mismatch in the expectation instead of a null
    // dereference.
    static std::string cellClass(const std::shared_ptr<QV_ZPBaseChat_QVCell>& cell) {
        return cell ? cell->className() : std::string("none");
    }
    // Gives the first match in list order, or -1 when the id is absent. Rows move up when an
    // earlier one is removed, so tests look a message up again instead of keeping its old index.
    static int rowIndexOf(const Chat& chat, const std::string& id) {
        for (size_t i = 0; i < chat.array.size(); ++i)
            if (chat.array[i]->messageId == id) return static_cast<int>(i);
        return -1;
    }

    // Opens a chat by hand because the screen has to be the counting subclass. The title and the
    // partner are set before init(), and the screen is pushed last.
    std::shared_ptr<ZPChatEventHandlerTestChat> openCounting(const std::shared_ptr<QV_ZPUserObject>& row) {
        auto chat = std::make_shared<ZPChatEventHandlerTestChat>();
        chat->title = row->userNickname;
        chat->setChatPerson(row);
        chat->init();
        push(chat);
        return chat;
    }

    // Empties the friend's stored chat.
    void clearChat() {
        // The table is ensured first, since a DELETE on a table that does not exist is an SQL
        // error and would fail the assertion below.
        ASSERT_TRUE(Msg::checkMsgTableCreated(kFriend, true));
        ASSERT_TRUE(ZPXMPP::sharedInstance().openUserDb(kMe)->executeUpdate("DELETE FROM " +
                                                                            Msg::quotedMsgTableName(kFriend)));
    }

    // Quitting is followed by 0.6 s on the clock, so that what it started can finish before a test
    // opens the next chat or sends another message.
    void close(const std::shared_ptr<Chat>& chat) {
        chat->actionQuit();
        ChatScreenTest::settle(0.6);
    }

    // The friend's client, set by goOnline(). Tests that only sign in leave it null.
    std::unique_ptr<SessionPeer> peer;
    // The client of a third person, null unless a test connects it. It lets a message arrive from
    // somebody other than the open chat's partner.
    std::unique_ptr<SessionPeer> third;
};

// ---- the events, one case each on a freshly opened chat --------------------------------------

TEST_F(ZPChatEventHandlerTest, IncomingEventsKeepTheOpenListInStep) {
    goOnline();
    third = connectPeer(kThird, "phone");
    third->send(platform::XmlElement::presence());
    ASSERT_TRUE(third->sync());
    auto row = friendRow();

    // One case runs as store, open, event, check. The rows have to be in the store before the chat
    // opens if they are to be part of its first list.
    struct Case {
        const char* name;
        // Stored before the chat opens.
        std::function<void()> store;
        // May hold expectations of its own, for states that a later step of the same event
        // overwrites.
        std::function<void(Chat&)> event;
        std::function<void(Chat&)> check;
    };
    // The lambdas capture the fixture and the local row by reference, which holds because the
    // cases run inside this same function.
    const std::vector<Case> cases = {
        {"a partner's message is shown", [] {},
         [&](Chat&) { deliver(*peer, incoming("in1", Msg::kTypeText, "hi")); },
         [&](Chat& chat) {
             EXPECT_EQ(shownIds(chat), std::vector<std::string>{"in1"});
             EXPECT_TRUE(chat.onlinestate);
         }},
        {"a third person's read-once message is neither shown nor switches the setting", [] {},
         [&](Chat&) { deliver(*third, incoming("out1", Msg::kTypeText, "not yours", kThird, 3)); },
         [&](Chat& chat) {
             EXPECT_TRUE(chat.array.empty());
             // Finding the message in its sender's own table shows that it did arrive. Without
             // this, the empty list above would also pass if the message had been lost on the way.
             ASSERT_TRUE(storedRow(kThird, "out1"));
             EXPECT_EQ(chat.myReadDel, 0);
             EXPECT_EQ(ZPInteger(chat.chatPerson()->isOpenReadDel), 0);
             EXPECT_TRUE(chat.rightNaviBtn->isMoreStyle);
         }},
        {"the partner's read-once message switches the clock on and stores it, a plain one off", [] {},
         [&](Chat& chat) {
             deliver(*peer, incoming("rd1", Msg::kTypeText, "burns", kFriend, 2));
             // Checked here and not in the check step, because the plain message sent next puts
             // the value back to 0.
             EXPECT_EQ(chat.myReadDel, 2);
             EXPECT_FALSE(chat.rightNaviBtn->isMoreStyle);
             // The user is read again from the store, so this tests what was saved and not just
             // the object the open chat holds.
             EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend)->isOpenReadDel), 2);
             deliver(*peer, incoming("rd2", Msg::kTypeText, "plain"));
         },
         [&](Chat& chat) {
             // The message, the local setting notice, the plain message.
             ASSERT_EQ(chat.array.size(), 3u);
             EXPECT_EQ(chat.array[0]->messageId, "rd1");
             // The setting changes twice, on and then off, yet the three rows hold a single
             // notice, placed between the two messages.
             EXPECT_EQ(chat.array[1]->type, Msg::kTypeReadDelSetting);
             EXPECT_EQ(chat.array[2]->messageId, "rd2");
             EXPECT_EQ(chat.myReadDel, 0);
             EXPECT_TRUE(chat.rightNaviBtn->isMoreStyle);
             // Switching off is not stored.
             EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend)->isOpenReadDel), 2);
             // The stored 2 would outlive this case, since the loop clears just the field of its
             // own row object. It is written back to 0 so the later cases start with the setting
             // off.
             chat.chatPerson()->isOpenReadDel = 0;
             chat.chatPerson()->QV_updateIsOpenReadDel();
         }},
        {"a message of a live room is never shown, until 30 s after the room was left", [] {},
         [&](Chat&) {
             auto& registry = QV_ZPLiveJid_QVManager::shareArray();
             registry.add(kFriend);
             // Posted directly, because deliver() moves the clock by about 0.2 s per message and
             // would blur the half-second limits tested here.
             post(zpstore::kNewMsgNotification, incoming("live1", Msg::kTypeText, "live"));
             registry.removeAfterLeaving(kFriend);
             // Tests both sides of the limit: at 29.5 s after leaving, live2 is still filtered
             // out; another 0.5 s makes 30 s, and live3 is shown.
             advance(QV_ZPLiveJid_QVManager::kRemoveAfterLeavingDelay - 0.5);
             post(zpstore::kNewMsgNotification, incoming("live2", Msg::kTypeText, "late"));
             advance(0.5);
             post(zpstore::kNewMsgNotification, incoming("live3", Msg::kTypeText, "after"));
         },
         [&](Chat& chat) { EXPECT_EQ(shownIds(chat), std::vector<std::string>{"live3"}); }},
        {"the partner's 509 lifts the black-listing, a third person's does not", [] {},
         [&](Chat& chat) {
             chat.isBeenBlack = 1;
             // The third person's record goes first. After the friend's has cleared the flag, a
             // wrong match could no longer be seen.
             post(zpstore::kNewMsgNotification, incoming("ub1", Msg::kTypeFriendUnblack, "", kThird));
             EXPECT_EQ(chat.isBeenBlack, 1);
             post(zpstore::kNewMsgNotification, incoming("ub2", Msg::kTypeFriendUnblack, ""));
         },
         [&](Chat& chat) {
             EXPECT_EQ(chat.isBeenBlack, 0);
             EXPECT_TRUE(chat.array.empty());
         }},
        {"a recall on my other device turns the listed row into a one-space notice",
         [&] {
             storeText("mr1", "oops", true, 120);
             storeText("mr2", "kept", true, 60);
         },
         [&](Chat& chat) {
             // The class of the cell before the recall is pinned down, so the different class
             // found afterwards proves that the row was redrawn as a notice.
             ASSERT_EQ(cellClass(cellAt(chat, 0)), "QV_ZPMessage_QVCell");
             // A recall names its target in the content. This one names an id that is not in the
             // list, and both rows must keep their text.
             auto recall = incoming("rc-none", Msg::kTypeRecall, "not-listed", kMe);
             recall->toUserId = kFriend;
             post(zpstore::kNewMsgNotification, recall);
             EXPECT_EQ(chat.array[0]->content, "oops");
             EXPECT_EQ(chat.array[1]->content, "kept");
             recall = incoming("rc1", Msg::kTypeRecall, "mr1", kMe);
             // The sender is me, so the recipient is what ties this recall to the friend's chat.
             recall->toUserId = kFriend;
             post(zpstore::kNewMsgNotification, recall);
         },
         [&](Chat& chat) {
             ASSERT_EQ(shownIds(chat), (std::vector<std::string>{"mr1", "mr2"}));
             EXPECT_EQ(chat.array[0]->type, Msg::kTypeTip);
             EXPECT_EQ(chat.array[0]->content, " ");
             EXPECT_EQ(cellClass(cellAt(chat, 0)), "QV_ZPRemind_QVCell");
             EXPECT_EQ(storedRow(kFriend, "mr1")->type, Msg::kTypeTip);
             EXPECT_EQ(storedRow(kFriend, "mr1")->content, " ");
             EXPECT_EQ(chat.array[1]->content, "kept");
         }},
        {"the partner's recall shows the session's notice in place",
         [&] {
             storeText("pr1", "take back", false, 120);
             storeText("pr2", "stays", false, 60);
         },
         [&](Chat&) { deliver(*peer, incoming("prc", Msg::kTypeRecall, "pr1")); },
         [&](Chat& chat) {
             ASSERT_EQ(shownIds(chat), (std::vector<std::string>{"pr1", "pr2"}));
             EXPECT_EQ(chat.array[0]->type, Msg::kTypeTip);
             // Compared with the stored text instead of a fixed string, so the list and the store
             // can't drift apart unnoticed.
             EXPECT_EQ(chat.array[0]->content, storedRow(kFriend, "pr1")->content);
             EXPECT_NE(chat.array[0]->content.value_or(""), "take back");
             EXPECT_EQ(cellClass(cellAt(chat, 0)), "QV_ZPRemind_QVCell");
             EXPECT_FALSE(driver->writeSnapshot("events-partner-recall").empty());
             // Still there when the chat opens again.
             auto again = openChat(row);
             ASSERT_EQ(shownIds(*again), (std::vector<std::string>{"pr1", "pr2"}));
             EXPECT_EQ(again->array[0]->type, Msg::kTypeTip);
             close(again);
         }},
        {"a read receipt counts its reader once and marks my message read",
         [&] { storeText("rr1", "read me", true, 60); },
         [&](Chat& chat) {
             // Cleared on the listed record, so that the 1 expected at the end can come from
             // nothing but the receipt.
             chat.array[0]->isRead = 0;
             deliver(*peer, incoming("rcpt1", Msg::kTypeReadReceipt, "rr1"));
             // The same receipt again is not kept, so not counted.
             deliver(*peer, incoming("rcpt1", Msg::kTypeReadReceipt, "rr1"));
             // A receipt of another chat for my message is not this chat's.
             post(zpsession::kReadNotification, incoming("rcpt3", Msg::kTypeReadReceipt, "rr1", kThird));
         },
         [&](Chat& chat) {
             ASSERT_EQ(chat.array.size(), 1u);
             // Three receipts were sent and one counts: the first adds the reader, the second
             // repeats its id, and the third belongs to another chat.
             EXPECT_EQ(chat.array[0]->readPersons.value_or(0), 1);
             EXPECT_EQ(chat.array[0]->isRead, 1);
             EXPECT_EQ(chat.array[0]->isSend, 1);
         }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same row object serves all the cases, so a setting left by the previous one is
        // cleared before the chat opens with it.
        row->isOpenReadDel = 0;
        // Each case on a chat of its own.
        clearChat();
        c.store();
        auto chat = openChat(row);
        c.event(*chat);
        c.check(*chat);
        close(chat);
    }
}

// ---- delivery receipts -------------------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, DeliveryReceiptsAreMatchedByWholeIds) {
    goOnline();
    auto chat = openChat(friendRow());
    // Stored after the chat has opened, so the record enters the list through QV_show_QVOneMsg
    // below and not through the first load.
    storeText("dr1", "to Ann", true, 30);
    auto mine = storedRow(kFriend, "dr1");
    // 0 stands for a message still waiting for its receipt; a receipt record carries 1.
    mine->isSend = 0;
    chat->QV_show_QVOneMsg(mine);
    window->layoutIfNeeded();
    // A receipt whose ids only contain the partner's is another chat's.
    auto other = std::make_shared<Msg>(*mine);
    // The first four characters of the partner's id. A substring comparison would accept them, a
    // comparison of whole ids does not.
    other->toUserId = std::string(kFriend).substr(0, 4);
    other->isSend = 1;
    post(zpstore::kReceiptNotification, other);
    EXPECT_EQ(chat->array[0]->isSend, 0);
    // The partner's receipt settles the listed record.
    auto receipt = std::make_shared<Msg>(*mine);
    // The receipt is a copy. Setting the flag on the listed record itself would make the next
    // expectation pass without any handler.
    receipt->isSend = 1;
    post(zpstore::kReceiptNotification, receipt);
    EXPECT_EQ(chat->array[0]->isSend, 1);
    // This compares pointers: the cell now shows the receipt's record, not the old one with a
    // changed flag.
    EXPECT_EQ(cellAt(*chat, 0)->msg, receipt);
}

TEST_F(ZPChatEventHandlerTest, InAChatWithMyOwnDeviceOnlyItsReceiptsCount) {
    ASSERT_TRUE(loginAndWait());
    // The chat's partner is my own id with "_pc" added, so my user id is part of the partner's id
    // and a loose match would mix the two up.
    auto pcRow = friendRow(std::string(kMe) + "_pc", "My PC");
    auto chat = openChat(pcRow);
    auto toPc = std::make_shared<Msg>();
    toPc->messageId = "od1";
    toPc->type = Msg::kTypeText;
    toPc->content = "to the pc";
    toPc->fromUserId = kMe;
    toPc->toUserId = pcRow->userId;
    toPc->isSend = 0;
    toPc->setTimeSend(clock->wallNow());
    chat->QV_show_QVOneMsg(toPc);
    // My message to a friend with the same id is not the pc's.
    auto toFriend = std::make_shared<Msg>(*toPc);
    // Sender and message id are the same as in the listed record, so the recipient alone can tell
    // the two apart.
    toFriend->toUserId = kFriend;
    toFriend->isSend = 1;
    post(zpstore::kReceiptNotification, toFriend);
    EXPECT_EQ(toPc->isSend, 0);
    auto fromPc = std::make_shared<Msg>(*toPc);
    fromPc->isSend = 1;
    post(zpstore::kReceiptNotification, fromPc);
    // Read through the list and not through toPc, because a receipt's record can take the place of
    // the listed one.
    EXPECT_EQ(chat->array[0]->isSend, 1);
}

// ---- burnt read-once messages ------------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, AReadReceiptRemovesAnOffScreenBurnMessageAtOnceAndLeavesAVisibleOne) {
    goOnline();
    // Read-once texts (a week's countdown): mine and one received far up
    // the list, mine at its bottom, 30 texts between them.
    auto storeBurn = [&](const std::string& id, bool mine, double ago) {
        // Stored as a plain text first and then changed by SQL into an unread read-once message,
        // before the chat loads it.
        storeText(id, "burn " + id, mine, ago);
        auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
        ASSERT_TRUE(db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) +
                                          " SET isReadDel=11, isRead=0 WHERE messageId=?",
                                      id));
    };
    // The ages fix the rows: far (4000 s) is row 0, farIn (3900 s) row 1, the fillers from 3000 s
    // down to 2710 s rows 2 to 31, and near (10 s) row 32.
    storeBurn("far", true, 4000);
    storeBurn("farIn", false, 3900);
    for (int i = 0; i < 30; ++i) storeText("t" + std::to_string(i), "filler", false, 3000 - i * 10);
    storeBurn("near", true, 10);
    auto chat = openChat(friendRow(), 40);
    ChatScreenTest::settle(1.2);
    ASSERT_EQ(chat->array.size(), 33u);
    // The test depends on these three: rows without a cell are off screen, a row with one is
    // visible, and the receipt is handled differently for each.
    ASSERT_EQ(chat->events().getCell(0), nullptr);
    ASSERT_EQ(chat->events().getCell(1), nullptr);
    ASSERT_NE(chat->events().getCell(32), nullptr);

    // The partner read mine: it is the notice that it was seen at once.
    deliver(*peer, incoming("rf", Msg::kTypeReadReceipt, "far"));
    // My own message keeps its row and turns into a notice, so the list is not shortened here.
    ASSERT_EQ(rowIndexOf(*chat, "far"), 0);
    EXPECT_EQ(chat->array[0]->type, Msg::kTypeTip);
    EXPECT_EQ(chat->array[0]->content, localized("ZP_OtherLookedYourReadingMsg"));
    // My other device read the received one: it leaves the list.
    auto pc = connectPeer(kMe, "pc");
    auto mineRead = incoming("rfi", Msg::kTypeReadReceipt, "farIn", kMe);
    mineRead->toUserId = kFriend;
    deliver(*pc, mineRead);
    // Polled, because the removal need not have happened by the time deliver() returns.
    ASSERT_TRUE(runUntil([&] { return rowIndexOf(*chat, "farIn") == -1; }));
    EXPECT_EQ(chat->array.size(), 32u);

    // On screen, mine is marked read and counts down by itself.
    deliver(*peer, incoming("rn", Msg::kTypeReadReceipt, "near"));
    const int near = rowIndexOf(*chat, "near");
    // It was row 32 and moved up by one when farIn left the list.
    ASSERT_EQ(near, 31);
    EXPECT_EQ(chat->array[31]->isRead, 1);
    EXPECT_EQ(chat->array[31]->type, Msg::kTypeText);

    // When its countdown ends it shows as the notice too.
    chat->readDeleWithUser(chat->array[31]);
    ASSERT_EQ(rowIndexOf(*chat, "near"), 31);
    EXPECT_EQ(chat->array[31]->type, Msg::kTypeTip);
    EXPECT_EQ(chat->array[31]->content, localized("ZP_OtherLookedYourReadingMsg"));
    EXPECT_EQ(cellClass(cellAt(*chat, 31)), "QV_ZPRemind_QVCell");
}

TEST_F(ZPChatEventHandlerTest, SixBurnsWithinTwoSecondsCostOneExtraReloadAndFiveNone) {
    auto row = friendRow();
    // The two counts lie on either side of the batch limit: five burns don't exceed it, the sixth
    // does.
    for (int burns : {5, 6}) {
        SCOPED_TRACE(burns);
        // Part of the message ids, so the rounds don't share any.
        const std::string tag = std::to_string(burns);
        clearChat();
        for (int i = 0; i < 8; ++i) storeText("b" + tag + "_" + std::to_string(i), "gone soon", false, 100 - i);
        auto chat = openCounting(row);
        ChatScreenTest::settle(1.2);
        ASSERT_EQ(chat->array.size(), 8u);
        // Taken after the chat has settled, so the layouts of its opening are not counted.
        int before = chat->rowQueries;
        for (int i = 0; i < burns; ++i) {
            // The front row is a different message each time, since the list has just lost its
            // first one. These are received messages, which leave the list instead of becoming a
            // notice.
            chat->readDeleWithUser(chat->array.front());
            // Forces the layout now. Several reloads before one layout would be counted once, and
            // the count would fall short of the number of burns.
            window->layoutIfNeeded();
        }
        // One reload per removal.
        EXPECT_EQ(chat->rowQueries - before, burns);
        EXPECT_EQ(chat->array.size(), static_cast<size_t>(8 - burns));
        before = chat->rowQueries;
        // At 1.9 s the batch must still be waiting; the 0.2 s that follow carry the clock past the
        // two-second mark.
        ChatScreenTest::settle(1.9);
        EXPECT_EQ(chat->rowQueries - before, 0);
        ChatScreenTest::settle(0.2);
        EXPECT_EQ(chat->rowQueries - before, burns > ZPChatEventHandler::kReadDelBatchSize ? 1 : 0);
        // After six burns the batch reload has set the counter back to 0. After five it did not
        // run, so the counter still stands at 5.
        EXPECT_EQ(chat->readDelNum, burns > ZPChatEventHandler::kReadDelBatchSize ? 0 : burns);
        // Three more seconds show that the extra reload happens once and does not repeat.
        ChatScreenTest::settle(3);
        EXPECT_EQ(chat->rowQueries - before, burns > ZPChatEventHandler::kReadDelBatchSize ? 1 : 0);
        close(chat);
    }
}

// ---- the cells' requests -----------------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, DeleteAndResendRequestsActOnTheirRowAndIgnoreRowsOutsideTheList) {
    goOnline();
    storeText("d0", "first", true, 90);
    auto failed = storeText("d1", "failed once", true, 60);
    // -2 is the state of a message that failed to send; it must survive the ignored requests below
    // and change to 0 on a resend.
    failed->updateIsSend(-2);
    storeText("d2", "last", false, 30);
    auto chat = openChat(friendRow());
    ASSERT_EQ(shownIds(*chat), (std::vector<std::string>{"d0", "d1", "d2"}));

    // With three rows, -1 lies before the list, 3 is the first index past its end, and 7 is well
    // beyond it.
    for (int outside : {-1, 3, 7}) {
        post(zpchat::kDeleteMsgNotification, outside);
        post(zpchat::kResendMsgNotification, outside);
        post(zpchatcells::kShowReadPersonsNotification, outside);
    }
    // An object that is no row (a raw post) is dropped.
    auto& center = platform::NotificationCenter::defaultCenter();
    // Posted through the centre itself, because the typed post() would not let a string through.
    // The handlers have to check what the std::any holds before they use it as a row.
    center.post(zpchat::kDeleteMsgNotification, std::any(std::string("1")));
    center.post(zpchat::kResendMsgNotification, std::any(std::string("1")));
    center.post(zpchatcells::kShowReadPersonsNotification, std::any(std::string("1")));
    EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"d0", "d1", "d2"}));
    EXPECT_EQ(storedRow(kFriend, "d1")->isSend, -2);
    // The chat is still on top, so none of the readers requests opened a list.
    EXPECT_EQ(navigation->topViewController(), chat);

    // Resend: sending again, stored, and out to the friend.
    post(zpchat::kResendMsgNotification, 1);
    EXPECT_EQ(chat->array[1]->isSend, 0);
    EXPECT_EQ(storedRow(kFriend, "d1")->isSend, 0);
    EXPECT_EQ(chat->selCell, cellAt(*chat, 1));
    // The message travels over the network, so its arrival is polled for. Stanzas holding a
    // receipt response are left out, so that a receipt can't be taken for the message itself.
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(peer->messages.begin(), peer->messages.end(),
                           [](const platform::XmlElement& s) { return s.id() == "d1" && !hasReceiptResponse(s); });
    }));

    // Delete: off the list and out of the store.
    post(zpchat::kDeleteMsgNotification, int64_t{0});
    EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_FALSE(storedRow(kFriend, "d0"));

    // The readers of a message: the read list over the chat.
    post(zpchatcells::kShowReadPersonsNotification, 1);
    ChatScreenTest::settle();
    auto list = std::dynamic_pointer_cast<QV_ZPReadList_QVVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->msg, chat->array[1]);
}

// A tap on the failed mark offers delete and resend; resend sends it again.
TEST_F(ZPChatEventHandlerTest, TheFailedMarkOffersDeleteAndResendAndResendSendsAgain) {
    goOnline();
    auto failed = storeText("f1", "did not go", true, 60);
    failed->updateIsSend(-2);
    auto chat = openChat(friendRow());
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    // The stored -2 has to make the mark visible, otherwise there would be nothing to tap.
    ASSERT_FALSE(cell->sendFailed->isHidden());
    ASSERT_TRUE(driver->tap(cell->sendFailed));
    ChatScreenTest::settle();
    auto sheet = std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->names(), (std::vector<std::string>{localized("ZP_Delete"),
                                                        localized("QV_ZPBaseChat_QVCell_SendAngin")}));
    ASSERT_TRUE(sheet->qv_baseView);
    // The buttons are tagged from 0 in the order of the names, so tag 1 is the resend button.
    ASSERT_TRUE(driver->tap(sheet->qv_baseView->viewWithTag(1)));
    ChatScreenTest::settle(1.2);
    EXPECT_EQ(storedRow(kFriend, "f1")->isSend, 0);
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(peer->messages.begin(), peer->messages.end(),
                           [](const platform::XmlElement& s) { return s.id() == "f1" && !hasReceiptResponse(s); });
    }));
}

// ---- continuous voice playback -----------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, AFinishedVoiceStartsTheNextUnreadReceivedVoice) {
    ASSERT_TRUE(loginAndWait());
    auto voice = [&](const std::string& id, bool mine, int read, double ago) {
        // The content is the address of a voice file on the test's own HTTP server. The row is
        // stored as a text first and turned into a two-second voice by the update below.
        auto m = storeText(id, http.url("/voice/" + id + ".amr"), mine, ago);
        auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
        EXPECT_TRUE(db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) +
                                          " SET type=3, timeLen=2, isRead=? WHERE messageId=?",
                                      {int64_t{read}, id}));
    };
    voice("v0", false, 1, 70); // the one that finished
    voice("v1", false, 1, 60); // read
    voice("v2", false, 1, 50); // read
    storeText("v3", "a text", false, 40);
    voice("v4", false, 0, 30); // unread: the next
    voice("v5", true, 0, 20);  // mine
    auto chat = openChat(friendRow());
    ASSERT_EQ(chat->array.size(), 6u);
    auto finished = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(cellAt(*chat, 0));
    ASSERT_TRUE(finished);

    post(zpchatcells::kVoiceStartNotification, finished);
    // The search starts after row 0 and passes rows 1 and 2, which are read, and row 3, which is a
    // text; row 4 is the first match.
    EXPECT_EQ(chat->lastIndex, 4);
    auto next = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(cellAt(*chat, 4));
    ASSERT_TRUE(next);
    // Either state counts as started, since the file may have to be fetched before it can play.
    EXPECT_TRUE(next->audioPlayer->isDownloading() || next->audioPlayer->qv_isPlaying());
    // The remaining voice rows; row 3 has no voice cell and is left out.
    for (int row : {1, 2, 5}) {
        auto other = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(cellAt(*chat, row));
        ASSERT_TRUE(other) << row;
        EXPECT_FALSE(other->audioPlayer->isDownloading() || other->audioPlayer->qv_isPlaying()) << row;
    }

    // After the last unread one, nothing follows (my own is skipped).
    post(zpchatcells::kVoiceStartNotification, next);
    // 6 is the size of the list, one past its last row, and stands for no further voice found.
    EXPECT_EQ(chat->lastIndex, 6);
    auto mine = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(cellAt(*chat, 5));
    EXPECT_FALSE(mine->audioPlayer->isDownloading() || mine->audioPlayer->qv_isPlaying());
}

// ---- red packets -------------------------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, PasswordRedPacketsAreReadAndOpenedInThisChatsTableOnly) {
    ASSERT_TRUE(loginAndWait());
    auto packet = [&](const std::string& id, const std::string& peerId, const std::string& fileName) {
        // Starts as a text in the given peer's table. The update makes it a packet whose fileName
        // tells whether it needs a password and whose fileSize holds its status, 1 at first and 2
        // once opened.
        storeText(id, "packet", false, 50, peerId);
        auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
        EXPECT_TRUE(db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(peerId) +
                                          " SET type=28, fileName=?, objectId=?, fileSize=1 WHERE messageId=?",
                                      {fileName, "pk-" + id, id}));
    };
    packet("p1", kFriend, "3");
    packet("p2", kFriend, "1"); // no password packet
    packet("p3", "10061", "3"); // another chat's
    auto chat = openChat(friendRow());
    const auto found = chat->events().fetchRedPacketListWithType(0);
    // Of the three packets, p2 fails on its fileName and p3 lies in another chat's table, which
    // leaves p1.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->messageId, "p1");

    EXPECT_TRUE(chat->events().changeMessageRedPacketStatus("pk-p1"));
    EXPECT_EQ(storedRow(kFriend, "p1")->fileSize, 2);
    EXPECT_EQ(storedRow("10061", "p3")->fileSize, 1);
    // A packet id is a bound value, never SQL.
    EXPECT_TRUE(chat->events().changeMessageRedPacketStatus("x' OR '1'='1"));
    EXPECT_EQ(storedRow(kFriend, "p2")->fileSize, 1);

    const int row = rowIndexOf(*chat, "p1");
    ASSERT_GE(row, 0);
    chat->orderRedPacketArray = {chat->array[static_cast<size_t>(row)]};
    // The earlier call is checked on the stored rows, this one on the records in the open list; p2
    // must stay as it is in both.
    chat->events().changeMessageArrFileSize("pk-p1");
    EXPECT_EQ(chat->array[static_cast<size_t>(row)]->fileSize, 2);
    EXPECT_EQ(chat->array[static_cast<size_t>(rowIndexOf(*chat, "p2"))]->fileSize, 1);

    // A chat whose id cannot name a table reads and writes nothing.
    auto bad = friendRow("10062", "Di");
    // The chat gets a copy of the user, so the ids tried below don't change the row object itself.
    chat->setChatPerson(std::make_shared<QV_ZPUserObject>(*bad));
    // The explicit length of 6 keeps the zero byte and the two letters after it; without it the
    // string would end at "bad".
    chat->chatPerson()->userId = std::string("bad\0id", 6);
    EXPECT_TRUE(chat->events().fetchRedPacketListWithType(0).empty());
    EXPECT_FALSE(chat->events().changeMessageRedPacketStatus("pk-p1"));
    // Nor does one without a table yet.
    chat->chatPerson()->userId = "10063";
    EXPECT_TRUE(chat->events().fetchRedPacketListWithType(0).empty());
    EXPECT_FALSE(chat->events().changeMessageRedPacketStatus("pk-p1"));
}

// ---- the unread count of the open chat ---------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, AMessageForTheOpenChatRaisesNoUnreadCountUntilItCloses) {
    goOnline();
    auto chat = openChat(friendRow());
    deliver(*peer, incoming("u1", Msg::kTypeText, "while open"));
    ASSERT_EQ(shownIds(*chat), std::vector<std::string>{"u1"});
    EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend)->msgsNew), 0);
    close(chat);
    deliver(*peer, incoming("u2", Msg::kTypeText, "after closing"));
    // Makes sure the message has arrived before the count is read.
    ASSERT_TRUE(storedRow(kFriend, "u2"));
    // 1 and not 2: the message received while the chat was open is not added afterwards.
    EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend)->msgsNew), 1);
}

// ---- the table's rules for new rows ------------------------------------------------------------

TEST_F(ZPChatEventHandlerTest, MyNewMessagesScrollToTheBottomReceivedOnesOnlyWhenThereAlready) {
    ASSERT_TRUE(loginAndWait());
    for (int i = 0; i < 30; ++i) storeText("s" + std::to_string(i), "line", i % 2 == 0, 3000 - i * 10);
    auto chat = openChat(friendRow(), 30);
    ChatScreenTest::settle(1.2);
    auto& table = *chat->tableView;
    // Worked out anew at each call, because the content grows with every row that is added.
    const auto bottom = [&] { return table.contentSize().height - table.bounds().height(); };
    // The list must be taller than the table, or top and bottom would be the same place and the
    // checks below would prove nothing.
    ASSERT_GT(bottom(), 0);
    EXPECT_NEAR(table.contentOffset().y, bottom(), 1);

    auto make = [&](const std::string& id, bool mine) {
        // Returns the record as read back from the store, so the chat is shown what a reload would
        // also find.
        storeText(id, "new", mine, 0);
        return storedRow(kFriend, id);
    };
    // At the bottom, a received message follows it down.
    chat->QV_show_QVOneMsg(make("n1", false));
    ChatScreenTest::settle(0.3);
    EXPECT_NEAR(table.contentOffset().y, bottom(), 1);

    // Scrolled up: a received one leaves the list where it is.
    table.setContentOffset(platform::Point(0, 0));
    chat->QV_show_QVOneMsg(make("n2", false));
    ChatScreenTest::settle(0.3);
    // Exact, unlike the checks at the bottom: the list may not move at all. The next line shows
    // that the row was added nevertheless.
    EXPECT_EQ(table.contentOffset().y, 0);
    EXPECT_EQ(chat->array.back()->messageId, "n2");

    // Mine always goes to the bottom.
    chat->QV_show_QVOneMsg(make("n3", true));
    ChatScreenTest::settle(0.3);
    EXPECT_NEAR(table.contentOffset().y, bottom(), 1);
}

TEST_F(ZPChatEventHandlerTest, ANewShakeShakesTheScreenOnce) {
    ASSERT_TRUE(loginAndWait());
    auto row = friendRow();
    auto chat = openChat(row);
    auto root = chat->view();
    EXPECT_EQ(root->animationForKey("transform.translation.x"), nullptr);
    storeText("k1", "", false, 0);
    auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
    // The row is stored as a text and changed to the shake type here, so the record has to be read
    // again before it is shown.
    ASSERT_TRUE(db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) + " SET type=84 WHERE messageId='k1'"));
    chat->QV_show_QVOneMsg(storedRow(kFriend, "k1"));
    // The shake starts when the new row is laid out, so the layout is forced before looking for
    // the animation.
    window->layoutIfNeeded();
    ASSERT_NE(root->animationForKey("transform.translation.x"), nullptr);
    // Taken off by hand, so that an animation found later could only be a second shake.
    root->removeAnimation("transform.translation.x");

    // Drawn again, and after reopening: no second shake.
    chat->tableView->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(root->animationForKey("transform.translation.x"), nullptr);
    close(chat);
    auto again = openChat(row);
    // The shake message is in the reopened list, so the missing animation is not simply due to a
    // missing row.
    ASSERT_EQ(shownIds(*again), std::vector<std::string>{"k1"});
    EXPECT_EQ(again->view()->animationForKey("transform.translation.x"), nullptr);
}

} // namespace
