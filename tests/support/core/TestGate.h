#pragma once

// A gate that holds a server's thread (a reply part-way, say) until the
// test opens it; waiting gives up after kPatienceSeconds, so a test that
// fails before opening it never hangs its server. Open it before the
// server stops.

#include "TestPatience.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class TestGate {
public:
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};
