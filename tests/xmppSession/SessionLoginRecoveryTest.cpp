// Losing the connection and getting it back against a real Prosody: the
// server killed (re-login on the stream's schedule and the 10-second timer,
// the badge report, the diagnostic report once per run), the server frozen
// (two missed pings log out and in again; a connect that is never answered
// ends on its time-out), and a server certificate for another host name.

#include "TestRun.h"
#include "SessionTestSupport.h"

#include "TestCertificate.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

// Time limits of the heavy cases (tests/support/core/TestRun.h).
// SessionPingTest: waits for missed pings and a paused server.
ZPCHAT_TEST_TIME_LIMIT("SessionPingTest", 120);
// SessionRecoveryTest: kills and restarts Prosody.
ZPCHAT_TEST_TIME_LIMIT("SessionRecoveryTest", 120);

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

class SessionRecoveryTest : public SessionTest {
protected:
    std::size_t requestsTo(const std::string& path) const { return http.requestsTo(path).size(); }
    bool disconnected() {
        auto* s = session().stream();
        return s && s->state() == platform::XmppStream::State::Disconnected;
    }
};

TEST_F(SessionRecoveryTest, KilledServerGivesReloginOnTheScheduleAndOneDiagnosticReportPerRun) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    LoginStateRecorder states;
    const auto badgesBefore = requestsTo("/user/changeMsgNum");

    prosody().kill();
    // Lost: offline (announced), an immediate login whose attempt is refused.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/logReport") == 1 && session().isLogined == -1 &&
                                      disconnected() && session().stream()->reconnectPending(); },
                         kPatienceSeconds, 0.0));
    ASSERT_GE(states.states.size(), 3u);
    EXPECT_EQ(states.states[0], -1);
    EXPECT_EQ(states.states[1], 0);
    EXPECT_EQ(states.states.back(), -1);
    EXPECT_GT(ZPServer::sharedServer().lastOfflineTime, 0);
    EXPECT_TRUE(runUntil([&] { return requestsTo("/user/changeMsgNum") > badgesBefore; }, kPatienceSeconds, 0.0))
        << "no badge report";

    // The diagnostic report, line by line.
    const auto report = http.requestsTo("/logReport").front();
    EXPECT_EQ(report.formValue("type"), "ios");
    const auto lines = linesOf(report.formValue("logContext"));
    ASSERT_EQ(lines.size(), 11u) << report.formValue("logContext");
    EXPECT_EQ(lines[0], std::string("userId:") + kMe);
    EXPECT_EQ(lines[1], std::string("myJID:") + kMe + "@localhost/ios");
    EXPECT_EQ(lines[2].rfind(localized("ZPXMPP_ReportPhoneModel"), 0), 0u);
    EXPECT_EQ(lines[3].rfind(localized("ZPXMPP_ReportSystemVersion"), 0), 0u);
    EXPECT_EQ(lines[4].rfind(localized("ZPXMPP_ReportAppVersion"), 0), 0u);
    EXPECT_TRUE(std::regex_match(lines[5], std::regex(localized("ZPXMPP_ReportTime") + "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}")))
        << lines[5];
    EXPECT_EQ(lines[6], localized("ZPXMPP_ReportHttpAddress") + server().config->apiUrl);
    EXPECT_EQ(lines[7], localized("ZPXMPP_ReportXmppHost") + prosody().host());
    EXPECT_EQ(lines[8], localized("ZPXMPP_ReportXmppPort") + std::to_string(prosody().port()));
    EXPECT_EQ(lines[9].rfind("xmpp error:", 0), 0u);
    EXPECT_EQ(lines[10].rfind("error Des=", 0), 0u);
    EXPECT_EQ(report.formValue("logContext").back(), '\n');

    // The stream tries again every 3 seconds; the session's timer every 10.
    EXPECT_TRUE(session().reconnectTimer);
    settle(0.3, 0.0); // an immediate retry, if one is still due, is made now
    const int attempts = session().stream()->attemptCount();
    advance(2.9);
    settle(0.3, 0.0);
    EXPECT_EQ(session().stream()->attemptCount(), attempts) << "retried before 3 s";
    advance(0.1);
    // Waits with the streams' tick running (the clock moves 50 ms a round).
    ASSERT_TRUE(runUntil([&] { return session().stream()->attemptCount() == attempts + 1; }));
    const double first = clock->monotonicNow();
    ASSERT_TRUE(runUntil([&] { return session().stream()->attemptCount() == attempts + 2; }));
    const double gap = clock->monotonicNow() - first;
    // Three seconds after the refusal, which the stream sees within a few
    // rounds of its tick.
    EXPECT_GE(gap, 3.0 - 1e-6);
    EXPECT_LE(gap, 3.5);

    // Back: the next attempt logs in.
    prosody().start();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();

    // Lost again: repaired the same way, but no second report in this run.
    const auto badges = requestsTo("/user/changeMsgNum");
    prosody().kill();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/user/changeMsgNum") > badges && session().isLogined == -1; },
                         kPatienceSeconds, 0.0));
    settle(0.5, 0.0);
    EXPECT_EQ(requestsTo("/logReport"), 1u);
}

