// Only the server's answer to our own enable request switches the batched
// acknowledgement on. A scripted server says what Prosody never would.

#include "SessionTestSupport.h"

#include "ScriptedXmppServer.h"

#include <string>

class SessionAckEnableTest : public SessionTest {
protected:
    bool startServerInSetUp() const override { return false; }

    void SetUp() override {
        SessionTest::SetUp();
        pointSessionAt(scripted);
    }

    // The id of the n-th enable request the client sent (from 1), waiting
    // for it; empty when it did not come.
    std::string enableRequestId(int n) {
        std::string id;
        runUntil([&] {
            id = nthEnableId(scripted.received(), n);
            return !id.empty();
        });
        return id;
    }
    static std::string nthEnableId(const std::string& sent, int n) {
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) {
            at = sent.find("xmpp:zin:ack", at);
            if (at == std::string::npos) return {};
            at += 1;
        }
        const auto iq = sent.rfind("<iq", at);
        if (iq == std::string::npos) return {};
        const std::string tag = sent.substr(iq, sent.find('>', iq) - iq);
        for (const char* q : {"id=\"", "id='"}) {
            const auto p = tag.find(std::string(" ") + q);
            if (p == std::string::npos) continue;
            const auto start = p + 1 + std::string(q).size();
            return tag.substr(start, tag.find(q[3], start) - start);
        }
        return {};
    }
    // Sends the reply and waits until the client has handled it, then a
    // while longer.
    void reply(const std::string& attributes, const std::string& type = "result") {
        scripted.sendRaw("<iq type='" + type + "' " + attributes +
                         "><enable xmlns='xmpp:zin:ack'>enable</enable></iq>");
        const std::string ping = scripted.sendPing();
        ASSERT_TRUE(runUntil([&] { return scripted.pingAnswered(ping); })) << scripted.received();
        settle(0.3);
    }

    ScriptedXmppServer scripted;
};

TEST_F(SessionAckEnableTest, OnlyTheResultOfOurRequestFromOurServerSwitchesItOn) {
    session().login();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << scripted.received();
    const std::string first = enableRequestId(1);
    ASSERT_FALSE(first.empty()) << scripted.received();
    EXPECT_NE(scripted.received().find("to=\"localhost\""), std::string::npos);

    // Not an answer to our request, or not from our server, or no agreement.
    reply("id='someone-elses' from='localhost'");
    reply("id='" + first + "' from='10060@localhost/x'");
    EXPECT_FALSE(session().enableMsgIQ);
    EXPECT_FALSE(session().IQTimer);

    session().enableIQ();
    const std::string second = enableRequestId(2);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    reply("id='" + second + "' from='localhost'", "error");
    EXPECT_FALSE(session().enableMsgIQ);

    session().enableIQ();
    const std::string third = enableRequestId(3);
    ASSERT_FALSE(third.empty());
    reply("id='" + third + "' from='localhost'");
    EXPECT_TRUE(session().enableMsgIQ);
    const auto timer = session().IQTimer;
    ASSERT_TRUE(timer && timer->isValid());

    // A reply without "from" is from our server too; the timer is replaced,
    // not doubled.
    session().enableIQ();
    const std::string fourth = enableRequestId(4);
    ASSERT_FALSE(fourth.empty());
    reply("id='" + fourth + "'");
    EXPECT_FALSE(timer->isValid());
    ASSERT_TRUE(session().IQTimer && session().IQTimer->isValid());
}
