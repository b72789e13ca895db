#include "OBSHanderTool.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "HttpHandlers.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ObsServices.h"
#include "PercentEncoding.h"
#include "QV_ZPConnection.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Uuid.h"
#include "WorkerPool.h"
#include "XmlElement.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Live.h"
#include "ZPServer+Upload.h"
#include "ZPServerNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <set>

namespace {

// The caller of an upload: held weakly, or, when it is a per-request reply
// (ZPReply), the reply itself, kept until the upload's result, living while
// the reply's owner lives.
class OBSHanderToolCaller {
public:
    explicit OBSHanderToolCaller(const std::weak_ptr<ZPServerResult>& toView)
        : weak_(toView), reply_(std::dynamic_pointer_cast<ZPReply>(toView.lock())) {}
    std::shared_ptr<ZPServerResult> live() const {
        if (reply_) return reply_->owner().expired() ? nullptr : reply_;
        return weak_.lock();
    }

private:
    std::weak_ptr<ZPServerResult> weak_;
    std::shared_ptr<ZPReply> reply_;
};

// The API upload's receiver: hands each result on to the caller while that
// lives, and keeps itself until the result came, so that an upload outlives
// the screen that started it (a screen's requests are cancelled when it
// leaves the stack).
class OBSHanderToolRelay : public ZPServerResult, public std::enable_shared_from_this<OBSHanderToolRelay> {
public:
    static std::shared_ptr<OBSHanderToolRelay> make(OBSHanderToolCaller target,
                                                    std::shared_ptr<OBSHanderToolUpload> upload = nullptr) {
        auto relay = std::make_shared<OBSHanderToolRelay>(std::move(target));
        relay->upload_ = std::move(upload);
        live().insert(relay);
        return relay;
    }
    explicit OBSHanderToolRelay(OBSHanderToolCaller target) : target_(std::move(target)) {}
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json& dict,
                                     const nlohmann::json& array) override {
        auto keep = release();
        if (auto target = liveTarget()) target->QV_didServerResult_QVSucces(c, dict, array);
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json& dict) override {
        auto keep = release();
        if (auto target = liveTarget()) return target->QV_didServerResult_QVFailed(c, dict);
        ZPLOG_WARN("upload: refused by the server after its screen closed");
        return 0;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& c,
                                    const ZPConnectionError& error) override {
        auto keep = release();
        if (auto target = liveTarget()) return target->QV_didServerConnect_QVError(c, error);
        ZPLOG_WARN("upload: no connection after its screen closed");
        return 0;
    }
    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& c) override {
        if (auto target = liveTarget()) target->QV_didServerConnect_QVStart(c);
        // The request answers to the relay alone: a reply does not tie it to
        // its owner, whose leaving would stop it.
        if (c) {
            c->reply.reset();
            c->replyOwner.reset();
        }
    }

private:
    // The caller while it lives and its upload was not cancelled.
    std::shared_ptr<ZPServerResult> liveTarget() const {
        if (upload_ && upload_->isCancelled()) return nullptr;
        return target_.live();
    }
    static std::set<std::shared_ptr<OBSHanderToolRelay>>& live() {
        static std::set<std::shared_ptr<OBSHanderToolRelay>> relays;
        return relays;
    }
    std::shared_ptr<OBSHanderToolRelay> release() {
        auto self = shared_from_this();
        live().erase(self);
        return self;
    }
    OBSHanderToolCaller target_;
    std::shared_ptr<OBSHanderToolUpload> upload_;
};

void obsHanderToolApiUpload(const std::string& userId, const platform::ImageRef& image,
                            const OBSHanderToolCaller& caller) {
    ZPServer::sharedServer().uploads().QV_uploadHeadImageWithUserId(userId, image, OBSHanderToolRelay::make(caller));
}


