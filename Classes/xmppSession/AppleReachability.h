#pragma once

#include "ZPSessionNotifications.h"

#include <cstdint>
#include <memory>
#include <string>

struct sockaddr;

namespace platform {
class NetworkReachability;
}

// Whether the network can reach a target (a host name or an address), as
// the XMPP session asks before it logs in, arms a send time-out or
// reconnects on the user's request: a new object for the probe host, then
// currentReachabilityStatus(); any status but NotReachable counts as
// reachable. Built on platform::NetworkReachability, which judges from the
// interfaces and routes without contacting anyone. Main thread only.
class AppleReachability : public std::enable_shared_from_this<AppleReachability> {
public:
    enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    // The reachability flag bits (the phone platform's flag word).
    static constexpr uint32_t kFlagReachable = 0x2;
    static constexpr uint32_t kFlagConnectionRequired = 0x4;
    static constexpr uint32_t kFlagConnectionOnTraffic = 0x8;
    static constexpr uint32_t kFlagInterventionRequired = 0x10;
    static constexpr uint32_t kFlagConnectionOnDemand = 0x20;
    static constexpr uint32_t kFlagIsWWAN = 0x40000;

    // Posted (object: the std::shared_ptr<AppleReachability>) when a started notifier sees
    // the flags change.
    static constexpr auto kChangedNotification = zpsession::kReachabilityChangedNotification;

    // nullptr when no reference can be made for the target.
    static std::shared_ptr<AppleReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<AppleReachability> reachabilityWithAddress(const struct sockaddr* address);
    // The default route (the zero IPv4 address).
    static std::shared_ptr<AppleReachability> reachabilityForInternetConnection();

    ~AppleReachability();
    AppleReachability(const AppleReachability&) = delete;
    AppleReachability& operator=(const AppleReachability&) = delete;

    NetworkStatus currentReachabilityStatus() const;
    static NetworkStatus networkStatusForFlags(uint32_t flags);
    bool connectionRequired() const;

    // Posts kChangedNotification on every change of the flags until
    // stopNotifier() or destruction. True when the change events are
    // available.
    bool startNotifier();
    void stopNotifier();

    // The probe host of the session: the "reachabilityProbeHost" setting.
    static std::string probeHostName();

private:
    explicit AppleReachability(std::shared_ptr<platform::NetworkReachability> reference);
    std::shared_ptr<platform::NetworkReachability> reference_;
};
