/*
 * Exercises posting, observing and removal on the one default center that these tests share, so
 * observations have to end with their test. An observation lives either as long as its token or as
 * long as the owner it was registered under. Much of the code changes registrations while a post
 * is being delivered: removed observers must be skipped, new ones wait for the next post, and an
 * owner stays alive while its handler runs. Handlers write to local variables by reference, which
 * the checks then read.
 */
#include "NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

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
        // The object arrives without a static type, and objectAs gives a pointer to the stored
        // shared_ptr, hence the two dereferences. The null check matters for the second post,
        // which carries no object.
        if (auto* s = n.objectAs<std::shared_ptr<std::string>>()) seenObject = **s;
        seenInfo = n.userInfo();
    });
    // Adding 100 makes a wrong delivery stand out: the count would be 101 instead of 1.
    ObserverToken other = center.addObserver("somethingElse", [&](const Notification&) { calls += 100; });
    center.post("somethingPosted", std::make_shared<std::string>("record"),
                nlohmann::json{{"count", 3}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenObject, "record");
    EXPECT_EQ(seenInfo["count"], 3);

    // The handler assigns the user info on every call, so a null value afterwards shows that the
    // earlier {"count": 3} was not delivered again.
    center.post("somethingPosted");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seenInfo.is_null());
}

TEST(NotificationCenter, TokenRemovesObserverEvenDuringDelivery) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference and resets it, although it
    // gets its observer only later.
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
    // With this the last observer of "n" goes: the second was reset inside the handler and the
    // scoped one ended with its block.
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
        // Without this check the second post would replace the token, removing the old observer
        // before its turn while the new one waited again, and `late` would stay 0.
        if (!lateToken.isActive())
            lateToken = center.addObserver("n", [&](const Notification&) { ++late; });
    });
    center.post("n");
    EXPECT_EQ(late, 0);
    center.post("n");
    EXPECT_EQ(late, 1);
}

// ---- observations under an owner -------------------------------------------------------------

namespace {

struct ObservingBase {
    virtual ~ObservingBase() = default;
    // Handlers read this through a raw pointer; getting 7 shows that the object was still there.
    int value = 7;
};
struct ObservingOther {
    virtual ~ObservingOther() = default;
};
// Its ObservingOther part sits at another address than the object.
struct ObservingOwner : ObservingBase, ObservingOther {};

} // namespace

TEST(NotificationCenter, OwnerObservationsAreRemovedAllAtOnceOrByName) {
    auto& center = NotificationCenter::defaultCenter();
    auto owner = std::make_shared<ObservingOwner>();
    auto bystander = std::make_shared<ObservingOwner>();
    std::vector<std::string> calls;
    center.addObserver(owner, "a", [&](const Notification&) { calls.push_back("owner a"); });
    center.addObserver(owner, "a", [&](const Notification&) { calls.push_back("owner a again"); });
    center.addObserver(owner, "b", [&](const Notification&) { calls.push_back("owner b"); });
    center.addObserver(bystander, "a", [&](const Notification&) { calls.push_back("bystander a"); });
    ObserverToken token = center.addObserver("a", [&](const Notification&) { calls.push_back("token a"); });
    EXPECT_EQ(center.observationCount(owner), 3u);
    // Two observations of "owner", one of "bystander" and one held by a token make 4. An owner may
    // observe the same name more than once.
    EXPECT_EQ(center.observerCount("a"), 4u);

    // Another pointer to the same object, at another address, names the
    // same owner.
    std::shared_ptr<ObservingOther> samePart = owner;
    // Guards the premise of the test: with equal addresses, a center that compared plain pointers
    // would pass as well.
    ASSERT_NE(static_cast<const void*>(samePart.get()), static_cast<const void*>(owner.get()));
    // Removes both "a" observations of the owner but leaves its "b". The converted pointer shares
    // ownership with `owner`, which is what identifies it.
    center.removeObserver(samePart, "a");
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"bystander a", "token a", "owner b"}));

    calls.clear();
    center.removeObserver(owner);
    center.removeObserver(owner); // nothing left: changes nothing
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"bystander a", "token a"}));
    EXPECT_EQ(center.observationCount(owner), 0u);
    EXPECT_EQ(center.observationCount(bystander), 1u);
}