// The first kind's client from the configuration: its endpoint and its
// unwrapped key pair (registered as secrets, so that no log line shows
// them); nullopt when they do not make one.
// The pair is unwrapped again only when the wrapped texts or the build's
// key change (reading the key is most of an upload's own work). Main
// thread only.
std::optional<platform::ObsClient> obsHanderToolClient() {
    const auto& config = ZPServer::sharedServer().config;
    if (!config) return std::nullopt;
    struct Unwrapped {
        std::string wrappedId, wrappedSecret, publicKey;
        std::optional<std::string> id, secret;
    };
    static Unwrapped last;
    const std::string wrappedId = QV_VersionManageTool::textOf(config->accessKeyId);
    const std::string wrappedSecret = QV_VersionManageTool::textOf(config->accessSecretKey);
    const std::string publicKey = BuildSettings::shared().string("storageKeyPublicKey");
    if (wrappedId != last.wrappedId || wrappedSecret != last.wrappedSecret || publicKey != last.publicKey) {
        last = {wrappedId, wrappedSecret, publicKey, QV_VersionManageTool::unwrapStorageCredential(wrappedId),
                QV_VersionManageTool::unwrapStorageCredential(wrappedSecret)};
    }
    if (!last.id || !last.secret) return std::nullopt;
    platform::registerSecret(*last.id);
    platform::registerSecret(*last.secret);
    return platform::ObsClient::make("https://" + QV_VersionManageTool::textOf(config->endPoint), {*last.id, *last.secret},
                                     BuildSettings::shared().string("objectStorageEndpoint"));
}

// The same report the API client gives of its uploads, under `progressKey`
// (none when it is empty).
void obsHanderToolReportProgress(const std::string& progressKey, int64_t sent, int64_t total) {
    if (progressKey.empty()) return;
    nlohmann::json progress = {
        {"completedUnitCount", sent},
        {"totalUnitCount", total},
        {"fractionCompleted", total > 0 ? static_cast<double>(sent) / static_cast<double>(total) : 0.0}};
    platform::post(zpserver::kUploadFileProgressNotification,
                   nlohmann::json{{"uploadProgress", progress}, {"file", progressKey}});
}

// What else a PUT to the store carries and waits for.
struct OBSHanderToolPutOptions {
    // A non-empty key reports the sending as upload progress under it.
    std::string progressKey;
    // Seconds without bytes taken or an answer before the store counts as
    // failed (on the run loop's clock); 0: no limit.
    double timeout = 0;
    // The store's "Pic-Operations" header (thumbnails to make); empty: none.
    std::string pictureOperations;
};

