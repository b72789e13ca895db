#include "RouteChangeMonitor.h"

#include "Log.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

RouteChangeMonitor& RouteChangeMonitor::shared() {
    static RouteChangeMonitor monitor;
    return monitor;
}

RouteChangeMonitor::~RouteChangeMonitor() { stop(); }

bool RouteChangeMonitor::isRunning() const { return fd_ >= 0 && watch_ && watch_->isActive(); }

bool RouteChangeMonitor::start() {
    if (fd_ < 0) {
        int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0) {
            ZPLOG_WARN("reachability: no route change events ({})", std::strerror(errno));
            return false;
        }
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE |
                          RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ZPLOG_WARN("reachability: cannot subscribe to route changes ({})", std::strerror(errno));
            ::close(fd);
            return false;
        }
        fd_ = fd;
    }
    // The watch may have been dropped with the run loop's state (tests).
    if (!watch_ || !watch_->isActive())
        watch_ = RunLoop::main().watchFd(fd_, kFdRead, [this](unsigned) { readEvents(); });
    return true;
}

void RouteChangeMonitor::stop() {
    if (watch_) watch_->cancel();
    watch_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RouteChangeMonitor::readEvents() {
    // The content does not matter: any message means "read the state again".
    // Reading everything that is queued folds a burst into one call.
    bool any = false;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOBUFS) {
            any = true; // the kernel dropped messages: something changed
            continue;
        }
        break;
    }
    if (any && handler_) {
        auto handler = handler_;
        handler();
    }
}

} // namespace platform
