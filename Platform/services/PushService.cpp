/*
 * Registers the app with a push service over HTTP and then listens on a long-lived stream for its
 * events. A registration yields a token, the token opens the stream, and each complete line of the
 * stream is parsed, shown as a desktop notification when it carries an alert, and handed to the
 * handler. A stream that ends is opened again after a growing delay, or leads to a new
 * registration when the service no longer knows the token. Separately, a channel id is kept in a
 * file across launches.
 */
#include "PushService.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "DesktopNotifications.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "Hex.h"
#include "HttpClient.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "RunLoop.h"
#include "Uuid.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

constexpr const char* kChannelIdFile = "pushChannelId";
// Seconds before a dropped stream is opened again: doubled after each
// failure up to the last.
constexpr double kFirstReconnectDelay = 1.0;
constexpr double kLongestReconnectDelay = 30.0;
constexpr double kRegistrationTimeout = 30.0;

// The id once read or made in this process; empty until channelId() is first called, and again
// after a reset.
std::optional<std::string>& heldId() {
    static std::optional<std::string> id;
    return id;
}

// Guards against a damaged or foreign file: only 1 to 64 lower-case hexadecimal digits pass, so
// even a trailing newline makes channelId() replace the id.
bool isHexId(const std::string& text) {
    return !text.empty() && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// What the notification of a payload says: its "aps" "alert", a text or
// {"title", "body"}; nullopt for a payload without one (nothing shown).
std::optional<DesktopNotification> notificationOf(const nlohmann::json& payload) {
    const auto aps = payload.find("aps");
    if (aps == payload.end() || !aps->is_object()) return std::nullopt;
    const auto alert = aps->find("alert");
    if (alert == aps->end()) return std::nullopt;
    DesktopNotification n;
    if (alert->is_string()) {
        n.body = alert->get<std::string>();
    } else if (alert->is_object()) {
        n.summary = alert->value("title", std::string());
        n.body = alert->value("body", std::string());
    }
    if (n.summary.empty() && n.body.empty()) return std::nullopt;
    // An alert with only a body still needs a heading, so the app's name takes its place.
    if (n.summary.empty()) n.summary = AppInfo::displayName();
    return n;
}

} // namespace

struct PushService::Impl {
    std::string serviceUrl;
    std::weak_ptr<PushRegistrationDelegate> delegate;
    std::weak_ptr<PushHandler> handler;
    // The device token as hexadecimal text; empty while not registered.
    std::string token;
    // Zero means that no request is running, here and for the stream.
    HttpRequestId registration = 0;
    HttpRequestId stream = 0;
    bool receiving = false;
    // Bytes of the stream not yet ended by a newline; a chunk may stop in the middle of an event.
    std::string pending;
    int failedConnects = 0;
    TimerToken reconnect;
    // Tells tasks posted before a reset apart.
    uint64_t generation = 0;

    // The delegate is held weakly, so one that has gone is simply not told.
    void fail(std::string error) {
        ZPLOG_WARN("push: no device token ({})", error);
        if (auto d = delegate.lock()) d->didFailToRegisterForRemoteNotifications(error);
    }

    void startRegistration() {
        // A repeated call replaces the registration under way, so at most one reply can arrive.
        if (registration) HttpClient::shared().cancel(registration);
        registration = 0;
        if (serviceUrl.empty()) {
            // The failure is posted, so the delegate hears of it after the caller has returned, as
            // with a real request. The generation check drops it when a reset came in between.
            const uint64_t g = generation;
            RunLoop::main().post([this, g] {
                if (g == generation) fail("no push service address is set");
            });
            return;
        }
        HttpRequest request = HttpRequest::postForm(
            serviceUrl + "register",
            {{"installId", DeviceInfo::installIdentifier()}, {"appId", AppInfo::bundleIdentifier()}});
        request.timeout = kRegistrationTimeout;
        // The owner lets cancelAll() find every request of this object; the handlers capture this
        // and rely on it.
        request.owner = this;
        registration = HttpClient::shared().start(std::move(request), [this](const HttpResponse& r) {
            registration = 0;
            registered(r);
        });
    }

