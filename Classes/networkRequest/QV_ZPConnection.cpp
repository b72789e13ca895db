/*
 * Runs one server request per object: a plain form call, a multipart upload or a media download,
 * and reports the outcome to a weakly held delegate. Callers collect fields and file data first,
 * then call go(), which chooses the route from the extension in `action` and from whether upload
 * data is present. Form calls and uploads are signed before being built and end in
 * finishWithReply(); downloads go unsigned through a temporary file and report from their own
 * callback. The object must be owned by a shared_ptr, because the callbacks reach it through
 * weak_from_this().
 */
#include "QV_ZPConnection.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPEndpoints.h"
#include "ZPServerNotifications.h"
#include "TextUtf8.h"
#include "Uuid.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

namespace {

constexpr double kFormTimeout = 25.0;
constexpr int kUploadSmallTimeout = 60;
constexpr uint64_t kUploadLargeThreshold = 1249280; // 0x131000
constexpr uint64_t kUploadBytesPerSecond = 20480;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A form value as it travels: texts as they are, numbers as decimal text.
std::string formText(const nlohmann::json& v) {
    // Texts are returned raw because dump() would put JSON quotes around them.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        // Whole numbers within 64 bits travel without a fraction; anything
        // else (fractions, huge values, non-finite ones) as JSON writes it.
        const double d = v.get<double>();
        // The 9.0e18 bound stays below the int64_t maximum of about 9.22e18, so the cast is always
        // defined. 3.0 travels as "3", while 2.5 falls through to dump() and stays "2.5".
        if (std::isfinite(d) && std::fabs(d) < 9.0e18 && d == std::trunc(d))
            return std::to_string(static_cast<int64_t>(d));
        return v.dump();
    }
    // What is left here, such as arrays, objects and null, travels as JSON text.
    return v.dump();
}

// Compares only the media type, without parameters, case or surrounding spaces: "Text/HTML;
// charset=utf-8" is cut at the semicolon, lowercased and accepted as "text/html". An empty content
// type is refused.
bool acceptedUploadReplyType(const std::string& contentType) {
    static const std::array<std::string_view, 9> accepted = {
        "application/json", "text/html",  "image/jpeg", "image/png",      "image/gif",
        "application/octet-stream", "text/json", "video/mp4", "video/quicktime"};
    std::string type = platform::asciiLowercase(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    while (!type.empty() && type.front() == ' ') type.erase(type.begin());
    return std::find(accepted.begin(), accepted.end(), type) != accepted.end();
}

// Prefers the transport's own message, then the error's name; the HTTP status is used only when
// the transport itself worked, as in "HTTP 404".
std::string describe(const platform::HttpResponse& r) {
    if (r.error != platform::HttpError::None)
        return r.errorMessage.empty() ? platform::httpErrorName(r.error) : r.errorMessage;
    return "HTTP " + std::to_string(r.status);
}

} // namespace

QV_ZPConnection::QV_ZPConnection() = default;

// Cancels a request still under way. An id of 0 means none is outstanding, which is why the reply
// paths reset it.
QV_ZPConnection::~QV_ZPConnection() {
    if (requestId_ != 0) platform::HttpClient::shared().cancel(requestId_);
}

// Replaces the value in place when the key exists, so each key set here appears once and fields
// keep the order of their first insertion. A null is ignored and leaves an earlier value as it
// was.
void QV_ZPConnection::setPostValue(const nlohmann::json& value, const std::string& key) {
    if (value.is_null()) return;
    for (auto& [k, v] : params) {
        if (k == key) {
            v = value;
            return;
        }
    }
    params.emplace_back(key, value);
}

// Returns JSON null for an absent key; setPostValue() never stores null, so the two cases stay
// distinct for values set through it.
nlohmann::json QV_ZPConnection::postValue(const std::string& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return nullptr;
}

// Several parts can be added under different keys, but `messageId` and `uploadDataSize` describe
// only the latest call. The upload timeout therefore sums the parts again instead of using
// `uploadDataSize`.
void QV_ZPConnection::setData(const std::string& data, const std::string& key,
                              const std::string& messageIdValue) {
    uploadDataDic[key] = data;
    messageId = messageIdValue;
    uploadDataSize = static_cast<int64_t>(data.size());
}

// The extension may stand anywhere in `action`, so an address with a query after it, like
// "a.jpg?x=1", still counts.
bool QV_ZPConnection::isImage() const {
    return contains(action, ".jpg") || contains(action, ".png") || contains(action, ".gif");
}

bool QV_ZPConnection::isVideo() const {
    const std::string a = platform::asciiLowercase(action);
    for (const char* ext : {".mp4", ".qt", ".mpg", ".mov", ".avi"})
        if (contains(a, ext)) return true;
    return false;
}

bool QV_ZPConnection::isAudio() const {
    const std::string a = platform::asciiLowercase(action);
    for (const char* ext : {".mp3", ".amr", ".wav"})
        if (contains(a, ext)) return true;
    return false;
}

