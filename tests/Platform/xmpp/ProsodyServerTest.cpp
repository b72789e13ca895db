// The Prosody test server itself: TLS logins, restarts on the same port and
// data, pausing, and our acknowledgement module, driven by a bare libstrophe
// client.

#include "ProsodyServer.h"
#include "TestCertificate.h"
#include "TestPatience.h"
#include "XmppTestSupport.h"

#include <gtest/gtest.h>
#include <strophe.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a paused server is shown to leave a login hanging.
constexpr double kPausedTimeout = 1.5;

// A stanza copied into plain strings, because libstrophe releases its own stanza once the handlers
// have run. A missing attribute becomes an empty string.
struct Received {
    std::string name;
    std::string type;
    std::string id;
    std::string xml;
};

// One libstrophe connection to the test server.
class RawClient {
public:
    // Pending lasts until libstrophe reports an outcome. Failed also covers a connection lost
    // after a good login, since any event other than a connect leads there.
    enum class State { Pending, Connected, Failed };

    RawClient(const ProsodyServer& server, const std::string& jid, const std::string& password,
              const std::string& caFile = "")
        : ctx_(xmpp_ctx_new(nullptr, nullptr)), conn_(xmpp_conn_new(ctx_)) {
        // The JID, password, CA file and flags all have to be in place before the connection is
        // started below.
        xmpp_conn_set_jid(conn_, jid.c_str());
        xmpp_conn_set_pass(conn_, password.c_str());
        xmpp_conn_set_cafile(conn_, (caFile.empty() ? server.caFile() : caFile).c_str());
        // With mandatory TLS, libstrophe gives up on a server that offers none instead of logging
        // in unencrypted. The other flag keeps it from negotiating stream management.
        xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM);
        // The three null filters (namespace, name, type) match any stanza, so replies and errors
        // of all kinds are recorded.
        xmpp_handler_add(conn_, &RawClient::onStanza, nullptr, nullptr, nullptr, this);
        // This only starts the connection; the outcome arrives through onConnection while the
        // event loop runs. An immediate error is recorded here, so that waitForLogin returns at
        // once instead of sitting out its timeout.
        if (xmpp_connect_client(conn_, server.host().c_str(),
                                static_cast<unsigned short>(server.port()), &RawClient::onConnection,
                                this) != XMPP_EOK)
            state_ = State::Failed;
    }

    ~RawClient() {
        if (state_ == State::Connected || state_ == State::Pending) {
            // Closing also needs the event loop, so it is run until onConnection reports the end.
            // The limit of 500 ms is for a server that does not answer, such as a paused one.
            xmpp_disconnect(conn_);
            const auto deadline = Clock::now() + std::chrono::milliseconds(500);
            while (!closed_ && Clock::now() < deadline) xmpp_run_once(ctx_, 10);
        }
        // The connection belongs to the context, so it has to be released first.
        xmpp_conn_release(conn_);
        xmpp_ctx_free(ctx_);
    }
    // libstrophe holds this object's address for its callbacks and the destructor frees both
    // handles, so a copy would receive no events and free them a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Runs the event loop until `done` holds or `seconds` have passed.
    template <class Done>
    bool runUntil(Done done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock, so one that already holds succeeds even with
        // no time left. Each pass may wait up to 20 ms, so the limit can be overrun slightly.
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            xmpp_run_once(ctx_, 20);
        }
        return true;
    }

    State waitForLogin(double seconds = kLoginTimeout) {
        // The result is not needed: a state still Pending afterwards tells the caller that time
        // ran out.
        runUntil([this] { return state_ != State::Pending; }, seconds);
        return state_;
    }

    bool secured() { return xmpp_conn_is_secured(conn_) != 0; }

    // The text is queued as it stands and written when the event loop runs, so a send has to be
    // followed by some wait.
    void sendRaw(const std::string& xml) { xmpp_send_raw(conn_, xml.data(), xml.size()); }

    // Waits for a stanza with this id; nullptr when none came in time.
    const Received* waitForId(const std::string& id, double seconds = kReplyTimeout) {
        // Points into received_, so it is good only until the loop runs again: another stanza may
        // make the vector grow and move its elements.
        const Received* found = nullptr;
        runUntil(
            [&] {
                // Looks through everything received so far, including stanzas from before this
                // call, and the last match wins. Ids must therefore be fresh for each request.
                for (const auto& r : received_)
                    if (r.id == id) found = &r;
                return found != nullptr;
            },
            seconds);
        return found;
    }

    const std::vector<Received>& received() const { return received_; }