// Puts one object into the configured storage: signs the request, then
// PUTs the bytes; `stored` (with the reply's body) or `storageError` (with
// the reason) runs on the main loop, one of them once.
void obsHanderToolPut(const std::string& key, std::string bytes, const std::string& knownType,
                      const OBSHanderToolPutOptions& options, std::function<void(const std::string&)> stored,
                      std::function<void(const std::string&)> storageError,
                      std::shared_ptr<OBSHanderToolUpload> upload = nullptr) {
    // A type the request carries as it is signed (a file of no known type
    // goes as bytes).
    const std::string contentType = knownType.empty() ? std::string("application/octet-stream") : knownType;
    const auto& config = ZPServer::sharedServer().config;
    const std::string bucket = QV_VersionManageTool::textOf(config->bucketName);
    platform::CosSignatureFields fields{QV_VersionManageTool::textOf(config->osAppId), bucket, key};
    platform::CosRequest request{"PutObject", bucket, QV_VersionManageTool::textOf(config->location)};
    platform::CosUrlRequest urlRequest;
    urlRequest.method = "PUT";
    // The address carries the key percent-encoded; the signature covers the
    // path as the store reads it, decoded.
    urlRequest.path = "/" + platform::PercentEncoding::decode(key).value_or(key);
    // Uploads are public-read: peers fetch them by address.
    urlRequest.headers = {{"Content-Type", contentType}, {"x-cos-acl", "public-read"}};
    if (!options.pictureOperations.empty()) urlRequest.headers.emplace_back("Pic-Operations", options.pictureOperations);
    // One end for the answer and the time-out alike; the watch restarts
    // with every byte the store takes.
    struct Watch {
        bool ended = false;
        platform::HttpRequestId request = 0;
        platform::TimerRef timer;
    };
    auto watch = std::make_shared<Watch>();
    const double timeout = options.timeout;
    auto end = [watch] {
        if (watch->ended) return false;
        watch->ended = true;
        if (watch->timer) watch->timer->invalidate();
        watch->timer.reset();
        return true;
    };
    auto rearm = [watch, timeout, end, storageError, upload] {
        if (timeout <= 0 || watch->ended) return;
        if (watch->timer) watch->timer->invalidate();
        watch->timer = platform::RunLoop::main().postAfter(timeout, [watch, end, storageError, upload] {
            if (!end()) return;
            if (watch->request != 0) platform::HttpClient::shared().cancel(watch->request);
            if (upload) upload->storageRequest = 0;
            if (upload && upload->isCancelled()) return;
            storageError("no answer within the time-out");
        });
    };
    rearm();
    // The PUT's answer and progress, on either kind.
    auto handlersFor = [stored, storageError, upload, end, rearm, progressKey = options.progressKey] {
        platform::HttpHandlers handlers;
        handlers.onComplete = [stored, storageError, upload, end](const platform::HttpResponse& r) {
            if (upload) upload->storageRequest = 0;
            if (!end()) return;
            if (!r.isSuccess()) {
                storageError(r.error != platform::HttpError::None ? r.errorMessage
                                                                   : "status " + std::to_string(r.status));
                return;
            }
            stored(r.body);
        };
        handlers.onUploadProgress = [progressKey, rearm](int64_t sent, int64_t total) {
            rearm();
            obsHanderToolReportProgress(progressKey, sent, total);
        };
        return handlers;
    };
    auto body = std::make_shared<std::string>(std::move(bytes));
    if (OBSHanderTool::storageKind() == 1) {
        // A client of its own for this upload, from the settings as they are now.
        auto client = obsHanderToolClient();
        if (!client) {
            end();
            platform::RunLoop::main().post([storageError] { storageError("the storage settings make no client"); });
            return;
        }
        platform::ObsPutObject object{bucket, key, std::move(*body), contentType};
        watch->request = client->put(object, platform::wallNow(), handlersFor());
        if (upload) upload->storageRequest = watch->request;
        return;
    }
    platform::CosServices::shared().requestSignature(
        fields, request, urlRequest,
        [key, body, contentType, options, storageError, upload, watch, end, handlersFor](
            const std::optional<platform::CosSignature>& signature, const std::optional<platform::CosError>& error) {
            // The signer may answer on another thread: the upload starts on
            // the main loop.
            platform::RunLoop::main().post([key, body, contentType, options, storageError, signature, error, upload,
                                            watch, end, handlersFor] {
                if (watch->ended) return;
                if (upload && upload->isCancelled()) {
                    end();
                    return;
                }
                if (!signature) {
                    end();
                    storageError(error ? error->message : std::string("no signature"));
                    return;
                }
                auto put = platform::HttpRequest::postRaw(OBSHanderTool::objectUrl(key), *body, contentType);
                put.method = "PUT";
                put.headers.set("Authorization", signature->authorization);
                put.headers.set("x-cos-acl", "public-read");
                if (!options.pictureOperations.empty()) put.headers.set("Pic-Operations", options.pictureOperations);
                watch->request = platform::HttpClient::shared().start(std::move(put), handlersFor());
                if (upload) upload->storageRequest = watch->request;
            });
        });
}

// The thumbnail the store made, named in its reply ("<UploadResult>
// <ProcessResults><Object><Key>"); empty when the reply names none.
std::string obsHanderToolThumbnailKey(const std::string& reply) {
    if (reply.find("<UploadResult") == std::string::npos) return {};
    const auto result = platform::XmlElement::parse(reply);
    const auto processed = result ? result->child("ProcessResults") : std::nullopt;
    const auto object = processed ? processed->child("Object") : std::nullopt;
    const auto key = object ? object->child("Key") : std::nullopt;
    std::string text = key ? key->text() : std::string();
    while (!text.empty() && text.front() == '/') text.erase(0, 1);
    return text;
}

} // namespace

void OBSHanderToolUpload::cancel() {
    cancelled_ = true;
    if (storageRequest != 0) platform::HttpClient::shared().cancel(storageRequest);
    storageRequest = 0;
}

