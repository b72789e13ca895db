// The reachability the session asks before it logs in (flags to status as
// one table, the probe host setting, forced states), and the password
// derivation of a salted login as one table.

#include "SessionTestSupport.h"

#include "AppleReachability.h"
#include "Md5.h"
#include "NetworkReachability.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

using R = AppleReachability;

// Calls the mapping directly, so it needs no network and no fixture. The rows follow the decision:
// without the reachable bit nothing else counts, then cellular decides, and a required connection
// passes only if it comes up on traffic or on demand without intervention. Reachable, required and
// on-traffic gives WiFi; adding intervention turns it into NotReachable.
TEST(AppleReachabilityStatus, FlagsToStatus) {
    struct Case {
        uint32_t flags;
        R::NetworkStatus status;
    };
    const uint32_t reach = R::kFlagReachable;
    const std::vector<Case> cases = {
        {0, R::NotReachable},
        {R::kFlagIsWWAN, R::NotReachable},
        {R::kFlagConnectionRequired | R::kFlagConnectionOnTraffic, R::NotReachable},
        {reach, R::ReachableViaWiFi},
        {reach | R::kFlagIsWWAN, R::ReachableViaWWAN},
        // Cellular wins whatever the other bits say.
        {reach | R::kFlagIsWWAN | R::kFlagConnectionRequired | R::kFlagInterventionRequired, R::ReachableViaWWAN},
        {reach | R::kFlagConnectionRequired, R::NotReachable},
        {reach | R::kFlagConnectionRequired | R::kFlagConnectionOnTraffic, R::ReachableViaWiFi},
        {reach | R::kFlagConnectionRequired | R::kFlagConnectionOnDemand, R::ReachableViaWiFi},
        {reach | R::kFlagConnectionRequired | R::kFlagConnectionOnTraffic | R::kFlagInterventionRequired,
         R::NotReachable},
        {reach | R::kFlagConnectionRequired | R::kFlagConnectionOnDemand | R::kFlagInterventionRequired,
         R::NotReachable},
        // Intervention without a required connection does not matter.
        {reach | R::kFlagInterventionRequired, R::ReachableViaWiFi},
        {reach | R::kFlagConnectionOnTraffic, R::ReachableViaWiFi},
    };
    for (const auto& c : cases) {
        // A failing row is named by its flags as a decimal number.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(R::networkStatusForFlags(c.flags), c.status);
    }
}

class SessionReachabilityTest : public SessionTest {
protected:
    // No server is needed, as these cases force the reachability state and none of them gets as
    // far as connecting.
    bool startServerInSetUp() const override { return false; }
};

TEST_F(SessionReachabilityTest, ProbeHostOnLoopbackAndForcedStates) {
    EXPECT_TRUE(ZPXMPP::isNetworkReachable());
    auto probe = R::reachabilityWithHostName(R::probeHostName());
    ASSERT_TRUE(probe);
    EXPECT_EQ(R::probeHostName(), "127.0.0.1");
    EXPECT_EQ(probe->currentReachabilityStatus(), R::ReachableViaWiFi);
    EXPECT_FALSE(probe->connectionRequired());
    // An empty host name gives no object at all, not one that reports NotReachable.
    EXPECT_FALSE(R::reachabilityWithHostName(""));

    // The same probe is asked again after each forced state, so its status must be read afresh on
    // every call and not kept from its creation.
    platform::NetworkReachability::setStateForTesting(0u);
    EXPECT_EQ(probe->currentReachabilityStatus(), R::NotReachable);
    EXPECT_FALSE(ZPXMPP::isNetworkReachable());
    platform::NetworkReachability::setStateForTesting(R::kFlagReachable | R::kFlagIsWWAN);
    EXPECT_EQ(probe->currentReachabilityStatus(), R::ReachableViaWWAN);
    EXPECT_TRUE(ZPXMPP::isNetworkReachable());
    // Required without on-traffic or on-demand: the probe says a connection is required, while the
    // status, and with it the login check, counts as unreachable.
    platform::NetworkReachability::setStateForTesting(R::kFlagReachable | R::kFlagConnectionRequired);
    EXPECT_TRUE(probe->connectionRequired());
    EXPECT_FALSE(ZPXMPP::isNetworkReachable());
}

