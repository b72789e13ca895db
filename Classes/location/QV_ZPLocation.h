#pragma once

#include <memory>
#include <string>

class QV_ZPLocation;

// Receives the results of a QV_ZPLocation.
class ZPLocationDelegate {
public:
    virtual ~ZPLocationDelegate() = default;
    // A position was found: degrees, and the address parts when known.
    virtual void locationDidUpdate(QV_ZPLocation& location, double latitude, double longitude) {
        (void)location, (void)latitude, (void)longitude;
    }
    // Locating failed or is not available on this device.
    virtual void locationDidFail(QV_ZPLocation& location, const std::string& reason) {
        (void)location, (void)reason;
    }
};

// The locating service a screen makes with itself as delegate and hands to
// the API client before it asks for a position.
// Made as a shared object (std::make_shared): results are delivered only
// while it is alive.
class QV_ZPLocation : public std::enable_shared_from_this<QV_ZPLocation> {
public:
    std::weak_ptr<ZPLocationDelegate> delegate;

    // Starts location updates of the device.
    void locationStart();
    // Locates by the device's network address.
    void getLocationWithIp();
};