private:
    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                             void* userdata) {
        auto* self = static_cast<RawClient*>(userdata);
        if (event == XMPP_CONN_CONNECT) {
            self->state_ = State::Connected;
        } else {
            // Reached for a refused login, a failed connection and an ordinary close alike;
            // closed_ is what ends the destructor's wait.
            self->state_ = State::Failed;
            self->closed_ = true;
        }
    }

    static int onStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata) {
        auto* self = static_cast<RawClient*>(userdata);
        Received r;
        // libstrophe returns null for an absent attribute, and a std::string must not be built
        // from null.
        auto text = [](const char* s) { return std::string(s ? s : ""); };
        r.name = text(xmpp_stanza_get_name(stanza));
        r.type = text(xmpp_stanza_get_type(stanza));
        r.id = text(xmpp_stanza_get_attribute(stanza, "id"));
        char* buf = nullptr;
        size_t len = 0;
        // The buffer is allocated by libstrophe and has to go back through xmpp_free with the same
        // context. If the conversion fails, the stanza is still recorded, with empty xml.
        if (xmpp_stanza_to_text(stanza, &buf, &len) == XMPP_EOK) {
            r.xml.assign(buf, len);
            xmpp_free(self->ctx_, buf);
        }
        self->received_.push_back(std::move(r));
        // Returning 0 would remove the handler after its first stanza.
        return 1;
    }

    // Members are initialised in this order, and conn_ is made from ctx_, so ctx_ has to stay
    // first.
    xmpp_ctx_t* ctx_;
    xmpp_conn_t* conn_;
    State state_ = State::Pending;
    bool closed_ = false;
    std::vector<Received> received_;
};

RawClient::State login(const ProsodyServer& server, const std::string& user,
                       const std::string& password) {
    RawClient client(server, server.jid(user), password);
    // The state is copied out before the client is destroyed and disconnects, so the caller sees
    // the outcome of the login and not of the close.
    return client.waitForLogin();
}

bool loginWorks(const ProsodyServer& server, const std::string& user, const std::string& password) {
    // A login that timed out counts as not working, just like a refused one; tests that must tell
    // them apart call login itself.
    return login(server, user, password) == RawClient::State::Connected;
}

} // namespace

class ProsodyServerTest : public ::testing::Test {
protected:
    // libstrophe's global set-up must precede the first context and its shutdown follow the last.
    // The clients are locals of the tests, so they are gone by then.
    static void SetUpTestSuite() { xmpp_initialize(); }
    static void TearDownTestSuite() { xmpp_shutdown(); }
};

TEST_F(ProsodyServerTest, RegisteredUsersLogInOverVerifiedTlsAndNobodyElseDoes) {
    ProsodyServer server(withUsers());
    EXPECT_EQ(server.domain(), "localhost");
    EXPECT_EQ(server.mucDomain(), "muc.localhost");
    EXPECT_EQ(server.host(), "127.0.0.1");

    {
        RawClient alice(server, server.jid("alice"), "alice-secret");
        ASSERT_EQ(alice.waitForLogin(), RawClient::State::Connected) << server.logText();
        EXPECT_TRUE(alice.secured());
    }
    // Refused by the server, not left waiting.
    EXPECT_EQ(login(server, "alice", "bob-secret"), RawClient::State::Failed);
    // The password is a real one, alice's, so it is the unknown name that gets this refused.
    EXPECT_EQ(login(server, "mallory", "alice-secret"), RawClient::State::Failed);

    // Users added while the server runs can log in at once.
    server.addUser("carol", "carol-secret");
    EXPECT_TRUE(loginWorks(server, "carol", "carol-secret")) << server.logText();

    // Without our CA among its anchors the client refuses the server.
    {
        RawClient client(server, server.jid("alice"), "alice-secret",
                         server.folder() + "/no-such-ca.pem");
        // Failed and Pending both pass here; what counts is that no login came about.
        EXPECT_NE(client.waitForLogin(), RawClient::State::Connected);
    }
}

