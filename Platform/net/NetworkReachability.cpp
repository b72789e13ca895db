/*
 * Judges whether a target can be reached by asking which interface a route table would use for it,
 * then turning that answer into flags. The factories sort the target into a kind, and flagsIn()
 * picks the lookup by that kind. Objects with a running notifier sit in one shared registry, and
 * the route change monitor's handler runs refreshAll(), which reads the routes once and hands each
 * live object its new flags. A forced state in the same registry takes the place of the real
 * routes until it is cleared.
 */
#include "NetworkReachability.h"

#include "RouteChangeMonitor.h"

#include <algorithm>
#include <cctype>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>
#include "TextUtf8.h"

namespace platform {

namespace {

// Main-thread state shared by every reachability object.
struct Registry {
    // Presence is what counts, not the value: a forced 0 means "unreachable", while nullopt means
    // "use the real routes".
    std::optional<uint32_t> forced;
    // Weak, so a running notifier does not keep its object alive; expired entries go at the next
    // liveNotifiers() call.
    std::vector<std::weak_ptr<NetworkReachability>> notifiers;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isLocalhostName(const std::string& host) {
    std::string h = platform::asciiLowercase(host);
    // One trailing dot marks a fully qualified name, so "LOCALHOST." counts too. The size test
    // below wants something before the suffix: "a.localhost" passes, ".localhost" does not.
    if (!h.empty() && h.back() == '.') h.pop_back();
    const std::string suffix = ".localhost";
    return h == "localhost" ||
           (h.size() > suffix.size() && h.compare(h.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Drops dead and stopped entries from the registry while collecting the rest. The strong
// references keep the objects alive during their callbacks, and since callers loop over this copy,
// a callback may start or stop notifiers without disturbing the loop.
std::vector<std::shared_ptr<NetworkReachability>> liveNotifiers() {
    auto& list = registry().notifiers;
    std::vector<std::shared_ptr<NetworkReachability>> live;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::weak_ptr<NetworkReachability>& w) {
                                  auto p = w.lock();
                                  if (!p || !p->isNotifying()) return true;
                                  live.push_back(std::move(p));
                                  return false;
                              }),
               list.end());
    return live;
}

} // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::forHostName(const std::string& host) {
    std::shared_ptr<NetworkReachability> r(new NetworkReachability());
    r->description_ = host;
    if (auto address = RouteTable::Address::parse(host)) {
        r->kind_ = Kind::Address;
        r->address_ = *address;
    } else if (isLocalhostName(host)) {
        r->kind_ = Kind::Loopback;
    } else {
        r->kind_ = Kind::HostName;
    }
    return r;
}

std::shared_ptr<NetworkReachability> NetworkReachability::forAddress(const struct sockaddr* address) {
    std::shared_ptr<NetworkReachability> r(new NetworkReachability());
    auto parsed = RouteTable::Address::fromSockaddr(address);
    if (parsed) {
        r->kind_ = Kind::Address;
        r->address_ = *parsed;
        r->description_ = "address";
    } else {
        // An address of an unknown family leads nowhere.
        r->kind_ = Kind::Address;
        r->description_ = "unsupported address";
    }
    return r;
}

std::shared_ptr<NetworkReachability> NetworkReachability::forInternet() {
    std::shared_ptr<NetworkReachability> r(new NetworkReachability());
    r->kind_ = Kind::Internet;
    r->address_ = RouteTable::Address::ipv4(0, 0, 0, 0);
    r->description_ = "0.0.0.0";
    return r;
}

uint32_t NetworkReachability::flagsIn(const RouteTable& table) const {
    std::optional<std::string> iface;
    switch (kind_) {
    case Kind::Internet:
    case Kind::HostName: iface = table.defaultInterface(); break;
    case Kind::Loopback: iface = table.loopbackInterface(); break;
    case Kind::Address: iface = table.interfaceFor(address_); break;
    }
    if (!iface) return 0;
    uint32_t flags = kReachable;
    if (RouteTable::isCellularInterfaceName(*iface)) flags |= kIsCellular;
    return flags;
}

uint32_t NetworkReachability::flags() const {
    if (registry().forced) return *registry().forced;
    return flagsIn(RouteTable::readSystem());
}

NetworkReachability::Status NetworkReachability::statusForFlags(uint32_t flags) {
    if (!(flags & kReachable)) return Status::NotReachable;
    if (flags & kConnectionRequired) {
        // Reachable once a connection is made, unless someone must act first.
        bool automatic = (flags & (kConnectionOnTraffic | kConnectionOnDemand)) != 0;
        // With 0x6 (reachable, connection required) nothing brings the link up, so NotReachable;
        // 0xE adds on-traffic and gives WiFi; 0x1E also needs intervention, so NotReachable again.
        if (!automatic || (flags & kInterventionRequired)) return Status::NotReachable;
    }
    return (flags & kIsCellular) ? Status::ReachableViaCellular : Status::ReachableViaWiFi;
}

bool NetworkReachability::startNotifier(Callback callback) {
    callback_ = std::move(callback);
    // The baseline for later comparisons: starting does not call the callback, only a later change
    // does.
    lastFlags_ = flags();
    // A second start replaces the callback without adding a second registry entry, which would
    // otherwise be delivered to twice.
    if (!notifying_) {
        notifying_ = true;
        registry().notifiers.push_back(weak_from_this());
    }
    auto& monitor = RouteChangeMonitor::shared();
    monitor.setHandler([] { NetworkReachability::refreshAll(); });
    return monitor.start();
}

void NetworkReachability::stopNotifier() {
    notifying_ = false;
    callback_ = nullptr;
    // This object is already marked stopped, so the call also removes its entry; the shared
    // monitor ends only with the last notifier.
    if (liveNotifiers().empty()) RouteChangeMonitor::shared().stop();
}

void NetworkReachability::deliver(uint32_t flags, bool always) {
    // A callback that ran earlier in the same round may have stopped this object.
    if (!notifying_) return;
    if (!always && flags == lastFlags_) return;
    // Stored before the callback runs, so a refresh made from inside it sees no change and does
    // not call again.
    lastFlags_ = flags;
    auto callback = callback_; // the callback may stop or replace itself
    if (callback) callback(flags);
}

void NetworkReachability::refreshAll() {
    auto live = liveNotifiers();
    if (live.empty()) return;
    std::optional<RouteTable> table;
    if (!registry().forced) table = RouteTable::readSystem();
    for (auto& r : live) r->deliver(table ? r->flagsIn(*table) : *registry().forced, false);
}

void NetworkReachability::setStateForTesting(std::optional<uint32_t> flags) {
    registry().forced = flags;
    auto live = liveNotifiers();
    std::optional<RouteTable> table;
    // Read only when the loop below will need it: going back to the real state with at least one
    // listener.
    if (!flags && !live.empty()) table = RouteTable::readSystem();
    for (auto& r : live) r->deliver(flags ? *flags : r->flagsIn(*table), true);
}

void NetworkReachability::resetForTesting() {
    for (auto& r : liveNotifiers()) {
        r->notifying_ = false;
        r->callback_ = nullptr;
    }
    registry().notifiers.clear();
    registry().forced.reset();
    RouteChangeMonitor::shared().stop();
}

} // namespace platform
