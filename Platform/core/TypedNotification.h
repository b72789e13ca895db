#pragma once

#include "Log.h"
#include "NotificationCenter.h"

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// A notification name that carries the type of its object. Declared once in
// a subsystem's notifications header:
//
//     // object: the message whose avatar was tapped; user info: none.
//     inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
//         kHeadImageNotification{"kCellHeadImageNotification"};
//
// and used with post() and observe() below, which hand the observer the
// object as that type. Name<void> carries no object. The text is what the
// centre matches (and what the raw NotificationCenter calls take, through
// the conversion).
template <class Payload = void>
struct Name {
    using PayloadType = Payload;
    const char* text;

    constexpr explicit Name(const char* t) : text(t) {}
    operator std::string() const { return text; }
    constexpr const char* c_str() const { return text; }
};

namespace typednotification_detail {

void logMismatch(const char* name);

// Calls `handler` with the notification's object as Payload, and with the
// notification too when the handler takes it. An object of another type
// (a raw post that did not keep the name's type) is dropped with a log line.
template <class Payload, class Handler>
void deliver(const Name<Payload>& name, Handler& handler, const Notification& n) {
    if constexpr (std::is_void_v<Payload>) {
        if constexpr (std::is_invocable_v<Handler&, const Notification&>)
            handler(n);
        else
            handler();
    } else {
        const Payload* payload = n.objectAs<Payload>();
        if (!payload) {
            logMismatch(name.text);
            return;
        }
        if constexpr (std::is_invocable_v<Handler&, const Payload&, const Notification&>)
            handler(*payload, n);
        else
            handler(*payload);
    }
}

} // namespace typednotification_detail

// Posts `name` with its object (none for Name<void>), optionally with a user
// info dictionary.
inline void post(const Name<void>& name) { NotificationCenter::defaultCenter().post(name.text); }
inline void post(const Name<void>& name, const nlohmann::json& userInfo) {
    NotificationCenter::defaultCenter().post(name.text, std::any(), userInfo);
}
template <class Payload>
    requires(!std::is_void_v<Payload>)
void post(const Name<Payload>& name, std::type_identity_t<Payload> payload) {
    NotificationCenter::defaultCenter().post(name.text, std::any(std::move(payload)));
}
template <class Payload>
    requires(!std::is_void_v<Payload>)
void post(const Name<Payload>& name, std::type_identity_t<Payload> payload, const nlohmann::json& userInfo) {
    NotificationCenter::defaultCenter().post(name.text, std::any(std::move(payload)), userInfo);
}

// Observes `name` until the token goes. The handler takes the object
// (`const Payload&`, nothing for Name<void>), optionally followed by the
// whole notification (for its user info).
template <class Payload, class Handler>
[[nodiscard]] ObserverToken observe(const Name<Payload>& name, Handler handler) {
    return NotificationCenter::defaultCenter().addObserver(
        name.text, [name, handler = std::move(handler)](const Notification& n) mutable {
            typednotification_detail::deliver(name, handler, n);
        });
}

// Observes `name` under an owner (see NotificationCenter::addObserver).
template <class Payload, class Handler>
void observe(const NotificationCenter::Owner& owner, const Name<Payload>& name, Handler handler) {
    NotificationCenter::defaultCenter().addObserver(
        owner, name.text, [name, handler = std::move(handler)](const Notification& n) mutable {
            typednotification_detail::deliver(name, handler, n);
        });
}

} // namespace platform
