#pragma once

// Private to Platform/net: one request's libcurl easy handle and the reply
// it builds. Only HttpClient uses it.

#include "HttpHandlers.h"
#include "HttpRequest.h"
#include "HttpResponse.h"

#include <cstdint>
#include <cstdio>
#include <string>

typedef void CURL; // as libcurl declares it
struct curl_slist;
struct curl_mime;

namespace platform {

class HttpTransfer {
public:
    HttpTransfer(HttpRequestId id, HttpRequest request, HttpHandlers handlers);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Configures the easy handle. On failure returns false with `error`
    // set; the request is then reported as failed without being sent.
    bool prepare(const std::string& extraCaFile, std::string& error);

    CURL* handle() const { return easy_; }
    HttpRequestId id() const { return id_; }
    const void* owner() const { return request_.owner; }
    const HttpRequest& request() const { return request_; }
    const HttpHandlers& handlers() const { return handlers_; }

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

    // Set by the client while the handle is in its multi handle.
    bool inMulti = false;

    // Builds the final reply once libcurl is done (`curlCode` a CURLcode):
    // reports the last upload progress, closes and moves a downloaded file.
    HttpResponse finish(int curlCode);
    // The reply for a request that could not be set up.
    HttpResponse setupFailure(const std::string& message) const;

    static HttpError errorForCurlCode(int curlCode);

private:
    friend struct HttpTransferCallbacks;

    size_t handleHeaderLine(const char* data, size_t size);
    size_t handleBody(const char* data, size_t size);
    int handleProgress(int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);
    void deliverHeaders();
    bool writeToFile(const char* data, size_t size);
    void closeFile(bool keep);
    void reportUpload(int64_t sent, int64_t total);
    bool hasUploadBody() const;

    HttpRequestId id_;
    HttpRequest request_;
    HttpHandlers handlers_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    curl_mime* mime_ = nullptr;
    std::string postBody_;
    char errorBuffer_[256] = {};

    HttpResponse response_;
    HttpHeaders pendingHeaders_;
    bool headersDelivered_ = false;
    bool cancelled_ = false;

    bool toFile_ = false;
    std::string partPath_;
    std::FILE* file_ = nullptr;
    std::string fileError_;

    int64_t lastUploadSent_ = -1;
    int64_t uploadTotal_ = -1;
    int64_t lastDownloadReceived_ = -1;
    // Bytes of an earlier part that a resumed download continues: asked
    // for, and accepted once a 206 for that start came.
    int64_t resumeFrom_ = 0;
    int64_t resumedBytes_ = 0;
};

} // namespace platform
