// The XMPP stream against a real Prosody: logins and stanzas both ways,
// refusals that must not be retried, reconnection after the server dies,
// pings against a frozen server, connect time-outs and the certificate
// name check.

#include "XmppStream.h"
#include "XmppTestSupport.h"

#include "Log.h"
#include "ManualClockTest.h"
#include "ProsodyServer.h"
#include "RunLoop.h"
#include "TestCertificate.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppStream;
using Reason = XmppStream::DisconnectReason;

namespace {

// A stream with everything it reports recorded.
struct Probe {
    // Installs the recorders but does not connect, so a test can replace or add handlers first.
    // They capture this, so a Probe must not be moved.
    explicit Probe(XmppStream::Config config) : stream(std::move(config)) {
        stream.onConnected = [this] { ++connects; };
        stream.onDisconnected = [this](Reason r, const std::string& m) {
            reasons.push_back(r);
            messages.push_back(m);
        };
        stream.onMessage = [this](const XmlElement& e) { received.push_back(e); };
        stream.onPingReply = [this](double) { ++pingReplies; };
        stream.onPingTimeout = [this] { ++pingTimeouts; };
    }

    // Waits until the stream is up (it may already be: another probe's wait
    // can pump this one's connection), or has given up.
    bool waitConnected(double seconds = kLoginTimeout) {
        // Stopping on Disconnected as well lets a refused login fail at once and not use up the
        // whole waiting time.
        RunLoop::main().runUntil(
            [&] { return stream.isConnected() || stream.state() == XmppStream::State::Disconnected; },
            seconds);
        return stream.isConnected();
    }
    std::optional<Reason> waitDisconnected(double seconds = kLoginTimeout) {
        // Counts from the moment of the call, so a disconnection already recorded does not satisfy
        // the wait; it has to be a new one. With one reason recorded before, the wait ends at the
        // second.
        const size_t before = reasons.size();
        RunLoop::main().runUntil([&] { return reasons.size() > before; }, seconds);
        if (reasons.size() > before) return reasons.back();
        return std::nullopt;
    }
    std::string describe() const {
        std::string s = "connects=" + std::to_string(connects);
        // Relies on reasons and messages growing together, one entry each per disconnection, so
        // that index i means the same event in both.
        for (size_t i = 0; i < reasons.size(); ++i)
            s += std::string(" [") + XmppStream::reasonName(reasons[i]) + ": " + messages[i] + "]";
        return s;
    }

    XmppStream stream;
    int connects = 0;
    std::vector<Reason> reasons;
    std::vector<std::string> messages;
    std::vector<XmlElement> received;
    int pingReplies = 0;
    int pingTimeouts = 0;
};

// A loopback port that accepts TCP connections and never says a word.
class SilentListener {
public:
    // accept() is never called. The kernel completes the TCP handshake for connections in the
    // listen queue, so a client gets connected and then waits for an answer that does not come.
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so that parallel test runs do not collide;
        // getsockname below finds out which one it was.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 4) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

class XmppStreamTest : public ::testing::Test {
protected:
    void TearDown() override { RunLoop::main().resetForTesting(); }

