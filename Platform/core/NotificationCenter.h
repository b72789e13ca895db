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
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] ObserverToken addObserver(const std::string& name, Handler handler);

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
    };
    void compact();
    std::vector<Entry> entries_;
    int delivering_ = 0;
};

} // namespace platform
