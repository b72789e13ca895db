// A recall from the chat screen against the whole local server stack: the
// development API server answers "vornel/deleteMsg" for the archived
// message, the recall message goes through its Prosody to the partner (a
// raw client), and the receipt turns my copy into the notice that I
// recalled it.

#include "ChatStackTestSupport.h"

#include "TestRun.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("ChatActionsStackTest", 120);

namespace {

class ChatActionsStackTest : public ChatStackTest {
protected:
    void TearDown() override {
        if (partner) partner->disconnect();
        partner.reset();
        ChatStackTest::TearDown();
    }

    std::unique_ptr<platform::XmppStream> partner;
    std::vector<platform::XmlElement> partnerGot;
};

TEST_F(ChatActionsStackTest, ARecallTheStackServesReachesThePartnerAndTheReceiptEndsIt) {
    // The partner signs up here and talks over a raw client.
    const auto up = client->signUp("13900000451", "pat-pw", "Pat");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    const std::string patId = std::to_string(up.dict.value("userId", int64_t{0}));
    const std::string patPassword =
        ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr(std::string("pat-pw")), up.dict.value("salt", ""));
    ASSERT_TRUE(client->signUp("13900000452", "me-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000452", "me-pw").ok());
    ASSERT_TRUE(client->loginXmpp());

    platform::XmppStream::Config c;
    c.host = stack->xmpp().host();
    c.port = stack->xmpp().port();
    c.domain = stack->xmpp().domain();
    c.jid = stack->xmpp().jid(patId) + "/phone";
    c.password = patPassword;
    c.caFile = stack->caFile();
    c.connectTimeout = 20.0;
    c.reconnectDelays = {};
    partner = std::make_unique<platform::XmppStream>(std::move(c));
    partner->onMessage = [this](const platform::XmlElement& e) { partnerGot.push_back(e); };
    partner->connect();
    ASSERT_TRUE(client->runUntil([&] { return partner->isConnected(); }));
    partner->send(platform::XmlElement::presence());

    // My message, delivered and in the archive.
    const auto sent = client->sendText(patId, "sent too soon");
    ASSERT_TRUE(client->runUntil([&] {
        const auto got = StackClient::storedValue(StackClient::myDbFile(), patId, *sent->messageId, "isSend");
        return got && *got == 1 && stack->archived(*sent->messageId);
    }));
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = patId;
    row->userNickname = "Pat";
    row->status = 2;
    ASSERT_TRUE(row->insert());
    auto chat = openChat(row);
    ASSERT_EQ(shownIds(*chat), (std::vector<std::string>{*sent->messageId}));
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);

    chat->chatCellWithdrawIndexNum(*cell, 0);
    std::optional<platform::XmlElement> recall;
    ASSERT_TRUE(client->runUntil([&] {
        for (const auto& s : partnerGot) {
            Msg m;
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == Msg::kTypeRecall) recall = s;
        }
        return recall.has_value();
    })) << "no recall reached the partner";
    Msg body;
    ASSERT_TRUE(body.fromBodyText(recall->body()));
    EXPECT_EQ(body.content.value_or(""), *sent->messageId);
    EXPECT_EQ(body.fromUserId.value_or(""), StackClient::myUserId());

    partner->send(generateReceiptResponse(*recall));
    ASSERT_TRUE(client->runUntil([&] { return chat->array[0]->typeValue() == Msg::kTypeTip; }));
    const std::string notice = localized("ZP_YouRecalledAMessage");
    EXPECT_EQ(chat->array[0]->content.value_or(""), notice);
    const auto stored = StackClient::storedValue(StackClient::myDbFile(), patId, *sent->messageId, "content");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, notice);
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
}

} // namespace
