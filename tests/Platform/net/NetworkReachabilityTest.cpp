/*
 * Checks reachability on two levels. The first tests are plain calculations: route tables built
 * from fixed text and a chosen set of interfaces give flags, and flags give a status, so the
 * machine's own network plays no part. The fixture's tests then use the live objects, with
 * notifiers and a forced state that the objects share, and compare the real reading with the
 * system's route table. Because that state outlives a single object, the fixture resets it before
 * and after each test.
 */
#include "NetTestSupport.h"
#include "NetworkReachability.h"
#include "RouteTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

using platform::NetworkReachability;
using platform::RouteTable;

namespace {

// The /proc formats as this kind of machine writes them: an IPv4 default
// route and subnet on eth0, IPv6 routes with local (lo) entries and the
// kernel's reject default route on lo.
const char* const kIpv4Routes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "wwan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "wwan0\t0000000A\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
    "eth0\t0064A8C0\t00000000\t0201\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" // a reject route
    "garbage line\n"
    "eth0\tZZZZ\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";

// Four complete entries and one short line. The two default routes lie on eth0 and on lo, so
// switching eth0 off leaves only the second for an address such as 2001:db8::1.
const char* const kIpv6Routes =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
    "short line\n";

// Loopback stays up whatever the arguments say, which is why the 127.x and ::1 cases can expect a
// reachable answer with both links down. Dereferencing the parse results relies on the three
// literals being valid addresses.
std::vector<RouteTable::Interface> interfaces(bool ethUp, bool wwanUp) {
    RouteTable::Interface lo{"lo", true, true, true, {*RouteTable::Address::parse("127.0.0.1")}};
    RouteTable::Interface eth{"eth0", ethUp, ethUp, false, {*RouteTable::Address::parse("192.0.2.10")}};
    RouteTable::Interface wwan{"wwan0", wwanUp, wwanUp, false, {*RouteTable::Address::parse("10.0.0.7")}};
    return {lo, eth, wwan};
}

// flagsIn judges the host against the table passed in rather than the machine's, so the expected
// flags do not depend on where the test runs.
uint32_t flagsFor(const std::string& host, const RouteTable& table) {
    return NetworkReachability::forHostName(host)->flagsIn(table);
}

} // namespace

TEST(RouteTable, ChoosesTheInterfaceByLongestPrefixAndSkipsUnusableRoutes) {
    const uint32_t R = NetworkReachability::kReachable;
    const uint32_t C = NetworkReachability::kIsCellular;
    struct Case {
        const char* host;
        bool ethUp, wwanUp;
        uint32_t flags;
    };
    const Case cases[] = {
        {"127.0.0.1", true, true, R},
        {"127.1.2.3", false, false, R},
        {"localhost", false, false, R},
        {"::1", false, false, R},
        {"[::1]", false, false, R},
        {"192.0.2.10", true, true, R},     // our own address
        {"192.0.2.99", true, true, R},     // the connected subnet
        {"198.51.100.7", true, true, R},   // the default route (lowest metric: eth0)
        {"198.51.100.7", false, true, R | C}, // only the mobile link left
        {"198.51.100.7", false, false, 0},
        {"10.0.0.9", true, true, R | C},   // the mobile link's own subnet
        {"192.168.100.5", true, false, R}, // the reject route is skipped: default route
        {"fd00::5", true, false, R},
        {"2001:db8::1", true, false, R},   // the IPv6 default route
        {"2001:db8::1", false, false, 0},  // only the reject route on lo remains
        {"::ffff:192.0.2.99", true, false, R},
        {"chat.example.invalid", true, true, R},   // a name: the default route decides
        {"chat.example.invalid", false, true, R | C},
        {"chat.example.invalid", false, false, 0},
        {"0.0.0.0", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.ethUp ? " eth up" : " eth down") +
                     (c.wwanUp ? " wwan up" : " wwan down"));
        RouteTable table = RouteTable::fromText(kIpv4Routes, kIpv6Routes, interfaces(c.ethUp, c.wwanUp));
        EXPECT_EQ(flagsFor(c.host, table), c.flags);
    }
    RouteTable table = RouteTable::fromText(kIpv4Routes, kIpv6Routes, interfaces(true, true));
    EXPECT_EQ(NetworkReachability::forInternet()->flagsIn(table), R);
    // Five IPv4 and four IPv6 lines are kept, 5 + 4 = 9. The reject routes count among them: they
    // are parsed and stored, and passed over only when a route is chosen. The garbage line, the
    // ZZZZ destination and the short IPv6 line are dropped.
    EXPECT_EQ(table.routes().size(), 9u) << "malformed lines are skipped";
}

