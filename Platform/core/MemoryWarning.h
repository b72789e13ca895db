#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Posted (no object) on the default centre when the system asks the app to
// give memory back, after the purge hooks below have run.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

// Removes its purge hook when it goes away (or on reset()).
class PurgeHookToken {
public:
    PurgeHookToken() = default;
    PurgeHookToken(PurgeHookToken&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    PurgeHookToken& operator=(PurgeHookToken&& o) noexcept;
    PurgeHookToken(const PurgeHookToken&) = delete;
    PurgeHookToken& operator=(const PurgeHookToken&) = delete;
    ~PurgeHookToken() { reset(); }
    void reset();
    explicit operator bool() const { return id_ != 0; }

private:
    friend PurgeHookToken addPurgeHook(std::function<void()> hook);
    explicit PurgeHookToken(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// Registers `hook` to run at every memory warning, until the token goes.
// Hooks may be added and removed from any thread. They are kept apart from
// the notification centre, so process-wide caches keep purging after a
// test resets the centre.
[[nodiscard]] PurgeHookToken addPurgeHook(std::function<void()> hook);

// A memory warning (main thread): runs every registered hook, in the order
// they were added (a hook removed meanwhile is skipped), then posts
// kApplicationDidReceiveMemoryWarningNotification.
void receiveMemoryWarning();

} // namespace platform
