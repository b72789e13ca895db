#include "NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

TEST(NotificationCenter, DeliversObjectAndUserInfoToObserversOfTheName) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    std::string seenObject;
    nlohmann::json seenInfo;
    ObserverToken a = center.addObserver("somethingPosted", [&](const Notification& n) {
        ++calls;
        if (auto* s = n.objectAs<std::shared_ptr<std::string>>()) seenObject = **s;
        seenInfo = n.userInfo();
    });
    ObserverToken other = center.addObserver("somethingElse", [&](const Notification&) { calls += 100; });
    center.post("somethingPosted", std::make_shared<std::string>("record"),
                nlohmann::json{{"count", 3}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenObject, "record");
    EXPECT_EQ(seenInfo["count"], 3);

    center.post("somethingPosted");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seenInfo.is_null());
}

TEST(NotificationCenter, TokenRemovesObserverEvenDuringDelivery) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> calls;
    ObserverToken second;
    ObserverToken first = center.addObserver("n", [&](const Notification&) {
        calls.push_back("first");
        second.reset(); // removed while this post is being delivered
    });
    second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    {
        ObserverToken scoped = center.addObserver("n", [&](const Notification&) { calls.push_back("scoped"); });
    }
    first.reset();
    center.post("n");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST(NotificationCenter, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
    auto& center = NotificationCenter::defaultCenter();
    int late = 0;
    ObserverToken lateToken;
    ObserverToken adder = center.addObserver("n", [&](const Notification&) {
        if (!lateToken.isActive())
            lateToken = center.addObserver("n", [&](const Notification&) { ++late; });
    });
    center.post("n");
    EXPECT_EQ(late, 0);
    center.post("n");
    EXPECT_EQ(late, 1);
}
