#include "HttpClient.h"

#include "HttpTransfer.h"
#include "Log.h"

#include <curl/curl.h>

#include <mutex>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& caMutex() {
    static std::mutex m;
    return m;
}

std::string& caFile() {
    static std::string path;
    return path;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* asMulti(void* multi) { return static_cast<CURLM*>(multi); }

} // namespace

// libcurl's multi callbacks, forwarding to the client.
struct HttpClient::CurlGlue {
    static int socket(CURL*, curl_socket_t fd, int what, void* client, void*) {
        static_cast<HttpClient*>(client)->updateSocket(fd, what);
        return 0;
    }
    static int timer(CURLM*, long timeoutMs, void* client) {
        static_cast<HttpClient*>(client)->updateTimer(timeoutMs);
        return 0;
    }
};

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    initCurlOnce();
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ < 0) ZPLOG_ERROR("http: cannot create the transfer timer");
    createMulti();
}

HttpClient::~HttpClient() {
    destroyAll();
    if (multi_) curl_multi_cleanup(asMulti(multi_));
    multi_ = nullptr;
    if (timerWatch_) timerWatch_->cancel();
    if (timerFd_ >= 0) ::close(timerFd_);
}

void HttpClient::createMulti() {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlGlue::socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlGlue::timer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    multi_ = multi;
}

void HttpClient::destroyAll() {
    for (auto& [id, transfer] : transfers_) {
        transfer->cancel();
        if (transfer->inMulti) curl_multi_remove_handle(asMulti(multi_), transfer->handle());
        transfer->inMulti = false;
    }
    transfers_.clear();
    pendingAdds_.clear();
    pendingRemovals_.clear();
    for (auto& [fd, watch] : sockets_) watch->cancel();
    sockets_.clear();
}

void HttpClient::setExtraCaFile(std::string path) {
    std::lock_guard<std::mutex> lock(caMutex());
    caFile() = std::move(path);
}

std::string HttpClient::extraCaFile() {
    std::lock_guard<std::mutex> lock(caMutex());
    return caFile();
}

// ---------------------------------------------------------------- the loop

void HttpClient::updateSocket(int fd, int what) {
    if (what == CURL_POLL_REMOVE) {
        auto it = sockets_.find(fd);
        if (it != sockets_.end()) {
            it->second->cancel();
            sockets_.erase(it);
        }
        return;
    }
    unsigned events = ((what & CURL_POLL_IN) ? kFdRead : 0u) | ((what & CURL_POLL_OUT) ? kFdWrite : 0u);
    FdWatchRef& watch = sockets_[fd];
    if (watch && watch->isActive()) {
        watch->setEvents(events);
        return;
    }
    uint64_t generation = generation_;
    watch = RunLoop::main().watchFd(fd, events, [this, fd, generation](unsigned ready) {
        if (generation != generation_) return;
        int mask = 0;
        if (ready & kFdRead) mask |= CURL_CSELECT_IN;
        if (ready & kFdWrite) mask |= CURL_CSELECT_OUT;
        if (ready & kFdError) mask |= CURL_CSELECT_ERR;
        drive(fd, mask);
    });
}

void HttpClient::disarmTimer() {
    if (timerFd_ < 0) return;
    itimerspec off{};
    ::timerfd_settime(timerFd_, 0, &off, nullptr);
}

void HttpClient::ensureTimerWatch() {
    if (timerFd_ < 0 || (timerWatch_ && timerWatch_->isActive())) return;
    timerWatch_ = RunLoop::main().watchFd(timerFd_, kFdRead, [this](unsigned) {
        uint64_t expirations = 0;
        ssize_t n = ::read(timerFd_, &expirations, sizeof expirations);
        if (n != static_cast<ssize_t>(sizeof expirations)) return;
        drive(CURL_SOCKET_TIMEOUT, 0);
    });
}

