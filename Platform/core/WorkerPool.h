#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class RunLoop;

// A few threads for work that must not block the main loop (decoding,
// encoding, large file I/O). Results come back as tasks on the main loop.
class WorkerPool {
public:
    static WorkerPool& shared();

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `work` on a worker, then `done` on the main run loop.
    void run(std::function<void()> work, std::function<void()> done = nullptr);

    // Runs `work` on a worker and hands its result to `done` on the main loop.
    template <class R>
    void submit(std::function<R()> work, std::function<void(R)> done) {
        auto result = std::make_shared<R>();
        run([result, work = std::move(work)] { *result = work(); },
            [result, done = std::move(done)] {
                if (done) done(std::move(*result));
            });
    }

    // Blocks until every queued job has run on its worker (the main-loop
    // halves may still be pending).
    void waitIdle();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idleCv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    unsigned busy_ = 0;
    bool stopping_ = false;
};

} // namespace platform
