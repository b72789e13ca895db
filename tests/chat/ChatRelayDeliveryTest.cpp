// Forwarding end to end over a real Prosody and real HTTP: messages of a
// chat forwarded through the picker reach a friend at once and a group once
// the room has answered on my membership, red packets, transfers and calls
// turned into texts on the way, and the chat they came from keeps its
// records as they were.

#include "ZPChatRoomTestSupport.h"

#include "QV_ZPConstant.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <vector>

namespace {

// Runs one long scenario in two halves: stored records of several kinds are opened in a chat,
// handed to the picker, and tapped through first to a friend's row and then to a group's.
// scriptRoom supplies the HTTP answers, openPicker and tapRow move the screens, and bodiesFromMe
// decodes what the receiving clients got over the wire. Order matters: the room is scripted before
// a picker opens, and the source records are copied into JSON before the first forward, to be
// compared at the end. The group half swaps the canned membership answer for one that blocks until
// released, which makes the waiting state observable.
class ChatRelayDeliveryTest : public ZPChatRoomTest {
protected:
    static constexpr const char* kSource = "10080";

    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    // Has to run before openPicker, whose wait ends only when the group list has been filled.
    void scriptRoom() {
        server().config->apiUrl = http.url("/");
        http.reply("POST", "/room/list/his", ok(Json::array({{{"name", kRoomName}, {"jid", kRoomJid}, {"id", kRoomId}}})));
        const Json members = Json::array({{{"userId", std::stoll(kMe)}, {"nickname", "Me"}, {"role", 3}},
                                          {{"userId", std::stoll(kFriend)}, {"nickname", "Ann"}, {"role", 1}},
                                          {{"userId", std::stoll(kThird)}, {"nickname", "Tom"}, {"role", 3}}});
        http.reply("POST", "/room/get",
                   ok({{"jid", kRoomJid}, {"id", kRoomId}, {"name", kRoomName}, {"s", 1}, {"talkTime", 0},
                       {"allowSendCard", 1}, {"allowSpeakCourse", 1}, {"members", members},
                       {"member", {{"role", 3}}}}));
        http.reply("POST", "/room/member/get", ok({{"talkTime", 0}, {"nickname", "Me in Team"}}));
    }
    // The bodies of mine a client received, by content, in arrival order.
    static std::vector<MsgRef> bodiesFromMe(const SessionPeer& client, const std::string& stanzaType) {
        std::vector<MsgRef> out;
        for (const auto& s : client.messages) {
            // Stanzas without a body hold nothing to parse. The sender is then taken from the
            // decoded body rather than from the stanza's address.
            if (s.type() != stanzaType || s.body().empty()) continue;
            auto m = std::make_shared<Msg>();
            m->fromBodyText(s.body());
            if (m->fromUserId.value_or("") == kMe) out.push_back(m);
        }
        return out;
    }
    std::shared_ptr<QV_ZPRelay_QVVC> openPicker(const std::vector<MsgRef>& messages) {
        auto picker = std::make_shared<QV_ZPRelay_QVVC>();
        picker->relayMsgArray = messages;
        navigation->pushViewController(picker, false);
        (void)picker->view();
        EXPECT_TRUE(runUntil([&] { return !picker->myGroupArray.empty(); }));
        // Outlasts the table's tap guard, so that the first tapRow on the new picker counts.
        ChatScreenTest::settle(1.1);
        return picker;
    }
    void tapRow(QV_ZPRelay_QVVC& picker, int section, int row) {
        window->layoutIfNeeded();
        auto cell = picker.tableView->cellForRowAtIndexPath({section, row});
        // A failed ASSERT leaves only this helper, not the test that called it; the section and
        // row in the message tell which tap went wrong.
        ASSERT_TRUE(cell) << section << "/" << row;
        ASSERT_TRUE(driver->tap(cell));
        ChatScreenTest::settle(1.1);
    }
    bool onStack(const platform::ViewControllerRef& screen) const {
        for (const auto& s : navigation->subViews())
            if (s == screen) return true;
        return false;
    }
};

TEST_F(ChatRelayDeliveryTest, ForwardsReachAFriendAtOnceAndAGroupAfterMyMembershipAsConvertedCopies) {
    enterRoom();
    scriptRoom();
    // The friend's client has to be available before the forward, since XMPP delivers chat
    // messages at once only to an available resource.
    ASSERT_TRUE(owner->send(platform::XmlElement::presence()));
    ASSERT_TRUE(owner->sync());
    // The friend's conversation, listed in the picker.
    auto ann = friendRow(kFriend, "Ann");
    ann->content = "see you";
    ann->timeSend = clock->wallNow() - 50;
    ASSERT_TRUE(ann->update());

    // A red packet is worded from a different key for a friend than for a group, which is why each
    // row below carries two expected texts. The other kinds read the same in both places.
    const std::string packet = "[" + localized("ZP_RED") + "]";
    const std::string packetInGroup = "[" + localized("ZPredPacket") + "]";
    const std::string transfer =
        "[" + localized("ZP_Transfer") + localized("Quvo_ZPMain_QuvoViewController_Message") + "]";
    const std::string call = "[" + localized("ZP_AudioAndVideoCalls") + "]";
    const std::string exclusive = "[" + localized("ZPChatCard_ExclusiveRedPacket") + "]";
    // `type` is what the source chat stores and `sentType` what must arrive. Only the money and
    // call records change type; f1 is a text already and f8 stays a card.
    struct Row {
        const char* id;
        int type;
        const char* content;
        int sentType;
        std::string toFriend, toGroup;
    };
    const std::vector<Row> rows{
        {"f28", Msg::kTypeRedPacket, "lucky", Msg::kTypeText, packet, packetInGroup},
        {"f27", Msg::kTypeExclusiveRedPacket, "for you", Msg::kTypeText, exclusive, exclusive},
        {"f29", Msg::kTypeTransfer, "12.00", Msg::kTypeText, transfer, transfer},
        {"f103", Msg::kTypeAudioCallCancelled, "0", Msg::kTypeText, call, call},
        {"f113", Msg::kTypeVideoCallCancelled, "0", Msg::kTypeText, call, call},
        {"f1", Msg::kTypeText, "plain words", Msg::kTypeText, "plain words", "plain words"},
        {"f8", Msg::kTypeCard, "Bob", Msg::kTypeCard, "Bob", "Bob"},
    };
    double ago = 100;
    // The times run from 100 down to 94 seconds ago, so the rows are stored oldest first and the
    // chat shows them in table order. The comparisons by index below rest on that.
    for (const auto& r : rows) storeText(r.id, r.content, false, ago--, kSource, r.type);

    // To the friend: sent at once, the chat it came from closed.
    auto source = openChat(friendRow(kSource, "Sam"));
    ASSERT_EQ(source->array.size(), rows.size());
    // The records as the chat holds and stores them, once it showed them.
    Json held = Json::array(), stored = Json::array();
    // Two copies are kept because the chat's objects and the stored rows could be altered
    // separately. Being JSON values, they do not follow later changes to the records.
    for (size_t i = 0; i < rows.size(); ++i) {
        held.push_back(source->array[i]->toDictionary());
        stored.push_back(storedRow(kSource, rows[i].id)->toDictionary());
    }
    auto picker = openPicker(source->array);
    ASSERT_FALSE(picker->msgArray.empty());
    ASSERT_EQ(picker->msgArray[0]->user->userId, kFriend);
    tapRow(*picker, 1, 0);
    auto toAnn = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(toAnn);
    EXPECT_EQ(toAnn->chatPerson()->userId, kFriend);
    EXPECT_FALSE(onStack(source));
    EXPECT_FALSE(onStack(picker));
    // The wait accepts more than the expected number, so a surplus message ends it too and then
    // fails the exact count.
    ASSERT_TRUE(runUntil([&] { return bodiesFromMe(*owner, "chat").size() >= rows.size(); }));
    const auto atAnn = bodiesFromMe(*owner, "chat");
    ASSERT_EQ(atAnn.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(atAnn[i]->typeValue(), rows[i].sentType);
        EXPECT_EQ(atAnn[i]->content.value_or(""), rows[i].toFriend);
        EXPECT_EQ(atAnn[i]->toUserId.value_or(""), kFriend);
        EXPECT_NE(atAnn[i]->messageId.value_or(""), rows[i].id) << "a new message";
    }

    // To the group: nothing until the room told my membership, then all.
    std::atomic<bool> answerMembership{false};
    // The flag is atomic because this handler reads it while the test thread sets it. The loop
    // gives up after 5000 sleeps of a millisecond, so a failure earlier in the test cannot block
    // the server for good.
    http.on("POST", "/room/member/get", [&](const RecordedRequest&, TestReply& reply) {
        for (int i = 0; i < 5000 && !answerMembership; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        reply = ok({{"talkTime", 0}, {"nickname", "Me in Team"}});
    });
    // The first forward closed both screens, so this half needs a new chat and a new picker.
    source = openChat(friendRow(kSource, "Sam"));
    picker = openPicker(source->array);
    // The same position means something else on each tap: create a new chat, then choose a group,
    // then the first group itself.
    tapRow(*picker, 0, 0);
    tapRow(*picker, 0, 0);
    ASSERT_EQ(picker->type, QV_ZPRelay_QVVC::kTypeGroups);
    const size_t roomAsked = http.requestsTo("/room/get").size();
    tapRow(*picker, 0, 0);
    // The group's chat opens once the picker's room check came back.
    std::shared_ptr<Chat> toTeam;
    // The friend's chat from the first half is a Chat too, so the cast alone could settle on it
    // once the picker has closed.
    ASSERT_TRUE(runUntil([&] {
        toTeam = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
        return toTeam && toTeam != toAnn;
    }));
    EXPECT_EQ(toTeam->roomJid.value_or(""), kRoomJid);
    EXPECT_GE(http.requestsTo("/room/get").size(), roomAsked + 1) << "the picker's check";
    EXPECT_FALSE(onStack(source));
    EXPECT_EQ(toTeam->relayMsgArray.size(), rows.size()) << "waiting for the membership";
    EXPECT_TRUE(toTeam->array.empty());
    // Gives a message sent too early the time to arrive; without the pause the empty list would
    // prove little.
    SessionTest::settle(0.2);
    EXPECT_TRUE(bodiesFromMe(*member, "groupchat").empty());
    answerMembership = true;
    ASSERT_TRUE(runUntil([&] { return bodiesFromMe(*member, "groupchat").size() >= rows.size(); }));
    const auto atTeam = bodiesFromMe(*member, "groupchat");
    ASSERT_EQ(atTeam.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(atTeam[i]->typeValue(), rows[i].sentType);
        EXPECT_EQ(atTeam[i]->content.value_or(""), rows[i].toGroup);
        // This name comes from the membership answer; the member list of the room calls me "Me".
        EXPECT_EQ(atTeam[i]->fromUserName.value_or(""), "Me in Team");
        EXPECT_EQ(atTeam[i]->toUserId.value_or(""), kRoomJid);
    }
    EXPECT_TRUE(toTeam->relayMsgArray.empty());
    EXPECT_EQ(toTeam->array.size(), rows.size());

    // The chat they came from: every record as it was, held and stored.
    ASSERT_EQ(source->array.size(), rows.size());
    // `source` is now the chat opened for the second half, while `held` was copied from the first
    // one. Equality therefore also covers what the forward to the friend left in the store.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(source->array[i]->typeValue(), rows[i].type);
        EXPECT_EQ(source->array[i]->toDictionary(), held[i]);
        const auto now = storedRow(kSource, rows[i].id);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->toDictionary(), stored[i]);
    }
}

} // namespace
