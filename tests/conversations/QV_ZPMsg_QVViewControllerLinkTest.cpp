// Joining a group from a shared link, against a real chat server with
// group rooms and scripted group endpoints: a group I belong to opens at
// once, an open group is entered on the server, joined and opened, a group
// whose owner verifies joins gets my request on the owner's own client, and
// what the link becomes after each outcome.

#include "QV_ZPMsgSyncTestSupport.h"

#include "AppDelegateHooks.h"
#include "NotificationCenter.h"
#include "QV_ContentModification_QVView.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

namespace {

class MsgLinkTest : public MsgSyncListTest {
protected:
    static constexpr const char* kLinkRoomId = "room-44";
    static constexpr const char* kLinkJid = "4a4a4a4a4a4a4a4a";

    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        // New rooms take occupants and messages at once.
        options.extraConfig.push_back("muc_room_locking = false");
    }
    void SetUp() override {
        MsgSyncListTest::SetUp();
        if (HasFatalFailure()) return;
        http.reply("POST", "/user/logout", TestReply::json(R"({"resultCode":1})"));
        http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1,"data":{}})"));
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
    }

    static void keepLink(const std::string& roomId) {
        platform::UserDefaults::standard().set("shareInfo", nlohmann::json{{"roomId", roomId}});
    }
    static bool linkKept() { return platform::UserDefaults::standard().contains("shareInfo"); }
    // The group as "room/get" gives it.
    void serveGroup(bool needVerify, const std::string& owner) {
        const nlohmann::json group = {{"id", kLinkRoomId},     {"jid", kLinkJid},       {"name", "Hikers"},
                                      {"desc", "Weekend walks"}, {"userId", ZPIntegerOfText(owner)},
                                      {"nickname", "Owner " + owner}, {"isNeedVerify", needVerify ? 1 : 0},
                                      {"showMember", 1},       {"allowUploadFile", 0}, {"chatRecordTimeOut", "7"},
                                      {"members", nlohmann::json::array()}};
        http.reply("POST", "/room/get", TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", group}}.dump()));
    }
    // Signs in; the list starts the link's join when the chat comes online.
    std::shared_ptr<QV_ZPMsg_QVViewController> signInWithList() {
        auto list = openList();
        EXPECT_TRUE(loginAndWait()) << prosody().logText();
        return list;
    }
    size_t calls(const std::string& path) const { return http.requestsTo("/" + path).size(); }
    std::shared_ptr<Chat> openedChat() const {
        return std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    }
    bool waitForChat() {
        return runUntil([&] { return openedChat() != nullptr; }, 10);
    }
    // The owner's chat client, available (its initial presence sent).
    std::unique_ptr<SessionPeer> ownerOnline() {
        auto owner = connectPeer(kFriend);
        owner->send(platform::XmlElement::presence({}, {}));
        EXPECT_TRUE(owner->sync());
        return owner;
    }
    // The owner's chat client, with the room made on the server.
    std::unique_ptr<SessionPeer> ownerInRoom() {
        auto owner = connectPeer(kFriend);
        const std::string self = std::string(kLinkJid) + "@" + prosody().mucDomain() + "/" + kFriend;
        auto presence = platform::XmlElement::presence({}, self);
        presence.addChild("x", platform::xmppns::kMuc);
        const size_t before = owner->presences.size();
        owner->send(presence);
        EXPECT_TRUE(owner->waitFor([&] {
            for (size_t i = before; i < owner->presences.size(); ++i)
                if (owner->presences[i].from() == self) return true;
            return false;
        }));
        return owner;
    }
    // The 916 requests the client received.
    static std::vector<nlohmann::json> joinRequests(const SessionPeer& client) {
        std::vector<nlohmann::json> found;
        for (const auto& m : client.messages) {
            const auto body = m.child("body");
            if (!body) continue;
            auto json = nlohmann::json::parse(body->text(), nullptr, false);
            if (json.is_object() && ZPInteger(json.value("type", nlohmann::json())) == 916) found.push_back(json);
        }
        return found;
    }
    // Signed in with a link to a group whose owner verifies joins: the
    // dialog the list shows once its drop has ended.
    std::shared_ptr<QV_ContentModification_QVView> verifiedGroupDialog(
        std::shared_ptr<QV_ZPMsg_QVViewController>& list) {
        serveGroup(true, kFriend);
        keepLink(kLinkRoomId);
        list = signInWithList();
        runUntil([&] { return list->verifyView != nullptr; }, 10);
        // The dialog's drop has ended.
        SessionTest::settle(1.0);
        return list->verifyView;
    }
    // The dialog's way out has ended: it has left the window. A wait on
    // the clock's time alone ends early when the machine is busy (fewer
    // rounds of the loop, less manual time), and a dialog still on its way
    // out when the test ends is never let go.
    bool dialogGone(const platform::View& dialog) {
        return runUntil([&] { return dialog.superview() == nullptr; });
    }

    std::vector<std::string> toasts;
};