    // A failed ASSERT returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. Both connections are started before either
    // is waited for, so they log in side by side.
    static void connectBoth(const ProsodyServer& server, Probe& alice, Probe& bob) {
        alice.stream.connect();
        bob.stream.connect();
        ASSERT_TRUE(alice.waitConnected()) << alice.describe() << server.logText();
        ASSERT_TRUE(bob.waitConnected()) << bob.describe();
    }
};

TEST_F(XmppStreamTest, ChatMessageWithReceiptRequestIsDeliveredAndAcknowledged) {
    ProsodyServer server(withUsers());
    Probe alice(configFor(server, "alice", "alice-secret"));
    Probe bob(configFor(server, "bob", "bob-secret"));
    ASSERT_NO_FATAL_FAILURE(connectBoth(server, alice, bob));
    EXPECT_TRUE(alice.stream.isConnected());

    // Available presence, so that the server routes to the full JIDs.
    ASSERT_TRUE(alice.stream.send(XmlElement::presence()));
    ASSERT_TRUE(bob.stream.send(XmlElement::presence()));

    // An IQ request with an id of the caller's choosing, matched to its reply.
    std::optional<XmlElement> pong;
    bool answered = false;
    XmlElement ping = XmlElement::iq("get", "my-own-id", server.domain());
    ping.addChild("ping", "urn:xmpp:ping");
    EXPECT_EQ(alice.stream.sendIq(ping, kReplyTimeout,
                                  [&](std::optional<XmlElement> r) {
                                      pong = std::move(r);
                                      answered = true;
                                  }),
              "my-own-id");
    // Waits a second longer than the request's own time-out, so a missing reply shows up as a
    // callback with no element, caught by the next check, and not as a callback that never ran.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answered; }, kReplyTimeout + 1));
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(pong->id(), "my-own-id");
    EXPECT_EQ(pong->type(), "result");

    // Quotes, backslashes, angle brackets, an ampersand and non-ASCII text together check that
    // escaping and encoding survive the trip through the server.
    const std::string body = R"({"type":1,"text":"你好，世界 <&> \"quoted\""})";
    XmlElement message = XmlElement::message("chat", server.jid("bob") + "/phone", "msg-42");
    message.setBody(body);
    message.addChild("request", "urn:xmpp:receipts");
    ASSERT_TRUE(alice.stream.send(message));

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !bob.received.empty(); }, kReplyTimeout))
        << server.logText();
    const XmlElement got = bob.received.front();
    EXPECT_EQ(got.body(), body);
    EXPECT_EQ(got.id(), "msg-42");
    EXPECT_TRUE(got.child("request", "urn:xmpp:receipts").has_value());
    EXPECT_EQ(got.from(), server.jid("alice") + "/phone");

    // The receipt has an id of its own, "rcpt-1"; the message it acknowledges, "msg-42", is named
    // in the child's id attribute.
    XmlElement receipt = XmlElement::message({}, got.from(), "rcpt-1");
    receipt.addChild("received", "urn:xmpp:receipts").setAttribute("id", got.id());
    ASSERT_TRUE(bob.stream.send(receipt));

    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            for (const auto& m : alice.received)
                if (auto r = m.child("received", "urn:xmpp:receipts"))
                    return r->attribute("id") == "msg-42";
            return false;
        },
        kReplyTimeout));

    // The state changes at once, but the callback comes later from the run loop. waitDisconnected
    // counts from its own call, so it would find nothing if disconnect() had already reported.
    alice.stream.disconnect();
    EXPECT_EQ(alice.stream.state(), XmppStream::State::Disconnected);
    EXPECT_EQ(alice.waitDisconnected(), Reason::Requested);
    EXPECT_FALSE(alice.stream.send(message));
    EXPECT_FALSE(alice.stream.reconnectPending());
}

TEST_F(XmppStreamTest, WhatArrivesTogetherIsDeliveredInOrderBetweenOneBeginAndOneEnd) {
    ProsodyServer server(withUsers());
    Probe alice(configFor(server, "alice", "alice-secret"));
    Probe bob(configFor(server, "bob", "bob-secret"));
    ASSERT_NO_FATAL_FAILURE(connectBoth(server, alice, bob));
    ASSERT_TRUE(bob.stream.send(XmlElement::presence()));

    std::vector<std::string> events;
    bob.stream.onDeliveryBegin = [&] { events.push_back("begin"); };
    bob.stream.onDeliveryEnd = [&] { events.push_back("end"); };
    // The Probe's own recorder is kept and called from the new handler, so bob.received still
    // fills.
    auto previous = bob.stream.onMessage;
    bob.stream.onMessage = [&](const XmlElement& m) {
        events.push_back(m.id());
        if (previous) previous(m);
    };
    // Holding delivery makes "arriving together" certain. Without it each message could be handed
    // out as it came, with a begin and end of its own, depending on network timing.
    bob.stream.holdDelivery(true);
    for (const char* id : {"t1", "t2", "t3"}) {
        XmlElement m = XmlElement::message("chat", server.jid("bob") + "/phone", id);
        m.setBody("x");
        ASSERT_TRUE(alice.stream.send(m));
    }
    // All three have reached bob's stream but wait undelivered, which is why no event, not even
    // "begin", may have been recorded yet.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return bob.stream.undeliveredCount() >= 3; }, kReplyTimeout));
    EXPECT_TRUE(events.empty());
    bob.stream.holdDelivery(false);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !events.empty() && events.back() == "end"; }, kReplyTimeout));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "t1", "t2", "t3", "end"}));
}

