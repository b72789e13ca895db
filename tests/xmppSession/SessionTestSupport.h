#pragma once

// Fixture of the XMPP session's tests: a real Prosody on loopback, the API
// client pointed at a loopback HTTP test server, a signed-in user whose
// stored password value and salt give the XMPP password Prosody knows, the
// manual clock, fresh shared objects of the store, the API client, the
// session and the app shell (recorded), and raw clients for the peer side.

#include "../model/StoreTestSupport.h"
#include "../networkRequest/ApiTestSupport.h"

#include "EmptySystemTrust.h"
#include "HttpTestServer.h"
#include "NotificationCenter.h"
#include "ProsodyServer.h"
#include "RunLoop.h"
#include "XmlElement.h"
#include "SecureStore.h"
#include "TypedNotification.h"
#include "TestPatience.h"
#include "UserDefaults.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPMultipleLogin.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// Manual-clock seconds that pass at each round of a wait on real sockets:
// the streams' own 50 ms tick.
inline constexpr double kSessionClockStep = 0.05;

// A raw client of the test server (the peer side of a conversation, or a
// second device of the signed-in user), with everything it receives kept.
//
// The stream is driven by the main loop, whose clock is the test's manual
// clock: its waits move that clock on by 50 ms a round (the stream's own
// tick), as SessionTest::runUntil does.
class SessionPeer {
public:
    SessionPeer(platform::XmppStream::Config config, std::shared_ptr<platform::ManualClock> clock);
    ~SessionPeer();
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    platform::XmppStream& stream() { return *stream_; }
    const std::string& jid() const { return jid_; }
    // Connects and waits (real time) until the stream is up.
    bool connect(double seconds = kPatienceSeconds);
    bool send(const platform::XmlElement& stanza) { return stream_->send(stanza); }
    // A chat message with a receipt request and that body to a JID.
    platform::XmlElement sendChat(const std::string& to, const std::string& body,
                                  const std::string& id = {});
    // Waits (real time, pumping the loop) until `done` holds.
    bool waitFor(const std::function<bool()>& done, double seconds = kPatienceSeconds);
    // Waits until the server has handled everything this client sent so
    // far, or, given another client's full JID, until that client has read
    // all of it: stanzas are handled and handed on in the order a client
    // sent them, so the answer to a ping sent now comes after them.
    bool sync(const std::string& through = {}, double seconds = kPatienceSeconds);

    std::vector<platform::XmlElement> messages;
    std::vector<platform::XmlElement> presences;
    std::vector<platform::XmlElement> iqs;
    std::vector<platform::XmppStream::DisconnectReason> disconnects;
    std::vector<std::string> disconnectMessages;
    int connects = 0;

private:
    std::string jid_;
    std::shared_ptr<platform::ManualClock> clock_;
    std::unique_ptr<platform::XmppStream> stream_;
};

// The order that has the test module mod_zin_room_control make `room`
// send `body` as the room itself (message id `id`), and whether `client`
// has the module's confirmation of it among its messages from `from` on.
inline constexpr const char* kRoomControlNamespace = "urn:zin:test:room-control";
inline platform::XmlElement roomControlOrder(const std::string& mucDomain, const std::string& room,
                                             const std::string& id, const std::string& body) {
    auto order = platform::XmlElement::message("normal", mucDomain, platform::xmppstanza::newId());
    auto send = order.addChild("send", kRoomControlNamespace);
    send.setAttribute("room", room);
    send.setAttribute("id", id);
    send.setText(body);
    return order;
}
inline bool roomControlConfirmed(const std::vector<platform::XmlElement>& messages, std::size_t from,
                                 const std::string& id) {
    for (std::size_t i = from; i < messages.size(); ++i) {
        auto sent = messages[i].child("sent", kRoomControlNamespace);
        if (sent && sent->attribute("id") == id) return true;
    }
    return false;
}

// A room's members as the tests store them: each user with its role, every
// name "N<userId>".
inline memberData::MemberList namedRoomMembers(const std::string& roomId,
                                               const std::vector<std::pair<std::string, int>>& roles) {
    memberData::MemberList members;
    for (const auto& [user, role] : roles) {
        auto m = std::make_shared<memberData>();
        m->roomId = roomId;
        m->userId = memberData::userIdFromText(user).value_or(0);
        m->userNickName = "N" + user;
        m->userName = "N" + user;
        m->cardName = "N" + user;
        m->role = role;
        members.push_back(m);
    }
    return members;
}

