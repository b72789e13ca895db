/*
 * Runs queued jobs on a fixed set of threads and posts their completions to the main run loop.
 * run() queues a job, and loop() takes it from the front and runs it unlocked; mutex_ guards the
 * queue, busy_ and stopping_.
 */
#include "WorkerPool.h"

#include "RunLoop.h"

#include <algorithm>

namespace platform {

WorkerPool& WorkerPool::shared() {
    // hardware_concurrency() may return 0, which the clamp raises to 2.
    static WorkerPool* pool =
        new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return *pool;
}

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::run(std::function<void()> work, std::function<void()> done) {
    auto job = [work = std::move(work), done = std::move(done)]() mutable {
        if (work) work();
        // Posted before busy_ drops, so once waitIdle() returns, the completions of finished jobs
        // are already queued.
        if (done) RunLoop::main().post(std::move(done));
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

void WorkerPool::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idleCv_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void WorkerPool::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping workers leave only when the queue is empty, so the destructor waits for
            // jobs still queued.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock as the pop, or waitIdle() could miss a job in hand.
            ++busy_;
        }
        job();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        idleCv_.notify_all();
    }
}

} // namespace platform