TEST_F(ProsodyServerTest, CertificateForAnotherNameIsRefusedByTheClient) {
    ProsodyServer::Options options = withUsers();
    // The client logs in as a user of localhost, a name this certificate does not carry.
    options.certificate = TestCertificate::create(
        TestCertificate::temporaryFolder() + "/prosody-elsewhere", {"elsewhere.example"});
    ProsodyServer server(options);
    RawClient client(server, server.jid("alice"), "alice-secret");
    EXPECT_NE(client.waitForLogin(), RawClient::State::Connected);
    // The server itself is fine: it was the name check that failed.
    EXPECT_TRUE(server.running());
}

TEST_F(ProsodyServerTest, KilledServerRestartsOnTheSamePortWithItsAccounts) {
    ProsodyServer server(withUsers());
    const int port = server.port();
    // Added at run time and not part of the options, so dave's login after the restart shows that
    // the accounts were kept, not just created again from the options.
    server.addUser("dave", "dave-secret");

    server.kill();
    EXPECT_FALSE(server.running());
    // Failed, not Pending: a killed server refuses at once, unlike the paused one in the next
    // test.
    EXPECT_EQ(login(server, "alice", "alice-secret"), RawClient::State::Failed);

    server.restart();
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(loginWorks(server, "alice", "alice-secret")) << server.logText();
    EXPECT_TRUE(loginWorks(server, "dave", "dave-secret")) << server.logText();

    // A clean stop and start works the same way.
    server.stop();
    server.start();
    EXPECT_TRUE(loginWorks(server, "bob", "bob-secret")) << server.logText();
}

TEST_F(ProsodyServerTest, PausedServerLeavesLoginsHangingUntilResumed) {
    ProsodyServer server(withUsers());
    server.pause();
    {
        RawClient client(server, server.jid("alice"), "alice-secret");
        // Pending is the point here: the login is neither accepted nor refused while the server is
        // paused.
        EXPECT_EQ(client.waitForLogin(kPausedTimeout), RawClient::State::Pending);
    }
    // The hanging client is already destroyed here, so the login below is a fresh one and not the
    // old one completing late.
    server.resume();
    EXPECT_TRUE(loginWorks(server, "alice", "alice-secret")) << server.logText();
}

