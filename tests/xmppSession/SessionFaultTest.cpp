// No message lost or doubled when the connection fails: the server keeps each
// message until the session acknowledges it (mod_zin_redeliver) and sends the
// receipt only then; the session acknowledges only what it has stored. A raw
// client sends numbered texts to the signed-in user while the user's
// connection is dropped, and once the whole server is killed, at points
// drawn from a fixed seed; it resends what got no receipt, as our own client
// does. Afterwards the user's database holds every text exactly once.

#include "TestRun.h"
#include "SessionSendTestSupport.h"

#include <nlohmann/json.hpp>

#include <map>
#include <random>
#include <set>
#include <string>

// Drops connections and restarts Prosody under traffic.
ZPCHAT_TEST_TIME_LIMIT("SessionFaultTest", 240);

namespace {

constexpr int kMessageCount = 500;
constexpr unsigned kFaultSeed = 20261216;

std::string numberedText(int n) {
    return nlohmann::json{{"type", 1}, {"fromUserId", "10060"}, {"toUserId", "10050"},
                          {"content", "n" + std::to_string(n)}, {"timeSend", 1700000000 + n}}
        .dump();
}

std::string idOf(int n) { return "fault" + std::to_string(n); }

} // namespace

class SessionFaultTest : public SessionSendTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionSendTest::configureServer(options);
        options.modules.push_back("zin_redeliver");
        options.logLevel = "info";
    }

    // Drops every connection of the signed-in user at the server.
    void dropMyConnection(SessionPeer& via) {
        platform::XmlElement m = platform::XmlElement::message("normal", prosody().domain(), platform::xmppstanza::newId());
        m.addChild("drop", "urn:zin:test:fault").setAttribute("user", kMe);
        via.send(m);
    }

    // The ids the sender has got a receipt for.
    void collectReceipts(const SessionPeer& sender) {
        for (; seen_ < sender.messages.size(); ++seen_) {
            const auto& s = sender.messages[seen_];
            if (!hasReceiptResponse(s)) continue;
            if (auto id = receiptResponseID(s)) receipted.insert(*id);
        }
    }

    // The loop with the clock moving faster while the session is offline, so
    // its reconnect timers come round in little real time.
    bool pump(const std::function<bool()>& done, double seconds) {
        return runUntil([&] { return done(); }, seconds, session().isLogined == 1 ? 0.1 : 0.25);
    }

    // Stored rows per message id in the conversation with the sender, read on
    // a connection of its own.
    std::map<std::string, int> storedCounts() {
        std::map<std::string, int> counts;
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + std::string(kMe) + ".db",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return counts;
        auto rs = opened.database->executeQuery("SELECT messageId, COUNT(*) FROM " + Msg::quotedMsgTableName(kPeer) +
                                                " GROUP BY messageId");
        while (rs.next()) {
            const auto id = rs.valueForColumn(0);
            const auto n = rs.valueForColumn(1);
            if (id.isText() && n.isInteger()) counts[std::get<std::string>(id)] = static_cast<int>(std::get<1>(n));
        }
        return counts;
    }

    std::set<std::string> receipted;

private:
    std::size_t seen_ = 0;
};

TEST_F(SessionFaultTest, EveryMessageIsStoredExactlyOnceThroughDroppedConnectionsAndAServerRestart) {
    SCOPED_TRACE("fault seed " + std::to_string(kFaultSeed));
    std::mt19937 random(kFaultSeed);
    std::uniform_int_distribution<int> point(10, kMessageCount - 10);
    std::set<int> drops;
    while (drops.size() < 4) drops.insert(point(random));
    int restartAt = point(random);
    while (drops.count(restartAt)) restartAt = point(random);

    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return session().enableMsgIQ; })) << "the server did not agree";
    auto sender = connectPeer(kPeer);
    ASSERT_TRUE(sender->stream().isConnected());
    const std::string me = prosody().jid(kMe);

    // Each fault hits a session that is back online and acknowledging.
    auto online = [&] {
        return pump([&] { return session().isLogined == 1 && session().enableMsgIQ; }, kPatienceSeconds);
    };
    for (int n = 0; n < kMessageCount; ++n) {
        if (drops.count(n) || n == restartAt) {
            ASSERT_TRUE(online()) << "the session did not come back";
        }
        sender->sendChat(me, numberedText(n), idOf(n));
        if (drops.count(n)) dropMyConnection(*sender);
        if (n == restartAt) {
            prosody().kill();
            ASSERT_TRUE(pump([&] { return !sender->stream().isConnected(); }, kPatienceSeconds));
            prosody().start();
            ASSERT_TRUE(sender->connect()) << prosody().logText();
        }
        if (n % 20 == 0) pump([] { return false; }, 0.05);
    }

    // Resend what has no receipt, as our client does, until everything has
    // one (or a bound): each round waits until the session is online and its
    // acknowledgements have had a full flush cycle.
    for (int round = 0; round < 12; ++round) {
        const double started = clock->monotonicNow();
        pump([&] {
            collectReceipts(*sender);
            if (receipted.size() == static_cast<std::size_t>(kMessageCount)) return true;
            return session().isLogined == 1 && session().poolSendIQ.empty() &&
                   clock->monotonicNow() - started >= 10.0;
        }, 40);
        if (receipted.size() == static_cast<std::size_t>(kMessageCount)) break;
        if (!sender->stream().isConnected()) {
            ASSERT_TRUE(sender->connect()) << prosody().logText();
        }
        for (int n = 0; n < kMessageCount; ++n)
            if (!receipted.count(idOf(n))) sender->sendChat(me, numberedText(n), idOf(n));
    }
    // The last acknowledgements written, the session at rest.
    pump([&] { return session().poolSendIQ.empty(); }, kPatienceSeconds);

    const auto counts = storedCounts();
    int missing = 0, doubled = 0;
    for (int n = 0; n < kMessageCount; ++n) {
        const auto it = counts.find(idOf(n));
        if (it == counts.end()) {
            ++missing;
            EXPECT_EQ(receipted.count(idOf(n)), 0u) << idOf(n) << " has a receipt but is not stored";
        } else if (it->second != 1) {
            ++doubled;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(kMessageCount));
    EXPECT_EQ(receipted.size(), static_cast<std::size_t>(kMessageCount)) << "texts left without a receipt";
}