// Records the login state at every login-state notification.
class LoginStateRecorder {
public:
    LoginStateRecorder();
    std::vector<int> states;
    void clear() { states.clear(); }

private:
    platform::ObserverToken token_;
};

// Records every post of a named notification: its object (nullptr for a
// name that carries none) and its user info.
template <class Payload = void>
class NotificationRecorder {
public:
    using Object = std::conditional_t<std::is_void_v<Payload>, std::nullptr_t, Payload>;

    explicit NotificationRecorder(const platform::Name<Payload>& name) {
        if constexpr (std::is_void_v<Payload>) {
            token_ = platform::observe(name, [this](const platform::Notification& n) { record(nullptr, n); });
        } else {
            token_ = platform::observe(
                name, [this](const Payload& object, const platform::Notification& n) { record(object, n); });
        }
    }
    int count = 0;
    std::vector<nlohmann::json> userInfos;
    std::vector<Object> objects;

private:
    void record(const Object& object, const platform::Notification& n) {
        ++count;
        userInfos.push_back(n.userInfo());
        objects.push_back(object);
    }
    platform::ObserverToken token_;
};

class SessionTest : public ApiTest {
protected:
    // The signed-in user and the peers registered on the server.
    static constexpr const char* kMe = "10050";
    static constexpr const char* kPeer = "10060";
    static constexpr const char* kThird = "10070";
    // What sign-in stores for the signed-in user: the password value (an
    // MD5 digest, as the API hands it out) and its salt.
    static constexpr const char* kPasswordValue = "e10adc3949ba59abbe56e057f20f883e";
    static constexpr const char* kSalt = "3f9a1c";
    static constexpr const char* kToken = "tok-session";

    void SetUp() override;
    void TearDown() override;

    // Called before the server starts: add modules, users, settings. The
    // default registers kMe (with the derived password), kPeer and kThird
    // (password "<id>-secret").
    virtual void configureServer(ProsodyServer::Options& options);
    // False: SetUp does not start the server (startServer() later).
    virtual bool startServerInSetUp() const { return true; }
    void startServer();

    ProsodyServer& prosody() { return *prosody_; }
    ZPXMPP& session() { return ZPXMPP::sharedInstance(); }

    // The XMPP password Prosody knows for the signed-in user.
    static std::string derivedPassword();
    // Points the server configuration (XMPP host, port, domain; CA file
    // setting) at the test server. SetUp does it after the start.
    void pointSessionAtServer();
    // The configuration's XMPP host, port and domain and the trusted CA set
    // to those of a test server (Prosody or a scripted one).
    template <typename Server>
    void pointSessionAt(const Server& xmpp) {
        auto& config = *server().config;
        config.XMPPHost = xmpp.host();
        config.XMPPHostPort = xmpp.port();
        config.XMPPDomain = xmpp.domain();
        BuildSettings::shared().set("xmppCaFile", xmpp.caFile());
    }
    // Stores a signed-in user as sign-in leaves it (user defaults, the API
    // client's own record, the secure store). SetUp does it for kMe.
    void signIn(const std::string& userId, const std::optional<std::string>& passwordValue,
                const std::optional<std::string>& salt);

    // Pumps the loop on real time until `done` holds. `step` seconds of the
    // manual clock pass at each round: the streams need their 50 ms tick
    // (a round takes at most 50 ms of real time), so with 0 no stream moves
    // past what its socket alone shows.
    bool runUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds,
                  double step = kSessionClockStep);
    // runUntil for an outcome that waits on the session's acknowledgement
    // flush: in a round where the session holds ids to acknowledge, the
    // clock moves on by the flush timer's whole period instead of the
    // streams' tick. A batch goes out at most seven ticks after its first
    // id; at the 50 ms pace of runUntil those ticks cost seconds of real
    // time, with nothing else on the session's clock waiting meanwhile.
    bool runUntilFlushed(const std::function<bool()>& done, double seconds = kPatienceSeconds);
    // Runs the loop for a short while (real time), the clock moving as in
    // runUntil.
    void settle(double seconds = 0.3, double step = kSessionClockStep);
    // Moves the manual clock on, firing the timers that fall due.
    void advance(double seconds) { clock->advance(seconds); }
    // login() and wait until the state is 1.
    bool loginAndWait(double seconds = kPatienceSeconds);

    // The body of a read receipt (type 26, a new id) that `reader` sends me
    // for my message `readId`.
    static std::string readReceiptBody(const std::string& reader, const std::string& readId);

    // A raw client of a registered user; not yet connected.
    std::unique_ptr<SessionPeer> makePeer(const std::string& user, const std::string& resource = "peer",
                                          const std::string& password = {});
    // A raw client, connected (fails the test when it cannot connect).
    std::unique_ptr<SessionPeer> connectPeer(const std::string& user,
                                             const std::string& resource = "peer",
                                             const std::string& password = {});

    // Every connection trusts the test server's CA alone (and is made
    // without reading the system's certificate bundle).
    EmptySystemTrust systemTrust;
    // The API test server: "user/changeMsgNum", "logReport", "user/get" and
    // "user/logout" answer {"resultCode":1} unless a test sets its own reply.
    HttpTestServer http;