TEST_F(XmppStreamTest, WhatArrivesIsReadThroughTheSocketWatchWithNoRepeatingTimer) {
    ProsodyServer server(withUsers());
    Probe alice(configFor(server, "alice", "alice-secret"));
    Probe bob(configFor(server, "bob", "bob-secret"));
    ASSERT_NO_FATAL_FAILURE(connectBoth(server, alice, bob));
    ASSERT_TRUE(bob.stream.send(XmlElement::presence()));
    // Connected and idle, the streams keep no timer that fires again and
    // again: they wait on their sockets.
    EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);

    // A message spanning many TLS records, then a small one: each record
    // is decrypted whole and read a buffer at a time, so the end of each
    // waits in the TLS layer where the socket does not show it.
    const std::string big(100000, 'x');
    // A TLS record carries at most 16384 bytes of plaintext, so a body of 100000 bytes needs at
    // least seven of them.
    XmlElement large = XmlElement::message("chat", server.jid("bob") + "/phone", "big");
    large.setBody(big);
    ASSERT_TRUE(alice.stream.send(large));
    XmlElement small = XmlElement::message("chat", server.jid("bob") + "/phone", "small");
    small.setBody("after");
    ASSERT_TRUE(alice.stream.send(small));
    // If bytes left in the TLS layer were not read until the socket stirred again, the end of the
    // last stanza could stay there and this wait would run out.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return bob.received.size() >= 2; }, kReplyTimeout))
        << bob.received.size() << " of 2 received";
    EXPECT_EQ(bob.received[0].body(), big);
    EXPECT_EQ(bob.received[1].id(), "small");
    EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);
}

TEST_F(XmppStreamTest, IqWithoutReplyTimesOutAndPendingIqsFailOnDisconnect) {
    ProsodyServer server(withUsers());
    Probe alice(configFor(server, "alice", "alice-secret"));
    alice.stream.connect();
    ASSERT_TRUE(alice.waitConnected()) << alice.describe();

    // Sent with no id: nothing can be matched, so only the time-out reports.
    int calls = 0;
    // Starts out holding an element, so finding it empty later proves that the callback stored "no
    // reply" and that this is not just the initial value.
    std::optional<XmlElement> result = XmlElement("x");
    XmlElement iq = XmlElement::iq("get", {}, server.domain());
    iq.addChild("ping", "urn:xmpp:ping");
    EXPECT_EQ(alice.stream.sendIq(
                  iq, 0.3,
                  [&](std::optional<XmlElement> r) {
                      ++calls;
                      result = std::move(r);
                  },
                  /*matchReply=*/false),
              "");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls > 0; }, kReplyTimeout));
    EXPECT_FALSE(result.has_value());

    // A request still waiting is failed when the stream goes. It goes to a
    // connected client that never answers, so no reply can overtake the
    // disconnect (the server itself would answer a request to nobody).
    Probe bob(configFor(server, "bob", "bob-secret"));
    bob.stream.connect();
    ASSERT_TRUE(bob.waitConnected()) << bob.describe();
    bool failed = false;
    XmlElement slow = XmlElement::iq("get", "never", server.jid("bob") + "/phone");
    slow.addChild("query", "jabber:iq:version");
    // The flag is set when the callback gets no element; an actual reply, even an error, would
    // leave it false and fail the wait below.
    alice.stream.sendIq(slow, 30.0, [&](std::optional<XmlElement> r) { failed = !r; });
    alice.stream.disconnect();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return failed; }, kReplyTimeout));
    // Keeps the loop running a little longer, so that a second report for the first request,
    // already timed out, would be counted. It has to be reported once, not again when the stream
    // goes.
    RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(calls, 1);
}

class XmppStreamRefusalTest : public ManualClockTest {};

