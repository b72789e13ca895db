#include "HttpTransfer.h"

#include "Log.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

static_assert(CURL_ERROR_SIZE <= 256, "error buffer too small");

namespace platform {

namespace {

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWithHttp(std::string_view line) {
    return line.size() >= 5 && (line.compare(0, 5, "HTTP/") == 0 || line.compare(0, 5, "http/") == 0);
}

} // namespace

// libcurl's C callbacks, forwarding to the transfer.
struct HttpTransferCallbacks {
    static size_t header(char* data, size_t size, size_t count, void* user) {
        return static_cast<HttpTransfer*>(user)->handleHeaderLine(data, size * count);
    }
    static size_t body(char* data, size_t size, size_t count, void* user) {
        return static_cast<HttpTransfer*>(user)->handleBody(data, size * count);
    }
    static int progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow) {
        return static_cast<HttpTransfer*>(user)->handleProgress(dlTotal, dlNow, ulTotal, ulNow);
    }
};

HttpTransfer::HttpTransfer(HttpRequestId id, HttpRequest request, HttpHandlers handlers)
    : id_(id), request_(std::move(request)), handlers_(std::move(handlers)) {}

HttpTransfer::~HttpTransfer() {
    closeFile(false);
    if (easy_) curl_easy_cleanup(easy_);
    if (mime_) curl_mime_free(mime_);
    if (headerList_) curl_slist_free_all(headerList_);
}

bool HttpTransfer::hasUploadBody() const {
    return request_.bodyKind != HttpRequest::Body::None;
}

bool HttpTransfer::prepare(const std::string& extraCaFile, std::string& error) {
    easy_ = curl_easy_init();
    if (!easy_) {
        error = "cannot create a transfer";
        return false;
    }
    auto fail = [&](const std::string& what) {
        error = what;
        return false;
    };
    CURL* e = easy_;
    if (curl_easy_setopt(e, CURLOPT_URL, request_.url.c_str()) != CURLE_OK)
        return fail("invalid URL");
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    if (request_.connectTimeout > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request_.connectTimeout * 1000.0));
    if (request_.timeout > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout * 1000.0));
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    // Proxies from the environment apply, but never to this machine itself.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");

    // Trust: always verify the peer and its host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCaFile.empty()) {
        // The extra authority as the CA file, and the system's hashed
        // certificate directory beside it so that public servers still verify.
        curl_easy_setopt(e, CURLOPT_CAINFO, extraCaFile.c_str());
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (info && info->capath) curl_easy_setopt(e, CURLOPT_CAPATH, info->capath);
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransferCallbacks::header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransferCallbacks::body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpTransferCallbacks::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    const std::string& method = request_.method;
    bool isPost = method == "POST";
    HttpHeaders headers = request_.headers;

    switch (request_.bodyKind) {
    case HttpRequest::Body::None:
        if (method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (method == "GET" || method.empty()) {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (isPost) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        break;
    case HttpRequest::Body::Raw:
    case HttpRequest::Body::Form: {
        postBody_ = request_.encodedBody();
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, postBody_.c_str());
        if (!isPost) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!headers.has("Content-Type")) {
            headers.add("Content-Type", request_.bodyKind == HttpRequest::Body::Form
                                            ? HttpRequest::kFormContentType
                                            : request_.bodyContentType);
        }
        break;
    }
    case HttpRequest::Body::Multipart: {
        mime_ = curl_mime_init(e);
        if (!mime_) return fail("cannot build the multipart body");
        for (const auto& [name, value] : request_.fields) {
            curl_mimepart* part = curl_mime_addpart(mime_);
            curl_mime_name(part, name.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& file : request_.files) {
            curl_mimepart* part = curl_mime_addpart(mime_);
            curl_mime_name(part, file.name.c_str());
            if (!file.filePath.empty()) {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(file.filePath, ec) ||
                    ::access(file.filePath.c_str(), R_OK) != 0)
                    return fail("cannot read upload file " + file.filePath);
                if (curl_mime_filedata(part, file.filePath.c_str()) != CURLE_OK)
                    return fail("cannot read upload file " + file.filePath);
            } else {
                curl_mime_data(part, file.data.data(), file.data.size());
            }
            // After filedata, which would name the part after the path.
            curl_mime_filename(part, file.fileName.c_str());
            if (!file.contentType.empty()) {
                curl_mime_type(part, file.contentType.c_str());
            } else {
                // An explicitly empty type: without it libcurl would guess
                // one from the file name's ending.
                curl_slist* partHeaders = curl_slist_append(nullptr, "Content-Type:");
                curl_mime_headers(part, partHeaders, 1);
            }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, mime_);
        if (!isPost) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        break;
    }
    }

    if (request_.resumePartial && !request_.downloadPath.empty()) {
        std::error_code ec;
        const auto partSize = std::filesystem::file_size(request_.downloadPath + ".part", ec);
        if (!ec && partSize > 0 && !headers.has("Range")) {
            resumeFrom_ = static_cast<int64_t>(partSize);
            headers.add("Range", "bytes=" + std::to_string(resumeFrom_) + "-");
        }
    }

    // No "Expect: 100-continue" round trip before bodies.
    if (hasUploadBody() && !headers.has("Expect")) headers.add("Expect", "");
    for (const auto& [name, value] : headers.fields()) {
        // "Name;" is libcurl's way to send a header with an empty value;
        // "Name:" would remove it.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        if (HttpHeaders::namesEqual(name, "Expect") && value.empty()) line = "Expect:";
        curl_slist* next = curl_slist_append(headerList_, line.c_str());
        if (!next) return fail("cannot build the request headers");
        headerList_ = next;
    }
    if (headerList_) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
    return true;
}

