#pragma once

#include "RunLoop.h"

#include <functional>

namespace platform {

// Tells when the machine's links, addresses or routes change: a
// NETLINK_ROUTE socket subscribed to link, IPv4 and IPv6 address and route
// events, watched on the main run loop. A burst of kernel messages read in
// one go gives one call.
class RouteChangeMonitor {
public:
    static RouteChangeMonitor& shared();

    RouteChangeMonitor() = default;
    ~RouteChangeMonitor();
    RouteChangeMonitor(const RouteChangeMonitor&) = delete;
    RouteChangeMonitor& operator=(const RouteChangeMonitor&) = delete;

    // Opens the socket once (again after stop()); false when the OS refuses.
    bool start();
    void stop();
    bool isRunning() const;

    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    void readEvents();

    int fd_ = -1;
    FdWatchRef watch_;
    std::function<void()> handler_;
};

} // namespace platform