// libcurl asks for one timer at a time, each request replacing the last.
// A 0 ms timer runs as a posted task, at once, whatever the loop's clock.
// Longer ones run on a timerfd: libcurl measures its time-outs in real
// time, so they must fire in real time even when the loop reads a manual
// clock (tests), and the loop's poll wakes for them.
void HttpClient::updateTimer(long timeoutMs) {
    ++timerSeq_;
    disarmTimer();
    if (timeoutMs < 0) return;
    if (timeoutMs == 0 || timerFd_ < 0) {
        uint64_t seq = timerSeq_;
        uint64_t generation = generation_;
        RunLoop::main().post([this, seq, generation] {
            if (generation != generation_ || seq != timerSeq_) return;
            drive(CURL_SOCKET_TIMEOUT, 0);
        });
        return;
    }
    ensureTimerWatch();
    itimerspec spec{};
    spec.it_value.tv_sec = timeoutMs / 1000;
    spec.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
    ::timerfd_settime(timerFd_, 0, &spec, nullptr);
}

void HttpClient::drive(int fd, int eventMask) {
    if (inCurl_ || !multi_) return;
    int running = 0;
    inCurl_ = true;
    curl_multi_socket_action(asMulti(multi_), fd, eventMask, &running);
    inCurl_ = false;
    flushDeferred();
    processCompletions();
    flushDeferred();
}

void HttpClient::processCompletions() {
    if (inCurl_ || !multi_) return;
    std::vector<std::pair<CURL*, CURLcode>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(asMulti(multi_), &left)) {
        if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
    }
    for (auto& [easy, code] : done) {
        if (resetPending_) break;
        char* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* transfer = reinterpret_cast<HttpTransfer*>(priv);
        if (!transfer) continue;
        auto it = transfers_.find(transfer->id());
        if (it == transfers_.end() || it->second.get() != transfer) continue;
        completeTransfer(*transfer, code);
    }
}

void HttpClient::completeTransfer(HttpTransfer& transfer, int curlCode) {
    HttpRequestId id = transfer.id();
    if (transfer.inMulti) curl_multi_remove_handle(asMulti(multi_), transfer.handle());
    transfer.inMulti = false;
    if (!transfer.isCancelled()) {
        ++busy_;
        HttpResponse response = transfer.finish(curlCode);
        if (response.error != HttpError::None && transfer.request().logsFailure) {
            ZPLOG_WARN("http {} {} failed ({}): {}", transfer.request().method, transfer.request().url,
                       httpErrorName(response.error), response.errorMessage);
        } else if (response.error != HttpError::None) {
            ZPLOG_DEBUG("http {} {} failed ({}): {}", transfer.request().method, transfer.request().url,
                        httpErrorName(response.error), response.errorMessage);
        } else {
            ZPLOG_DEBUG("http {} {} -> {}", transfer.request().method, transfer.request().url,
                        response.status);
        }
        if (!transfer.isCancelled() && !resetPending_ && response.error != HttpError::Cancelled &&
            transfer.handlers().onComplete)
            transfer.handlers().onComplete(response);
        --busy_;
    }
    if (busy_ == 0 && !resetPending_) {
        transfers_.erase(id);
    } else {
        transfer.cancel();
        pendingRemovals_.push_back(id);
    }
}

void HttpClient::flushDeferred() {
    if (inCurl_ || busy_ > 0) return;
    if (resetPending_) {
        resetPending_ = false;
        doReset();
        return;
    }
    while (!pendingRemovals_.empty() || !pendingAdds_.empty()) {
        std::vector<HttpRequestId> removals;
        removals.swap(pendingRemovals_);
        for (HttpRequestId id : removals) destroyTransfer(id);
        std::vector<HttpRequestId> adds;
        adds.swap(pendingAdds_);
        for (HttpRequestId id : adds) {
            auto it = transfers_.find(id);
            if (it != transfers_.end() && !it->second->isCancelled()) addToMulti(*it->second);
        }
    }
}

void HttpClient::addToMulti(HttpTransfer& transfer) {
    CURLMcode rc = curl_multi_add_handle(asMulti(multi_), transfer.handle());
    if (rc != CURLM_OK) {
        setupErrors_[transfer.id()] = curl_multi_strerror(rc);
        postSetupFailure(transfer.id());
        return;
    }
    transfer.inMulti = true;
}