TEST_F(MsgLinkTest, AGroupIBelongToOpensAtOnceWithoutAServerWrite) {
    storeRoom(kLinkJid, kLinkRoomId, "Hikers");
    serveGroup(false, kFriend);
    keepLink(kLinkRoomId);
    auto list = signInWithList();
    ASSERT_TRUE(waitForChat());
    auto chat = openedChat();
    EXPECT_EQ(chat->roomJid.value_or(""), kLinkJid);
    EXPECT_EQ(chat->roomId.value_or(""), kLinkRoomId);
    EXPECT_EQ(chat->title, "Hikers");
    EXPECT_NE(chat->chatRoom, nullptr);
    EXPECT_EQ(http.requestsTo("/room/get").front().formValue("roomId"), kLinkRoomId);
    EXPECT_EQ(calls("room/member/update"), 0u);
    EXPECT_FALSE(linkKept());
    EXPECT_FALSE(list->isWeChatJoinGroup);
}

TEST_F(MsgLinkTest, AnOpenGroupIsEnteredOnTheServerJoinedAndOpened) {
    auto owner = ownerInRoom();
    // I was removed from it once: its row says so until I am back.
    auto old = storeRoom(kLinkJid, kLinkRoomId, "Hikers");
    old->groupStatus = 1;
    old->QV_updateGroupInvalid();
    serveGroup(false, kFriend);
    keepLink(kLinkRoomId);
    auto list = signInWithList();
    ASSERT_TRUE(waitForChat()) << "toasts: " << toasts.size();
    auto room = ZPXMPP::sharedInstance().roomPool().getRoom(kLinkJid);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isConnected) << "entered on the chat server";
    const std::string me = std::string(kLinkJid) + "@" + prosody().mucDomain() + "/" + kMe;
    // (The owner's copy of my presence may still be on its way.)
    EXPECT_TRUE(runUntil([&] {
        return std::any_of(owner->presences.begin(), owner->presences.end(),
                           [&](const platform::XmlElement& p) { return p.from() == me; });
    }, 10)) << "the owner sees me come in";
    const auto updates = http.requestsTo("/room/member/update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].formValue("roomId"), kLinkRoomId);
    EXPECT_EQ(updates[0].formValue("userId"), kMe);
    EXPECT_EQ(updates[0].formValue("nickname"), "Me");
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(kLinkJid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ZPInteger(row->groupStatus), 0) << "a member again";
    EXPECT_EQ(openedChat()->chatRoom, room);
    EXPECT_FALSE(linkKept());
    EXPECT_FALSE(list->isWeChatJoinGroup);
}

TEST_F(MsgLinkTest, AGroupIOwnButNoLongerBelongToJoinsWithoutStalling) {
    serveGroup(true, kMe);
    keepLink(kLinkRoomId);
    auto list = signInWithList();
    ASSERT_TRUE(waitForChat());
    EXPECT_EQ(list->verifyView, nullptr) << "no request to myself";
    EXPECT_EQ(calls("room/member/update"), 1u);
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(kLinkJid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->roomId.value_or(""), kLinkRoomId);
    EXPECT_EQ(row->userDescription.value_or(""), "Weekend walks");
    EXPECT_EQ(ZPInteger(row->allowUploadFile), 0);
}

