#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class RunLoop;
class OperationQueue;

// One unit of work for an OperationQueue. A subclass's main() starts the
// work; the operation stays executing until it calls finish(), which may be
// much later (when an animation ends). Everything happens on the queue's
// run loop thread.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }

    // An operation cancelled before it starts never runs: its queue drops
    // it, finished. A running one is only marked; it ends when it says so.
    void cancel() { cancelled_ = true; }

    // Called once, on the loop, when the operation has finished (also when
    // it was dropped unstarted after a cancel).
    void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }

protected:
    virtual void main() = 0;
    // Ends the run: the operation is finished and its queue starts the
    // next one. A second call does nothing.
    void finish();

private:
    friend class OperationQueue;
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool enqueued_ = false;
    std::function<void()> completionBlock_;
    std::function<void()> onFinished_; // set by the queue
};

// An operation that runs a function and is finished when it returns.
class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

protected:
    void main() override;

private:
    std::function<void()> block_;
};

// Runs its operations in the order they were added, at most
// maxConcurrentOperationCount at a time (1 by default: a serial queue; 0 or
// less: no limit), each
// started from a task posted to the run loop, never inside addOperation.
// Cancelled operations still waiting are dropped (finished, never run) at
// the loop's next turn. The queue holds its operations until they finish; operations still
// waiting when the queue goes never run. Main-thread only.
class OperationQueue {
public:
    explicit OperationQueue(RunLoop& loop);
    OperationQueue(); // on the main run loop
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // An operation already added to a queue, or finished, is ignored.
    void addOperation(const std::shared_ptr<Operation>& operation);
    std::shared_ptr<Operation> addOperationWithBlock(std::function<void()> block);

    // Cancels every operation of the queue, waiting and running.
    void cancelAllOperations();

    // Waiting and running operations, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    size_t operationCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
