// The QR reader's group road against the whole local server stack (the
// development API server and a real Prosody with its multi-user chat): a
// group card of Olga's read by the camera. A group that lets anyone in has
// me registered as a member on the stack, in its room on Prosody and its
// chat open; a group that verifies joins sends Olga the request (916) over
// Prosody, files the waiting notice under the room, and joins nothing.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "CaptureDevices.h"
#include "Database.h"
#include "LocalStack.h"
#include "QV_ContentModification_QVView.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "StackClientSetup.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "XmppRoom.h"
#include "ZPMultipleLogin.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One stack for the suite, started in it.
ZPCHAT_TEST_TIME_LIMIT("ScanGroupStackTest", 90);

namespace {

constexpr const char* kScanGroupStackKey = "scan-group-stack-key";

class ScanGroupStackTest : public ChatScreenTest {
protected:
    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kScanGroupStackKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        ChatScreenTest::SetUp();
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        // Each case has two new accounts: Olga, who owns the group, and me.
        static int accounts = 0;
        const std::string olgaPhone = "139000007" + std::to_string(10 + 2 * accounts);
        const std::string myPhone = "139000007" + std::to_string(11 + 2 * accounts);
        ++accounts;
        olga = stack->signedInUser(olgaPhone, "Olga");
        olgaId = std::to_string(olga.userId);
        ASSERT_TRUE(client->signUp(myPhone, "pw-" + myPhone, "Me").ok());
        ASSERT_TRUE(client->signIn(myPhone, "pw-" + myPhone).ok());
        ASSERT_TRUE(client->loginXmpp());
        myId = StackClient::myUserId();
        platform::CaptureDevices::shared().setCameras({});
    }
    void TearDown() override {
        olgasRoom.reset();
        if (olgasClient) olgasClient->stream->disconnect();
        olgasClient.reset();
        platform::CaptureDevices::resetForTesting();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        ChatScreenTest::TearDown();
    }

    // Olga's group on the stack ("room/add" as her) and its room made on
    // Prosody by her own XMPP client, which stays in it: the group's id.
    std::string makeOlgasGroup(const std::string& jid, bool verifies) {
        const auto added = stack->requestAs(olga, "room/add",
                                            {{"jid", jid}, {"name", "Hikers"}, {"isNeedVerify", verifies ? "1" : "0"}});
        EXPECT_EQ(added.value("resultCode", 0), 1) << added.dump();
        const std::string roomId = added.contains("data") ? added["data"].value("id", std::string()) : std::string();
        EXPECT_FALSE(roomId.empty()) << added.dump();

        olgasClient = StackRawClient::connect(*stack, *client, olga);
        olgasRoom = std::make_unique<platform::XmppRoom>(*olgasClient->stream, jid + "@" + stack->xmpp().mucDomain(),
                                                         olgaId);
        olgasClient->stream->onPresence = [this](const platform::XmlElement& p) { olgasRoom->handlePresence(p); };
        olgasRoom->onPresence = [this](const platform::XmppRoom::Presence& p) {
            if (p.isSelf) return;
            if (p.available) occupants.push_back(p.nick);
            else occupants.erase(std::remove(occupants.begin(), occupants.end(), p.nick), occupants.end());
        };
        bool made = false;
        olgasRoom->createAndConfigure({}, [&](bool ok) { made = ok; });
        EXPECT_TRUE(client->runUntil([&] { return made; })) << "Olga's room was not made";
        return roomId;
    }

    // The reader, its camera having read the group card of that id.
    std::shared_ptr<QV_ZPScanQR_QVViewController> scanGroupCard(const std::string& roomId) {
        auto scanner = std::make_shared<QV_ZPScanQR_QVViewController>();
        scanner->init();
        ZPNavigation::push(scanner, false);
        driver->settle();
        // No camera on the test machine: its alert first.
        EXPECT_TRUE(driver->answerAlert(localized("ZP_Confirm")));
        scanner->captureOutput({QV_QRCode_QVViewController::cardLink(QV_QRCode_QVViewController::kTypeGroup, roomId)});
        return scanner;
    }

