/*
 * Builds the event source for the feed or its switch-off request and decides when an ended feed is
 * tried again. makeEventSource wires the handlers and installs the source through setEventSource;
 * connect() then opens it. After that the handlers drive the state: an opening reaches
 * streamOpened, an end reaches streamEnded, which may arm reconnectTimer_ to connect the same
 * source again. opened_ and failures_ carry the outcome of earlier tries into reconnectDelay.
 */
#include "QVL_EventSource.h"

#include "BuildSettings.h"
#include "Log.h"
#include "PercentEncoding.h"

#include <algorithm>

namespace {

std::string shown(const std::optional<std::string>& text) { return text ? *text : std::string("(none)"); }

// Message contents stay out of the log: only their size is written.
std::string shownSize(const std::optional<std::string>& data) {
    return data ? std::to_string(data->size()) + " bytes" : std::string("(none)");
}

std::string shown(const std::optional<int64_t>& status) { return status ? std::to_string(*status) : "(none)"; }

std::string shown(const std::optional<bool>& flag) { return flag ? (*flag ? "YES" : "NO") : "(none)"; }

std::string shown(const std::optional<EventSourceError>& error) {
    if (!error) return "(none)";
    return std::string(platform::httpErrorName(error->kind)) + " " + error->message;
}

} // namespace

std::shared_ptr<QVL_EventSource> QVL_EventSource::create() { return std::make_shared<QVL_EventSource>(Passkey{}); }

QVL_EventSource::~QVL_EventSource() = default;

std::string QVL_EventSource::bearerToken() {
    std::string token = BuildSettings::shared().string(kBearerSettingKey);
    return token.empty() ? std::string(kDefaultBearerToken) : token;
}

void QVL_EventSource::creatEventSourceWithHostUid(const std::string& host, const std::string& token) {
    ZPLOG_INFO("event feed: created");
    makeEventSource(Kind::feed, host, token);
}

void QVL_EventSource::closeEventSourceWithHostToken(const std::string& host, const std::string& token) {
    ZPLOG_INFO("event feed: switching the feed off");
    makeEventSource(Kind::switchOff, host, token);
}

void QVL_EventSource::makeEventSource(Kind kind, const std::string& host, const std::string& token) {
    const bool feed = kind == Kind::feed;
    const std::string bearer = bearerToken();
    platform::registerSecret(token);
    platform::registerSecret(bearer);
    auto url = platform::Url::parse(host + (feed ? kFeedPath : kSwitchOffPath) +
                                    platform::PercentEncoding::encode(token));
    if (!url) {
        ZPLOG_WARN("event feed: the feed address is no valid URL; the event source stays as it was");
        return;
    }
    auto source = EventSource::create(std::move(*url), {{"Authorization", "Bearer " + bearer}});
    std::weak_ptr<QVL_EventSource> weak = weak_from_this();
    // Serves only as an identity to compare with eventSource_ and is never dereferenced. Capturing
    // the shared pointer in the source's own handlers would make the source keep itself alive.
    const EventSource* made = source.get();

    source->setOnOpen([weak, feed, made] {
        auto self = weak.lock();
        if (!self) return;
        ZPLOG_INFO(feed ? "event feed: open" : "event feed: switch-off open");
        if (feed) self->streamOpened(made);
    });
    source->setOnComplete([weak, feed, made](std::optional<int64_t> status, std::optional<bool> reconnect,
                                             std::optional<EventSourceError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Returning before streamEnded means that no timer is armed for a switch-off, whatever
        // reconnect says.
        if (!feed) {
            ZPLOG_INFO("event feed: switch-off ended: status {} reconnect:{} error:{}", shown(status), shown(reconnect),
                       shown(error));
            return;
        }
        ZPLOG_INFO("event feed: ended: statusCode:{}, reconnect:{} error:{}", shown(status), shown(reconnect),
                   shown(error));
        self->streamEnded(made, reconnect.value_or(false));
    });
    source->setOnMessage([weak, feed](std::optional<std::string> id, std::optional<std::string> event,
                                      std::optional<std::string> data) {
        auto self = weak.lock();
        if (!self) return;
        if (feed) ZPLOG_INFO("event feed: message id:{} event:{} data:{}", shown(id), shown(event), shownSize(data));
        // Calls a copy, so a callback that replaces onMessageCallback_ while it runs does not
        // destroy itself. Messages of a switch-off source get here too; feed gates only the log
        // line.
        if (auto callback = self->onMessageCallback_) callback(std::move(id), std::move(event), std::move(data));
    });
    source->addEventListener(kUserConnectedEvent, [weak, feed](std::optional<std::string> id,
                                                               std::optional<std::string> event,
                                                               std::optional<std::string> data) {
        if (weak.expired() || !feed) return;
        ZPLOG_INFO("event feed: user connected id:{} event:{} data:{}", shown(id), shown(event), shownSize(data));
    });
    setEventSource(std::move(source));
}

