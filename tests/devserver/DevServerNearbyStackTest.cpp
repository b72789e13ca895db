// People nearby on the local server stack, as two apps see each other: each
// sign-in carries the position its app last knew (an old one, when the
// device has moved since), each app then locates and looks around its new
// position; the distance one sees to the other is the distance the other
// sees back.

#include "Gazetteer.h"
#include "LocalStack.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

struct NearbyStackPoint {
    double latitude, longitude;
};

std::string nearbyStackNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

class DevServerNearbyStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalStack::Options options;
        options.apiKey = "nearby-stack-key";
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
    }

    void signInAt(const LocalStack::SignedInUser& user, NearbyStackPoint at) {
        const auto reply = stack->requestAs(user, "user/login/auto",
                                            {{"userId", std::to_string(user.userId)},
                                             {"latitude", nearbyStackNumber(at.latitude)},
                                             {"longitude", nearbyStackNumber(at.longitude)}});
        ASSERT_EQ(reply.value("resultCode", 0), 1) << reply.dump();
    }

    // The position the stack gives for `other` to someone looking around
    // `at`; nullopt when the reply does not list them with one.
    std::optional<NearbyStackPoint> seenAround(const LocalStack::SignedInUser& user, NearbyStackPoint at,
                                               int64_t other) {
        const auto reply = stack->requestAs(user, "nearby/user?pageSize=12&pageIndex=0",
                                            {{"latitude", nearbyStackNumber(at.latitude)},
                                             {"longitude", nearbyStackNumber(at.longitude)}});
        EXPECT_EQ(reply.value("resultCode", 0), 1) << reply.dump();
        if (!reply.contains("data") || !reply["data"].is_array()) return std::nullopt;
        for (const auto& person : reply["data"]) {
            if (person.value("userId", int64_t{0}) != other || !person.contains("loc")) continue;
            return NearbyStackPoint{person["loc"].value("lat", 0.0), person["loc"].value("lng", 0.0)};
        }
        return std::nullopt;
    }

    std::unique_ptr<LocalStack> stack;
};

TEST_F(DevServerNearbyStackTest, EachLocatingReplacesTheStoredPositionSoBothSeeTheSameDistance) {
    const auto ann = stack->signedInUser("13700000811", "Ann");
    const auto bob = stack->signedInUser("13700000812", "Bob");
    // Where the apps were when they last located: Ann 15 km away.
    signInAt(ann, {22.6800, 113.9000});
    signInAt(bob, {22.5431, 113.9010});
    // Where the devices are now; each app looks around it after locating.
    const NearbyStackPoint annNow{22.5400, 113.9050}, bobNow{22.5431, 113.9010};
    seenAround(ann, annNow, bob.userId);
    const auto annSeenByBob = seenAround(bob, bobNow, ann.userId);
    const auto bobSeenByAnn = seenAround(ann, annNow, bob.userId);
    ASSERT_TRUE(annSeenByBob && bobSeenByAnn);
    EXPECT_NEAR(annSeenByBob->latitude, annNow.latitude, 1e-6);
    EXPECT_NEAR(annSeenByBob->longitude, annNow.longitude, 1e-6);
    const double bobToAnn =
        devserver::gazetteerDistanceKm(bobNow.latitude, bobNow.longitude, annSeenByBob->latitude, annSeenByBob->longitude);
    const double annToBob =
        devserver::gazetteerDistanceKm(annNow.latitude, annNow.longitude, bobSeenByAnn->latitude, bobSeenByAnn->longitude);
    EXPECT_NEAR(bobToAnn, annToBob, 0.001) << "Bob sees Ann at " << bobToAnn << " km, Ann sees Bob at " << annToBob;
}

} // namespace