TEST_F(SessionRecoveryTest, LostConnectionWithRepairSwitchedOffChangesNothing) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    session().setIsReconnect(false);
    LoginStateRecorder states;
    prosody().kill();
    ASSERT_TRUE(runUntil([&] { return disconnected(); }, kPatienceSeconds, 0.0));
    settle(0.5, 0.0);
    EXPECT_TRUE(states.states.empty());
    EXPECT_EQ(session().isLogined, 1) << "the state is the caller's business then";
    EXPECT_EQ(requestsTo("/logReport"), 0u);
}

class SessionPingTest : public SessionRecoveryTest {
protected:
    void SetUp() override {
        SessionRecoveryTest::SetUp();
        // Read when the first stream is made.
        server().config->XMPPPingTime = 2;
        server().config->XMPPTimeout = 20;
    }
};

TEST_F(SessionPingTest, TwoMissedPingsLogOutAndInAgainAfterTheServerWakesUp) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_EQ(session().stream()->config().pingInterval, 2.0);
    // Answered pings keep the count at 0.
    settle(0.5);
    EXPECT_EQ(session().pingTimeoutCount, 0);
    EXPECT_EQ(session().isLogined, 1);

    LoginStateRecorder states;
    prosody().pause();
    // The frozen server answers nothing, so what follows happens on the
    // clock alone: it moves in steps well below the 2 s ping and the 1 s
    // wait before the new login (each one seen apart), and by whole seconds
    // through the 20 s connect time-out.
    constexpr double kFrozenStep = 0.25;
    // One missed ping changes nothing.
    ASSERT_TRUE(runUntil([&] { return session().pingTimeoutCount == 1; }, kPatienceSeconds, kFrozenStep));
    EXPECT_EQ(session().isLogined, 1);
    EXPECT_TRUE(states.states.empty());
    // The second logs out, and a second later in again, against the frozen
    // server, which never answers: the connect times out.
    ASSERT_TRUE(runUntil([&] { return states.states.size() >= 2; }, kPatienceSeconds, kFrozenStep));
    EXPECT_EQ(states.states[0], -1);
    EXPECT_EQ(states.states[1], 0);
    ASSERT_TRUE(runUntil([&] { return states.states.size() >= 3; }, kPatienceSeconds, 1.0));
    EXPECT_EQ(states.states[2], -1) << "the connect to the frozen server ends on its time-out";

    prosody().resume();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; }, kPatienceSeconds, 0.1)) << prosody().logText();
    EXPECT_EQ(session().pingTimeoutCount, 0);
}

TEST_F(SessionPingTest, ConnectToAFrozenServerEndsOnItsTimeout) {
    prosody().pause();
    LoginStateRecorder states;
    session().login();
    ASSERT_EQ(session().isLogined, 0);
    advance(19.0);
    settle(0.3, 0.0);
    EXPECT_EQ(session().isLogined, 0);
    advance(1.0);
    ASSERT_TRUE(runUntil([&] { return session().isLogined == -1; }, kPatienceSeconds, 0.0));
    EXPECT_EQ(states.states, (std::vector<int>{0, -1}));
    prosody().resume();
}

TEST_F(SessionPingTest, AConnectThatTimesOutEndsEvenWithRepairSwitchedOff) {
    prosody().pause();
    LoginStateRecorder states;
    session().login();
    // As a caller that wants the session to stay down does; the logout
    // leaves a connecting session alone.
    session().setReconnectTimer(nullptr);
    session().setIsReconnect(false);
    session().logout();
    ASSERT_EQ(session().isLogined, 0);
    advance(20.0);
    ASSERT_TRUE(runUntil([&] { return session().isLogined == -1; }, kPatienceSeconds, 0.0));
    EXPECT_EQ(states.states, (std::vector<int>{0, -1}));
    EXPECT_FALSE(session().reconnectTimer);
    prosody().resume();
}

// A server whose certificate names another host.
class SessionCertificateTest : public SessionTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.certificate = TestCertificate::create(TestCertificate::temporaryFolder() + "/session-elsewhere",
                                                      {"elsewhere.example"});
    }
};

TEST_F(SessionCertificateTest, CertificateForAnotherHostNameIsRefused) {
    LoginStateRecorder states;
    session().login();
    ASSERT_TRUE(runUntil([&] { return states.states.size() >= 2; })) << prosody().logText();
    EXPECT_EQ(states.states, (std::vector<int>{0, -1}));
    // The stream keeps trying on its schedule, never with less than TLS.
    runUntil([] { return false; }, 1.0, 0.2);
    EXPECT_NE(session().isLogined, 1);
    EXPECT_EQ(prosody().logText().find("Authenticated as"), std::string::npos);
}

TEST_F(SessionCertificateTest, TheListedPeerNameExceptionIsAccepted) {
    BuildSettings::shared().set("xmppPeerNameExceptions", nlohmann::json::array({"elsewhere.example"}));
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
}
