#pragma once

#include "EventSource.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The session's message feed over server-sent events: a second channel,
// beside XMPP, on which the API server pushes messages. It makes the feed's
// EventSource (the address with the user's token, the app's bearer header),
// logs the stream's life (never a message's contents), comes back when the
// stream's end asks for it, and hands every message event to one callback.
// A second request tells the server to switch the feed off; that one never
// comes back.
//
// Coming back: after a stream that ends (any 2xx, 204 included), a 5xx or a
// broken connection, never after a 4xx (nor any other status, which would
// only be answered the same way again). The wait is the server's retry time
// (3 s until it sends one) after a stream that had opened and after the
// first end without one; each further end in a row without an open stream
// doubles it, from at least one second, up to 64 times and to 5 minutes (or
// the retry time itself when that is longer), so that a server in trouble
// is not hammered. A stream that opens brings the wait back to the retry
// time.
//
// Addresses: host + "/messages/feed?device=tolmar&token=" + token, and
// host + "/messages/feed/off?device=tolmar&token=" + token; the token is
// written as a query value (percent-encoded), so it can never add fields.
// The bearer token is the build setting "eventFeedBearerToken" (default
// "plain-skel-label"). Neither token is ever logged.
//
// Main thread only. Make it with create(): the stream callbacks hold it
// weakly and do nothing once it is gone.
class QVL_EventSource : public std::enable_shared_from_this<QVL_EventSource> {
public:
    using MessageCallback = EventSourceProtocol::EventHandler;

    static constexpr const char* kFeedPath = "/messages/feed?device=tolmar&token=";
    static constexpr const char* kSwitchOffPath = "/messages/feed/off?device=tolmar&token=";
    static constexpr const char* kBearerSettingKey = "eventFeedBearerToken";
    static constexpr const char* kDefaultBearerToken = "plain-skel-label";
    static constexpr const char* kUserConnectedEvent = "user-connected";
    static constexpr int64_t kMinBackoffBase = 1000;   // milliseconds
    static constexpr int64_t kMaxBackoff = 300 * 1000; // milliseconds
    static constexpr unsigned kMaxBackoffDoublings = 6; // 64 times

    // Seconds to wait before coming back, for the server's retry time and
    // the number of ends in a row without an open stream.
    static double reconnectDelay(int64_t retryTime, unsigned failures);

    // No callback, no event source.
    static std::shared_ptr<QVL_EventSource> create();
    ~QVL_EventSource();
    QVL_EventSource(const QVL_EventSource&) = delete;
    QVL_EventSource& operator=(const QVL_EventSource&) = delete;

    // Makes the feed's event source in place of the current one; does not
    // connect. An address that is no valid URL changes nothing.
    void creatEventSourceWithHostUid(const std::string& host, const std::string& token);
    // Makes the switch-off request's event source in place of the current
    // one; it never reconnects. Does not connect either.
    void closeEventSourceWithHostToken(const std::string& host, const std::string& token);
    void onMessage(MessageCallback callback) { onMessageCallback_ = std::move(callback); }

    // Opens the current event source (never with a last event id); nothing
    // without one. A reconnect that is waiting is dropped: this is it. The
    // sender is ignored.
    void connect(const void* sender = nullptr);
    // Closes the current event source and drops a reconnect that is waiting
    // for its time.
    void disconnect(const void* sender = nullptr);

    const MessageCallback& onMessageCallback() const { return onMessageCallback_; }
    void setOnMessageCallback(MessageCallback callback) { onMessageCallback_ = std::move(callback); }
    const std::shared_ptr<EventSource>& eventSource() const { return eventSource_; }
    // Replacing the event source drops a reconnect that is waiting.
    void setEventSource(std::shared_ptr<EventSource> eventSource);

    // The bearer token of the feed's "Authorization" header.
    static std::string bearerToken();

private:
    struct Passkey {};

public:
    explicit QVL_EventSource(Passkey) {}

private:
    enum class Kind { feed, switchOff };
    void makeEventSource(Kind kind, const std::string& host, const std::string& token);
    void streamOpened(const EventSource* source);
    void streamEnded(const EventSource* ended, bool reconnect);

    MessageCallback onMessageCallback_;
    std::shared_ptr<EventSource> eventSource_;
    platform::TimerToken reconnectTimer_;
    // The current request has opened its stream.
    bool opened_ = false;
    // Requests in a row that ended without opening a stream.
    unsigned failures_ = 0;
};
