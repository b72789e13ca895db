#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

// A lock-free ring between one producer thread and one consumer thread.
// push and pop never wait and never allocate: push takes what fits, pop
// what is there. The capacity is rounded up to a power of two at
// construction; the buffer is made then.
template <class T>
class SpscRing {
public:
    explicit SpscRing(size_t capacity) {
        size_t size = 1;
        while (size < capacity)
            size <<= 1;
        buffer_.resize(size);
        mask_ = size - 1;
    }
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    size_t capacity() const { return buffer_.size(); }

    // Producer side: appends up to `count` items; how many went in.
    size_t push(const T* items, size_t count) {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t tail = tail_.load(std::memory_order_acquire);
        const size_t room = buffer_.size() - (head - tail);
        const size_t n = count < room ? count : room;
        for (size_t i = 0; i < n; ++i)
            buffer_[(head + i) & mask_] = items[i];
        head_.store(head + n, std::memory_order_release);
        return n;
    }

    // Consumer side: takes up to `count` items into `out`; how many came.
    size_t pop(T* out, size_t count) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t head = head_.load(std::memory_order_acquire);
        const size_t ready = head - tail;
        const size_t n = count < ready ? count : ready;
        for (size_t i = 0; i < n; ++i)
            out[i] = buffer_[(tail + i) & mask_];
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }

    // Items waiting (exact on the consumer's side, a lower bound elsewhere).
    size_t size() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }

private:
    std::vector<T> buffer_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

} // namespace platform
