#include "EventSource.h"

#include "HttpClient.h"
#include "HttpRequest.h"
#include "Log.h"
#include "RunLoop.h"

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
    handlers.onResponse = [weak](const platform::HttpResponse&) {
        if (auto self = weak.lock()) self->didReceiveResponse();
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

void EventSource::didReceiveResponse() {
    // Whatever the status or content type: the end reports the status.
    readyState_ = EventSourceState::open;
    onMain([](EventSource& self) {
        if (self.onOpenCallback_) self.onOpenCallback_();
    });
}

void EventSource::didReceiveData(std::string_view chunk) {
    if (readyState_ != EventSourceState::open || !eventStreamParser_) return;
    const std::vector<Event> events = eventStreamParser_->append(chunk);
    reportDrops();
    for (const auto& event : events) deliver(event);
}

void EventSource::reportDrops() {
    const auto drops = eventStreamParser_->takeDrops();
    if (drops.oversized > 0)
        ZPLOG_WARN("event stream: {} event(s) longer than {} bytes dropped", drops.oversized,
                   eventStreamParser_->maxEventBytes());
    if (drops.invalidUtf8 > 0) ZPLOG_WARN("event stream: {} event(s) not in UTF-8 dropped", drops.invalidUtf8);
}

void EventSource::deliver(const Event& event) {
    lastEventId_ = event.id;
    retryTime_ = event.retryTime().value_or(kDefaultRetryTime);
    if (event.isRetryOnly()) return;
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
    if (!response.hasStatus()) {
        EventSourceError error{response.error, response.errorMessage};
        onMain([error](EventSource& self) {
            if (self.onComplete_) self.onComplete_(std::nullopt, std::nullopt, error);
        });
        return;
    }
    // Any 2xx but 200 asks for a reconnect; a transport error after the
    // reply began is not reported.
    const int64_t status = response.status;
    const bool reconnect = status > 200 && status < 300;
    onMain([status, reconnect](EventSource& self) {
        if (self.onComplete_) self.onComplete_(status, reconnect, std::nullopt);
    });
}
