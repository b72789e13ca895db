// Logging in against a real Prosody: the JID and password derived from the
// stored sign-in values, the login states and their notifications, the
// online announcement to my other clients, the refused password and the
// conflict with another session of the same JID.

#include "SessionTestSupport.h"

#include "Log.h"
#include "SecureStore.h"
#include "XmppStanza.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The body of a message stanza as JSON (null when it is none).
nlohmann::json bodyOf(const platform::XmlElement& message) {
    return nlohmann::json::parse(message.body(), nullptr, false);
}

bool isDeviceAnnouncement(const platform::XmlElement& m, const std::string& content) {
    const auto body = bodyOf(m);
    if (!body.is_object()) return false;
    const auto type = body.value("type", nlohmann::json());
    const bool is200 = (type.is_number() && type.get<int>() == 200) || (type.is_string() && type == "200");
    const auto c = body.value("content", nlohmann::json());
    return is200 && c.is_string() && c.get<std::string>() == content;
}

} // namespace

class SessionLoginTest : public SessionTest {};

TEST_F(SessionLoginTest, StoredValueAndSaltLogInWithOneNotificationPerStateAndAnnounceOnline) {
    // My other client, which hears what is sent to my bare JID.
    auto pc = connectPeer(kMe, "pc");
    pc->send(platform::XmlElement::presence());
    LoginStateRecorder states;

    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_EQ(states.states, (std::vector<int>{0, 1}));
    EXPECT_TRUE(session().isXmppConnected);
    EXPECT_FALSE(session().isPasswordError);
    ASSERT_NE(session().stream(), nullptr);
    EXPECT_EQ(session().stream()->config().jid, std::string(kMe) + "@localhost/tolmar");
    EXPECT_EQ(ZPXMPP::myJid(), std::string(kMe) + "@localhost/tolmar");
    EXPECT_EQ(ZPXMPP::myBareJid(), std::string(kMe) + "@localhost");

    // The online announcement reaches my other client.
    EXPECT_TRUE(pc->waitFor([&] {
        for (const auto& m : pc->messages)
            if (isDeviceAnnouncement(m, "1")) return true;
        return false;
    })) << "no online announcement; " << pc->messages.size() << " messages";

    // The per-user temporary folder exists.
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/tmp/" + kMe));

    // A second login while online does nothing.
    session().login();
    settle();
    EXPECT_EQ(states.states, (std::vector<int>{0, 1}));
    EXPECT_EQ(session().stream()->attemptCount(), 1);
    EXPECT_FALSE(session().reconnectTimer) << "no re-login timer while online";

    // Logout: one notification, offline time stored.
    session().logout();
    EXPECT_EQ(states.states, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_FALSE(session().isXmppConnected);
    EXPECT_GT(platform::UserDefaults::standard().integer(std::string("lastOfflineTime_") + kMe), 0);
}

TEST_F(SessionLoginTest, NeitherTheStoredValueNorTheXmppPasswordIsLogged) {
    platform::setLogCapture(true);
    platform::logger().set_level(spdlog::level::debug);
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    session().logout();
    settle();
    const std::string log = platform::capturedLog();
    EXPECT_NE(log.find("xmpp"), std::string::npos) << "nothing captured";
    EXPECT_EQ(log.find(derivedPassword()), std::string::npos);
    EXPECT_EQ(log.find(kPasswordValue), std::string::npos);
}

TEST_F(SessionLoginTest, LoginWhileConnectingAndLogoutWhileConnectingChangeNothing) {
    prosody().pause();
    LoginStateRecorder states;
    session().login();
    ASSERT_EQ(session().isLogined, 0);
    session().login();
    session().logout();
    settle();
    EXPECT_EQ(session().isLogined, 0);
    EXPECT_EQ(states.states, (std::vector<int>{0}));
    EXPECT_EQ(session().stream()->attemptCount(), 1);
    prosody().resume();
    EXPECT_TRUE(runUntil([&] { return session().isLogined == 1; }));
}

TEST_F(SessionLoginTest, MissingStoredPasswordValueDoesNotConnect) {
    signIn(kMe, std::nullopt, std::string(kSalt));
    LoginStateRecorder states;
    EXPECT_FALSE(session().connect());
    session().login();
    settle();
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_TRUE(states.states.empty());
    EXPECT_EQ(session().stream(), nullptr);
}

TEST_F(SessionLoginTest, RefusalWithAnotherTextLeavesThePasswordFlagAlone) {
    // Prosody's own wording, not this system's.
    signIn(kMe, std::string("0000000000000000000000000000dead"), std::string(kSalt));
    LoginStateRecorder states;
    session().login();
    ASSERT_TRUE(runUntil([&] { return states.states.size() >= 2; })) << prosody().logText();
    EXPECT_EQ(states.states, (std::vector<int>{0, -1}));
    EXPECT_FALSE(session().isPasswordError);
    EXPECT_FALSE(session().reconnectTimer);
}

TEST_F(SessionLoginTest, ARecordIdThatNamesNoFolderMakesNoFolderButTheLoginGoesOn) {
    // The folder is named by the API client's record; the JID by the stored id.
    server().myself->userId = "../escape";
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_FALSE(std::filesystem::exists(home() + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(home() + "/tmp/../escape"));
}

TEST_F(SessionLoginTest, UnusableUserIdNamesNoJid) {
    signIn("10050/other", std::string(kPasswordValue), std::string(kSalt));
    EXPECT_FALSE(session().connect());
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_EQ(session().stream(), nullptr);
}

// The server's text for a refused password is this system's own.
class SessionPasswordTest : public SessionTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.modules.push_back("zin_auth_text");
    }
};

