/*
 * Runs operations on queues driven by the run loop with a manual clock, so that their order and
 * overlap can be checked at exact times. Adding an operation only queues it; it starts when the
 * loop next runs, which is why the tests call advance(0) before looking at states. A timed
 * operation stays executing after its main returns, until a timer calls finish(), and that lets
 * the queue start the next one. The operations of a test report to one shared log.
 */
#include "ManualClockTest.h"
#include "OperationQueue.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using platform::OperationQueue;

namespace {

// What the queue's operations saw: who started, and how many ran at once.
struct QueueLog {
    std::vector<std::string> started;
    // Operations started but not yet finished, across the queues that share this log.
    int running = 0;
    int mostAtOnce = 0;
};

// Runs like a banner: starts, and finishes when its animation of
// `seconds` ends on the run loop's clock.
class TimedOperation final : public platform::Operation {
public:
    TimedOperation(QueueLog& log, std::string name, double seconds)
        : log_(log), name_(std::move(name)), seconds_(seconds) {}

protected:
    // Returns with the operation still executing. Only the finish() in the timer's callback ends
    // it, so the queue must not take the return of main as the end.
    void main() override {
        log_.started.push_back(name_);
        // Counts this operation before comparing, so the peak includes it: the first start moves
        // both numbers from 0 to 1.
        log_.mostAtOnce = std::max(log_.mostAtOnce, ++log_.running);
        // Keeps the operation alive until the timer fires, even if nobody else holds it. It
        // requires that the operation is owned by a shared_ptr.
        auto self = std::static_pointer_cast<TimedOperation>(shared_from_this());
        timer_ = platform::RunLoop::main().postAfter(seconds_, [self] {
            // Counted down before finish(), so the number is already right for whatever finish()
            // sets off.
            --self->log_.running;
            self->finish();
        });
    }

private:
    QueueLog& log_;
    std::string name_;
    double seconds_;
    // The token has to be kept, because a token that goes away invalidates its timer and the
    // operation would never finish.
    platform::TimerToken timer_;
};

std::shared_ptr<TimedOperation> timedOperation(QueueLog& log, const std::string& name, double seconds) {
    return std::make_shared<TimedOperation>(log, name, seconds);
}

} // namespace

using SerialOperationQueue = ManualClockTest;

TEST_F(SerialOperationQueue, RunsOperationsInOrderOneAtATime) {
    QueueLog log;
    OperationQueue queue;
    ASSERT_EQ(queue.maxConcurrentOperationCount(), 1);
    auto a = timedOperation(log, "a", 1.0);
    auto b = timedOperation(log, "b", 2.0);
    // Expected times: a runs from 0 to 1, b from 1 to 3, the block at 3, and c from 3 to 3.5.
    queue.addOperation(a);
    queue.addOperation(b);
    queue.addOperationWithBlock([&] { log.started.push_back("block"); });
    auto c = timedOperation(log, "c", 0.5);
    queue.addOperation(c);
    queue.addOperation(a); // already queued: ignored
    EXPECT_TRUE(log.started.empty()); // started from the loop, not inside addOperation
    EXPECT_EQ(queue.operationCount(), 4u);

    // Moves no time, but lets the loop run what is already due, here the start of "a".
    advance(0);
    EXPECT_TRUE(a->isExecuting());
    EXPECT_FALSE(b->isExecuting());
    advance(0.9);
    EXPECT_EQ(log.started, std::vector<std::string>{"a"});
    advance(0.1);
    EXPECT_TRUE(a->isFinished());
    EXPECT_FALSE(a->isExecuting());
    EXPECT_TRUE(b->isExecuting());
    advance(2.0);
    EXPECT_EQ(log.started, (std::vector<std::string>{"a", "b", "block", "c"}));
    advance(0.5);
    EXPECT_TRUE(c->isFinished());
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_EQ(log.mostAtOnce, 1);
}

TEST_F(SerialOperationQueue, CancellingDropsTheWaitingOnesAndTheRunningOneEndsWhenItSays) {
    QueueLog log;
    OperationQueue queue;
    auto running = timedOperation(log, "running", 1.0);
    auto waiting = timedOperation(log, "waiting", 1.0);
    auto alone = timedOperation(log, "alone", 1.0);
    int completions = 0;
    for (const auto& op : {running, waiting, alone}) {
        op->setCompletionBlock([&] { ++completions; });
        queue.addOperation(op);
    }
    advance(0);
    ASSERT_TRUE(running->isExecuting());

    // Cancelled singly first and then again with the others; its completion block must still run
    // only once.
    alone->cancel();
    queue.cancelAllOperations();
    // The cancelled waiting operations finish in this turn without having started, and their
    // completion blocks run, which gives the count of 2.
    advance(0);
    for (const auto& op : {waiting, alone}) {
        EXPECT_TRUE(op->isCancelled());
        EXPECT_TRUE(op->isFinished());
        EXPECT_FALSE(op->isExecuting());
    }
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(running->isExecuting());
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(queue.operations(), std::vector<std::shared_ptr<platform::Operation>>{running});

    auto later = timedOperation(log, "later", 1.0);
    // Added after the cancelling, so not affected by it, but it still waits for the running
    // operation, which ends at 1.
    queue.addOperation(later);
    advance(1.0);
    EXPECT_TRUE(running->isFinished());
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(later->isExecuting());
    advance(1.0);
    EXPECT_EQ(log.started, (std::vector<std::string>{"running", "later"}));
}

TEST_F(SerialOperationQueue, TwoQueuesRunSideBySide) {
    QueueLog log;
    OperationQueue odd;
    OperationQueue even;
    odd.addOperation(timedOperation(log, "odd", 1.0));
    even.addOperation(timedOperation(log, "even", 1.0));
    advance(0);
    EXPECT_EQ(log.running, 2);
}

TEST_F(SerialOperationQueue, OperationsStillWaitingWhenTheQueueGoesNeverRun) {
    QueueLog log;
    auto waiting = timedOperation(log, "waiting", 1.0);
    {
        OperationQueue queue;
        queue.addOperation(timedOperation(log, "first", 1.0));
        queue.addOperation(waiting);
        advance(0);
    }
    // By then "waiting" would have run from 1 to 2 and ended, so the list of starts is what shows
    // that it never ran.
    advance(5);
    EXPECT_EQ(log.started, std::vector<std::string>{"first"});
    EXPECT_FALSE(waiting->isExecuting());
}
