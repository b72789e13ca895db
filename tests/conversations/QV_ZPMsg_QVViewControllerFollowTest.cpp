// The messages tab follows what changes elsewhere. What is sent from the
// chat over it, through a real chat server: after quick sends the row
// previews the last of them, whether the friend's client reads each message
// before or after its delivery receipt comes (a friend with the chat open
// reads at once, and the receipt follows the friend's batched
// acknowledgement); the row follows the newest message whatever its kind,
// through the chat opened again and a late receipt of an older one. And the contact and room changes other screens and the
// session announce: a new remark, a deleted contact, a room's record
// cleared, the sign-out.

#include "QV_ZPMsgRowsTestSupport.h"

#include "QV_ZPConstant.h"
#include "QV_ZPRowCell.h"
#include "UserDefaults.h"
#include "ZPContactsNotifications.h"
#include "ZPSessionNotifications.h"
#include "XMPPMessage+XEP_0184.h"
#include "ZPChatSendPipeline.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using MsgFollowTest = MsgRowsTest;

TEST_F(MsgFollowTest, TheRowsFollowContactAndRoomChangesAnnouncedElsewhere) {
    using Ids = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> change;
        Ids rows;
        std::string firstTitle;
    };
    const std::vector<Case> cases = {
        {"a remark set on the contact's page",
         [] {
             auto renamed = QV_ZPUserObject::sharedUserInstance()->getUserById("10061");
             renamed->remarkName = "Bobby";
             platform::post(zpcontacts::kFriendRemarkNotification, renamed);
         },
         {"10061", kRoomJid, "10062"}, "Bobby"},
        {"the contact deleted", [] { QV_ZPUserObject::deleteUserAndMsg("10062"); }, {"10061", kRoomJid}, "Bobby"},
        {"the room's record cleared by its manager",
         [] { platform::post(zpsession::kClearRoomRecordNotification, std::string(kRoomJid)); }, {"10061"}, "Bobby"},
        {"the sign-out", [] { platform::post(zpsession::kSystemLogoutNotification); }, {}, ""},
    };
    conversation("10061", "Bob", "b", 10);
    roomConversation(0);
    conversation("10062", "Cy", "c", 30);
    auto list = openList();
    ASSERT_EQ(rowIds(*list), (Ids{"10061", kRoomJid, "10062"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        settle(0.1);
        EXPECT_EQ(rowIds(*list), c.rows);
        EXPECT_EQ(list->tableView->numberOfRows(0), static_cast<int>(c.rows.size()));
        if (c.rows.empty()) continue;
        auto first = cellAtRow(*list, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->lbTitle->text(), c.firstTitle);
    }
}

class MsgFollowRoadTest : public MsgRowsTest {
protected:
    bool startServerInSetUp() const override { return true; }

    // The preview the tab's first row shows.
    std::string firstPreview(QV_ZPMsg_QVViewController& list) {
        settle(0.1);
        auto cell = cellAtRow(list, 0);
        return cell ? cell->lbSubTitle->attributedText().string() : std::string();
    }
    // The friend's client reads what it got: a read receipt (type 26).
    void friendReads(SessionPeer& peer, const std::string& messageId) {
        peer.sendChat(session().myJid(), readReceiptBody(kFriend, messageId));
        ASSERT_TRUE(peer.sync(session().myJid()));
        settle(0.1);
    }
    // The delivery receipt of a stanza the friend's client got.
    void deliveryReceipt(SessionPeer& peer, const platform::XmlElement& stanza) {
        peer.send(generateReceiptResponse(stanza));
        ASSERT_TRUE(peer.sync(session().myJid()));
        settle(0.1);
    }
};

TEST_F(MsgFollowRoadTest, TheRowPreviewsTheLastOfQuickSendsWhetherTheFriendReadsThemBeforeOrAfterTheirReceipts) {
    struct Case {
        const char* name;
        bool readFirst;
    };
    const std::vector<Case> cases = {{"delivered, then read", false}, {"read, then delivered", true}};
    auto peer = signInWithFriendOnline();
    auto row = conversation(kFriend, kFriendName, "earlier", 100);
    auto list = openList();
    ASSERT_EQ(firstPreview(*list), "earlier");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chat = openChat(row);
        std::string last;
        for (int i = 0; i < 3; ++i) {
            last = std::string(c.name) + " " + std::to_string(i);
            const size_t before = peer->messages.size();
            chat->sendPipeline().sendIt(last);
            ASSERT_TRUE(runUntil([&] { return peer->messages.size() > before; }));
            const auto stanza = peer->messages.back();
            if (c.readFirst) friendReads(*peer, stanza.id());
            deliveryReceipt(*peer, stanza);
            if (!c.readFirst) friendReads(*peer, stanza.id());
        }
        chat->actionQuit();
        settle();
        EXPECT_EQ(firstPreview(*list), last);
        EXPECT_EQ(me()->getUserById(kFriend)->content.value_or(""), last) << "the stored summary";
    }
}