TEST_F(SessionReachabilityTest, AddressFormsAndTheChangeNotification) {
    auto internet = R::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    // Socket addresses hold the IPv4 address in network byte order, hence htonl.
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto local = R::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&loopback));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->currentReachabilityStatus(), R::ReachableViaWiFi);
    EXPECT_FALSE(R::reachabilityWithAddress(nullptr));

    // Recording starts before the notifier, so a notification posted merely by starting it would
    // be counted too and break the count of 1 below.
    NotificationRecorder changes(R::kChangedNotification);
    local->startNotifier();
    platform::NetworkReachability::setStateForTesting(0u);
    settle(0.2, 0.0);
    // An ASSERT, because front() on the next line needs at least one recorded object.
    ASSERT_EQ(changes.count, 1);
    const auto& object = changes.objects.front();
    ASSERT_TRUE(object);
    // The notification carries the very object that was started, not a copy, so a listener can
    // tell several apart by identity.
    EXPECT_EQ(object.get(), local.get());
    local->stopNotifier();
    // A real change, from no flags to reachable, so a notifier still running would have something
    // to report.
    platform::NetworkReachability::setStateForTesting(R::kFlagReachable);
    settle(0.2, 0.0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(SessionReachabilityTest, LoginWithoutNetworkConnectsNothingAndLogsOutANonOfflineSession) {
    platform::NetworkReachability::setStateForTesting(0u);
    LoginStateRecorder states;
    session().login();
    // The check comes before any stream is made, so there is no attempt to count and no state is
    // announced.
    EXPECT_EQ(session().stream(), nullptr);
    EXPECT_TRUE(states.states.empty());

    // A session that believes itself online goes down.
    session().isLogined = 1;
    // The state was set by hand with no stream behind it. With a network, a login while online
    // does nothing; here the reachability check comes first and takes the session to -1.
    session().login();
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_EQ(states.states, (std::vector<int>{-1}));
}

TEST(SessionLoginPassword, SaltedDerivationAndAbsentTexts) {
    struct Case {
        // A missing text and an empty one are different inputs; as a salt, both lead to the empty
        // result.
        std::optional<std::string> password, salt;
        std::string expected;
    };
    const std::string p = "e10adc3949ba59abbe56e057f20f883e", s = "3f9a1c";
    // The salt follows the password in the innermost hash, goes in front of that hash in the
    // second, and the third hashes the result once more. Each round takes the hex text of the one
    // before, not its raw bytes.
    const std::string chain = platform::md5Hex(platform::md5Hex(s + platform::md5Hex(p + s)));
    // An empty result means that no salted password was derived. For the salt "NULL" the session
    // then logs in with the stored value unchanged, as SessionNullSaltTest shows. Lower-case
    // "null" is an ordinary salt and goes through the full chain.
    const std::vector<Case> cases = {
        {p, s, chain},
        {p, std::string("NULL"), ""},
        {p, std::string("<null>"), ""},
        {p, std::string("(null)"), ""},
        {p, std::string(""), ""},
        {p, std::nullopt, ""},
        {std::nullopt, s, ""},
        {std::string("NULL"), s, ""},
        // Only the exact texts count as absent.
        {p, std::string("null"), platform::md5Hex(platform::md5Hex("null" + platform::md5Hex(p + "null")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("(none)") + " / " + c.salt.value_or("(none)"));
        EXPECT_EQ(ZPXMPP::getXMPPLoginPwsWith(c.password, c.salt), c.expected);
    }
    // Known value: lower-case hex, 32 digits.
    EXPECT_EQ(chain.size(), 32u);
    // The expected chain is built with md5Hex itself, so a fault in that function would cancel out
    // in the table. This published MD5 test value checks it independently.
    EXPECT_EQ(platform::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