void HttpClient::destroyTransfer(HttpRequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    if (it->second->inMulti) curl_multi_remove_handle(asMulti(multi_), it->second->handle());
    it->second->inMulti = false;
    transfers_.erase(it);
}

void HttpClient::postSetupFailure(HttpRequestId id) {
    uint64_t generation = generation_;
    RunLoop::main().post([this, id, generation] {
        if (generation != generation_) return;
        deliverSetupFailure(id);
    });
}

void HttpClient::deliverSetupFailure(HttpRequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end() || it->second->isCancelled()) return;
    HttpTransfer& transfer = *it->second;
    HttpResponse response = transfer.setupFailure("request not sent: " + setupErrors_[id]);
    setupErrors_.erase(id);
    if (transfer.request().logsFailure)
        ZPLOG_WARN("http {} {} failed: {}", transfer.request().method, transfer.request().url, response.errorMessage);
    else
        ZPLOG_DEBUG("http {} {} failed: {}", transfer.request().method, transfer.request().url, response.errorMessage);
    ++busy_;
    if (transfer.handlers().onComplete) transfer.handlers().onComplete(response);
    --busy_;
    transfer.cancel();
    pendingRemovals_.push_back(id);
    flushDeferred();
}

// ---------------------------------------------------------------- public

HttpRequestId HttpClient::start(HttpRequest request, std::function<void(const HttpResponse&)> onComplete) {
    HttpHandlers handlers;
    handlers.onComplete = std::move(onComplete);
    return start(std::move(request), std::move(handlers));
}

HttpRequestId HttpClient::start(HttpRequest request, HttpHandlers handlers) {
    HttpRequestId id = nextId_++;
    auto transfer = std::make_unique<HttpTransfer>(id, std::move(request), std::move(handlers));
    std::string error;
    bool ready = transfer->prepare(extraCaFile(), error);
    ZPLOG_DEBUG("http {} {}", transfer->request().method, transfer->request().url);
    HttpTransfer& ref = *transfer;
    transfers_[id] = std::move(transfer);
    if (!ready) {
        setupErrors_[id] = error;
        postSetupFailure(id);
    } else if (inCurl_) {
        pendingAdds_.push_back(id);
    } else {
        addToMulti(ref);
    }
    return id;
}

void HttpClient::cancel(HttpRequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end() || it->second->isCancelled()) return;
    it->second->cancel();
    setupErrors_.erase(id);
    if (inCurl_ || busy_ > 0) {
        pendingRemovals_.push_back(id);
    } else {
        destroyTransfer(id);
    }
}

void HttpClient::cancelAll(const void* owner) {
    std::vector<HttpRequestId> ids;
    for (auto& [id, transfer] : transfers_)
        if (transfer->owner() == owner && !transfer->isCancelled()) ids.push_back(id);
    for (HttpRequestId id : ids) cancel(id);
}

bool HttpClient::isActive(HttpRequestId id) const {
    auto it = transfers_.find(id);
    return it != transfers_.end() && !it->second->isCancelled();
}

size_t HttpClient::activeCount() const {
    size_t n = 0;
    for (auto& [id, transfer] : transfers_)
        if (!transfer->isCancelled()) ++n;
    return n;
}

void HttpClient::resetForTesting() {
    if (inCurl_ || busy_ > 0) {
        // Called from a callback: silence everything now, tear down once the
        // callback has returned.
        for (auto& [id, transfer] : transfers_) transfer->cancel();
        resetPending_ = true;
        return;
    }
    doReset();
}

void HttpClient::doReset() {
    destroyAll();
    setupErrors_.clear();
    if (multi_) curl_multi_cleanup(asMulti(multi_));
    multi_ = nullptr;
    ++generation_;
    ++timerSeq_;
    disarmTimer();
    if (timerWatch_) timerWatch_->cancel();
    timerWatch_.reset();
    for (auto& [fd, watch] : sockets_) watch->cancel();
    sockets_.clear();
    createMulti();
    setExtraCaFile({});
}

} // namespace platform