TEST_F(SessionPasswordTest, WrongPasswordSetsTheErrorWithoutReloginAndAGoodLoginClearsIt) {
    signIn(kMe, std::string("0000000000000000000000000000dead"), std::string(kSalt));
    LoginStateRecorder states;
    session().login();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == -1 && states.states.size() >= 2; }))
        << prosody().logText();
    EXPECT_EQ(states.states, (std::vector<int>{0, -1}));
    EXPECT_TRUE(session().isPasswordError);
    EXPECT_FALSE(session().reconnectTimer) << "a refused password is not retried";
    // Nothing tries again by itself.
    const int attempts = session().stream()->attemptCount();
    advance(60.0);
    settle();
    EXPECT_EQ(session().stream()->attemptCount(), attempts);
    EXPECT_EQ(session().isLogined, -1);

    // The user signs in again with the right password.
    signIn(kMe, std::string(kPasswordValue), std::string(kSalt));
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_FALSE(session().isPasswordError);
}

// Salts that count as absent: the stored value is the XMPP password itself.
class SessionNullSaltTest : public SessionTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        options.users.push_back({kMe, kPasswordValue});
    }
};

TEST_F(SessionNullSaltTest, TextNullSaltLogsInWithTheStoredValueUnchanged) {
    signIn(kMe, std::string(kPasswordValue), std::string("NULL"));
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_EQ(session().stream()->config().password, kPasswordValue);
}

class SessionConflictTest : public SessionTest {};

TEST_F(SessionConflictTest, SameFullJidElsewherePostsLoginOtherAndDoesNotLogInAgain) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    NotificationRecorder other(ZPXMPP::kLoginOtherNotification);
    LoginStateRecorder states;

    auto intruder = connectPeer(kMe, "tolmar");
    ASSERT_TRUE(runUntil([&] { return other.count > 0; })) << prosody().logText();
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_EQ(states.states, (std::vector<int>{-1}));
    EXPECT_FALSE(session().reconnectTimer);
    EXPECT_FALSE(session().isReconnect());

    // Time passes: nobody logs in again by itself.
    const int attempts = session().stream()->attemptCount();
    advance(60.0);
    settle();
    EXPECT_EQ(session().stream()->attemptCount(), attempts);
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_TRUE(intruder->stream().isConnected());
}
