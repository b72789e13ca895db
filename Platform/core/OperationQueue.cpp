/*
 * Runs operations from a waiting list, moving each to a running list as it starts. Adding,
 * finishing, cancelling them all and changing the limit lead to postStart(), whose task calls
 * startReady() on the loop; that drops cancelled operations, then starts waiting ones up to the
 * limit. An operation reports back through onFinished_, which frees its place. Tasks and callbacks
 * hold the state weakly, so they do nothing once it has gone.
 */
#include "OperationQueue.h"

#include "RunLoop.h"

#include <algorithm>

namespace platform {

struct OperationQueue::State : std::enable_shared_from_this<State> {
    explicit State(RunLoop& l) : loop(l) {}

    RunLoop& loop;
    int maxConcurrent = 1;
    std::deque<std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> running;
    bool startPosted = false;

    // At most one start task is outstanding: three operations added in a row post one task, which
    // handles all three.
    void postStart() {
        if (startPosted) return;
        startPosted = true;
        std::weak_ptr<State> weak = weak_from_this();
        loop.post([weak] {
            if (auto self = weak.lock()) {
                // Cleared first, so that a change made while starting can post another task.
                self->startPosted = false;
                self->startReady();
            }
        });
    }

    static void drop(Operation& op) {
        op.finished_ = true;
        if (auto done = std::move(op.completionBlock_)) done();
    }

    void dropCancelled() {
        std::vector<std::shared_ptr<Operation>> dropped;
        std::erase_if(waiting, [&dropped](const std::shared_ptr<Operation>& op) {
            if (!op->cancelled_) return false;
            dropped.push_back(op);
            return true;
        });
        // Called once the waiting list is settled, since a completion block may add to it.
        for (auto& op : dropped) drop(*op);
    }

    void startReady() {
        dropCancelled();
        // An operation that finishes inside main() has left the running list by the next test, so
        // a serial queue can run several blocks in one task.
        while (!waiting.empty() && (maxConcurrent <= 0 || static_cast<int>(running.size()) < maxConcurrent)) {
            auto op = std::move(waiting.front());
            waiting.pop_front();
            // Cancelled after dropCancelled(), by something an earlier pass of this loop ran.
            if (op->cancelled_) {
                drop(*op);
                continue;
            }
            running.push_back(op);
            std::weak_ptr<State> weak = weak_from_this();
            Operation* raw = op.get();
            op->onFinished_ = [weak, raw] {
                if (auto self = weak.lock()) self->finished(raw);
            };
            op->executing_ = true;
            op->main();
        }
    }

    void finished(Operation* op) {
        auto it = std::find_if(running.begin(), running.end(), [op](const auto& r) { return r.get() == op; });
        if (it == running.end()) return;
        running.erase(it);
        postStart();
    }
};

void Operation::finish() {
    if (finished_) return;
    executing_ = false;
    finished_ = true;
    auto keep = weak_from_this().lock(); // the queue lets go of it below
    // The queue frees the place first, so the completion block no longer finds this operation in
    // operations().
    if (auto onFinished = std::move(onFinished_)) onFinished();
    if (auto done = std::move(completionBlock_)) done();
}

void BlockOperation::main() {
    if (block_) block_();
    finish();
}

OperationQueue::OperationQueue(RunLoop& loop) : state_(std::make_shared<State>(loop)) {}

OperationQueue::OperationQueue() : OperationQueue(RunLoop::main()) {}

OperationQueue::~OperationQueue() = default;

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    // Lowering the limit stops nothing: with 3 running and a new limit of 1, the next one starts
    // once all 3 have finished.
    state_->maxConcurrent = count;
    state_->postStart();
}

int OperationQueue::maxConcurrentOperationCount() const { return state_->maxConcurrent; }

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    if (!operation || operation->enqueued_ || operation->finished_) return;
    operation->enqueued_ = true;
    state_->waiting.push_back(operation);
    state_->postStart();
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(std::function<void()> block) {
    auto op = std::make_shared<BlockOperation>(std::move(block));
    addOperation(op);
    return op;
}

void OperationQueue::cancelAllOperations() {
    for (auto& op : state_->running) op->cancel();
    for (auto& op : state_->waiting) op->cancel();
    state_->postStart();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    // Running ones come first: operations start from the front of the waiting list, so these were
    // added earlier.
    std::vector<std::shared_ptr<Operation>> all(state_->running.begin(), state_->running.end());
    all.insert(all.end(), state_->waiting.begin(), state_->waiting.end());
    return all;
}

size_t OperationQueue::operationCount() const { return state_->running.size() + state_->waiting.size(); }

} // namespace platform
