/*
 * Tests the run loop in two groups. The first moves a manual clock with advance(), which makes the
 * timer results exact and takes no real waiting. The second uses the real main loop for posted
 * tasks, pipe watching, worker results and hooks that run before the loop waits. There runUntil
 * turns the loop until a condition holds or the patience runs out, and callbacks run on the test's
 * own thread during those turns. As the loop is shared, watches and hooks that capture locals must
 * be removed before the test ends.
 */
#include "ManualClockTest.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using platform::RunLoop;
using platform::TimerRef;
using platform::TimerToken;

using ManualClockLoop = ManualClockTest;

TEST_F(ManualClockLoop, RepeatingTimerFiresOncePerIntervalInsideTheWindow) {
    int fired = 0;
    TimerRef t = loop().scheduleTimer(1.0, true, [&] { ++fired; });
    // A one-shot timer, to show that it is left out of the repeating count. The test covers 16
    // seconds, so it is never due.
    TimerRef once = loop().postAfter(30, [] {});
    EXPECT_EQ(loop().repeatingTimerCount(), 1u);
    // Fires at 1, 2 and so on up to 10; the timer due exactly at the end of the window is
    // included. At 10.5 nothing is added, and at 11 the next one comes.
    advance(10);
    EXPECT_EQ(fired, 10);
    advance(0.5);
    EXPECT_EQ(fired, 10);
    advance(0.5);
    EXPECT_EQ(fired, 11);
    t->invalidate();
    EXPECT_EQ(loop().repeatingTimerCount(), 0u);
    advance(5);
    EXPECT_EQ(fired, 11);
}

TEST_F(ManualClockLoop, InvalidatedTimersNeverFire) {
    int fired = 0;
    TimerRef byHandle = loop().postAfter(1.0, [&] { ++fired; });
    byHandle->invalidate();
    {
        TimerToken token = loop().scheduleTimer(0.5, true, [&] { ++fired; });
        EXPECT_TRUE(static_cast<bool>(token));
    } // the token invalidates it
    // A timer invalidated by another timer's callback before its own turn.
    TimerRef victim = loop().postAfter(2.0, [&] { fired += 100; });
    // Fires at 1.5, half a second before the victim, within one advance. The loop therefore can't
    // settle at the start of the advance which timers will run.
    loop().postAfter(1.5, [&] { victim->invalidate(); });
    advance(10);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(byHandle->isValid());
    // Invalidated timers must not stay behind as pending ones.
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(ManualClockLoop, TasksAndTimersCreatedWhileAdvancingRunInTheSameAdvance) {
    std::vector<std::string> order;
    loop().postAfter(1.0, [&] {
        order.push_back("timer@1");
        loop().post([&] { order.push_back("task from timer"); });
        // The delay counts from the firing time, 1 + 2 = 3, not from the end of the advance, where
        // it would give 7 and miss the window. The one below is due at 21.
        loop().postAfter(2.0, [&] { order.push_back("timer@3"); });
        loop().postAfter(20.0, [&] { order.push_back("too late"); });
    });
    advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"timer@1", "task from timer", "timer@3"}));
}

TEST_F(ManualClockLoop, TimersDueTogetherFireInScheduledOrderAndSeeTheirOwnTime) {
    std::vector<int> order;
    std::vector<double> wallAtFire;
    double start = clock->wallNow();
    // Reads the clock inside the callback: it must show the due time of this timer, not the end of
    // the advance.
    loop().postAfter(2.0, [&] { order.push_back(1); wallAtFire.push_back(platform::wallNow()); });
    loop().postAfter(1.0, [&] { order.push_back(0); wallAtFire.push_back(platform::wallNow()); });
    loop().postAfter(2.0, [&] { order.push_back(2); });
    loop().postAfter(2.0, [&] { order.push_back(3); });
    advance(3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    // Stops the test here if a timer did not fire, since the lines below index the vector.
    ASSERT_EQ(wallAtFire.size(), 2u);
    EXPECT_DOUBLE_EQ(wallAtFire[0], start + 1.0);
    EXPECT_DOUBLE_EQ(wallAtFire[1], start + 2.0);
    EXPECT_DOUBLE_EQ(platform::wallNow(), start + 3.0);
}

TEST_F(ManualClockLoop, WallTimeStartsFixedAndMovesOnlyWithAdvance) {
    EXPECT_DOUBLE_EQ(platform::wallNow(), platform::ManualClock::kDefaultStartWallTime);
    // A loop turn may wait in real time, but must leave the manual clock where it is.
    loop().runOnce(0.01);
    EXPECT_DOUBLE_EQ(platform::wallNow(), platform::ManualClock::kDefaultStartWallTime);
    advance(2.25);
    EXPECT_DOUBLE_EQ(platform::wallNow(), platform::ManualClock::kDefaultStartWallTime + 2.25);
}

TEST_F(ManualClockLoop, TimerFireRunsNowAndOneShotThenStops) {
    int fired = 0;
    TimerRef once = loop().postAfter(5.0, [&] { ++fired; });
    // Runs the callback without any advance. The original due time of 5 then passes in the advance
    // below and must not run it again.
    once->fire();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isValid());
    advance(10);
    EXPECT_EQ(fired, 1);
}

