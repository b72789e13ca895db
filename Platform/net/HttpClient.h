#pragma once

#include "HttpHandlers.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "RunLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HttpTransfer;

// The HTTP client: libcurl's multi interface driven by the main run loop
// (socket watches and a timer), so every transfer runs on the main thread
// without locks. Certificates and host names are always verified.
class HttpClient {
public:
    static HttpClient& shared();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request. A request that cannot even be set up (an unreadable
    // upload file, a URL libcurl refuses) completes later with an error, like
    // any other failure.
    HttpRequestId start(HttpRequest request, HttpHandlers handlers);
    HttpRequestId start(HttpRequest request, std::function<void(const HttpResponse&)> onComplete);

    // No callback of a cancelled request runs afterwards. Safe to call from
    // inside any callback, also for the request being reported.
    void cancel(HttpRequestId id);
    void cancelAll(const void* owner);

    bool isActive(HttpRequestId id) const;
    size_t activeCount() const;

    // One more certificate authority to trust, for tests against a server
    // with a certificate made for the run. The file (PEM) is trusted next to
    // the system's certificate directory. An empty path goes back to the
    // system's trust only. Applies to requests started afterwards.
    static void setExtraCaFile(std::string path);
    static std::string extraCaFile();

    // Cancels everything, closes every connection and forgets the extra CA.
    void resetForTesting();

private:
    struct CurlGlue;
    friend struct CurlGlue;

    void createMulti();
    void destroyAll();
    void updateSocket(int fd, int what);
    void updateTimer(long timeoutMs);
    void ensureTimerWatch();
    void disarmTimer();
    void drive(int fd, int eventMask);
    void processCompletions();
    void flushDeferred();
    void addToMulti(HttpTransfer& transfer);
    void destroyTransfer(HttpRequestId id);
    void deliverSetupFailure(HttpRequestId id);
    void completeTransfer(HttpTransfer& transfer, int curlCode);
    void postSetupFailure(HttpRequestId id);
    void doReset();

    void* multi_ = nullptr; // CURLM
    std::map<HttpRequestId, std::unique_ptr<HttpTransfer>> transfers_;
    std::map<int, FdWatchRef> sockets_;
    int timerFd_ = -1;
    FdWatchRef timerWatch_;
    uint64_t timerSeq_ = 0;
    uint64_t generation_ = 0;
    HttpRequestId nextId_ = 1;

    // Inside a curl call libcurl forbids adding or removing handles, and
    // while a user callback runs its transfer must stay alive: such changes
    // wait in these lists until the outermost call returns.
    bool inCurl_ = false;
    int busy_ = 0;
    bool resetPending_ = false;
    std::vector<HttpRequestId> pendingAdds_;
    std::vector<HttpRequestId> pendingRemovals_;
    std::map<HttpRequestId, std::string> setupErrors_;
};

} // namespace platform
