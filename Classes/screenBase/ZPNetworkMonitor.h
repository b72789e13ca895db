#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class NetworkReachability;
}

// The app's watch over the network: one monitor of the default route
// (platform::NetworkReachability) whose status changes go to one handler at
// a time. The app delegate sets the standing handler; a screen that needs
// the changes for itself for a while (a call) pushes its own, and the
// standing one is back as soon as that registration goes away.
//
// Statuses: kUnknown (-1), kNotReachable (0), kReachableViaWWAN (1),
// kReachableViaWiFi (2). Main thread only.
class ZPNetworkMonitor {
public:
    static constexpr int kUnknown = -1;
    static constexpr int kNotReachable = 0;
    static constexpr int kReachableViaWWAN = 1;
    static constexpr int kReachableViaWiFi = 2;

    using Handler = std::function<void(int status)>;
    // While it lives, its handler takes the changes in place of the ones
    // below it.
    class Registration {
    public:
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class ZPNetworkMonitor;
        explicit Registration(int id) : id_(id) {}
        int id_;
    };

    static ZPNetworkMonitor& shared();
    static void resetForTesting();

    // Starts watching (once; later calls change nothing).
    void startMonitoring();
    bool isMonitoring() const { return reachability_ != nullptr; }
    // The standing handler, replacing any earlier one.
    void setStatusHandler(Handler handler) { standing_ = std::move(handler); }
    std::unique_ptr<Registration> pushStatusHandler(Handler handler);
    // The status now (kUnknown before monitoring starts).
    int status() const;
    // Hands a status to the current handler, as a change does.
    void deliver(int status);

private:
    ZPNetworkMonitor() = default;
    struct Pushed {
        int id;
        Handler handler;
    };
    std::shared_ptr<platform::NetworkReachability> reachability_;
    Handler standing_;
    std::vector<Pushed> pushed_;
};