TEST(RunLoopReal, PostedTasksRunInOrderAndFromOtherThreads) {
    auto& loop = RunLoop::main();
    std::vector<int> seen;
    loop.post([&] { seen.push_back(1); });
    loop.post([&] { seen.push_back(2); });
    std::thread other([&] { loop.post([&] { seen.push_back(3); }); });
    // Joining first ensures that the third task is posted after the other two, which makes the
    // expected order certain.
    other.join();
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 3; }, kPatienceSeconds));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(RunLoopReal, FdWatchReportsReadableAndStopsWhenTokenGoes) {
    auto& loop = RunLoop::main();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int reads = 0;
    {
        platform::FdWatchToken watch = loop.watchFd(fds[0], platform::kFdRead, [&](unsigned ready) {
            if (ready & platform::kFdRead) {
                char buf[16];
                // Takes the byte out of the pipe; left there, the descriptor would stay readable
                // and be reported again.
                if (::read(fds[0], buf, sizeof buf) > 0) ++reads;
            }
        });
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        EXPECT_TRUE(loop.runUntil([&] { return reads == 1; }, kPatienceSeconds));
    }
    // Nobody reads this byte, so the descriptor is readable during the next turn, and only the
    // missing watch keeps the count at 1.
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    loop.runOnce(0.05);
    EXPECT_EQ(reads, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RunLoopReal, WorkerResultsArriveOnTheMainLoop) {
    auto& loop = RunLoop::main();
    auto mainThread = std::this_thread::get_id();
    std::thread::id workerThread, doneThread;
    int result = 0;
    platform::WorkerPool::shared().submit<int>(
        [&] {
            workerThread = std::this_thread::get_id();
            return 42;
        },
        [&](int r) {
            doneThread = std::this_thread::get_id();
            // Set last, because the wait below ends on it; `doneThread` is already filled in by
            // then.
            result = r;
        });
    EXPECT_TRUE(loop.runUntil([&] { return result == 42; }, kPatienceSeconds));
    EXPECT_NE(workerThread, mainThread);
    EXPECT_EQ(doneThread, mainThread);
}

TEST(RunLoopReal, RealTimerFiresAfterItsDelay) {
    auto& loop = RunLoop::main();
    bool fired = false;
    double start = loop.clock().monotonicNow();
    loop.postAfter(0.05, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, kPatienceSeconds));
    // Allows 5 ms less than the delay of 50 ms. The start is taken before scheduling, so a slow
    // machine can only lengthen the span.
    EXPECT_GE(loop.clock().monotonicNow() - start, 0.045);
}

TEST(RunLoopReal, BeforeWaitHooksRunEachTurnAndWhatTheyHandleKeepsTheLoopFromWaiting) {
    auto& loop = RunLoop::main();
    // One piece of work: the first turn handles it and returns true, the second finds none and
    // returns false.
    int turns = 0, work = 1;
    const RunLoop::HookId id = loop.addBeforeWaitHook([&] {
        ++turns;
        if (work == 0) return false;
        --work;
        return true;
    });
    platform::SystemClock real;
    const double start = real.monotonicNow();
    EXPECT_TRUE(loop.runOnce(kPatienceSeconds));
    // A loop that waited in spite of the handled work would take about the full patience, so half
    // of it separates the two cases clearly.
    EXPECT_LT(real.monotonicNow() - start, kPatienceSeconds / 2);
    EXPECT_EQ(turns, 1);
    EXPECT_FALSE(loop.runOnce(0.01)); // nothing to do: the loop waits
    EXPECT_EQ(turns, 2);
    // Needed before the test returns, because the hook captures local variables and the loop goes
    // on being used.
    loop.removeBeforeWaitHook(id);
    loop.runOnce(0);
    EXPECT_EQ(turns, 2);
}
