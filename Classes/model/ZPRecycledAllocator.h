#pragma once

// Recycled memory for the records the store reads a list at a time (the
// friend table's rows, QV_ZPUserObject::rowRecord()). A list read again
// after the last one went takes that list's blocks back instead of asking
// malloc: a user record is a large block for malloc, whose handling of
// large blocks, and its trimming (memory given back to the system when a
// list goes, then faulted in again by the next), cost about as much as
// reading the row itself.
//
// Each thread keeps the blocks freed on it, of each size, up to
// kKeptBytes; more go back to malloc, and a thread's blocks go back when
// it ends. A kept block is poisoned for AddressSanitizer, so a use after
// the record went is still caught.

#include <cstddef>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZP_RECYCLED_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZP_RECYCLED_ASAN 1
#endif
#ifdef ZP_RECYCLED_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zprecycled {

// At most this many bytes of free blocks of one size per thread.
inline constexpr std::size_t kKeptBytes = std::size_t{16} << 20;

// The free blocks of `Size` bytes on this thread.
template <std::size_t Size>
class FreeBlocks {
public:
    static void* take() {
        if (!closed()) {
            auto& blocks = local().blocks_;
            if (!blocks.empty()) {
                void* block = blocks.back();
                blocks.pop_back();
                unpoison(block);
                return block;
            }
        }
        return ::operator new(Size);
    }

    static void give(void* block) noexcept {
        if (!closed()) {
            auto& blocks = local().blocks_;
            if (blocks.size() < kKeptBytes / Size) {
                try {
                    blocks.push_back(block);
                    poison(block);
                    return;
                } catch (const std::bad_alloc&) {
                    // Given back below.
                }
            }
        }
        ::operator delete(block);
    }

private:
    FreeBlocks() = default;
    ~FreeBlocks() {
        closed() = true;
        for (void* block : blocks_) {
            unpoison(block);
            ::operator delete(block);
        }
    }

    static FreeBlocks& local() {
        thread_local FreeBlocks blocks;
        return blocks;
    }
    // Set once the thread's list is gone (a record freed later, while the
    // thread ends, goes straight back to malloc).
    static bool& closed() {
        thread_local bool gone = false;
        return gone;
    }

    static void poison([[maybe_unused]] void* block) {
#ifdef ZP_RECYCLED_ASAN
        ASAN_POISON_MEMORY_REGION(block, Size);
#endif
    }
    static void unpoison([[maybe_unused]] void* block) {
#ifdef ZP_RECYCLED_ASAN
        ASAN_UNPOISON_MEMORY_REGION(block, Size);
#endif
    }

    std::vector<void*> blocks_;
};

} // namespace zprecycled

// An allocator for std::allocate_shared that takes single objects from the
// thread's free blocks of their size (arrays go to operator new).
template <class T>
class ZPRecycledAllocator {
public:
    using value_type = T;

    ZPRecycledAllocator() noexcept = default;
    template <class U>
    ZPRecycledAllocator(const ZPRecycledAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(zprecycled::FreeBlocks<sizeof(T)>::take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        zprecycled::FreeBlocks<sizeof(T)>::give(p);
    }

    template <class U>
    bool operator==(const ZPRecycledAllocator<U>&) const noexcept {
        return true;
    }
};
