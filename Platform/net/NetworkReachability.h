#pragma once

#include "RouteTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct sockaddr;

namespace platform {

// Whether a target can be reached from this machine, and over what kind of
// link, judged from the interfaces and routes alone: no DNS lookup, no
// packet sent, never blocking. The flags follow the phone platform's
// reachability flags so that callers map them as they are used to.
class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    enum Flag : uint32_t {
        kReachable = 0x2,
        kConnectionRequired = 0x4,
        kConnectionOnTraffic = 0x8,
        kInterventionRequired = 0x10,
        kConnectionOnDemand = 0x20,
        kIsCellular = 0x40000,
    };

    enum class Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaCellular = 2 };

    using Callback = std::function<void(uint32_t flags)>;

    // A host name: a numeric address is looked up in the routes, "localhost"
    // is the loopback, any other name counts as reachable while there is a
    // default route.
    static std::shared_ptr<NetworkReachability> forHostName(const std::string& host);
    static std::shared_ptr<NetworkReachability> forAddress(const struct sockaddr* address);
    // "The internet": the default route (the address 0.0.0.0).
    static std::shared_ptr<NetworkReachability> forInternet();

    // The current flags (the forced state when tests set one).
    uint32_t flags() const;
    Status status() const { return statusForFlags(flags()); }
    bool isReachable() const { return (flags() & kReachable) != 0; }
    static Status statusForFlags(uint32_t flags);

    // The flags for this target in a given table (the forced state aside).
    uint32_t flagsIn(const RouteTable& table) const;

    // Calls back on the main thread when the flags change. Returns whether
    // change events from the OS are available (a forced state reaches the
    // callback either way).
    bool startNotifier(Callback callback);
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    const std::string& description() const { return description_; }

    // Forces the flags of every reachability object (nullopt: back to the
    // real state) and calls every running notifier with them.
    static void setStateForTesting(std::optional<uint32_t> flags);
    // Back to the real state, every notifier stopped, the OS socket closed.
    static void resetForTesting();

    // Reads the state again and calls the notifiers whose flags changed.
    static void refreshAll();

private:
    enum class Kind { Internet, Address, HostName, Loopback };
    NetworkReachability() = default;
    void deliver(uint32_t flags, bool always);

    Kind kind_ = Kind::Internet;
    RouteTable::Address address_;
    std::string description_;
    Callback callback_;
    bool notifying_ = false;
    uint32_t lastFlags_ = 0;
};

} // namespace platform
