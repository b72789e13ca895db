#pragma once

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One posted notification: a name, an object of any type (a record held by
// shared pointer, a JSON dictionary, or nothing) and a JSON user info.
struct Notification {
    std::string name;
    std::any object;
    std::shared_ptr<const nlohmann::json> userInfoPtr;

    // The user info, or a null JSON value when none was given.
    const nlohmann::json& userInfo() const;

    // The object as T when it holds exactly a T, else nullptr.
    template <class T>
    const T* objectAs() const {
        return std::any_cast<T>(&object);
    }
};

// Removes its observer when it goes away (or on reset()).
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& o) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }
    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    explicit ObserverToken(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<bool> alive_;
};

// Named notifications, delivered synchronously on the posting thread (the
// main thread in practice). An observer removed while a post is being
// delivered is not called afterwards.
//
// Two ways to observe: with a token, which removes its observer when it goes
// away; or under an owner, an object held by shared_ptr, whose observations
// are removed together by removeObserver(owner) (all of them, or those of
// one name). An owner is held weakly and told apart by its control block, so
// a base and a derived pointer to one object name the same owner; once the
// owner has gone its observations are never called again, and they are
// dropped at the next post.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Owner = std::weak_ptr<const void>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] ObserverToken addObserver(const std::string& name, Handler handler);

    // Calls the handler for every post of `name` until the owner's
    // observations are removed or the owner goes away. The owner is kept
    // alive while its handler runs. An owner that no shared_ptr holds (an
    // empty weak pointer, or one made before its object was owned) registers
    // nothing.
    void addObserver(const Owner& owner, const std::string& name, Handler handler);
    // Removes every observation of the owner.
    void removeObserver(const Owner& owner);
    // Removes the owner's observations of that name.
    void removeObserver(const Owner& owner, const std::string& name);
    // The owner's observations that are still in place.
    size_t observationCount(const Owner& owner) const;

    void post(const std::string& name);
    void post(const std::string& name, std::any object);
    void post(const std::string& name, std::any object, const nlohmann::json& userInfo);
    void post(Notification notification);

    size_t observerCount(const std::string& name) const;

    void resetForTesting();

private:
    struct Entry {
        std::string name;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
        // Set for observations under an owner.
        Owner owner;
        bool owned = false;

        bool isLive() const { return *alive && !(owned && owner.expired()); }
        bool isOf(const Owner& o) const { return owned && !owner.owner_before(o) && !o.owner_before(owner); }
    };
    void compact();
    std::vector<Entry> entries_;
    int delivering_ = 0;
};

} // namespace platform