    void registered(const HttpResponse& r) {
        if (r.error != HttpError::None)
            return fail(std::string("the push service cannot be reached: ") + httpErrorName(r.error));
        // Parsing without exceptions turns malformed text into a discarded value, which is no
        // object, so it ends as an empty token and is refused below.
        const auto reply = nlohmann::json::parse(r.body, nullptr, false);
        const auto text = reply.is_object() ? reply.value("token", std::string()) : std::string();
        const auto bytes = hexDecode(text);
        if (!r.isSuccess() || !bytes || bytes->empty())
            return fail("the push service refused the registration (HTTP " + std::to_string(r.status) + ")");
        const std::string deviceToken(bytes->begin(), bytes->end());
        // Encoding the decoded bytes again gives one spelling, so a token that differs only in
        // letter case does not restart the stream.
        const std::string hex = hexEncode(deviceToken);
        // A running stream for the same token is left alone. While a reconnect is being waited
        // for, stream is 0, so registering again opens it at once.
        if (hex != token || !stream) {
            token = hex;
            failedConnects = 0;
            openStream();
        }
        if (auto d = delegate.lock()) d->didRegisterForRemoteNotifications(deviceToken);
    }

    // Also drops the reconnect timer, without which a stopped stream would come back, and any
    // half-received line, which must not be joined to the next stream's data.
    void stopStream() {
        reconnect.reset();
        if (stream) HttpClient::shared().cancel(stream);
        stream = 0;
        receiving = false;
        pending.clear();
    }

    void openStream() {
        stopStream();
        HttpRequest request = HttpRequest::stream(serviceUrl + "stream?" +
                                                  PercentEncoding::encodeForm({{"token", token}}));
        request.owner = this;
        HttpHandlers handlers;
        handlers.onResponse = [this](const HttpResponse& r) {
            // Only a 200 reply carries events; the body of any other status is ignored by onData.
            // Success also brings the next delay back to its shortest.
            receiving = r.status == 200;
            if (receiving) failedConnects = 0;
        };
        handlers.onData = [this](std::string_view chunk) {
            if (!receiving) return;
            pending.append(chunk);
            take();
        };
        handlers.onComplete = [this](const HttpResponse& r) {
            stream = 0;
            receiving = false;
            pending.clear();
            // Retrying with an unknown token would fail each time, so it is dropped and a new one
            // is requested instead.
            if (r.status == 404) {
                ZPLOG_INFO("push: the service does not know the device token; registering again");
                token.clear();
                startRegistration();
                return;
            }
            // Doubles once for each earlier failure: 1, 2, 4, 8 and 16 s, then 32 cut to 30, where
            // it stays. The loop stops at the limit, so a high count costs nothing.
            double delay = kFirstReconnectDelay;
            for (int i = 0; i < failedConnects && delay < kLongestReconnectDelay; ++i) delay *= 2;
            delay = std::min(delay, kLongestReconnectDelay);
            ++failedConnects;
            ZPLOG_INFO("push: the stream ended ({}, HTTP {}); again in {} s", httpErrorName(r.error), r.status, delay);
            reconnect = RunLoop::main().postAfter(delay, [this] { openStream(); });
        };
        stream = HttpClient::shared().start(std::move(request), std::move(handlers));
    }