TEST_F(MsgLinkTest, AVerifiedGroupSendsMyReasonToTheOwnersClientAndNotesTheWait) {
    auto owner = ownerOnline();
    std::shared_ptr<QV_ZPMsg_QVViewController> list;
    auto dialog = verifiedGroupDialog(list);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(driver->findByText(localized("ZPMsgLink_JoinVerification")));
    EXPECT_TRUE(list->isWeChatJoinGroup);
    dialog->qv_cTextField->setText("We met on the trail");
    ASSERT_TRUE(driver->tap(dialog->button(1)));
    ASSERT_TRUE(dialogGone(*dialog));
    ASSERT_TRUE(owner->waitFor([&] { return !joinRequests(*owner).empty(); }));
    const auto request = joinRequests(*owner).front();
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(request, "fromUserId")), kMe);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(request, "toUserId")), kFriend);
    const auto object = nlohmann::json::parse(ZPStringOrEmpty(request.value("objectId", nlohmann::json())),
                                              nullptr, false);
    ASSERT_TRUE(object.is_object());
    EXPECT_EQ(object.value("reason", ""), "We met on the trail");
    EXPECT_EQ(object.value("isInvite", false), true);
    EXPECT_EQ(object.value("roomJid", ""), kLinkJid);
    EXPECT_EQ(object.value("userIds", ""), kMe);

    auto page = QV_ZPMessageObject::sharedInstance()->fetchMessageListWithUser(kLinkJid, 0, 20, 0);
    ASSERT_TRUE(page && page->size() == 1u);
    EXPECT_EQ(page->front()->typeValue(), QV_ZPMessageObject::kTypeTip);
    EXPECT_EQ(page->front()->content.value_or(""), localized("ZP_WaitGroupConfirm"));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), localized("ZPMsgLink_InviteSentToOwner"));
    EXPECT_FALSE(list->isWeChatJoinGroup);
    EXPECT_FALSE(linkKept());
    SessionTest::settle(0.5);
    EXPECT_EQ(joinRequests(*owner).size(), 1u) << "one request";
    EXPECT_EQ(calls("room/member/update"), 0u);
}

TEST_F(MsgLinkTest, ACancelledDialogSendsNothingAndEndsTheJoin) {
    auto owner = ownerOnline();
    std::shared_ptr<QV_ZPMsg_QVViewController> list;
    auto dialog = verifiedGroupDialog(list);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(driver->tap(dialog->button(0)));
    ASSERT_TRUE(dialogGone(*dialog));
    EXPECT_FALSE(driver->findByText(localized("ZPMsgLink_JoinVerification")));
    EXPECT_FALSE(list->isWeChatJoinGroup);
    EXPECT_EQ(list->verifyView, nullptr);
    EXPECT_FALSE(linkKept()) << "I decided";
    ASSERT_TRUE(owner->sync());
    EXPECT_TRUE(joinRequests(*owner).empty());
    EXPECT_EQ(ZPXMPP::sharedInstance().roomPool().getRoom(kLinkJid), nullptr);
}