TEST_F(ProsodyServerTest, AckModuleAgreesToEnableAndRecordsBatchesWithoutAnyReply) {
    ProsodyServer server(withUsers());
    RawClient alice(server, server.jid("alice"), "alice-secret");
    ASSERT_EQ(alice.waitForLogin(), RawClient::State::Connected) << server.logText();

    alice.sendRaw("<iq type='set' to='localhost' id='enable-1'>"
                  "<enable xmlns='xmpp:zin:ack'>enable</enable></iq>");
    const Received* reply = alice.waitForId("enable-1");
    ASSERT_NE(reply, nullptr) << server.logText();
    EXPECT_EQ(reply->type, "result") << reply->xml;
    EXPECT_NE(reply->xml.find("xmpp:zin:ack"), std::string::npos) << reply->xml;
    EXPECT_NE(reply->xml.find(">enable<"), std::string::npos) << reply->xml;

    // Counts over everything alice has received, so the number is cumulative: 1 after the foreign
    // IQ below, and still 1 after the batches if they drew no error.
    auto errorCount = [&] {
        int n = 0;
        for (const auto& r : alice.received())
            if (r.type == "error") ++n;
        return n;
    };
    // Stanzas are handled in order: once a ping is answered, any reply to
    // what was sent before it has come.
    auto ping = [&](const std::string& id) {
        // Each call needs a new id, because waitForId would match the answer to an earlier ping at
        // once and the wait would prove nothing.
        alice.sendRaw("<iq type='get' to='localhost' id='" + id +
                      "'><ping xmlns='urn:xmpp:ping'/></iq>");
        return alice.waitForId(id) != nullptr;
    };

    // An IQ without an id that is not ours still gets the router's error,
    // so an error for a batch could not go unseen.
    alice.sendRaw("<iq type='set' to='localhost'><query xmlns='urn:example:other'/></iq>");
    ASSERT_TRUE(ping("ping-0")) << server.logText();
    ASSERT_EQ(errorCount(), 1);
    // The foreign IQ must not be recorded as a batch either.
    EXPECT_TRUE(server.ackBatches().empty());

    // Two batches, as the client sends them: no id, two children.
    alice.sendRaw("<iq type='set' to='localhost'><id>6f1c1f5e-batch-1</id>"
                  "<body xmlns='xmpp:zin:ack'>msg-1,msg-2,msg-3</body></iq>");
    alice.sendRaw("<iq type='set' to='localhost'><id>6f1c1f5e-batch-2</id>"
                  "<body xmlns='xmpp:zin:ack'>msg-4</body></iq>");
    ASSERT_TRUE(ping("ping-1")) << server.logText();
    EXPECT_EQ(errorCount(), 1) << alice.received().back().xml;

    auto batches = server.ackBatches();
    ASSERT_EQ(batches.size(), 2u) << server.logText();
    EXPECT_EQ(batches[0].jid, "alice@localhost");
    // The body is split at its commas with the order kept, so "msg-1,msg-2,msg-3" gives three ids.
    // The JID is recorded bare, without a resource.
    EXPECT_EQ(batches[0].ids, (std::vector<std::string>{"msg-1", "msg-2", "msg-3"}));
    EXPECT_EQ(batches[1].jid, "alice@localhost");
    EXPECT_EQ(batches[1].ids, (std::vector<std::string>{"msg-4"}));
}

TEST_F(ProsodyServerTest, AckBatchesAreRecordedPerUserAndSurviveARestart) {
    ProsodyServer server(withUsers());
    {
        RawClient bob(server, server.jid("bob"), "bob-secret");
        ASSERT_EQ(bob.waitForLogin(), RawClient::State::Connected) << server.logText();
        bob.sendRaw("<iq type='set' to='localhost'><id>b-1</id>"
                    "<body xmlns='xmpp:zin:ack'>x-1,x-2</body></iq>");
        bob.sendRaw("<iq type='get' to='localhost' id='ping-b'><ping xmlns='urn:xmpp:ping'/></iq>");
        // The answer shows that the batch sent before the ping has been handled; without this wait
        // the restart could come first and lose it.
        ASSERT_NE(bob.waitForId("ping-b"), nullptr) << server.logText();
    }
    server.restart();
    {
        RawClient alice(server, server.jid("alice"), "alice-secret");
        ASSERT_EQ(alice.waitForLogin(), RawClient::State::Connected) << server.logText();
        alice.sendRaw("<iq type='set' to='localhost'><id>a-1</id>"
                      "<body xmlns='xmpp:zin:ack'>y-1</body></iq>");
        alice.sendRaw("<iq type='get' to='localhost' id='ping-a'><ping xmlns='urn:xmpp:ping'/></iq>");
        ASSERT_NE(alice.waitForId("ping-a"), nullptr) << server.logText();
    }
    auto batches = server.ackBatches();
    ASSERT_EQ(batches.size(), 2u) << server.logText();
    // The order is that of arrival across the restart, not of names, which would put alice before
    // bob.
    EXPECT_EQ(batches[0].jid, "bob@localhost");
    EXPECT_EQ(batches[0].ids, (std::vector<std::string>{"x-1", "x-2"}));
    EXPECT_EQ(batches[1].jid, "alice@localhost");
    EXPECT_EQ(batches[1].ids, (std::vector<std::string>{"y-1"}));
}
