/*
 * Routes reachability changes of the default route to one handler at a time. The system's flags
 * become an int status for deliver(), which picks the newest pushed handler or, with none pushed,
 * the standing one. The single monitor sits in a slot that shared() fills on demand,
 * resetForTesting() empties and ending registrations look up again.
 */
#include "ZPNetworkMonitor.h"

#include "Log.h"
#include "NetworkReachability.h"

#include <algorithm>

namespace {

int monitorStatusOfFlags(uint32_t flags) {
    switch (platform::NetworkReachability::statusForFlags(flags)) {
    case platform::NetworkReachability::Status::NotReachable:
        return ZPNetworkMonitor::kNotReachable;
    case platform::NetworkReachability::Status::ReachableViaCellular:
        return ZPNetworkMonitor::kReachableViaWWAN;
    case platform::NetworkReachability::Status::ReachableViaWiFi:
        return ZPNetworkMonitor::kReachableViaWiFi;
    }
    return ZPNetworkMonitor::kUnknown;
}

ZPNetworkMonitor*& networkMonitorSlot() {
    static ZPNetworkMonitor* monitor = nullptr;
    return monitor;
}

} // namespace

ZPNetworkMonitor& ZPNetworkMonitor::shared() {
    auto& slot = networkMonitorSlot();
    if (!slot) slot = new ZPNetworkMonitor();
    return *slot;
}

// The notifier is stopped before the delete because its callback goes through shared(): a change
// arriving later would create a fresh monitor.
void ZPNetworkMonitor::resetForTesting() {
    auto& slot = networkMonitorSlot();
    if (slot && slot->reachability_) slot->reachability_->stopNotifier();
    delete slot;
    slot = nullptr;
}

ZPNetworkMonitor::Registration::~Registration() {
    auto& slot = networkMonitorSlot();
    if (!slot) return;
    // Removal goes by id, not position, so registrations may end in any order: with 1, 2 and 3
    // pushed, dropping 2 leaves 3 current.
    std::erase_if(slot->pushed_, [this](const Pushed& p) { return p.id == id_; });
}

void ZPNetworkMonitor::startMonitoring() {
    if (reachability_) return;
    reachability_ = platform::NetworkReachability::forInternet();
    if (!reachability_) {
        ZPLOG_WARN("network monitor: no reachability object for the default route");
        return;
    }
    if (!reachability_->startNotifier([](uint32_t flags) { shared().deliver(monitorStatusOfFlags(flags)); }))
        ZPLOG_INFO("network monitor: no change events from the system here; forced states still arrive");
}

std::unique_ptr<ZPNetworkMonitor::Registration> ZPNetworkMonitor::pushStatusHandler(Handler handler) {
    // Ids are never reused, not even by a new monitor after a reset, so a
    // registration outliving its monitor removes nothing of the next one.
    static int nextRegistrationId = 1;
    const int id = nextRegistrationId++;
    pushed_.push_back({id, std::move(handler)});
    return std::unique_ptr<Registration>(new Registration(id));
}

int ZPNetworkMonitor::status() const {
    return reachability_ ? monitorStatusOfFlags(reachability_->flags()) : kUnknown;
}

void ZPNetworkMonitor::deliver(int status) {
    // A copy, so a handler that drops its own registration while running does not destroy the
    // function being run. An empty handler on top still hides those below it.
    Handler handler = pushed_.empty() ? standing_ : pushed_.back().handler;
    if (handler) handler(status);
}