TEST_F(XmppStreamRefusalTest, WrongPasswordAndResourceConflictAreNotRetried) {
    ProsodyServer server(withUsers());
    // Each round moves the clock by 50 ms before testing the condition, so the stream's timers
    // advance while real network traffic is being handled.
    auto pumpUntil = [&](const std::function<bool()>& done, double seconds) {
        return loop().runUntil(
            [&] {
                advance(0.05);
                return done();
            },
            seconds);
    };

    // The clock moves 50 ms a round however slowly a loaded machine
    // answers, so the connect time-out is generous here.
    auto patient = [](XmppStream::Config c) {
        // At 50 ms a round, 60 s on the manual clock lasts 1200 rounds.
        c.connectTimeout = 60.0;
        return c;
    };
    Probe wrong(patient(configFor(server, "alice", "not-the-password")));
    wrong.stream.connect();
    ASSERT_TRUE(pumpUntil([&] { return !wrong.reasons.empty(); }, kLoginTimeout))
        << server.logText();
    EXPECT_EQ(wrong.reasons.front(), Reason::AuthenticationFailed) << wrong.describe();
    EXPECT_FALSE(wrong.stream.reconnectPending());
    // Jumps 30 s ahead and then pumps, so that a retry scheduled within that time would fall due
    // and run. An attempt count still at 1 shows that none was scheduled.
    advance(30.0);
    pumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(wrong.stream.attemptCount(), 1);
    EXPECT_EQ(wrong.connects, 0);
    EXPECT_EQ(wrong.reasons.size(), 1u);
    std::cout << "[ info ] authentication failure reported as: " << wrong.messages.front()
              << "\n";

    // Both probes log in as alice with the same resource, so they claim the same full JID and the
    // server ends the older session in favour of the newer.
    Probe first(patient(configFor(server, "alice", "alice-secret", "same")));
    first.stream.connect();
    ASSERT_TRUE(pumpUntil([&] { return first.connects > 0; }, kLoginTimeout)) << first.describe();
    Probe second(patient(configFor(server, "alice", "alice-secret", "same")));
    second.stream.connect();
    ASSERT_TRUE(pumpUntil([&] { return !first.reasons.empty(); }, kLoginTimeout))
        << first.describe() << second.describe();
    EXPECT_EQ(first.reasons.front(), Reason::Conflict) << first.describe();
    EXPECT_NE(first.messages.front().find("conflict"), std::string::npos);
    advance(30.0);
    pumpUntil([] { return false; }, 0.3);
    // Retrying here would throw out the second session, which could then retry in turn, and the
    // two would go on displacing each other. So the first has to stay down and the second up.
    EXPECT_EQ(first.stream.attemptCount(), 1);
    EXPECT_FALSE(first.stream.isConnected());
    EXPECT_TRUE(second.stream.isConnected());
}

class XmppStreamRecoveryTest : public ManualClockTest {};

