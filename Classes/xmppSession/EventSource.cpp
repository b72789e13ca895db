#include "EventSource.h"

#include "HttpClient.h"
#include "HttpRequest.h"
#include "Log.h"
#include "RunLoop.h"
#include "TextUtf8.h"

#include <string_view>

namespace {

constexpr const char* kMessageEvent = "message";

bool isSafeHeaderText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isSafeHeaderName(std::string_view name) {
    return !name.empty() && isSafeHeaderText(name) && name.find(':') == std::string_view::npos;
}

// Sets one field unless it could split the request's header block.
void setHeader(platform::HttpHeaders& headers, const std::string& name, const std::string& value) {
    if (!isSafeHeaderName(name) || !isSafeHeaderText(value)) {
        ZPLOG_WARN("event stream: header field {} left out: it holds a line break or NUL",
                   isSafeHeaderName(name) ? name : std::string("(unprintable name)"));
        return;
    }
    headers.set(name, value);
}

// "text/event-stream", in any case, with or without parameters.
bool isEventStreamType(std::string_view contentType) {
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    return platform::asciiLowercase(type) == "text/event-stream";
}

// A server's content type as the log may show it: short and printable.
std::string shownType(std::string_view contentType) {
    if (contentType.empty()) return "(none)";
    std::string out;
    for (char c : contentType.substr(0, 80)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

// Worth coming back after: any 2xx (the stream ended or had nothing yet)
// and a 5xx (the server's trouble, likely passing). Any other status would
// only be answered the same way again.
bool asksForReconnect(int64_t status) { return (status >= 200 && status < 300) || (status >= 500 && status < 600); }

} // namespace

std::shared_ptr<EventSource> EventSource::create(platform::Url url, Headers headers) {
    return std::make_shared<EventSource>(Passkey{}, std::move(url), std::move(headers));
}

EventSource::EventSource(Passkey, platform::Url url, Headers headers)
    : url_(std::move(url)), headers_(std::move(headers)) {}

EventSource::~EventSource() {
    if (request_ != 0) platform::HttpClient::shared().cancel(request_);
}

void EventSource::connect(std::optional<std::string> lastEventId) {
    if (request_ != 0) platform::HttpClient::shared().cancel(request_);
    request_ = 0;
    eventStreamParser_ = std::make_unique<EventStreamParser>();
    eventStreamParser_->setLastEventId(lastEventId_);
    readyState_ = EventSourceState::connecting;

    platform::HttpRequest request = platform::HttpRequest::stream(url_.string());
    for (const auto& [name, value] : headers_) setHeader(request.headers, name, value);
    if (lastEventId) setHeader(request.headers, "Last-Event-Id", *lastEventId);
    request.headers.set("Accept", "text/event-stream");
    request.headers.set("Cache-Control", "no-cache");
    // A feed may stay quiet for as long as it likes: no time-out of ours
    // (libcurl's own connect limit still ends a connection that never comes).
    request.timeout = 0;
    request.connectTimeout = 0;
    request.owner = this;

    std::weak_ptr<EventSource> weak = weak_from_this();
    platform::HttpHandlers handlers;
    handlers.onResponse = [weak](const platform::HttpResponse& response) {
        if (auto self = weak.lock()) self->didReceiveResponse(response);
    };
    handlers.onData = [weak](std::string_view chunk) {
        if (auto self = weak.lock()) self->didReceiveData(chunk);
    };
    handlers.onComplete = [weak](const platform::HttpResponse& response) {
        if (auto self = weak.lock()) self->didComplete(response);
    };
    request_ = platform::HttpClient::shared().start(std::move(request), std::move(handlers));
}

void EventSource::disconnect() {
    readyState_ = EventSourceState::closed;
    if (request_ != 0) platform::HttpClient::shared().cancel(request_);
    request_ = 0;
}

std::vector<std::string> EventSource::eventNames() const {
    std::vector<std::string> names;
    names.reserve(eventListeners_.size());
    for (const auto& entry : eventListeners_) names.push_back(entry.first);
    return names;
}

void EventSource::addEventListener(const std::string& event, EventHandler handler) {
    eventListeners_[event] = std::move(handler);
}

void EventSource::removeEventListener(const std::string& event) { eventListeners_.erase(event); }

void EventSource::onMain(std::function<void(EventSource&)> task) {
    std::weak_ptr<EventSource> weak = weak_from_this();
    platform::RunLoop::main().post([weak, task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

void EventSource::didReceiveResponse(const platform::HttpResponse& response) {
    if (platform::HttpResponse::isSuccessStatus(response.status) && isEventStreamType(response.contentType())) {
        readyState_ = EventSourceState::open;
        onMain([](EventSource& self) {
            if (self.onOpenCallback_) self.onOpenCallback_();
        });
        return;
    }
    // An error page, a JSON answer, a proxy's notice: none of it is an
    // event, however it is laid out. The request ends here, its body unread.
    ZPLOG_WARN("event stream: reply {} of type {} is no event stream; its body is not read", response.status,
               shownType(response.contentType()));
    platform::HttpClient::shared().cancel(request_);
    request_ = 0;
    reportEnd(response.status, std::nullopt);
}

void EventSource::didReceiveData(std::string_view chunk) {
    if (readyState_ != EventSourceState::open || !eventStreamParser_) return;
    const std::vector<Event> events = eventStreamParser_->append(chunk);
    reportDrops();
    // A "retry" line takes effect when it is read, also inside an event
    // that the stream never ends.
    if (const auto retry = eventStreamParser_->reconnectionTime()) retryTime_ = *retry;
    for (const auto& event : events) deliver(event);
}

void EventSource::reportDrops() {
    const auto drops = eventStreamParser_->takeDrops();
    if (drops.oversized > 0)
        ZPLOG_WARN("event stream: {} event(s) longer than {} bytes dropped", drops.oversized,
                   eventStreamParser_->maxEventBytes());
    if (drops.repairedUtf8 > 0)
        ZPLOG_WARN("event stream: {} line(s) not in UTF-8 read with replacement characters", drops.repairedUtf8);
}

void EventSource::deliver(const Event& event) {
    lastEventId_ = event.id;
    if (!event.data) return; // only an id or a retry time: nothing to dispatch
    if (!event.event || *event.event == kMessageEvent) {
        onMain([event](EventSource& self) {
            if (self.onMessageCallback_) self.onMessageCallback_(event.id, std::string(kMessageEvent), event.data);
        });
    }
    if (!event.event) return;
    auto listener = eventListeners_.find(*event.event);
    if (listener != eventListeners_.end() && listener->second) {
        onMain([event, handler = listener->second](EventSource&) { handler(event.id, event.event, event.data); });
    }
}

void EventSource::didComplete(const platform::HttpResponse& response) {
    request_ = 0;
    std::optional<EventSourceError> error;
    if (response.error != platform::HttpError::None) error = EventSourceError{response.error, response.errorMessage};
    reportEnd(response.hasStatus() ? std::optional<int64_t>(response.status) : std::nullopt, std::move(error));
}

void EventSource::reportEnd(std::optional<int64_t> status, std::optional<EventSourceError> error) {
    // Without a status the connection failed or never came: worth another
    // try, like a stream that broke.
    const bool reconnect = status ? asksForReconnect(*status) : true;
    readyState_ = reconnect ? EventSourceState::connecting : EventSourceState::closed;
    onMain([status, reconnect, error = std::move(error)](EventSource& self) {
        if (self.onComplete_) self.onComplete_(status, reconnect, error);
    });
}
