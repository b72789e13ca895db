#pragma once

#include "XmlElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One XMPP client stream over libstrophe, driven by the main run loop.
//
// TLS is required and stream management is off. The server certificate must
// name the host connected to (or one of `peerNameExceptions`) and chain to a
// trusted authority; a certificate that names only the JID's domain is not
// enough when the host differs.
//
// After an unintended disconnect the stream reconnects on the reconnect
// schedule (delays in seconds on the run loop's clock; the last one repeats),
// except after AuthenticationFailed and Conflict. disconnect() stops it.
//
// Every callback runs on the main run loop, never inside a call made on the
// stream, and none runs once the stream is destroyed. Incoming stanzas are
// handed out as independent elements that may outlive the stream.
class XmppStream {
public:
    enum class State { Disconnected, Connecting, Connected };

    enum class DisconnectReason {
        Requested,
        ConnectionRefused,
        Timeout,
        AuthenticationFailed,
        Conflict,
        StreamError, // message holds the condition
        TlsFailed,
        Other,
    };

    struct Config {
        std::string host;
        int port = 5222;
        std::string domain;
        std::string jid; // full JID, resource included
        std::string password;
        std::string caFile; // empty: the system's trust store
        // Names besides `host` a server certificate may carry.
        std::vector<std::string> peerNameExceptions;
        // From connect() to an authenticated stream.
        double connectTimeout = 10.0;
        std::vector<double> reconnectDelays = {0.0, 3.0};
        double pingInterval = 0.0;     // 0: no keep-alive ping
        double pingReplyTimeout = 0.0; // 0: the ping interval
    };

    using IqCallback = std::function<void(std::optional<XmlElement> reply)>;

    explicit XmppStream(Config config);
    ~XmppStream();
    XmppStream(const XmppStream&) = delete;
    XmppStream& operator=(const XmppStream&) = delete;

    const Config& config() const;

    // Starts a connection attempt (no-op unless Disconnected); cancels a
    // pending reconnect and resets the schedule.
    void connect();
    // Closes the stream, or abandons the attempt, and stops reconnecting.
    // onDisconnected(Requested) follows unless already Disconnected.
    void disconnect();

    State state() const;
    bool isConnected() const { return state() == State::Connected; }
    // Connection attempts started so far (connect() and reconnects).
    int attemptCount() const;
    // True while a reconnect is scheduled.
    bool reconnectPending() const;

    // Sends a stanza; false when not connected.
    bool send(const XmlElement& stanza);
    // Sends an IQ request. Without an id one is made up (and returned) unless
    // `matchReply` is false: then the IQ goes out with no id and the callback
    // (if any) gets nullopt at the time-out. The callback gets the result or
    // error IQ, or nullopt at the time-out or on disconnect. Returns the id
    // ("" when not connected: the callback then gets nullopt soon after).
    std::string sendIq(XmlElement iq, double timeout, IqCallback callback,
                       bool matchReply = true);

    // Holds what arrives: nothing is delivered until the hold ends, and then
    // everything that arrived meanwhile is delivered as one batch. For tests
    // that need several stanzas handed over together.
    void holdDelivery(bool held);
    // Stanzas and replies arrived and not yet delivered.
    std::size_t undeliveredCount() const;

    std::function<void()> onConnected;
    std::function<void(DisconnectReason reason, const std::string& message)> onDisconnected;
    std::function<void(const XmlElement&)> onMessage;
    std::function<void(const XmlElement&)> onPresence;
    // IQs that are not replies to sendIq().
    std::function<void(const XmlElement&)> onIq;
    // Round-trip time in seconds (real time).
    std::function<void(double rtt)> onPingReply;
    std::function<void()> onPingTimeout;
    // Around each batch: what one read of the socket handed over (every
    // stanza and IQ reply that arrived before the run loop came round to
    // them), delivered in order between the two calls. The end is called even
    // when a callback of the batch destroyed the stream.
    std::function<void()> onDeliveryBegin;
    std::function<void()> onDeliveryEnd;

    static const char* reasonName(DisconnectReason reason);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