TEST(NotificationCenter, OwnerRemovedDuringDeliveryIsNotCalledAfterwards) {
    auto& center = NotificationCenter::defaultCenter();
    auto first = std::make_shared<ObservingOwner>();
    auto second = std::make_shared<ObservingOwner>();
    std::vector<std::string> calls;
    center.addObserver(first, "n", [&](const Notification&) {
        calls.push_back("first");
        // The second owner is still waiting for its turn in this same delivery and must be
        // skipped.
        center.removeObserver(second);
        center.removeObserver(first); // itself, while it runs
    });
    center.addObserver(second, "n", [&](const Notification&) { calls.push_back("second"); });
    center.post("n");
    // Posts to a name without observers, since the handler also removed its own observation; the
    // list of calls must not grow.
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST(NotificationCenter, AnOwnerThatHasGoneIsNeverCalled) {
    auto& center = NotificationCenter::defaultCenter();
    auto owner = std::make_shared<ObservingOwner>();
    int calls = 0;
    ObservingOwner* raw = owner.get();
    // Captures a raw pointer because a captured shared_ptr would let the registration keep its own
    // owner alive, and the owner could never go.
    center.addObserver(owner, "n", [&calls, raw](const Notification&) { calls += raw->value; });
    center.post("n");
    EXPECT_EQ(calls, 7);
    owner.reset();
    center.post("n"); // the handler would read freed memory
    EXPECT_EQ(calls, 7);
    // No removeObserver was called; the end of the owner is enough for its observation to stop
    // counting.
    EXPECT_EQ(center.observerCount("n"), 0u);

    // Not owned by a shared_ptr (yet): nothing is registered.
    center.addObserver(NotificationCenter::Owner(), "n", [&](const Notification&) { ++calls; });
    center.post("n");
    EXPECT_EQ(calls, 7);
}

TEST(NotificationCenter, AnOwnerIsKeptAliveWhileItsHandlerRuns) {
    auto& center = NotificationCenter::defaultCenter();
    auto holder = std::make_shared<ObservingOwner>();
    ObservingOwner* raw = holder.get();
    int seen = 0;
    // The holder is captured by reference, so that the handler can drop the test's reference
    // rather than a copy of it.
    center.addObserver(holder, "n", [&holder, &seen, raw](const Notification&) {
        // From here only the center's own reference keeps the object alive. If it held none during
        // the call, the next line would read freed memory.
        holder.reset(); // the last reference outside the center
        seen = raw->value;
    });
    center.post("n");
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(holder);
    // The center's reference lasts only for the delivery. Afterwards the owner is gone and its
    // observation no longer counts.
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST(NotificationCenter, AHandlerWhoseEndRemovesObservationsLeavesTheCenterWhole) {
    auto& center = NotificationCenter::defaultCenter();
    auto owner = std::make_shared<ObservingOwner>();
    auto other = std::make_shared<ObservingOwner>();
    // Dropping the first handler destroys what it holds, which removes
    // another owner's observations as it goes.
    struct RemovesOnEnd {
        std::weak_ptr<ObservingOwner> other;
        // Calls back into the center from a destructor, while the center is still busy with
        // another removal.
        ~RemovesOnEnd() { NotificationCenter::defaultCenter().removeObserver(other); }
    };
    auto held = std::make_shared<RemovesOnEnd>();
    held->other = other;
    center.addObserver(owner, "n", [held](const Notification&) {});
    // Leaves the registered handler as the sole holder, so the destructor runs when the center
    // drops that handler.
    held.reset();
    int otherCalls = 0;
    // Twenty entries under the same name disappear in the nested removal. An outer removal still
    // walking that list would go on over entries that no longer exist.
    for (int i = 0; i < 20; ++i) center.addObserver(other, "n", [&](const Notification&) { ++otherCalls; });
    center.removeObserver(owner);
    center.post("n");
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(center.observerCount("n"), 0u);
}
