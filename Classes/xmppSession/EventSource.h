#pragma once

#include "EventStreamParser.h"
#include "HttpHandlers.h"
#include "HttpResponse.h"
#include "Url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where an event stream stands: a request started or waiting to be made
// again (also after an end that asks for a reconnect), an event stream
// reply arrived, or nothing (an end that asks for none, and disconnect).
enum class EventSourceState { connecting, open, closed };

// What went wrong below HTTP, with or without a reply.
struct EventSourceError {
    platform::HttpError kind = platform::HttpError::Other;
    std::string message;
};

// The interface of a server-sent events client.
class EventSourceProtocol {
public:
    // (id, name, data) of one event.
    using EventHandler = std::function<void(std::optional<std::string> id, std::optional<std::string> event,
                                            std::optional<std::string> data)>;
    using OpenHandler = std::function<void()>;
    // (status, reconnect hint, error): the status when a reply came; the
    // hint always; the error when the connection failed or broke (also in
    // the middle of a reply).
    using CompleteHandler = std::function<void(std::optional<int64_t> statusCode, std::optional<bool> reconnect,
                                               std::optional<EventSourceError> error)>;
    using Headers = std::map<std::string, std::string>;

    virtual ~EventSourceProtocol() = default;

    virtual const Headers& headers() const = 0;
    virtual int64_t retryTime() const = 0;
    virtual const platform::Url& url() const = 0;
    virtual const std::optional<std::string>& lastEventId() const = 0;
    virtual EventSourceState readyState() const = 0;

    virtual void connect(std::optional<std::string> lastEventId = std::nullopt) = 0;
    virtual void disconnect() = 0;
    virtual std::vector<std::string> eventNames() const = 0;
    virtual void setOnOpen(OpenHandler onOpen) = 0;
    virtual void setOnComplete(CompleteHandler onComplete) = 0;
    virtual void setOnMessage(EventHandler onMessage) = 0;
    virtual void addEventListener(const std::string& event, EventHandler handler) = 0;
    virtual void removeEventListener(const std::string& event) = 0;
};

// A client of one server-sent event stream over a long-lived GET request on
// the shared HTTP client. Only a 2xx reply of type text/event-stream opens
// the stream: any other reply is ended at once and nothing of its body is
// read. It reports the opening and the end, with a hint whether to come back
// (yes after any 2xx, a 5xx or a broken connection; no after any other
// status, above all a 4xx, whose request would only be refused again), and
// hands each event with data to the message callback (unnamed events and
// those named "message") and to the listener of its name. The last event id
// and the server's retry time carry over from event to event and from
// request to request. It never reconnects by itself.
//
// Main thread only. Every user callback is posted to the main run loop in
// the order the events were read, holding the client weakly: nothing is
// called once it is gone. The request has no total or idle time-out.
//
// Header fields whose name or value holds CR, LF or NUL are never sent
// (logged without their value). The stream itself can give no such id (an
// "id" ends at the line break, one with NUL is ignored); a caller's may.
class EventSource final : public EventSourceProtocol, public std::enable_shared_from_this<EventSource> {
public:
    static constexpr int64_t kDefaultRetryTime = 3000; // milliseconds

    // The only way to make one (callbacks hold it weakly).
    static std::shared_ptr<EventSource> create(platform::Url url, Headers headers = {});
    ~EventSource() override;
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    const Headers& headers() const override { return headers_; }
    int64_t retryTime() const override { return retryTime_; }
    const platform::Url& url() const override { return url_; }
    const std::optional<std::string>& lastEventId() const override { return lastEventId_; }
    EventSourceState readyState() const override { return readyState_; }

    // Starts a new request with a fresh parser, which carries on from the
    // last event id so far ("Last-Event-Id" goes out only when an id is
    // given). A request still running is cancelled first, without a report.
    void connect(std::optional<std::string> lastEventId = std::nullopt) override;
    // Closed; the request is cancelled and reports nothing more.
    void disconnect() override;
    std::vector<std::string> eventNames() const override;
    void setOnOpen(OpenHandler onOpen) override { onOpenCallback_ = std::move(onOpen); }
    void setOnComplete(CompleteHandler onComplete) override { onComplete_ = std::move(onComplete); }
    void setOnMessage(EventHandler onMessage) override { onMessageCallback_ = std::move(onMessage); }
    void addEventListener(const std::string& event, EventHandler handler) override;
    void removeEventListener(const std::string& event) override;

    // The parser of the current request (none before the first connect).
    const EventStreamParser* eventStreamParser() const { return eventStreamParser_.get(); }

private:
    struct Passkey {};

public:
    EventSource(Passkey, platform::Url url, Headers headers);

private:
    void didReceiveResponse(const platform::HttpResponse& response);
    void didReceiveData(std::string_view chunk);
    void didComplete(const platform::HttpResponse& response);
    void reportEnd(std::optional<int64_t> status, std::optional<EventSourceError> error);
    void reportDrops();
    void deliver(const Event& event);
    void onMain(std::function<void(EventSource&)> task);

    platform::Url url_;
    std::optional<std::string> lastEventId_;
    int64_t retryTime_ = kDefaultRetryTime;
    Headers headers_;
    EventSourceState readyState_ = EventSourceState::closed;
    OpenHandler onOpenCallback_;
    CompleteHandler onComplete_;
    EventHandler onMessageCallback_;
    std::map<std::string, EventHandler> eventListeners_;
    std::unique_ptr<EventStreamParser> eventStreamParser_;
    platform::HttpRequestId request_ = 0;
};