int OBSHanderTool::storageKind() {
    const auto& config = ZPServer::sharedServer().config;
    if (!config || ZPInteger(config->isOpenOSStatus) == 0) return 0;
    if (QV_VersionManageTool::textOf(config->bucketName).empty()) return 0;
    switch (ZPInteger(nlohmann::json(config->osType))) {
    case 1: return QV_VersionManageTool::textOf(config->endPoint).empty() ? 0 : 1;
    case 2: return platform::CosServices::shared().defaultService().has_value() ? 2 : 0;
    default: return 0;
    }
}

bool OBSHanderTool::isObjectStorageConfigured() { return storageKind() != 0; }

namespace {

// "avatar/<size>/<id mod 10000>/<id>.jpg".
std::string obsHanderToolAvatarKey(const char* size, const std::string& userId) {
    const int64_t folder = std::llabs(ZPServer::integerValue(nlohmann::json(userId)) % 10000);
    return std::string("avatar/") + size + "/" + std::to_string(folder) + "/" + userId + ".jpg";
}

} // namespace

std::string OBSHanderTool::avatarObjectKey(const std::string& userId) { return obsHanderToolAvatarKey("o", userId); }

std::string OBSHanderTool::avatarThumbnailObjectKey(const std::string& userId) {
    return obsHanderToolAvatarKey("t", userId);
}

void OBSHanderTool::fileUrlCompetion(const std::string& objectKey, std::function<void(const std::string&)> competion) {
    if (!competion) return;
    platform::RunLoop::main().post([objectKey, competion = std::move(competion)] { competion(objectUrl(objectKey)); });
}

std::string OBSHanderTool::objectUrl(const std::string& objectKey) {
    std::string endpoint = BuildSettings::shared().string("objectStorageEndpoint");
    if (endpoint.empty() && storageKind() == 1) {
        const auto& config = ZPServer::sharedServer().config;
        endpoint = "https://" + QV_VersionManageTool::textOf(config->bucketName) + "." +
                   QV_VersionManageTool::textOf(config->endPoint);
    }
    if (endpoint.empty()) {
        const auto& config = ZPServer::sharedServer().config;
        const std::string bucket = config ? QV_VersionManageTool::textOf(config->bucketName) : std::string();
        const std::string region = config ? QV_VersionManageTool::textOf(config->location) : std::string();
        endpoint = "https://" + bucket + ".cos." + region + ".myqcloud.com";
    }
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint + "/" + objectKey;
}

void OBSHanderTool::QV_handleUploadOBSHeadImage(const std::string& userId, const platform::ImageRef& image,
                                                const std::weak_ptr<ZPServerResult>& toView, Success success,
                                                Failed failed) {
    if (!image || userId.empty()) {
        ZPLOG_WARN("avatar upload: no image or no user id; nothing uploaded");
        if (failed) failed();
        return;
    }
    const OBSHanderToolCaller caller(toView);
    if (!isObjectStorageConfigured()) {
        obsHanderToolApiUpload(userId, image, caller);
        return;
    }
    // A storage error: the failure block, then the API's own upload.
    auto fallBack = [userId, image, caller, failed](const std::string& why) {
        ZPLOG_WARN("avatar upload: object storage failed ({}); using the API upload", why);
        if (failed) failed();
        obsHanderToolApiUpload(userId, image, caller);
    };
    // The full size refused once the thumbnail is in: the failure is the
    // outcome, and the upload service is not asked on top of it.
    auto fullSizeRefused = [failed](const std::string& why) {
        ZPLOG_WARN("avatar upload: object storage refused the full-size picture ({}); not uploaded", why);
        if (failed) failed();
    };
    // The pair, one after the other, the same JPEG of the picture.
    const std::string second = avatarObjectKey(userId);
    std::string jpeg = image->jpegData(kAvatarJpegQuality);
    obsHanderToolPut(avatarThumbnailObjectKey(userId), jpeg, "image/jpeg", {},
                     [second, jpeg, success, fullSizeRefused](const std::string&) {
                         obsHanderToolPut(second, jpeg, "image/jpeg", {},
                                          [success](const std::string&) {
                                              if (success) success(1);
                                          },
                                          fullSizeRefused);
                     },
                     fallBack);
}