TEST_F(XmppStreamRecoveryTest, ReconnectsOnTheScheduleAfterTheServerIsKilled) {
    ProsodyServer server(withUsers());
    auto config = configFor(server, "alice", "alice-secret");
    // The first retry is due at once and the second after 3 s; the last delay then repeats for
    // later attempts.
    config.reconnectDelays = {0.0, 3.0};
    config.connectTimeout = 5.0;
    Probe alice(config);
    // The step decides how time passes. With 0.0 the clock stands still and just what is already
    // due can run; with 0.5 a 3 s delay is over after six rounds, with 0.05 after sixty.
    auto pumpUntil = [&](const std::function<bool()>& done, double seconds, double step) {
        return loop().runUntil(
            [&] {
                advance(step);
                return done();
            },
            seconds);
    };
    alice.stream.connect();
    ASSERT_TRUE(pumpUntil([&] { return alice.connects == 1; }, kLoginTimeout, 0.01));

    server.kill();
    // With the clock standing still, this loss and the refusal after it have to come from the
    // broken connection and the immediate retry, not from a delay running out.
    ASSERT_TRUE(pumpUntil([&] { return !alice.reasons.empty(); }, kReplyTimeout, 0.0));
    EXPECT_NE(alice.reasons.front(), Reason::Requested);
    // The immediate retry finds nobody; the next ones wait 3 s each.
    ASSERT_TRUE(pumpUntil([&] { return alice.reasons.size() >= 2; }, kReplyTimeout, 0.0))
        << alice.describe();
    EXPECT_EQ(alice.reasons[1], Reason::ConnectionRefused) << alice.describe();
    const int attemptsBefore = alice.stream.attemptCount();
    EXPECT_TRUE(alice.stream.reconnectPending());
    // Pumps with the clock frozen: the 3 s delay cannot elapse, so an attempt counted here would
    // have ignored the schedule.
    pumpUntil([] { return false; }, 0.3, 0.0);
    EXPECT_EQ(alice.stream.attemptCount(), attemptsBefore) << "retried before the delay";

    // Three more refusals: the log names the refusal once.
    platform::setLogCapture(true);
    // Two disconnections are recorded by now, the loss and the first refusal, so reaching five
    // takes three more failed attempts.
    ASSERT_TRUE(pumpUntil([&] { return alice.reasons.size() >= 5; }, kReplyTimeout, 0.5)) << alice.describe();
    const std::string log = platform::capturedLog();
    // Logged as news, not as a repeat in the debug log.
    size_t refusals = 0;
    std::istringstream lines(log);
    // Repeats are told apart by the " again (" in their line; a refusal without it would be a
    // fresh announcement, and none is expected.
    for (std::string line; std::getline(lines, line);)
        if (line.find("connection refused") != std::string::npos && line.find(" again (") == std::string::npos)
            ++refusals;
    EXPECT_EQ(refusals, 0u) << log;

    server.start();
    ASSERT_TRUE(pumpUntil([&] { return alice.connects == 2; }, kLoginTimeout, 0.05))
        << alice.describe() << server.logText();
    EXPECT_TRUE(alice.stream.isConnected());
    // Read before capture is switched off. The 3 in the expected line is the three refusals pumped
    // through above; the first one, logged in full, is not included.
    const std::string back = platform::capturedLog();
    platform::setLogCapture(false);
    EXPECT_NE(back.find("connected again (3 more failed attempts after the one logged)"), std::string::npos) << back;
}

TEST_F(XmppStreamTest, PausedServerMissesPingsAndSilentPortTimesOut) {
    ProsodyServer server(withUsers());
    auto config = configFor(server, "alice", "alice-secret");
    // Short enough for several pings within one wait, with the reply time-out below the interval,
    // so that a ping is settled before the next is due.
    config.pingInterval = 0.4;
    config.pingReplyTimeout = 0.3;
    Probe alice(config);
    alice.stream.connect();
    ASSERT_TRUE(alice.waitConnected()) << alice.describe();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alice.pingReplies >= 2; }, kReplyTimeout));
    EXPECT_EQ(alice.pingTimeouts, 0);

    // A paused server keeps its TCP connection open, so missing ping replies are the sign of
    // trouble. Waiting for two misses shows that pinging goes on after the first.
    server.pause();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alice.pingTimeouts >= 2; }, kReplyTimeout));
    EXPECT_TRUE(alice.stream.isConnected()); // counting misses is the caller's business
    // The same stream is disconnected and connected again, which checks that a requested
    // disconnect does not end its use and that pings resume with the new session.
    alice.stream.disconnect();
    server.resume();
    alice.stream.connect();
    ASSERT_TRUE(alice.waitConnected()) << alice.describe() << server.logText();
    // The counter runs on across connections, so the replies from before the pause are taken as
    // the baseline.
    const int replies = alice.pingReplies;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alice.pingReplies > replies; }, kReplyTimeout));

    // Just the port leads away from the real server. The TCP connection succeeds, so it is the
    // stream's own 0.8 s limit that has to end the attempt, and the empty delay list makes that
    // failure final.
    SilentListener silent;
    auto quiet = configFor(server, "alice", "alice-secret");
    quiet.port = silent.port();
    quiet.connectTimeout = 0.8;
    quiet.reconnectDelays = {};
    Probe stuck(quiet);
    stuck.stream.connect();
    // connect() returns before the connection is made; the outcome arrives through the run loop.
    EXPECT_EQ(stuck.stream.state(), XmppStream::State::Connecting);
    EXPECT_EQ(stuck.waitDisconnected(), Reason::Timeout) << stuck.describe();
    EXPECT_EQ(stuck.connects, 0);
}