size_t HttpTransfer::handleHeaderLine(const char* data, size_t size) {
    if (cancelled_) return 0;
    if (headersDelivered_) return size; // trailers of a chunked body
    std::string_view line(data, size);
    if (startsWithHttp(line)) {
        // A new response starts (after a redirect or an interim 1xx).
        pendingHeaders_.clear();
        return size;
    }
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200) return size;
        if (request_.followRedirects && isRedirectStatus(status) && pendingHeaders_.has("Location"))
            return size; // libcurl follows it; the next response is the one reported
        deliverHeaders();
        return cancelled_ ? 0 : size;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !pendingHeaders_.empty()) {
        // An obsolete folded continuation line.
        pendingHeaders_.appendToLast(trim(line));
        return size;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return size; // not a header: ignore
    pendingHeaders_.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return size;
}

void HttpTransfer::deliverHeaders() {
    if (headersDelivered_) return;
    headersDelivered_ = true;
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    char* url = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url);
    response_.status = status;
    response_.headers = pendingHeaders_;
    if (url) response_.url = url;
    toFile_ = !request_.downloadPath.empty() && HttpResponse::isSuccessStatus(status) &&
              request_.method != "HEAD";
    if (toFile_ && resumeFrom_ > 0 && status == 206) {
        // Only the range asked for continues the part: "bytes N-M/T".
        const std::string range = pendingHeaders_.value("Content-Range");
        const std::string expected = "bytes " + std::to_string(resumeFrom_) + "-";
        if (range.compare(0, expected.size(), expected) == 0) {
            resumedBytes_ = resumeFrom_;
        } else {
            fileError_ = "the server sent another range than asked for";
            ::unlink((request_.downloadPath + ".part").c_str());
            toFile_ = false;
        }
    }
    if (handlers_.onResponse) handlers_.onResponse(response_);
}

size_t HttpTransfer::handleBody(const char* data, size_t size) {
    if (cancelled_) return 0;
    deliverHeaders();
    if (cancelled_) return 0;
    if (handlers_.onData) {
        handlers_.onData(std::string_view(data, size));
        return cancelled_ ? 0 : size;
    }
    if (!fileError_.empty()) return 0;
    if (toFile_) return writeToFile(data, size) ? size : 0;
    response_.body.append(data, size);
    return size;
}

