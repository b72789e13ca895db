#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A point on the earth in degrees (WGS 84), as the location service and
// the geocoders take and give it.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
};

// One fix of the device's position.
struct Location {
    LocationCoordinate coordinate;
    // Seconds since 1970 (the run loop's wall time) when it was taken.
    double timestamp = 0;
};

// The app's permission to locate, numbered as the platform numbers it
// (settings and the app's code compare these numbers).
enum class LocationAuthorizationStatus : int {
    NotDetermined = 0, // never asked, or the question is still open
    Restricted = 1,    // the user may not give it
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

// Why locating or a geocoding request failed, numbered as the platform
// numbers it.
enum class LocationErrorCode : int {
    LocationUnknown = 0, // no position can be had now
    Denied = 1,          // location services are off, or the app may not locate
    Network = 2,         // the geocoding service could not be reached or answered nothing usable
};

struct LocationError {
    LocationErrorCode code = LocationErrorCode::LocationUnknown;
    std::string message;
};

// What this desktop build's device offers for locating. The app fills it
// from its settings (configure()); until then location services are off.
struct LocationDeviceSettings {
    bool servicesEnabled = false;
    // The permission the device starts with. NotDetermined leaves it to the
    // user's answer to the authorisation prompt.
    LocationAuthorizationStatus authorizationStatus = LocationAuthorizationStatus::NotDetermined;
    // Where the device is; nullopt: no position can be had (no positioning
    // hardware), so every fix fails with LocationUnknown.
    std::optional<LocationCoordinate> position;
};

// The device's question "may this app use your location?", asked when the
// permission is not determined yet. It is handed to the presenter hook
// (LocationService::setPromptPresenter), and a test or the desktop window
// answers it; nothing answers it by itself. Main thread only.
class LocationAuthorizationPrompt {
public:
    enum class Scope { WhenInUse, Always };
    explicit LocationAuthorizationPrompt(Scope scope) : scope_(scope) {}

    Scope scope() const { return scope_; }
    bool isAnswered() const { return answered_; }
    // The user's answer: Denied, AuthorizedWhenInUse or AuthorizedAlways.
    // It is kept in the device's privacy settings (PrivacySettings, across
    // restarts) and holds while the device settings leave the permission
    // undetermined; every location manager hears of it. Only the first
    // answer counts; other statuses are refused (logged).
    void answer(LocationAuthorizationStatus status);

private:
    Scope scope_;
    bool answered_ = false;
};

class LocationManager;

// What a location manager reports, on the main run loop. Every operation
// is optional.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // New fixes, the latest last.
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
        (void)manager, (void)locations;
    }
    virtual void didFailWithError(LocationManager& manager, const LocationError& error) {
        (void)manager, (void)error;
    }
    // The user answered the authorisation prompt.
    virtual void didChangeAuthorization(LocationManager& manager, LocationAuthorizationStatus status) {
        (void)manager, (void)status;
    }
};

// The device's location settings and the authorisation prompt's presenter,
// process-wide. Main thread only.
class LocationService {
public:
    static void configure(const LocationDeviceSettings& settings);
    static LocationDeviceSettings settings();
    static bool locationServicesEnabled();
    // The settings' status; while that is NotDetermined, the answer kept
    // from a prompt (in this process or an earlier one), if any.
    static LocationAuthorizationStatus authorizationStatus();
    // Changes the kept answer as the system settings' switch does;
    // NotDetermined forgets it (the next request asks).
    static void setKeptAuthorizationStatus(LocationAuthorizationStatus status);

    using PromptPresenter = std::function<void(const std::shared_ptr<LocationAuthorizationPrompt>&)>;
    // Who shows the prompt (the desktop window, a test); without one a
    // request stays open and the permission not determined (logged).
    static void setPromptPresenter(PromptPresenter presenter);

    // Back to the unconfigured device: services off, no answer (the kept
    // one forgotten), no presenter.
    static void resetForTesting();
    // The device as a new process has it: unconfigured, no presenter, no
    // open prompt; the kept answer stays.
    static void relaunchForTesting();
};

// One client of the device's location service: it asks for permission and
// starts and stops updates; what it finds goes to its delegate on the main
// run loop. The desktop's position does not move, so one start reports one
// fix (or one failure): Denied when services are off or permission is
// denied or restricted, LocationUnknown when the device has no position.
// While the permission is not determined a start waits for the answer to
// the prompt. Make it with std::make_shared: reports reach it only while it
// is alive. Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    std::weak_ptr<LocationManagerDelegate> delegate;

    static bool locationServicesEnabled() { return LocationService::locationServicesEnabled(); }
    static LocationAuthorizationStatus authorizationStatus() { return LocationService::authorizationStatus(); }

    // Present the prompt when the permission is not determined and no prompt
    // is open; otherwise nothing.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    void startUpdatingLocation();
    void stopUpdatingLocation();
    // There is no compass: nothing to stop.
    void stopUpdatingHeading() {}
    bool isUpdatingLocation() const { return updating_; }

private:
    friend class LocationAuthorizationPrompt;
    // The answer to a prompt: tells the delegate and lets a waiting start go on.
    void authorizationAnswered(LocationAuthorizationStatus status);
    void deliverUpdate();

    bool updating_ = false;
    // A start found the permission not determined.
    bool waitingForAnswer_ = false;
};

} // namespace platform