void QVL_EventSource::setEventSource(std::shared_ptr<EventSource> eventSource) {
    reconnectTimer_.reset();
    eventSource_ = std::move(eventSource);
    opened_ = false;
    failures_ = 0;
}

// With a retry time of 3000 ms, 0 and 1 failures both give 3 s, 2 give 6 s and 7 give 192 s. At
// 10000 ms, 7 failures would give 640 s and are cut to 300 s, while a retry time of 400000 ms
// gives 400 s for any count.
double QVL_EventSource::reconnectDelay(int64_t retryTime, unsigned failures) {
    // In doubles: a server may ask for any retry time that fits 64 bits.
    const double retry = static_cast<double>(std::max<int64_t>(retryTime, 0));
    if (failures == 0) return retry / 1000.0;
    // failures is at least 1 here, so the subtraction cannot wrap, and the cap keeps the shift at
    // 6 or less.
    const double factor = static_cast<double>(1u << std::min(failures - 1, kMaxBackoffDoublings));
    const double grown = std::max(retry, static_cast<double>(kMinBackoffBase)) * factor;
    return std::min(grown, std::max(retry, static_cast<double>(kMaxBackoff))) / 1000.0;
}

void QVL_EventSource::streamOpened(const EventSource* source) {
    // A replaced source may still report its opening, which must not clear the count of the
    // current one.
    if (eventSource_.get() != source) return;
    opened_ = true;
    failures_ = 0;
}

void QVL_EventSource::streamEnded(const EventSource* ended, bool reconnect) {
    // Only the current source comes back; a replaced one stays down.
    if (!eventSource_ || eventSource_.get() != ended) return;
    // Stops at 7, where the factor has reached 64. An end after an open stream leaves the 0 set by
    // streamOpened, so the plain retry time applies.
    if (!opened_ && failures_ < kMaxBackoffDoublings + 1) ++failures_;
    // The timer connects the source directly, not through connect(), so without this the next
    // failed try would not be counted.
    opened_ = false;
    if (!reconnect) return;
    const double delay = reconnectDelay(eventSource_->retryTime(), failures_);
    ZPLOG_INFO("event feed: next try in {:.1f} s", delay);
    std::weak_ptr<QVL_EventSource> weak = weak_from_this();
    reconnectTimer_ = platform::RunLoop::main().postAfter(delay, [weak] {
        auto self = weak.lock();
        if (self && self->eventSource_) self->eventSource_->connect();
    });
}

void QVL_EventSource::connect(const void*) {
    reconnectTimer_.reset();
    // failures_ is kept, so a connect by hand does not shorten the wait after the next failure.
    opened_ = false;
    if (eventSource_) eventSource_->connect();
}

void QVL_EventSource::disconnect(const void*) {
    reconnectTimer_.reset();
    if (eventSource_) eventSource_->disconnect();
}