bool HttpTransfer::writeToFile(const char* data, size_t size) {
    if (!file_) {
        partPath_ = request_.downloadPath + ".part";
        file_ = std::fopen(partPath_.c_str(), resumedBytes_ > 0 ? "ab" : "wb");
        if (!file_) {
            fileError_ = "cannot write " + partPath_ + ": " + std::strerror(errno);
            return false;
        }
    }
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        fileError_ = "cannot write " + partPath_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void HttpTransfer::closeFile(bool keep) {
    if (file_) {
        if (std::fclose(file_) != 0 && keep && fileError_.empty())
            fileError_ = "cannot write " + partPath_ + ": " + std::strerror(errno);
        file_ = nullptr;
        // A resumable download keeps what it got for the next transfer,
        // unless writing it failed.
        const bool keepPart = request_.resumePartial && fileError_.empty();
        if ((!keep && !keepPart) || !fileError_.empty()) ::unlink(partPath_.c_str());
    }
}

void HttpTransfer::reportUpload(int64_t sent, int64_t total) {
    if (sent <= lastUploadSent_) return;
    lastUploadSent_ = sent;
    uploadTotal_ = total;
    if (handlers_.onUploadProgress) handlers_.onUploadProgress(sent, total);
}

int HttpTransfer::handleProgress(int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow) {
    if (cancelled_) return 1;
    if (hasUploadBody() && ulTotal > 0 && ulNow > 0) reportUpload(std::min(ulNow, ulTotal), ulTotal);
    if (cancelled_) return 1;
    if (dlNow > lastDownloadReceived_ && dlNow > 0) {
        lastDownloadReceived_ = dlNow;
        // A continued part counts in: the progress is the whole file's.
        if (handlers_.onDownloadProgress)
            handlers_.onDownloadProgress(resumedBytes_ + dlNow, dlTotal > 0 ? resumedBytes_ + dlTotal : -1);
    }
    return cancelled_ ? 1 : 0;
}

HttpError HttpTransfer::errorForCurlCode(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return HttpError::None;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return HttpError::ConnectionFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return HttpError::Tls;
    case CURLE_ABORTED_BY_CALLBACK: return HttpError::Cancelled;
    default: return HttpError::Other;
    }
}

HttpResponse HttpTransfer::finish(int curlCode) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status > 0 && !headersDelivered_) {
        // A reply without a body, or one whose headers ended the transfer.
        deliverHeaders();
    }
    response_.status = status;
    char* url = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url);
    if (url) response_.url = url;

    auto code = static_cast<CURLcode>(curlCode);
    response_.error = errorForCurlCode(curlCode);
    if (code != CURLE_OK) {
        response_.errorMessage = errorBuffer_[0] ? std::string(errorBuffer_) : curl_easy_strerror(code);
        if (!fileError_.empty()) {
            response_.error = HttpError::Other;
            response_.errorMessage = fileError_;
        }
    }

    if (code == CURLE_OK && hasUploadBody() && !cancelled_) {
        // The last bytes may have gone out after the last progress call.
        curl_off_t total = -1, sent = 0;
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
        curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (total <= 0) total = sent;
        if (total > 0 && lastUploadSent_ < total) reportUpload(total, total);
    }

    bool keepFile = code == CURLE_OK && toFile_;
    if (keepFile && !file_ && fileError_.empty()) writeToFile(nullptr, 0); // an empty download
    closeFile(keepFile);
    if (keepFile && fileError_.empty()) {
        std::error_code ec;
        std::filesystem::rename(partPath_, request_.downloadPath, ec);
        if (ec) {
            ::unlink(partPath_.c_str());
            fileError_ = "cannot store " + request_.downloadPath + ": " + ec.message();
        } else {
            response_.downloadedFile = request_.downloadPath;
        }
    }
    if (!fileError_.empty() && response_.error == HttpError::None) {
        response_.error = HttpError::Other;
        response_.errorMessage = fileError_;
    }
    return response_;
}

HttpResponse HttpTransfer::setupFailure(const std::string& message) const {
    HttpResponse r;
    r.url = request_.url;
    r.error = HttpError::Other;
    r.errorMessage = message;
    return r;
}

} // namespace platform