TEST(NetworkReachabilityStatus, MapsFlagsLikeThePhonePlatform) {
    using S = NetworkReachability::Status;
    const uint32_t R = NetworkReachability::kReachable, Req = NetworkReachability::kConnectionRequired;
    struct Case {
        uint32_t flags;
        S status;
    };
    // A required connection turns a reachable target into an unreachable one unless it can come up
    // by itself: on traffic alone it counts as Wi-Fi, while on demand with intervention required
    // it does not.
    const Case cases[] = {
        {0, S::NotReachable},
        {R, S::ReachableViaWiFi},
        {R | NetworkReachability::kIsCellular, S::ReachableViaCellular},
        {R | Req, S::NotReachable},
        {R | Req | NetworkReachability::kConnectionOnTraffic, S::ReachableViaWiFi},
        {R | Req | NetworkReachability::kConnectionOnDemand | NetworkReachability::kInterventionRequired,
         S::NotReachable},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkReachability::statusForFlags(c.flags), c.status) << c.flags;
}

class NetworkReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override { NetworkReachability::resetForTesting(); }
    void TearDown() override { NetworkReachability::resetForTesting(); }
};

TEST_F(NetworkReachabilityTest, AForcedStateReachesEveryRunningNotifier) {
    auto internet = NetworkReachability::forInternet();
    auto host = NetworkReachability::forHostName("api.example.invalid");
    auto stopped = NetworkReachability::forHostName("127.0.0.1");
    std::vector<uint32_t> seenInternet, seenHost, seenStopped;
    internet->startNotifier([&](uint32_t f) { seenInternet.push_back(f); });
    host->startNotifier([&](uint32_t f) { seenHost.push_back(f); });
    stopped->startNotifier([&](uint32_t f) { seenStopped.push_back(f); });
    // Stopped before the first change, so its list must stay empty although the object itself
    // still follows the forced state.
    stopped->stopNotifier();
    // What a route event does: read again, and call only where flags changed.
    NetworkReachability::refreshAll();
    EXPECT_TRUE(seenInternet.empty() && seenHost.empty());

    const uint32_t cellular = NetworkReachability::kReachable | NetworkReachability::kIsCellular;
    // Each change of the forced state adds one entry to a running notifier's list: 0, then
    // cellular, then the real reading, then 0 again, which gives the sizes 3 and 4 checked below.
    // A forced 0 is a state of its own, distinct from nullopt, which ends the forcing.
    NetworkReachability::setStateForTesting(0u);
    EXPECT_EQ(internet->status(), NetworkReachability::Status::NotReachable);
    EXPECT_FALSE(stopped->isReachable()) << "forced for every object";
    NetworkReachability::setStateForTesting(cellular);
    EXPECT_EQ(host->status(), NetworkReachability::Status::ReachableViaCellular);

    EXPECT_EQ(seenInternet, (std::vector<uint32_t>{0u, cellular}));
    EXPECT_EQ(seenHost, (std::vector<uint32_t>{0u, cellular}));
    EXPECT_TRUE(seenStopped.empty());

    // Back to the real reading: loopback is reachable again.
    NetworkReachability::setStateForTesting(std::nullopt);
    EXPECT_TRUE(stopped->isReachable());
    EXPECT_EQ(seenInternet.size(), 3u);

    // An object that goes away is simply no longer called.
    host.reset();
    NetworkReachability::setStateForTesting(0u);
    EXPECT_EQ(seenInternet.size(), 4u);
}

TEST_F(NetworkReachabilityTest, TheRealReadingFindsLoopbackReachable) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::shared_ptr<NetworkReachability> targets[] = {
        NetworkReachability::forHostName("127.0.0.1"),
        NetworkReachability::forHostName("localhost"),
        NetworkReachability::forAddress(reinterpret_cast<const sockaddr*>(&v4)),
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t->description());
        EXPECT_EQ(t->flags(), NetworkReachability::kReachable);
        EXPECT_EQ(t->status(), NetworkReachability::Status::ReachableViaWiFi);
    }
    // Without a DNS lookup a name is judged by the default route alone.
    auto table = RouteTable::readSystem();
    // Both sides read the machine's real routes, so the test holds online and offline alike; it
    // compares two answers instead of expecting a fixed one.
    EXPECT_EQ(NetworkReachability::forHostName("chat.example.invalid")->isReachable(),
              table.defaultInterface().has_value());
    EXPECT_EQ(NetworkReachability::forInternet()->isReachable(), table.defaultInterface().has_value());
    // An address of another family leads nowhere.
    sockaddr unknown{};
    unknown.sa_family = AF_UNIX;
    EXPECT_EQ(NetworkReachability::forAddress(&unknown)->flags(), 0u);
}
