#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {

// Told the outcome of registerForRemoteNotifications().
class PushRegistrationDelegate {
public:
    virtual ~PushRegistrationDelegate() = default;
    // The device token the push service issued to this install: raw bytes
    // (32 of them from the local stack); the same for every registration
    // of the install until the service forgets it.
    virtual void didRegisterForRemoteNotifications(const std::string& deviceToken) = 0;
    // Why no token came: the service's address is not set, it could not be
    // reached, or it refused.
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) = 0;
};

// How a payload reaches the app.
enum class PushDelivery {
    // Arrived while the app runs.
    Received,
    // The person clicked its notification.
    Tapped,
    // Arrived while no process of the app was receiving; handed over when
    // the app connects again, as the payload the app was launched for.
    Launch,
};

// The app's push handling (its shell implements it): every payload as it
// arrives, and again when its notification is clicked.
class PushHandler {
public:
    virtual ~PushHandler() = default;
    virtual void didReceiveRemoteNotification(const nlohmann::json& payload, PushDelivery delivery) = 0;
};

// The push service client as the app sees it.
//
// Registration asks the push service (the local server stack plays it:
// POST <service>register with the install's identifier and the bundle id)
// for the install's device token, which the app hands to its API server.
// From then on, while the process runs, the client holds a long-lived
// stream of the service (GET <service>stream?token=...): each payload on
// it is shown as a desktop notification (its "aps" "alert": title and
// body) and handed to the push handler, and handed again as tapped when
// the person clicks the notification. Payloads that found no stream open
// were kept by the service and come first on the next stream, as launch
// payloads. A dropped stream is opened again after 1, 2, 4 ... up to 30
// seconds of the run loop's clock; a stream the service no longer knows
// the token of (404) leads to a new registration.
//
// The channel id is what the app registers with its server after each
// login: made once per install (a random hexadecimal id) and kept in the
// app's private folder, so it stays the same across launches.
//
// Main thread only.
class PushService {
public:
    static PushService& shared();

    // The install's channel id; made and kept on first use. An id that
    // cannot be kept still holds for this process.
    static std::string channelId();

    // The push service's address, ending in "/" (the app's setting
    // "pushServiceUrl"); empty: none, registrations fail.
    void setServiceUrl(std::string url);
    const std::string& serviceUrl() const;

    void setRegistrationDelegate(std::weak_ptr<PushRegistrationDelegate> delegate);
    void setHandler(std::weak_ptr<PushHandler> handler);

    // Asks for the device token; the delegate is told the token or the
    // failure, never inside this call. On success payloads are received.
    void registerForRemoteNotifications();
    // Stops receiving and forgets the token (the service keeps payloads
    // for it until a stream takes them).
    void unregisterForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;
    // Whether the stream of payloads is open now.
    bool isReceiving() const;

    // Stops everything, forgets the token, the address, the delegate, the
    // handler and the channel id held in memory (the kept file stays).
    static void resetForTesting();

    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

private:
    PushService();
    ~PushService();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