namespace {

// "<folder>/<user id>/<32 random hex>/<name>": 128 bits from the system's
// random source, so that no one finds an object by guessing its address.
std::string obsHanderToolObjectKey(const std::string& folder, const std::string& userId, const std::string& fileName) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string random;
    for (const unsigned char byte : platform::Uuid::randomBytes(16)) {
        random += kHex[byte >> 4];
        random += kHex[byte & 15];
    }
    return folder + "/" + platform::PercentEncoding::encodePathComponent(userId) + "/" + random + "/" +
           platform::PercentEncoding::encodePathComponent(fileName);
}

} // namespace

std::string OBSHanderTool::chatFileObjectKey(const std::string& userId, const std::string& fileName) {
    return obsHanderToolObjectKey("chat", userId, fileName);
}

std::shared_ptr<OBSHanderToolUpload> OBSHanderTool::handleUploadFile(
    const std::string& path, const std::optional<std::string>& validTime, const std::string& key,
    const std::weak_ptr<ZPServerResult>& toView, FileSuccess success, FileFailed failed) {
    return uploadFile(path, validTime, key, toView, FileOptions{},
                      [key, success](const StoredFile& stored) {
                          if (success) success(1, stored.url, stored.fileName, key);
                      },
                      std::move(failed));
}

std::shared_ptr<OBSHanderToolUpload> OBSHanderTool::uploadFile(const std::string& path,
                                                               const std::optional<std::string>& validTime,
                                                               const std::string& key,
                                                               const std::weak_ptr<ZPServerResult>& toView,
                                                               const FileOptions& options,
                                                               std::function<void(const StoredFile&)> stored,
                                                               FileFailed failed) {
    auto upload = std::make_shared<OBSHanderToolUpload>();
    const bool usable = !path.empty() && platform::FileSystem::exists(path) && !platform::FileSystem::isDirectory(path) &&
                        platform::FileSystem::isPathInside(platform::AppPaths::home(), path);
    const auto slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!usable || fileName.empty()) {
        ZPLOG_WARN("file upload: no such file inside the app's folders; nothing uploaded");
        if (failed) failed(FileFailure::MissingFile, key);
        return upload;
    }
    auto apiUpload = [path, validTime, key, caller = OBSHanderToolCaller(toView), upload] {
        ZPServer::sharedServer().uploads().uploadFileValidTimeMessageIdToView(path, validTime, key,
                                                                    OBSHanderToolRelay::make(caller, upload));
    };
    if (!isObjectStorageConfigured()) {
        apiUpload();
        return upload;
    }
    auto fallBack = [key, failed, apiUpload, upload](const std::string& why) {
        if (upload->isCancelled()) return;
        ZPLOG_WARN("file upload: object storage failed ({}); using the API upload", why);
        if (failed) failed(FileFailure::ObjectStorage, key);
        apiUpload();
    };
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string objectKey =
        obsHanderToolObjectKey(options.folder, myself ? myself->userId : std::string("0"), fileName);
    OBSHanderToolPutOptions put;
    put.progressKey = key;
    put.timeout = options.storageTimeout;
    if (options.thumbnail) {
        // Next to the picture, as a JPEG: "t_<name without extension>.jpg".
        std::string stem = objectKey.substr(objectKey.find_last_of('/') + 1);
        if (const auto dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.erase(dot);
        const std::string side = std::to_string(kThumbnailSide);
        put.pictureOperations =
            nlohmann::json{{"is_pic_info", 0},
                           {"rules", nlohmann::json::array({{{"fileid", "t_" + stem + ".jpg"},
                                                             {"rule", "imageMogr2/thumbnail/" + side + "x" + side}}})}}
                .dump();
    }
    // Large files are read off the main loop.
    platform::WorkerPool::shared().submit<std::optional<std::string>>(
        [path] { return platform::FileSystem::readFile(path); },
        [objectKey, fileName, put, stored, fallBack, upload](std::optional<std::string> bytes) {
            if (upload->isCancelled()) return;
            if (!bytes) {
                fallBack("the file cannot be read");
                return;
            }
            obsHanderToolPut(objectKey, std::move(*bytes), QV_ZPConnection::getUploadDataMimeType(fileName), put,
                             [objectKey, fileName, stored, upload](const std::string& reply) {
                                 if (upload->isCancelled()) return;
                                 const std::string thumbnail = obsHanderToolThumbnailKey(reply);
                                 OBSHanderTool::fileUrlCompetion(
                                     objectKey, [thumbnail, fileName, stored, upload](const std::string& url) {
                                         if (upload->isCancelled() || !stored) return;
                                         stored({url,
                                                 thumbnail.empty() ? std::string()
                                                                   : OBSHanderTool::objectUrl(thumbnail),
                                                 fileName});
                                     });
                             },
                             fallBack, upload);
        });
    return upload;
}