    // The role the stack keeps for me in the group ("(none)": no member).
    std::string myRoleOnStack(const std::string& roomId) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return "(no database)";
        auto rs = opened.database->executeQuery("SELECT role FROM room_members WHERE roomId = ? AND userId = ?",
                                                {roomId, std::stoll(myId)});
        return rs.next() ? rs.stringForColumn(0) : "(none)";
    }
    bool iAmAnOccupant() const { return std::find(occupants.begin(), occupants.end(), myId) != occupants.end(); }

    static inline std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    LocalStack::SignedInUser olga;
    std::string olgaId;
    std::string myId;
    // Olga's own XMPP client, in her room.
    std::unique_ptr<StackRawClient> olgasClient;
    std::unique_ptr<platform::XmppRoom> olgasRoom;
    // The nicknames (user ids) of the others in Olga's room now.
    std::vector<std::string> occupants;
};

TEST_F(ScanGroupStackTest, AnOpenGroupsCardMakesMeAMemberInItsRoomWithItsChatOpen) {
    const std::string jid = "b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3";
    const std::string roomId = makeOlgasGroup(jid, false);
    ASSERT_FALSE(roomId.empty());
    scanGroupCard(roomId);

    // Registered on the stack, then in the room on Prosody, then the chat.
    ASSERT_TRUE(client->runUntil([&] { return myRoleOnStack(roomId) != "(none)"; })) << "no member on the stack";
    ASSERT_TRUE(client->runUntil([&] { return iAmAnOccupant(); })) << "Olga does not see me come in";
    ASSERT_TRUE(client->runUntil([&] {
        auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
        return chat && chat->roomJid == jid;
    })) << "the group's chat is not open";
    auto room = ZPXMPP::sharedInstance().roomPool().getRoom(jid);
    ASSERT_TRUE(room);
    EXPECT_TRUE(client->runUntil([&] { return room->isConnected; }));
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    ASSERT_TRUE(row) << "the group's row is stored";
    EXPECT_EQ(row->roomId.value_or(""), roomId);
}

TEST_F(ScanGroupStackTest, AVerifyingGroupsCardAsksItsOwnerOverTheChatServerAndJoinsNothing) {
    const std::string jid = "c4c4c4c4c4c4c4c4c4c4c4c4c4c4c4c4";
    const std::string roomId = makeOlgasGroup(jid, true);
    ASSERT_FALSE(roomId.empty());
    auto scanner = scanGroupCard(roomId);
    ASSERT_TRUE(client->runUntil([&] { return scanner->verifyView != nullptr; })) << "no reason asked for";
    scanner->verifyView->selectActionBlock(1, std::string("let me in"));

    // Olga's client gets the request.
    ASSERT_TRUE(client->runUntil([&] { return !olgasClient->ofType(Msg::kTypeRoomJoinVerify).empty(); }))
        << "no request reached the owner";
    const nlohmann::json request = olgasClient->ofType(Msg::kTypeRoomJoinVerify).front();
    EXPECT_EQ(request.value("fromUserId", ""), myId);
    EXPECT_EQ(request.value("toUserId", ""), olgaId);
    EXPECT_EQ(nlohmann::json::parse(request.value("objectId", ""), nullptr, false),
              (nlohmann::json{{"userIds", myId},
                              {"userNames", "Me"},
                              {"roomJid", jid},
                              {"reason", "let me in"},
                              {"isInvite", true}}));

    // The waiting notice under the room, and no room joined nor member made.
    const auto notices = Msg::sharedInstance()->fetchMessageListWithUser(jid, 0, 20, 0);
    ASSERT_TRUE(notices && notices->size() == 1u);
    EXPECT_EQ((*notices)[0]->type, Msg::kTypeTip);
    EXPECT_EQ((*notices)[0]->content.value_or(""), localized("ZP_WaitGroupConfirm"));
    EXPECT_FALSE(ZPXMPP::sharedInstance().roomPool().getRoom(jid));
    EXPECT_FALSE(iAmAnOccupant());
    EXPECT_EQ(myRoleOnStack(roomId), "(none)");
}

} // namespace
