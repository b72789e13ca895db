// The messages tab follows what is sent from the chat over it, through a
// real chat server: after quick sends the row previews the last of them,
// whether the friend's client reads each message before or after its
// delivery receipt comes (a friend with the chat open reads at once, and
// the receipt follows the friend's batched acknowledgement).

#include "QV_ZPMsgRowsTestSupport.h"

#include "QV_ZPRowCell.h"
#include "XMPPMessage+XEP_0184.h"
#include "ZPChatSendPipeline.h"

#include <string>
#include <vector>

namespace {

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

} // namespace