namespace {

// A post's media going up one file after the other. It keeps itself (in
// live()) until it has reported; each file's fallback to the API's upload
// answers to a reply it owns (fallbackReply()).
class OBSHanderToolBatch : public std::enable_shared_from_this<OBSHanderToolBatch> {
public:
    struct Item {
        std::string path;
        std::string list; // "images", "audios" or "videos"
        int64_t size = 0;
    };

    OBSHanderToolBatch(std::vector<Item> items, OBSHanderTool::BatchSuccess success, OBSHanderTool::BatchFailed failed,
                       OBSHanderTool::BatchProgress progress)
        : items_(std::move(items)), success_(std::move(success)), failed_(std::move(failed)),
          progress_(std::move(progress)), id_(platform::Uuid::randomLowercase()) {
        for (const auto& item : items_) total_ += item.size;
    }

    void start() {
        live().insert(shared_from_this());
        // The progress of the file now going up, on either road: both
        // report it under the file's key.
        std::weak_ptr<OBSHanderToolBatch> weak = weak_from_this();
        progressObserver_ = platform::observe(zpserver::kUploadFileProgressNotification,
                                              [weak](const nlohmann::json& report) {
                                                  if (auto self = weak.lock()) self->heard(report);
                                              });
        platform::RunLoop::main().post([self = shared_from_this()] { self->next(); });
    }

private:
    // What hears a file's fallback to the API's upload: the upload keeps the
    // reply until its answer, which reaches the batch while it lives.
    ZPReplyBuilder fallbackReply() {
        return zpreply(weak_from_this())
            .onOk([this](const nlohmann::json& dict) { fallbackStored(dict); })
            .onFail([this] {
                fail("the upload service refused the file");
                return 1;
            })
            .onError([this] {
                fail("the upload service could not be reached");
                return 1;
            });
    }

    // The upload service's answer: the first entry it stored.
    void fallbackStored(const nlohmann::json& dict) {
        for (const char* list : {"images", "audios", "videos", "others"}) {
            const auto it = dict.find(list);
            if (it == dict.end() || !it->is_array()) continue;
            for (const auto& entry : *it) {
                if (!entry.is_object() || ZPServer::integerValue(entry.value("status", nlohmann::json())) != 1) continue;
                const std::string url = entry.value("oUrl", std::string());
                if (url.empty()) continue;
                stored({url, entry.value("tUrl", std::string()), entry.value("oFileName", std::string())});
                return;
            }
        }
        fail("the upload service stored nothing");
    }

    static std::set<std::shared_ptr<OBSHanderToolBatch>>& live() {
        static std::set<std::shared_ptr<OBSHanderToolBatch>> batches;
        return batches;
    }

    std::string keyOf(std::size_t index) const { return "circle-" + id_ + "-" + std::to_string(index); }

    void next() {
        if (ended_) return;
        if (index_ == items_.size()) {
            finish();
            return;
        }
        const Item& item = items_[index_];
        OBSHanderTool::FileOptions options;
        options.folder = "circle";
        options.storageTimeout = OBSHanderTool::kBatchStorageTimeoutSeconds;
        options.thumbnail = item.list == "images";
        std::weak_ptr<OBSHanderToolBatch> weak = weak_from_this();
        const std::size_t index = index_;
        OBSHanderTool::uploadFile(
            item.path, std::nullopt, keyOf(index), fallbackReply(), options,
            [weak, index](const OBSHanderTool::StoredFile& file) {
                auto self = weak.lock();
                if (self && self->index_ == index) self->stored(file);
            },
            [weak, index](OBSHanderTool::FileFailure why, const std::string&) {
                auto self = weak.lock();
                // After a storage error the API's upload follows; its answer
                // comes to the fallback's reply.
                if (self && self->index_ == index && why == OBSHanderTool::FileFailure::MissingFile)
                    self->fail("a file is missing");
            });
    }

