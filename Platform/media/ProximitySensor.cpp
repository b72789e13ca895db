/*
 * Both setters go through update, which posts only when the combined state flips.
 */
#include "ProximitySensor.h"

#include "NotificationCenter.h"

namespace platform {

ProximitySensor& ProximitySensor::shared() {
    static auto* sensor = new ProximitySensor();
    return *sensor;
}

void ProximitySensor::setMonitoringEnabled(bool enabled) { update(enabled, near_); }

void ProximitySensor::setObjectNear(bool near) { update(monitoring_, near); }

void ProximitySensor::update(bool monitoring, bool near) {
    bool before = proximityState();
    monitoring_ = monitoring;
    near_ = near;
    // Compared after both fields are stored, so listeners already read the new state.
    if (proximityState() != before)
        NotificationCenter::defaultCenter().post(kProximityStateDidChangeNotification);
}

} // namespace platform
