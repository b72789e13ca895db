// The registry of live-room JIDs: repeats, removals one entry at a time,
// and the removal a while after leaving, on the manual clock.

#include "ManualClockTest.h"
#include "QV_ZPLiveJid_QVManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Registry = QV_ZPLiveJid_QVManager;

// Exercises the process-wide list of live-room JIDs: adding, removing at once, and removing after
// a delay. Because the list outlives a single test, the fixture resets it on both sides, inside
// the lifetime of the manual clock that drives the delayed removals. Tests then change the list
// and advance the clock to see which entries remain.
class LiveJidRegistryTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Registry::resetForTesting();
    }
    void TearDown() override {
        Registry::resetForTesting();
        ManualClockTest::TearDown();
    }
    static Registry& registry() { return Registry::shareArray(); }
};

// The list acts as a count of entries per JID: a1, b2, a1 becomes b2, a1 after one removal, so a1
// is still contained and its first index moves from 0 to 1. A second removal is needed before it
// is gone.
TEST_F(LiveJidRegistryTest, RepeatsStayUntilEachIsRemoved) {
    registry().add("a1");
    registry().add("b2");
    registry().add("a1");
    EXPECT_EQ(registry().liveJidArray, (std::vector<std::string>{"a1", "b2", "a1"}));
    EXPECT_EQ(registry().indexOfFirst("b2"), 1u);

    registry().remove("a1");
    EXPECT_TRUE(Registry::containsJid("a1"));
    EXPECT_EQ(registry().indexOfFirst("a1"), 1u); // the first one went
    registry().remove("a1");
    EXPECT_FALSE(Registry::containsJid("a1"));
    EXPECT_EQ(registry().indexOfFirst("a1"), Registry::kNotFound);
    EXPECT_EQ(registry().liveJidArray, std::vector<std::string>{"b2"});
}

TEST_F(LiveJidRegistryTest, UnknownAndMissingJidsChangeNothing) {
    registry().add("a1");
    registry().remove("zz");
    registry().remove("");
    EXPECT_EQ(registry().liveJidArray, std::vector<std::string>{"a1"});
    EXPECT_FALSE(registry().contains(std::nullopt));
    // Matching compares the full string with case, so neither a prefix of a1 nor its capitalised
    // form is found.
    EXPECT_FALSE(registry().contains(std::string("a")));  // whole strings only
    EXPECT_FALSE(registry().contains(std::string("A1"))); // as written
    EXPECT_EQ(&Registry::shareArray(), &registry());      // one registry for the process
}

TEST_F(LiveJidRegistryTest, LeavingRemovesTheJidThirtySecondsLater) {
    registry().add("a1");
    registry().add("b2");
    registry().removeAfterLeaving("a1");
    // Stops just short of the delay to show that the JID stays listed until then; the next step
    // completes it.
    advance(Registry::kRemoveAfterLeavingDelay - 0.1);
    EXPECT_TRUE(Registry::containsJid("a1"));
    advance(0.1);
    EXPECT_FALSE(Registry::containsJid("a1"));
    EXPECT_TRUE(Registry::containsJid("b2"));
}

TEST_F(LiveJidRegistryTest, ARoomEnteredAgainWhileItsRemovalWaitsStaysListed) {
    registry().add("a1");
    registry().removeAfterLeaving("a1");
    advance(10);
    registry().add("a1"); // back in the room
    // Runs past the moment when the first removal is due. Since adding keeps repeats, the list
    // holds a1 twice until then; the removal takes one entry and the one from re-entering stays,
    // hence a size of 1.
    advance(Registry::kRemoveAfterLeavingDelay);
    EXPECT_TRUE(Registry::containsJid("a1"));
    EXPECT_EQ(registry().liveJidArray.size(), 1u);
}

// The removal is scheduled before the reset and a1 is added after it. Had the removal outlived the
// reset, it would take the new entry once the delay passed.
TEST_F(LiveJidRegistryTest, AResetDropsThePendingRemovals) {
    registry().removeAfterLeaving("a1");
    Registry::resetForTesting();
    registry().add("a1");
    advance(Registry::kRemoveAfterLeavingDelay);
    EXPECT_TRUE(Registry::containsJid("a1"));
}

} // namespace