    void stored(const OBSHanderTool::StoredFile& file) {
        if (ended_) return;
        const Item& item = items_[index_];
        nlohmann::json entry = {{"oFileName", file.fileName}, {"oUrl", file.url}};
        if (item.list == "images") entry["tUrl"] = file.thumbnailUrl.empty() ? file.url : file.thumbnailUrl;
        entry["status"] = "1";
        result_[item.list].push_back(std::move(entry));
        done_ += item.size;
        report(done_);
        ++index_;
        next();
    }

    void heard(const nlohmann::json& report) {
        if (ended_ || index_ >= items_.size() || report.value("file", std::string()) != keyOf(index_)) return;
        const auto progress = report.find("uploadProgress");
        if (progress == report.end() || !progress->is_object()) return;
        const double fraction = std::clamp(progress->value("fractionCompleted", 0.0), 0.0, 1.0);
        this->report(done_ + static_cast<int64_t>(fraction * static_cast<double>(items_[index_].size)));
    }

    // Reports only growth (a fallback starts its file again from 0).
    void report(int64_t sent) {
        if (sent <= reported_ && reportedAny_) return;
        reported_ = std::max(reported_, sent);
        reportedAny_ = true;
        if (progress_) progress_(reported_, total_);
    }

    void finish() {
        auto keep = end();
        if (!keep) return;
        if (!reportedAny_) report(total_);
        if (success_) success_(1, result_);
    }

    void fail(const std::string& why) {
        auto keep = end();
        if (!keep) return;
        ZPLOG_WARN("post media upload: {}; nothing more is uploaded", why);
        if (failed_) failed_();
    }

    // Ends the batch once: it leaves live() (the caller holds it until its
    // handler has run) and hears no more progress. Null when already ended.
    std::shared_ptr<OBSHanderToolBatch> end() {
        if (ended_) return nullptr;
        ended_ = true;
        progressObserver_.reset();
        auto self = shared_from_this();
        live().erase(self);
        return self;
    }

    std::vector<Item> items_;
    OBSHanderTool::BatchSuccess success_;
    OBSHanderTool::BatchFailed failed_;
    OBSHanderTool::BatchProgress progress_;
    std::string id_;
    std::size_t index_ = 0;
    int64_t total_ = 0;
    int64_t done_ = 0;
    int64_t reported_ = 0;
    bool reportedAny_ = false;
    bool ended_ = false;
    nlohmann::json result_ = nlohmann::json::object();
    platform::ObserverToken progressObserver_;
};

} // namespace

void OBSHanderTool::handleUploadFile(const std::vector<std::string>& images, const std::optional<std::string>& audio,
                                     const std::optional<std::string>& video, const std::optional<std::string>& file,
                                     int type, const std::optional<std::string>& validTime, int timeLen,
                                     const std::weak_ptr<ZPServerResult>&, BatchSuccess success, BatchFailed failed,
                                     BatchProgress progress) {
    if (file && !file->empty()) ZPLOG_INFO("post media upload: the file {} is not sent this way", *file);
    ZPLOG_DEBUG("post media upload: type {}, validity {}, length {} are not used", type, validTime.value_or("-1"),
                timeLen);
    std::vector<OBSHanderToolBatch::Item> items;
    auto add = [&items](const std::string& path, const char* list) {
        items.push_back({path, list, static_cast<int64_t>(platform::FileSystem::fileSize(path).value_or(0))});
    };
    for (const auto& image : images) add(image, "images");
    if (audio && !audio->empty()) add(*audio, "audios");
    if (video && !video->empty()) add(*video, "videos");
    std::make_shared<OBSHanderToolBatch>(std::move(items), std::move(success), std::move(failed), std::move(progress))
        ->start();
}
