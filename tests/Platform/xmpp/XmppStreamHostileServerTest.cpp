// The XMPP stream against a server that sends what a real one never would,
// played by ScriptedXmppServer once the session is bound. What the stream
// does with each:
//
// - A stanza with a 2 MB attribute is delivered whole; the stream stays up.
// - Children in unknown namespaces are delivered with the stanza, as is a
//   message stanza in a foreign namespace; an unknown top-level element is
//   dropped (only message, presence and iq are handed out). The stream stays
//   up.
// - A stanza nested deeper than XmlElement::kMaxParseDepth is dropped when it
//   is re-parsed; the stream stays up. libstrophe itself renders (for its log)
//   and frees every stanza recursively before we see it, so nesting in the
//   tens of thousands overflows the stack inside libstrophe; that is not
//   guarded here.
// - Invalid UTF-8 makes libstrophe's parser fail for good: it answers
//   <invalid-xml/> and would keep the stream open but deaf. The stream ends
//   it instead: StreamError, "invalid-xml: ...". Stanzas that came before the
//   bad one are still delivered.
// - A stanza cut off by the connection closing is dropped and the stream
//   ends with Other, "connection lost (TLS read failed, ...)".

#include "XmppStream.h"

#include "RunLoop.h"
#include "ScriptedXmppServer.h"
#include "TestPatience.h"
#include "XmppTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppStream;
using Reason = XmppStream::DisconnectReason;

namespace {

const std::string kBob = "bob@localhost/desk";
const std::string kAlice = "alice@localhost/phone";

std::string chatFromBob(const std::string& id, const std::string& inner,
                        const std::string& moreAttributes = {}) {
    return "<message from='" + kBob + "' to='" + kAlice + "' type='chat' id='" + id + "'" +
           moreAttributes + ">" + inner + "</message>";
}

std::string nestedChat(std::size_t depth) {
    std::string inner = "<body>deep</body>";
    for (std::size_t i = 0; i < depth; ++i) inner += "<a>";
    for (std::size_t i = 0; i < depth; ++i) inner += "</a>";
    return chatFromBob("deep", inner);
}

const XmlElement* findId(const std::vector<XmlElement>& messages, const std::string& id) {
    for (const auto& m : messages)
        if (m.id() == id) return &m;
    return nullptr;
}

} // namespace

class XmppStreamHostileServerTest : public ::testing::Test {
protected:
    void TearDown() override {
        stream.reset();
        RunLoop::main().resetForTesting();
    }

    // A new stream for alice, connected to `server` (or given up).
    void connectTo(ScriptedXmppServer& server) {
        stream.reset();
        connects = 0;
        reasons.clear();
        messages.clear();
        received.clear();
        XmppStream::Config c;
        c.host = server.host();
        c.port = server.port();
        c.domain = server.domain();
        c.jid = server.jid("alice") + "/phone";
        c.password = "alice-secret";
        c.caFile = server.caFile();
        c.connectTimeout = kLoginTimeout;
        c.reconnectDelays = {};
        stream = std::make_unique<XmppStream>(c);
        stream->onConnected = [this] { ++connects; };
        stream->onDisconnected = [this](Reason r, const std::string& m) {
            reasons.push_back(r);
            messages.push_back(m);
        };
        stream->onMessage = [this](const XmlElement& e) { received.push_back(e); };
        stream->connect();
        RunLoop::main().runUntil([&] { return connects > 0 || !reasons.empty(); },
                                 kLoginTimeout);
    }

    std::string describe() const {
        std::string s = "connects=" + std::to_string(connects);
        for (size_t i = 0; i < reasons.size(); ++i)
            s += std::string(" [") + XmppStream::reasonName(reasons[i]) + ": " + messages[i] + "]";
        return s;
    }

    std::unique_ptr<XmppStream> stream;
    int connects = 0;
    std::vector<Reason> reasons;
    std::vector<std::string> messages;
    std::vector<XmlElement> received;
};