    // One event a line: {"kind": "push" | "launch", "payload": {...}}; empty
    // lines keep the stream alive.
    void take() {
        // Takes complete lines only and leaves the rest in pending for the next chunk. Each line
        // is removed before it is handled, and pending is searched afresh each time, so a handler
        // that stops the stream also ends this loop.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.find_first_not_of(" \r\t") == std::string::npos) continue;
            const auto event = nlohmann::json::parse(line, nullptr, false);
            const auto payload = event.is_object() ? event.find("payload") : event.end();
            if (!event.is_object() || payload == event.end() || !payload->is_object()) {
                ZPLOG_WARN("push: an event of the stream is not a payload; skipped");
                continue;
            }
            deliver(*payload, event.value("kind", std::string()) == "launch" ? PushDelivery::Launch
                                                                            : PushDelivery::Received);
        }
    }

    // The handler gets the payload at once, whether or not a notification is shown, and a second
    // time as Tapped if the person taps it. It must therefore expect the same payload twice.
    void deliver(const nlohmann::json& payload, PushDelivery delivery) {
        if (auto n = notificationOf(payload)) {
            // A notification can outlive a reset; a tap on one from an earlier generation is
            // ignored.
            const uint64_t g = generation;
            DesktopNotifications::shared().show(*n, [this, g, payload] {
                if (g == generation) handOver(payload, PushDelivery::Tapped);
            });
        }
        handOver(payload, delivery);
    }

    void handOver(const nlohmann::json& payload, PushDelivery delivery) {
        if (auto h = handler.lock()) h->didReceiveRemoteNotification(payload, delivery);
    }

    void reset() {
        // Raised first, so that tasks and notification taps from before the reset no longer match.
        ++generation;
        HttpClient::shared().cancelAll(this);
        registration = 0;
        stopStream();
        token.clear();
        failedConnects = 0;
        serviceUrl.clear();
        delegate.reset();
        handler.reset();
    }
};

PushService& PushService::shared() {
    // Never destroyed: requests in flight call back into it.
    static PushService* instance = new PushService();
    return *instance;
}

PushService::PushService() : impl_(std::make_unique<Impl>()) {}
PushService::~PushService() = default;

// Looks in memory, then in the file, and only then makes a new id, which it tries to store. A
// failed write is logged and the id is still returned.
std::string PushService::channelId() {
    auto& held = heldId();
    if (held) return *held;
    const std::string folder = AppPaths::privateFolder();
    const std::string path = folder + "/" + kChannelIdFile;
    if (auto kept = FileSystem::readFile(path); kept && isHexId(*kept)) {
        held = *kept;
        return *held;
    }
    std::string id = Uuid::randomLowercase();
    // Without its four hyphens the 36-character UUID becomes 32 hexadecimal digits, the form
    // isHexId() accepts on the next launch.
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    if (!FileSystem::createDirectories(folder, 0700) || !FileSystem::writeAtomically(path, id))
        ZPLOG_WARN("push: the channel id could not be kept; it holds for this launch only");
    held = id;
    return *held;
}

// Does not touch a running stream; the new address is used from the next registration or
// reconnect. "register" and "stream" are appended directly, so the address must bring its own
// trailing slash.
void PushService::setServiceUrl(std::string url) { impl_->serviceUrl = std::move(url); }
const std::string& PushService::serviceUrl() const { return impl_->serviceUrl; }

void PushService::setRegistrationDelegate(std::weak_ptr<PushRegistrationDelegate> delegate) {
    impl_->delegate = std::move(delegate);
}

void PushService::setHandler(std::weak_ptr<PushHandler> handler) { impl_->handler = std::move(handler); }

void PushService::registerForRemoteNotifications() { impl_->startRegistration(); }

// Keeps the address, delegate and handler, so registering again needs no new setup. The generation
// stays too, so a tap on a notification already shown still reaches the handler.
void PushService::unregisterForRemoteNotifications() {
    HttpClient::shared().cancelAll(impl_.get());
    impl_->registration = 0;
    impl_->stopStream();
    impl_->token.clear();
}

// Holding a token is what counts, so this stays true while a dropped stream waits to reconnect;
// isReceiving() is false then.
bool PushService::isRegisteredForRemoteNotifications() const { return !impl_->token.empty(); }
bool PushService::isReceiving() const { return impl_->receiving; }

void PushService::resetForTesting() {
    // Forgets only the id in memory; the file stays, so the next channelId() reads it back if it
    // is valid.
    heldId().reset();
    shared().impl_->reset();
}

} // namespace platform