// Each block starts its own server with its own certificate, which is gone before the next block
// begins. Together they show that the name has to match the host connected to, not the JID's
// domain, and that a matching name does not replace a trusted issuer.
TEST_F(XmppStreamTest, CertificateMustNameTheHostConnectedTo) {
    {
        auto options = withUsers();
        options.certificate = TestCertificate::create(
            TestCertificate::temporaryFolder() + "/stream-elsewhere", {"elsewhere.example"});
        ProsodyServer server(options);
        auto config = configFor(server, "alice", "alice-secret");
        // With no delays there is no retry, so the first TLS failure is the final result.
        config.reconnectDelays = {};
        Probe alice(config);
        alice.stream.connect();
        EXPECT_EQ(alice.waitDisconnected(), Reason::TlsFailed) << alice.describe();
        EXPECT_EQ(alice.connects, 0);

        // Listed as an exception, the same certificate is good.
        config.peerNameExceptions = {"elsewhere.example"};
        Probe excepted(config);
        excepted.stream.connect();
        EXPECT_TRUE(excepted.waitConnected()) << excepted.describe();
    }
    {
        // The server's domain differs from the host; the certificate names
        // only the host.
        auto options = withUsers("chat.test");
        options.certificate = TestCertificate::create(
            TestCertificate::temporaryFolder() + "/stream-localhost-only", {"localhost"});
        ProsodyServer server(options);
        auto config = configFor(server, "alice", "alice-secret");
        // Connects by the name in the certificate, while the JID's domain stays chat.test.
        config.host = "localhost";
        config.reconnectDelays = {};
        Probe alice(config);
        alice.stream.connect();
        EXPECT_TRUE(alice.waitConnected()) << alice.describe() << server.logText();

        // The same certificate, but a CA nobody trusts: the name does not
        // save it.
        config.caFile = server.folder() + "/no-such-ca.pem";
        Probe untrusted(config);
        untrusted.stream.connect();
        EXPECT_EQ(untrusted.waitDisconnected(), Reason::TlsFailed) << untrusted.describe();
    }
    {
        // Issued for the JID's domain only, while we connect to 127.0.0.1.
        auto options = withUsers("chat.test");
        options.certificate = TestCertificate::create(
            TestCertificate::temporaryFolder() + "/stream-domain-only", {"chat.test"});
        ProsodyServer server(options);
        auto config = configFor(server, "alice", "alice-secret");
        config.reconnectDelays = {};
        Probe alice(config);
        alice.stream.connect();
        EXPECT_EQ(alice.waitDisconnected(), Reason::TlsFailed) << alice.describe();
        EXPECT_EQ(alice.connects, 0);
    }
}

TEST_F(XmppStreamTest, DestroyedInAnyStateWithoutLateCallbacks) {
    ProsodyServer server(withUsers());
    // Declared outside the blocks so that it outlives both streams: a late callback would raise
    // the count and not write to a dead variable.
    int calls = 0;
    {
        auto s = std::make_unique<XmppStream>(configFor(server, "alice", "alice-secret"));
        s->onConnected = [&] { ++calls; };
        s->onDisconnected = [&](Reason, const std::string&) { ++calls; };
        s->connect();
        s.reset(); // while connecting
    }
    {
        auto s = std::make_unique<XmppStream>(configFor(server, "alice", "alice-secret"));
        bool up = false;
        s->onConnected = [&] { up = true; };
        s->connect();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return up; }, kLoginTimeout));
        // The handler that signalled the login is replaced by a counting one, so from here on any
        // report, including one about the stream's own destruction, counts as a failure.
        s->onConnected = [&] { ++calls; };
        s->onDisconnected = [&](Reason, const std::string&) { ++calls; };
        s->send(XmlElement::presence());
        s.reset(); // while connected
    }
    // Gives anything still queued on the loop time to run before the count is checked; without it
    // a late callback would go unnoticed.
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 0);
}
