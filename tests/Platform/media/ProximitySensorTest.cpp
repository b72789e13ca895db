/*
 * Checks that the shared proximity sensor reports and announces a near object only while
 * monitoring is on.
 */
#include "MediaAudioTestSupport.h"
#include "NotificationCenter.h"
#include "ProximitySensor.h"

#include <gtest/gtest.h>

using platform::ProximitySensor;

using ProximitySensorTest = MediaAudioTest;

TEST_F(ProximitySensorTest, ReportsAndAnnouncesOnlyWhileMonitoring) {
    int changes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kProximityStateDidChangeNotification, [&](const auto&) { ++changes; });
    ProximitySensor& sensor = ProximitySensor::shared();
    sensor.setObjectNear(true);
    EXPECT_FALSE(sensor.proximityState());
    EXPECT_EQ(changes, 0);

    // The object is already near, so switching on announces it: 1. Repeating near adds nothing,
    // far makes 2, near again 3, and switching off while near counts as a change back: 4.
    sensor.setMonitoringEnabled(true);
    EXPECT_TRUE(sensor.proximityState());
    sensor.setObjectNear(true);
    EXPECT_EQ(changes, 1);
    sensor.setObjectNear(false);
    EXPECT_FALSE(sensor.proximityState());
    EXPECT_EQ(changes, 2);

    sensor.setObjectNear(true);
    sensor.setMonitoringEnabled(false);
    EXPECT_FALSE(sensor.proximityState());
    EXPECT_EQ(changes, 4);
}