TEST_F(MsgLinkTest, WhatTheLinkBecomesWhenTheJoinCannotGoOn) {
    auto list = signInWithList();
    const auto start = [&] {
        list->startShareLinkJoin();
        SessionTest::settle(0.5);
    };
    // An empty id: told, and the link goes.
    keepLink("");
    start();
    EXPECT_EQ(calls("room/get"), 0u);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), localized("ZPMsgLink_NoRoomId"));
    EXPECT_FALSE(linkKept());

    // The server refuses the group: the link goes.
    http.reply("POST", "/room/get", TestReply::json(R"({"resultCode":0,"resultMsg":"No such room"})"));
    keepLink(kLinkRoomId);
    start();
    ASSERT_TRUE(runUntil([&] { return calls("room/get") == 1u && !list->isWeChatJoinGroup; }));
    EXPECT_FALSE(linkKept());

    // No server reached: kept for the next login.
    http.reply("POST", "/room/get", TestReply::dropConnection());
    keepLink(kLinkRoomId);
    start();
    // (The client itself tries such a request once more.)
    ASSERT_TRUE(runUntil([&] { return calls("room/get") >= 2u && !list->isWeChatJoinGroup; }));
    EXPECT_TRUE(linkKept());

    // The next start goes again; refused as a member, the room is left.
    serveGroup(false, kFriend);
    http.reply("POST", "/room/member/update",
               TestReply::json(R"({"resultCode":0,"resultMsg":"Joining this room needs the owner's approval"})"));
    start();
    ASSERT_TRUE(runUntil([&] { return calls("room/member/update") == 1u && !list->isWeChatJoinGroup; }, 10));
    EXPECT_FALSE(linkKept());
    EXPECT_EQ(ZPXMPP::sharedInstance().roomPool().getRoom(kLinkJid), nullptr);
    EXPECT_EQ(openedChat(), nullptr);

    // A group fetched while no link join runs shows its information.
    list->shareLinkRoomDidLoad(nlohmann::json{{"id", kLinkRoomId}, {"jid", kLinkJid}, {"name", "Hikers"}});
    SessionTest::settle(0.5);
    auto info = std::dynamic_pointer_cast<QV_ZPRoomMember_QVVC>(navigation->topViewController());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->qv_roomId, kLinkRoomId);
    EXPECT_NE(info->qv_chatRoom, nullptr);
}

TEST_F(MsgLinkTest, ALinkKeptWhileOnlineJoinsAtOnce) {
    storeRoom(kLinkJid, kLinkRoomId, "Hikers");
    serveGroup(false, kFriend);
    auto list = signInWithList();
    EXPECT_EQ(calls("room/get"), 0u);
    keepLink(kLinkRoomId);
    platform::post(zpconversations::kShareLinkKeptNotification);
    ASSERT_TRUE(waitForChat());
    EXPECT_EQ(openedChat()->roomJid.value_or(""), kLinkJid);
    EXPECT_FALSE(linkKept());
}

TEST_F(MsgLinkTest, AJoinTheChatServerNeverReportsEndsAfterThirtySecondsAndKeepsTheLink) {
    auto owner = ownerInRoom();
    // The owner has banned me: the room answers my join with an error.
    const std::string roomAddress = std::string(kLinkJid) + "@" + prosody().mucDomain();
    auto ban = platform::XmlElement::iq("set", platform::xmppstanza::newId(), roomAddress);
    auto item = ban.addChild("query", platform::xmppns::kMucAdmin).addChild("item");
    item.setAttribute("affiliation", "outcast");
    item.setAttribute("jid", std::string(kMe) + "@" + prosody().domain());
    owner->send(ban);
    ASSERT_TRUE(owner->sync());
    serveGroup(false, kFriend);
    keepLink(kLinkRoomId);
    auto list = signInWithList();
    ASSERT_TRUE(runUntil([&] { return QV_ZPProgressIndicator::sharedInstance()->caption() ==
                                      localized("ZPAlert_AddRoomIng"); }));
    SessionTest::settle(1.0);
    EXPECT_TRUE(list->isWeChatJoinGroup) << "still waiting for the join";
    clock->advance(QV_ZPMsg_QVViewController::kShareLinkJoinWaitSeconds);
    SessionTest::settle(0.5);
    EXPECT_FALSE(list->isWeChatJoinGroup);
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    EXPECT_EQ(calls("room/member/update"), 0u);
    EXPECT_EQ(openedChat(), nullptr);
    EXPECT_TRUE(linkKept()) << "tried again at the next login";
}

} // namespace
