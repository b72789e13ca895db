// Receiving one-to-one messages through a real Prosody on loopback: the
// session turning each into a stored, announced row (and a queued
// acknowledgement), beside a bare client that only takes the same stanzas
// off the stream. Both are reported as messages per second (wall time);
// the CPU-time quotient is the session's own cost per message over the
// stream's.
//
// The sender is a client in the same process, so its sending cost is in
// both measurements alike.

#include "BenchRatios.h"

#include "AppHome.h"
#include "BuildSettings.h"
#include "NotificationCenter.h"
#include "ProsodyServer.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kMessages = 10000;
constexpr const char* kMe = "10050";
constexpr const char* kSender = "20001";
constexpr const char* kBare = "20002";
constexpr const char* kPasswordValue = "e10adc3949ba59abbe56e057f20f883e";
constexpr const char* kSalt = "3f9a1c";

platform::XmppStream::Config clientConfig(const ProsodyServer& server, const std::string& user,
                                          const std::string& password) {
    platform::XmppStream::Config c;
    c.host = server.host();
    c.port = server.port();
    c.domain = server.domain();
    c.jid = server.jid(user) + "/bench";
    c.password = password;
    c.caFile = server.caFile();
    c.connectTimeout = 30.0;
    c.reconnectDelays = {};
    return c;
}

bool connectClient(platform::XmppStream& stream) {
    stream.connect();
    return platform::RunLoop::main().runUntil([&] { return stream.isConnected(); }, 30.0);
}

// One Prosody, the signed-in session, the sender and the bare client, for
// the whole run.
struct Stack {
    TemporaryAppHome home;
    std::unique_ptr<ProsodyServer> prosody;
    std::unique_ptr<platform::XmppStream> sender;
    std::unique_ptr<platform::XmppStream> bare;
    platform::ObserverToken announced;
    int sessionReceived = 0;
    int bareReceived = 0;
    int batch = 0;
    std::string error;

    Stack() {
        const std::string password =
            ZPXMPP::getXMPPLoginPwsWith(std::string(kPasswordValue), std::string(kSalt));
        ProsodyServer::Options options;
        options.logLevel = "info";
        options.users = {{kMe, password}, {kSender, "sender-secret"}, {kBare, "bare-secret"}};
        try {
            prosody = std::make_unique<ProsodyServer>(options);
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }

        // Signed in as the app leaves it, the configuration at the server.
        BuildSettings::shared().set("reachabilityProbeHost", "127.0.0.1");
        BuildSettings::shared().set("xmppCaFile", prosody->caFile());
        auto& server = ZPServer::sharedServer();
        server.config->XMPPHost = prosody->host();
        server.config->XMPPHostPort = prosody->port();
        server.config->XMPPDomain = prosody->domain();
        platform::UserDefaults::standard().set("myUserId", kMe);
        platform::UserDefaults::standard().set("myUserPasswordSalt", kSalt);
        platform::SecureStore::app().set("myUserPassword", kPasswordValue);
        server.myself = QV_ZPUserObject::sharedUserInstance();
        server.myself->userId = kMe;
        server.myself->profile().password = kPasswordValue;

        auto& session = ZPXMPP::sharedInstance();
        session.login();
        if (!platform::RunLoop::main().runUntil([&] { return session.isLogined == 1; }, 30.0)) {
            error = "the session did not log in";
            return;
        }
        announced = platform::NotificationCenter::defaultCenter().addObserver(
            QV_ZPMessageObject::kNewMsgNotification, [this](const platform::Notification&) { ++sessionReceived; });

        sender = std::make_unique<platform::XmppStream>(clientConfig(*prosody, kSender, "sender-secret"));
        bare = std::make_unique<platform::XmppStream>(clientConfig(*prosody, kBare, "bare-secret"));
        bare->onMessage = [this](const platform::XmlElement& m) {
            if (!m.body().empty()) ++bareReceived;
        };
        if (!connectClient(*sender) || !connectClient(*bare)) error = "a client could not connect";
    }

    ~Stack() {
        ZPXMPP::resetForTesting();
        sender.reset();
        bare.reset();
        prosody.reset();
    }

    // Sends a batch of text messages to `to`, each with a fresh id.
    void sendBatch(const std::string& to) {
        ++batch;
        for (int i = 0; i < kMessages; ++i) {
            const std::string id = "b" + std::to_string(batch) + "-" + std::to_string(i);
            auto m = platform::XmlElement::message("chat", to, id);
            platform::xmppstanza::addReceiptRequest(m);
            m.setBody(nlohmann::json{{"type", 1},
                                     {"messageId", id},
                                     {"fromUserId", kSender},
                                     {"toUserId", kMe},
                                     {"fromUserName", "Sender"},
                                     {"content", "message number " + std::to_string(i)},
                                     {"timeSend", 1700000000 + i}}
                          .dump());
            sender->send(m);
        }
    }
};

Stack& stack() {
    static Stack* s = new Stack(); // lives to the end of the process
    return *s;
}

void run(benchmark::State& state, bool toSession) {
    Stack& s = stack();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Full JIDs: the bare client has sent no presence, so its bare JID would
    // reach offline storage only.
    const std::string to = toSession ? ZPXMPP::myJid() : s.prosody->jid(kBare) + "/bench";
    int& received = toSession ? s.sessionReceived : s.bareReceived;
    for (auto _ : state) {
        received = 0;
        s.sendBatch(to);
        if (!platform::RunLoop::main().runUntil([&] { return received >= kMessages; }, 300.0)) {
            state.SkipWithError("the messages did not all arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

} // namespace

int main(int argc, char** argv) {
    for (const bool toSession : {true, false}) {
        benchmark::RegisterBenchmark(toSession ? "Receive/session" : "Receive/raw",
                                     [toSession](benchmark::State& state) { run(state, toSession); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    bench::RatioReporter reporter("session / bare client", "raw");
    const int rc = bench::runRepeated(argc, argv, reporter);
    std::fflush(stdout);
    // The stack (Prosody, the session) goes down before the process ends.
    delete &stack();
    return rc;
}
