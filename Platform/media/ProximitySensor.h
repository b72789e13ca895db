#pragma once

namespace platform {

// Posted (no object, no user info) when proximityState() changes.
inline constexpr const char* kProximityStateDidChangeNotification = "ProximityStateDidChangeNotification";

// The sensor that tells when the phone is held to the ear. This build has
// none: what it senses is set by tests (and the desktop window). It
// reports only while monitoring is on. Main thread only.
class ProximitySensor {
public:
    static ProximitySensor& shared();

    bool isMonitoringEnabled() const { return monitoring_; }
    void setMonitoringEnabled(bool enabled);
    // Near (held to the ear) while monitoring; false otherwise.
    bool proximityState() const { return monitoring_ && near_; }
    // What the sensor senses.
    void setObjectNear(bool near);

    void resetForTesting() { *this = ProximitySensor(); }

private:
    ProximitySensor() = default;
    void update(bool monitoring, bool near);

    bool monitoring_ = false;
    bool near_ = false;
};

} // namespace platform
