/*
 * Tells whether a host or address can be reached by taking the flag word of a platform
 * reachability reference and reducing it to a status. The factories make the reference first and
 * build the object around it only when that succeeds. Each status query asks the reference for its
 * flags anew, so querying needs no started notifier; the notifier only adds a posted notification
 * when the flags change.
 */
#include "AppleReachability.h"

#include "BuildSettings.h"
#include "Log.h"
#include "NetworkReachability.h"
#include "NotificationCenter.h"
#include "ZPSessionNotifications.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

using platform::NetworkReachability;

namespace {

// The flag bits are the platform layer's; the names above only mirror them.
static_assert(AppleReachability::kFlagReachable == NetworkReachability::kReachable);
static_assert(AppleReachability::kFlagConnectionRequired == NetworkReachability::kConnectionRequired);
static_assert(AppleReachability::kFlagConnectionOnTraffic == NetworkReachability::kConnectionOnTraffic);
static_assert(AppleReachability::kFlagInterventionRequired ==
              NetworkReachability::kInterventionRequired);
static_assert(AppleReachability::kFlagConnectionOnDemand == NetworkReachability::kConnectionOnDemand);
static_assert(AppleReachability::kFlagIsWWAN == NetworkReachability::kIsCellular);

constexpr const char* kFallbackProbeHost = "www.apple.com";

} // namespace

AppleReachability::AppleReachability(std::shared_ptr<NetworkReachability> reference)
    : reference_(std::move(reference)) {}

// The reference is shared and could outlive this object, so its notifier is stopped here.
AppleReachability::~AppleReachability() { stopNotifier(); }

std::shared_ptr<AppleReachability> AppleReachability::reachabilityWithHostName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    auto reference = NetworkReachability::forHostName(hostName);
    if (!reference) return nullptr;
    return std::shared_ptr<AppleReachability>(new AppleReachability(std::move(reference)));
}

std::shared_ptr<AppleReachability> AppleReachability::reachabilityWithAddress(const struct sockaddr* address) {
    if (!address) return nullptr;
    auto reference = NetworkReachability::forAddress(address);
    if (!reference) return nullptr;
    return std::shared_ptr<AppleReachability>(new AppleReachability(std::move(reference)));
}

std::shared_ptr<AppleReachability> AppleReachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    zero.sin_port = 0;
    zero.sin_addr.s_addr = 0;
    return reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&zero));
}

// The reachable bit is tested first: 0x40000 alone gives NotReachable, while 0x40002 gives
// ReachableViaWWAN. Without the cellular bit the platform layer judges the flags, and any answer
// but NotReachable becomes ReachableViaWiFi.
AppleReachability::NetworkStatus AppleReachability::networkStatusForFlags(uint32_t flags) {
    if (!(flags & kFlagReachable)) return NotReachable;
    // The cellular link counts whatever the other bits say.
    if (flags & kFlagIsWWAN) return ReachableViaWWAN;
    return NetworkReachability::statusForFlags(flags) == NetworkReachability::Status::NotReachable
               ? NotReachable
               : ReachableViaWiFi;
}

AppleReachability::NetworkStatus AppleReachability::currentReachabilityStatus() const {
    if (!reference_) return NotReachable;
    return networkStatusForFlags(reference_->flags());
}

bool AppleReachability::connectionRequired() const {
    return reference_ && (reference_->flags() & kFlagConnectionRequired) != 0;
}

bool AppleReachability::startNotifier() {
    if (!reference_) return false;
    // The callback holds a weak pointer, since a shared one could keep this object alive through
    // its own reference. weak_from_this() needs a shared_ptr owner, which the factories provide.
    std::weak_ptr<AppleReachability> weak = weak_from_this();
    return reference_->startNotifier([weak](uint32_t) {
        if (auto self = weak.lock())
            platform::post(zpsession::kReachabilityChangedNotification, self);
    });
}

void AppleReachability::stopNotifier() {
    if (reference_) reference_->stopNotifier();
}

std::string AppleReachability::probeHostName() {
    std::string host = BuildSettings::shared().string("reachabilityProbeHost");
    // An empty setting falls back to the fixed host, so the result is never the empty name that
    // reachabilityWithHostName() answers with nullptr.
    if (host.empty()) {
        ZPLOG_WARN("no \"reachabilityProbeHost\" setting; probing {}", kFallbackProbeHost);
        host = kFallbackProbeHost;
    }
    return host;
}
