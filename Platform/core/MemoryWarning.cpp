/*
 * Keeps purge callbacks in one mutex-guarded map keyed by a rising id, and runs them on a memory
 * warning before the notification goes out. A token holds just the id and erases its entry when
 * reset. The lock is released before a hook is called, so a hook may add or remove hooks.
 */
#include "MemoryWarning.h"

#include "NotificationCenter.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct MemoryWarningHooks {
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<std::function<void()>>> hooks;
    // Starts at 1: id 0 marks a token that holds no hook.
    uint64_t nextId = 1;
};

MemoryWarningHooks& memoryWarningHooks() {
    static MemoryWarningHooks registry;
    return registry;
}

} // namespace

PurgeHookToken& PurgeHookToken::operator=(PurgeHookToken&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void PurgeHookToken::reset() {
    if (id_ == 0) return;
    auto& registry = memoryWarningHooks();
    std::lock_guard lock(registry.mutex);
    registry.hooks.erase(id_);
    id_ = 0;
}

PurgeHookToken addPurgeHook(std::function<void()> hook) {
    auto& registry = memoryWarningHooks();
    std::lock_guard lock(registry.mutex);
    uint64_t id = registry.nextId++;
    registry.hooks.emplace(id, std::make_shared<std::function<void()>>(std::move(hook)));
    return PurgeHookToken(id);
}

void receiveMemoryWarning() {
    auto& registry = memoryWarningHooks();
    // Ids only: a hook removed by an earlier one is then found missing below, and one added
    // meanwhile waits for the next warning.
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(registry.mutex);
        for (const auto& [id, hook] : registry.hooks) ids.push_back(id);
    }
    for (uint64_t id : ids) {
        std::shared_ptr<std::function<void()>> hook;
        {
            std::lock_guard lock(registry.mutex);
            auto it = registry.hooks.find(id);
            if (it == registry.hooks.end()) continue;
            // The shared copy keeps the function alive if the hook resets its own token.
            hook = it->second;
        }
        (*hook)();
    }
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
}

} // namespace platform