// Tests run in order and the first match wins, on the lowercased name: "clip.MP4" gives
// "video/mp4". An unknown name gives an empty type.
std::string QV_ZPConnection::getUploadDataMimeType(const std::string& partName) {
    const std::string n = platform::asciiLowercase(partName);
    if (contains(n, ".jpg") || contains(n, "image")) return "image/jpeg";
    if (contains(n, ".png")) return "image/png";
    if (contains(n, ".mp3")) return "audio/mpeg";
    if (contains(n, ".qt")) return "video/quicktime";
    if (contains(n, ".mp4")) return "video/mp4";
    if (contains(n, ".amr")) return "audio/amr";
    if (contains(n, ".gif")) return "image/gif";
    if (contains(n, ".mov")) return "video/quicktime";
    if (contains(n, ".wav")) return "audio/wav";
    return "";
}

std::string QV_ZPConnection::getSecret() { return ZPServer::sharedServer().signConnection(*this); }

// Small uploads get a flat 60 s; from the threshold on, the time allows for 20480 bytes per
// second. The two meet closely: 1249280 bytes give 61 s, and 10485760 bytes give 512 s.
int QV_ZPConnection::uploadTimeoutForSize(uint64_t totalBytes) {
    if (totalBytes < kUploadLargeThreshold) return kUploadSmallTimeout;
    return static_cast<int>(totalBytes / kUploadBytesPerSecond);
}

std::vector<std::string> QV_ZPConnection::orderedPartNames() const {
    // Names like "file10.jpg" go in the order of the number after their
    // first four characters; names whose text before the first "." has four
    // characters or fewer follow, in name order. A stable sort by this key
    // keeps the order well defined for equal numbers.
    struct Keyed {
        bool numbered;
        long long number;
        std::string name;
    };
    std::vector<Keyed> keyed;
    for (const auto& [name, data] : uploadDataDic) {
        // Without a dot, find() returns npos and the whole name is the stem.
        const std::string stem = name.substr(0, name.find('.'));
        if (stem.size() > 4)
            keyed.push_back({true, ZPIntegerOfText(std::string_view(stem).substr(4)), name});
        else
            keyed.push_back({false, 0, name});
    }
    // "file2.jpg" and "file10.jpg" get the keys 2 and 10 and so sort numerically, where plain text
    // order would put "file10.jpg" first. "a.png" has a one-character stem and goes after both.
    // Two unnumbered names compare as equal, which leaves them in the container's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.numbered != b.numbered) return a.numbered;
        return a.numbered && a.number < b.number;
    });
    std::vector<std::string> names;
    for (auto& k : keyed) names.push_back(std::move(k.name));
    return names;
}

bool QV_ZPConnection::isRunning() const {
    return requestId_ != 0 && platform::HttpClient::shared().isActive(requestId_);
}

// Works once per object: a second call does nothing, nor does a call after stop(), even if stop()
// came before the first go().
void QV_ZPConnection::go() {
    if (started_ || stopped_) return;
    started_ = true;
    // The media check comes first, so a media address in `action` is downloaded even when upload
    // data has been set.
    if (isImage() || isVideo() || isAudio()) {
        isUpload = false;
        downloadRequestData();
        return;
    }
    isUpload = !uploadDataDic.empty();
    // Signing has to precede the builders below, because they copy `params` into the request and a
    // field added afterwards would not be sent.
    getSecret();
    if (isUpload)
        upLoadRequestData();
    else
        normalRequestData();
}

void QV_ZPConnection::stop() {
    stopped_ = true;
    if (requestId_ != 0) {
        platform::HttpClient::shared().cancel(requestId_);
        requestId_ = 0;
    }
}

void QV_ZPConnection::normalRequestData() {
    platform::HttpRequest request;
    // The configuration call is a GET on `url` alone; `params` are not sent with it.
    if (action == zpendpoints::kConfig) {
        request = platform::HttpRequest::get(url);
    } else {
        platform::HttpFields fields;
        for (const auto& [k, v] : params) fields.emplace_back(k, formText(v));
        request = platform::HttpRequest::postForm(url, std::move(fields));
    }
    request.timeout = timeout > 0 ? timeout : kFormTimeout;
    // Connecting may not be allowed more time than the whole request, which matters when a caller
    // sets a short `timeout`.
    request.connectTimeout = std::min(request.connectTimeout, request.timeout);
    request.owner = this;
    request.logsFailure = !quietTransportFailure;
    // The callback holds no strong reference, so a pending request does not keep the connection
    // alive; if the owner has let go, the reply is dropped.
    std::weak_ptr<QV_ZPConnection> weak = weak_from_this();
    requestId_ = platform::HttpClient::shared().start(
        std::move(request), [weak](const platform::HttpResponse& r) {
            if (auto self = weak.lock())
                self->finishWithReply(static_cast<int>(r.status), r.body, r.contentType(),
                                      r.isSuccess() ? std::string() : describe(r), true);
        });
}