TEST_F(XmppStreamHostileServerTest, OddButWellFormedInputLeavesTheStreamUsable) {
    struct Case {
        const char* label;
        std::string bytes;
        std::function<void(const std::vector<XmlElement>&)> check;
    };
    const std::string huge(2 * 1024 * 1024, 'A');
    const Case cases[] = {
        {"2 MB attribute", chatFromBob("big", "<body>big</body>", " x='" + huge + "'"),
         [&](const std::vector<XmlElement>& got) {
             const XmlElement* big = findId(got, "big");
             ASSERT_NE(big, nullptr);
             EXPECT_EQ(big->attribute("x"), huge);
             EXPECT_EQ(big->body(), "big");
         }},
        {"unknown namespaces and an unknown top-level element",
         chatFromBob("ns", "<body>ns</body><gadget xmlns='urn:example:gadget' level='1'>"
                           "<gear xmlns='urn:example:other'>x</gear></gadget>") +
             "<gizmo xmlns='urn:example:gizmo'><message id='inside-gizmo'/></gizmo>"
             "<message xmlns='urn:example:elsewhere' from='" + kBob + "' id='foreign'/>",
         [](const std::vector<XmlElement>& got) {
             const XmlElement* ns = findId(got, "ns");
             ASSERT_NE(ns, nullptr);
             const auto gadget = ns->child("gadget", "urn:example:gadget");
             ASSERT_TRUE(gadget.has_value());
             EXPECT_EQ(gadget->attribute("level"), "1");
             ASSERT_TRUE(gadget->child("gear", "urn:example:other").has_value());
             EXPECT_EQ(gadget->child("gear")->text(), "x");
             EXPECT_EQ(findId(got, "inside-gizmo"), nullptr);
             const XmlElement* foreign = findId(got, "foreign");
             ASSERT_NE(foreign, nullptr);
             EXPECT_EQ(foreign->xmlns(), "urn:example:elsewhere");
         }},
        {"nesting beyond the parse limit", nestedChat(XmlElement::kMaxParseDepth * 8),
         [](const std::vector<XmlElement>& got) { EXPECT_EQ(findId(got, "deep"), nullptr); }},
    };
    const std::string body = R"({"type":1,"text":"你好，世界 <&> \"quoted\""})";
    XmlElement after = XmlElement::message("chat", kAlice, "after");
    after.setFrom(kBob);
    after.setBody(body);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedXmppServer server;
        connectTo(server);
        ASSERT_TRUE(stream->isConnected()) << describe();
        ASSERT_TRUE(server.waitForSession(kLoginTimeout));

        server.sendRaw(c.bytes);
        server.sendRaw(after.toString());
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return findId(received, "after") != nullptr; },
                                             kReplyTimeout))
            << describe();
        EXPECT_EQ(findId(received, "after")->body(), body);
        c.check(received);

        // And the other way.
        XmlElement reply = XmlElement::message("chat", kBob, "reply-1");
        reply.setBody("收到");
        ASSERT_TRUE(stream->send(reply));
        EXPECT_TRUE(server.waitForReceived("reply-1", kReplyTimeout));
        EXPECT_TRUE(stream->isConnected());
        EXPECT_TRUE(reasons.empty()) << describe();
        stream.reset();
    }
}

TEST_F(XmppStreamHostileServerTest, BrokenInputEndsTheStreamWithAReason) {
    struct Case {
        const char* label;
        std::string bytes;
        bool thenClose;
        Reason reason;
        std::string messageStart;
    };
    const Case cases[] = {
        {"invalid UTF-8 in a body",
         chatFromBob("before", "<body>fine</body>") +
             chatFromBob("bad", "<body>\xC0\xAF \xFF\xFE \xED\xA0\x80</body>"),
         false, Reason::StreamError, "invalid-xml"},
        {"a stanza cut off by the connection closing",
         chatFromBob("before", "<body>fine</body>") + "<message from='" + kBob +
             "' type='chat' id='cut'><body>half of it",
         true, Reason::Other, "connection lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedXmppServer server;
        connectTo(server);
        ASSERT_TRUE(stream->isConnected()) << describe();
        ASSERT_TRUE(server.waitForSession(kLoginTimeout));

        server.sendRaw(c.bytes);
        if (c.thenClose) server.closeConnection();
        XmlElement after = XmlElement::message("chat", kAlice, "after");
        after.setFrom(kBob);
        after.setBody("too late");
        server.sendRaw(after.toString());

        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !reasons.empty(); }, kReplyTimeout))
            << describe();
        EXPECT_EQ(reasons.front(), c.reason) << describe();
        EXPECT_EQ(messages.front().rfind(c.messageStart, 0), 0u) << describe();
        EXPECT_EQ(stream->state(), XmppStream::State::Disconnected);
        EXPECT_FALSE(stream->reconnectPending());
        EXPECT_FALSE(stream->send(XmlElement::message("chat", kBob, "no")));
        ASSERT_NE(findId(received, "before"), nullptr);
        EXPECT_EQ(findId(received, "before")->body(), "fine");
        EXPECT_EQ(findId(received, "after"), nullptr);
        EXPECT_EQ(received.size(), 1u);
        stream.reset();
    }
}

TEST_F(XmppStreamHostileServerTest, RefusedAuthenticationIsReportedWithTheServersText) {
    ScriptedXmppServer::Options options;
    options.refuseAuthentication = true;
    options.failureText = "no entry today";
    ScriptedXmppServer server(options);
    connectTo(server);
    ASSERT_EQ(reasons.size(), 1u) << describe();
    EXPECT_EQ(reasons.front(), Reason::AuthenticationFailed);
    EXPECT_EQ(messages.front(), "not-authorized: no entry today");
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(server.sessionCount(), 0);
}