TEST_F(MsgFollowRoadTest, TheRowPreviewsTheNewestMessageThroughAReopenedChatAndALateReceiptOfAnOlderOne) {
    struct Case {
        const char* name;
        bool lateReceipt;
        const char* language;
    };
    const std::vector<Case> cases = {{"the transfer delivered at once", false, "en"},
                                     {"the transfer's receipt after the red packet", true, "zh"}};
    // The language the interface had comes back whatever happens.
    struct LanguageScope {
        ~LanguageScope() { use(nullptr); }
        static void use(const char* column) {
            platform::UserDefaults::standard().set("kLocalLanguage", column);
            QV_ZPConstant::resetForTesting();
        }
    } language;
    auto peer = signInWithFriendOnline();
    auto row = conversation(kFriend, kFriendName, "earlier", 100);
    auto list = openList();
    // The row's label of a transfer.
    Msg transfer;
    transfer.type = Msg::kTypeTransfer;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        language.use(c.language);
        const std::string tag = std::to_string(++n);
        // My transfer.
        auto chat = openChat(row);
        const size_t before = peer->messages.size();
        chat->transferToUser({{"id", "tr-" + tag}, {"money", "1.00"}, {"remark", ""}});
        ASSERT_TRUE(runUntil([&] { return peer->messages.size() > before; }));
        const auto transferStanza = peer->messages.back();
        if (!c.lateReceipt) deliveryReceipt(*peer, transferStanza);
        chat->actionQuit();
        settle();
        if (!c.lateReceipt) {
            EXPECT_EQ(firstPreview(*list), transfer.getLastContent());
        }

        // The friend's red packet.
        advance(5);
        Msg packet;
        packet.setMsgId();
        packet.type = Msg::kTypeRedPacket;
        packet.content = "Best wishes " + tag;
        packet.objectId = "rp-" + tag;
        packet.fromUserId = kFriend;
        packet.toUserId = kMe;
        packet.setTimeSend(platform::wallNow());
        peer->sendChat(session().myJid(), packet.toBodyText());
        ASSERT_TRUE(peer->sync(session().myJid()));
        advance(3);
        settle();
        const std::string expected = packet.getLastContent();
        EXPECT_EQ(firstPreview(*list), expected) << "the red packet come";

        openChat(row)->actionQuit();
        settle();
        EXPECT_EQ(firstPreview(*list), expected) << "the chat opened and closed again";

        if (c.lateReceipt) {
            deliveryReceipt(*peer, transferStanza);
            EXPECT_EQ(firstPreview(*list), expected) << "the transfer's late receipt";
        }
        EXPECT_EQ(me()->getUserById(kFriend)->content.value_or(""), expected) << "the stored summary";
        EXPECT_FALSE(driver->writeSnapshot(std::string("red-packet-preview-") + c.language).empty());
    }
}

} // namespace