void QV_ZPConnection::upLoadRequestData() {
    uint64_t total = 0;
    for (const auto& [name, data] : uploadDataDic) total += data.size();
    platform::HttpFields fields;
    for (const auto& [k, v] : params) fields.emplace_back(k, formText(v));
    std::vector<platform::HttpRequest::FilePart> files;
    for (const auto& name : orderedPartNames()) {
        platform::HttpRequest::FilePart part;
        part.name = name;
        part.fileName = name;
        part.contentType = getUploadDataMimeType(name);
        part.data = uploadDataDic.at(name);
        files.push_back(std::move(part));
    }
    platform::HttpRequest request =
        platform::HttpRequest::postMultipart(url, std::move(fields), std::move(files));
    request.timeout = timeout > 0 ? timeout : uploadTimeoutForSize(total);
    request.connectTimeout = std::min(request.connectTimeout, request.timeout);
    request.owner = this;

    std::weak_ptr<QV_ZPConnection> weak = weak_from_this();
    platform::HttpHandlers handlers;
    handlers.onComplete = [weak](const platform::HttpResponse& r) {
        // The final false makes finishWithReply() check the reply's content type, which plain form
        // calls skip.
        if (auto self = weak.lock())
            self->finishWithReply(static_cast<int>(r.status), r.body, r.contentType(),
                                  r.isSuccess() ? std::string() : describe(r), false);
    };
    if (!messageId.empty()) {
        // The handler copies the id rather than capturing the connection, so progress posts do not
        // depend on the object's lifetime. Without a `messageId` no progress is posted.
        const std::string file = messageId;
        handlers.onUploadProgress = [file](int64_t sent, int64_t totalBytes) {
            // The fraction runs from the byte counts, 512 of 2048 giving 0.25; an unknown or zero
            // total gives 0.0 instead of dividing by zero.
            nlohmann::json progress = {
                {"completedUnitCount", sent},
                {"totalUnitCount", totalBytes},
                {"fractionCompleted",
                 totalBytes > 0 ? static_cast<double>(sent) / static_cast<double>(totalBytes) : 0.0}};
            nlohmann::json object = {{"uploadProgress", progress}, {"file", file}};
            platform::post(zpserver::kUploadFileProgressNotification, std::move(object));
        };
    }
    requestId_ = platform::HttpClient::shared().start(std::move(request), std::move(handlers));
}

void QV_ZPConnection::downloadRequestData() {
    // The random name keeps parallel downloads from writing to the same file.
    const std::string path =
        platform::AppPaths::documents() + "/" + platform::Uuid::randomLowercase() + ".download";
    platform::HttpRequest request = platform::HttpRequest::download(action, path);
    request.owner = this;
    std::weak_ptr<QV_ZPConnection> weak = weak_from_this();
    requestId_ = platform::HttpClient::shared().start(
        std::move(request), [weak, path](const platform::HttpResponse& r) {
            auto self = weak.lock();
            // The path is captured by value so that the temporary file can be removed even when
            // the connection no longer exists.
            if (!self) {
                platform::FileSystem::removeItem(path);
                return;
            }
            self->requestId_ = 0;
            auto d = self->delegate.lock();
            if (!r.isSuccess()) {
                platform::FileSystem::removeItem(path);
                self->error = ZPConnectionError{static_cast<int>(r.status), describe(r)};
                if (d) d->requestError(self);
                return;
            }
            const std::string stored = r.downloadedFile.empty() ? path : r.downloadedFile;
            // The content is read into memory before the file is deleted; the delegate gets the
            // bytes through `responseData`, not a path.
            self->responseData = platform::FileSystem::readFile(stored).value_or(std::string());
            platform::FileSystem::removeItem(stored);
            if (d) d->requestSuccess(self);
        });
}

// Common end of form calls and uploads. An empty `transportError` means the request succeeded;
// otherwise it holds the text for `error`. Exactly one delegate method is called if the delegate
// still exists.
void QV_ZPConnection::finishWithReply(int status, const std::string& body,
                                      const std::string& contentType,
                                      const std::string& transportError, bool acceptAnyType) {
    requestId_ = 0;
    // The strong reference keeps the object alive through the delegate call, even if the delegate
    // drops its own reference there.
    auto self = shared_from_this();
    auto d = delegate.lock();
    if (transportError.empty() && !acceptAnyType && !acceptedUploadReplyType(contentType)) {
        error = ZPConnectionError{status, "unacceptable content type: " + contentType};
        if (d) d->requestError(self);
        return;
    }
    if (!transportError.empty()) {
        error = ZPConnectionError{status, transportError};
        if (d) d->requestError(self);
        return;
    }
    // A body that is not valid UTF-8 still counts as success but leaves `responseData` empty of
    // any value, so delegates must check for that before reading it.
    if (platform::isValidUtf8(body))
        responseData = body;
    else
        responseData.reset();
    if (d) d->requestSuccess(self);
}