private:
    std::unique_ptr<ProsodyServer> prosody_;
};

// ---- definitions (header only: every test file of the folder includes it) ----

inline SessionPeer::SessionPeer(platform::XmppStream::Config config,
                                std::shared_ptr<platform::ManualClock> clock)
    : jid_(config.jid), clock_(std::move(clock)) {
    stream_ = std::make_unique<platform::XmppStream>(std::move(config));
    stream_->onConnected = [this] { ++connects; };
    stream_->onDisconnected = [this](platform::XmppStream::DisconnectReason r, const std::string& m) {
        disconnects.push_back(r);
        disconnectMessages.push_back(m);
    };
    stream_->onMessage = [this](const platform::XmlElement& e) { messages.push_back(e); };
    stream_->onPresence = [this](const platform::XmlElement& e) { presences.push_back(e); };
    stream_->onIq = [this](const platform::XmlElement& e) { iqs.push_back(e); };
}

inline SessionPeer::~SessionPeer() = default;

inline bool SessionPeer::waitFor(const std::function<bool()>& done, double seconds) {
    return platform::RunLoop::main().runUntil(
        [&] {
            if (clock_) clock_->advance(kSessionClockStep);
            return done();
        },
        seconds);
}

inline bool SessionPeer::sync(const std::string& through, double seconds) {
    const std::string id = platform::xmppstanza::newId();
    const std::string bare = platform::xmppstanza::bareJid(jid_);
    const std::string domain = bare.substr(bare.find('@') + 1);
    auto ping = platform::XmlElement::iq("get", id, through.empty() ? domain : through);
    ping.addChild("ping", platform::xmppns::kPing);
    if (!stream_->send(ping)) return false;
    return waitFor([&] {
        return std::any_of(iqs.begin(), iqs.end(), [&](const platform::XmlElement& iq) { return iq.id() == id; });
    }, seconds);
}

inline bool SessionPeer::connect(double seconds) {
    stream_->connect();
    waitFor([&] {
        return stream_->isConnected() ||
               stream_->state() == platform::XmppStream::State::Disconnected;
    }, seconds);
    return stream_->isConnected();
}

inline platform::XmlElement SessionPeer::sendChat(const std::string& to, const std::string& body,
                                                  const std::string& id) {
    auto message = platform::XmlElement::message(
        "chat", to, id.empty() ? platform::xmppstanza::newId() : id);
    platform::xmppstanza::addReceiptRequest(message);
    message.setBody(body);
    stream_->send(message);
    return message;
}

inline LoginStateRecorder::LoginStateRecorder() {
    token_ = platform::observe(ZPXMPP::kLoginStateNotification,
                               [this] { states.push_back(ZPXMPP::sharedInstance().isLogined); });
}

inline void SessionTest::SetUp() {
    ApiTest::SetUp();
    resetStoreObjects();
    ZPMultipleLogin::resetForTesting();
    shell.install();
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    QV_ZPConstant::sharedConstant().resetlocalized();
    // Loopback is always there, so the session sees a reachable network
    // unless a test forces another state.
    BuildSettings::shared().set("reachabilityProbeHost", "127.0.0.1");
    server().config->apiUrl = http.url("/config");
    for (const char* path : {"/user/changeMsgNum", "/logReport", "/user/get", "/user/logout", "/user/checkReportUrl"})
        http.reply("POST", path, TestReply::json(R"({"resultCode":1})"));
    signIn(kMe, std::string(kPasswordValue), std::string(kSalt));
    server().access_token = kToken;
    server().isLogin = true;
    if (startServerInSetUp()) startServer();
}

inline void SessionTest::TearDown() {
    // The session goes before the server, so it never sees the server die.
    ZPXMPP::resetForTesting();
    ZPMultipleLogin::resetForTesting();
    prosody_.reset();
    resetStoreObjects();
    ApiTest::TearDown();
}

inline void SessionTest::configureServer(ProsodyServer::Options& options) {
    options.users.push_back({kMe, derivedPassword()});
    options.users.push_back({kPeer, std::string(kPeer) + "-secret"});
    options.users.push_back({kThird, std::string(kThird) + "-secret"});
}

inline void SessionTest::startServer() {
    ProsodyServer::Options options;
    configureServer(options);
    prosody_ = std::make_unique<ProsodyServer>(options);
    pointSessionAtServer();
}

inline std::string SessionTest::readReceiptBody(const std::string& reader, const std::string& readId) {
    QV_ZPMessageObject read;
    read.setMsgId();
    read.type = QV_ZPMessageObject::kTypeReadReceipt;
    read.content = readId;
    read.fromUserId = reader;
    read.toUserId = kMe;
    read.setTimeSend(platform::wallNow());
    return read.toBodyText();
}

inline std::string SessionTest::derivedPassword() {
    return ZPXMPP::getXMPPLoginPwsWith(std::string(kPasswordValue), std::string(kSalt));
}

inline void SessionTest::pointSessionAtServer() {
    pointSessionAt(*prosody_);
    // No keep-alive ping unless a test asks for one: the manual clock jumps
    // over minutes at once (silence timers, resends), and a ping sent
    // inside such a jump times out before its answer can be read.
    server().config->XMPPPingTime = 0;
}

inline void SessionTest::signIn(const std::string& userId,
                                const std::optional<std::string>& passwordValue,
                                const std::optional<std::string>& salt) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("myUserId", userId);
    if (!server().myself) server().myself = QV_ZPUserObject::sharedUserInstance();
    server().myself->userId = userId;
    if (passwordValue) {
        server().myself->profile().password = *passwordValue;
        platform::SecureStore::app().set("myUserPassword", *passwordValue);
    } else {
        platform::SecureStore::app().remove("myUserPassword");
    }
    // Sign-in keeps the salt beside the user id.
    if (salt)
        defaults.set("myUserPasswordSalt", *salt);
    else
        defaults.remove("myUserPasswordSalt");
}

inline bool SessionTest::runUntil(const std::function<bool()>& done, double seconds, double step) {
    return platform::RunLoop::main().runUntil(
        [&] {
            if (step > 0) clock->advance(step);
            return done();
        },
        seconds);
}

inline bool SessionTest::runUntilFlushed(const std::function<bool()>& done, double seconds) {
    // The period of the session's acknowledgement flush timer.
    constexpr double kFlushTick = 1.0;
    return platform::RunLoop::main().runUntil(
        [&] {
            clock->advance(session().poolSendIQ.empty() ? kSessionClockStep : kFlushTick);
            return done();
        },
        seconds);
}

inline void SessionTest::settle(double seconds, double step) {
    runUntil([] { return false; }, seconds, step);
}

inline bool SessionTest::loginAndWait(double seconds) {
    session().login();
    return runUntil([&] { return session().isLogined == 1; }, seconds);
}

inline std::unique_ptr<SessionPeer> SessionTest::makePeer(const std::string& user,
                                                          const std::string& resource,
                                                          const std::string& password) {
    platform::XmppStream::Config c;
    c.host = prosody_->host();
    c.port = prosody_->port();
    c.domain = prosody_->domain();
    c.jid = prosody_->jid(user) + "/" + resource;
    c.password = !password.empty() ? password : (user == kMe ? derivedPassword() : user + "-secret");
    c.caFile = prosody_->caFile();
    c.connectTimeout = 30.0;
    c.reconnectDelays = {};
    return std::make_unique<SessionPeer>(std::move(c), clock);
}

inline std::unique_ptr<SessionPeer> SessionTest::connectPeer(const std::string& user,
                                                             const std::string& resource,
                                                             const std::string& password) {
    auto peer = makePeer(user, resource, password);
    EXPECT_TRUE(peer->connect()) << "peer " << peer->jid() << " could not connect\n"
                                 << prosody_->logText();
    return peer;
}
