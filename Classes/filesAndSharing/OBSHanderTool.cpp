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
#include "PercentEncoding.h"
#include "QV_ZPConnection.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Uuid.h"
#include "WorkerPool.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Live.h"
#include "ZPServer+Upload.h"
#include "ZPServerNotifications.h"

#include <nlohmann/json.hpp>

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


// Puts one object into the configured storage: signs the request, then
// PUTs the bytes; `stored` or `storageError` (with the reason) runs on the
// main loop. A non-empty `progressKey` reports the sending as upload
// progress under that key.
void obsHanderToolPut(const std::string& key, std::string bytes, const std::string& contentType,
                      const std::string& progressKey, std::function<void()> stored,
                      std::function<void(const std::string&)> storageError,
                      std::shared_ptr<OBSHanderToolUpload> upload = nullptr) {
    const auto& config = ZPServer::sharedServer().config;
    const std::string bucket = QV_VersionManageTool::textOf(config->bucketName);
    platform::CosSignatureFields fields{QV_VersionManageTool::textOf(config->osAppId), bucket, key};
    platform::CosRequest request{"PutObject", bucket, QV_VersionManageTool::textOf(config->location)};
    platform::CosUrlRequest urlRequest;
    urlRequest.method = "PUT";
    urlRequest.path = "/" + key;
    urlRequest.headers = {{"Content-Type", contentType}};
    auto body = std::make_shared<std::string>(std::move(bytes));
    platform::CosServices::shared().requestSignature(
        fields, request, urlRequest,
        [key, body, contentType, progressKey, stored, storageError, upload](
            const std::optional<platform::CosSignature>& signature, const std::optional<platform::CosError>& error) {
            // The signer may answer on another thread: the upload starts on
            // the main loop.
            platform::RunLoop::main().post([key, body, contentType, progressKey, stored, storageError, signature,
                                            error, upload] {
                if (upload && upload->isCancelled()) return;
                if (!signature) {
                    storageError(error ? error->message : std::string("no signature"));
                    return;
                }
                auto put = platform::HttpRequest::postRaw(OBSHanderTool::objectUrl(key), *body, contentType);
                put.method = "PUT";
                put.headers.set("Authorization", signature->authorization);
                platform::HttpHandlers handlers;
                handlers.onComplete = [stored, storageError, upload](const platform::HttpResponse& r) {
                    if (upload) upload->storageRequest = 0;
                    if (!r.isSuccess()) {
                        storageError(r.error != platform::HttpError::None ? r.errorMessage
                                                                           : "status " + std::to_string(r.status));
                        return;
                    }
                    stored();
                };
                if (!progressKey.empty()) {
                    // The same report the API client gives of its uploads.
                    handlers.onUploadProgress = [progressKey](int64_t sent, int64_t total) {
                        nlohmann::json progress = {
                            {"completedUnitCount", sent},
                            {"totalUnitCount", total},
                            {"fractionCompleted",
                             total > 0 ? static_cast<double>(sent) / static_cast<double>(total) : 0.0}};
                        platform::post(zpserver::kUploadFileProgressNotification,
                                       nlohmann::json{{"uploadProgress", progress}, {"file", progressKey}});
                    };
                }
                const auto id = platform::HttpClient::shared().start(std::move(put), std::move(handlers));
                if (upload) upload->storageRequest = id;
            });
        });
}

} // namespace

void OBSHanderToolUpload::cancel() {
    cancelled_ = true;
    if (storageRequest != 0) platform::HttpClient::shared().cancel(storageRequest);
    storageRequest = 0;
}

bool OBSHanderTool::isObjectStorageConfigured() {
    const auto& config = ZPServer::sharedServer().config;
    if (!config || ZPInteger(config->isOpenOSStatus) == 0) return false;
    if (QV_VersionManageTool::textOf(config->bucketName).empty()) return false;
    return platform::CosServices::shared().defaultService().has_value();
}

std::string OBSHanderTool::avatarObjectKey(const std::string& userId) {
    const int64_t folder = std::llabs(ZPServer::integerValue(nlohmann::json(userId)) % 10000);
    return "avatar/o/" + std::to_string(folder) + "/" + userId + ".jpg";
}

std::string OBSHanderTool::objectUrl(const std::string& objectKey) {
    std::string endpoint = BuildSettings::shared().string("objectStorageEndpoint");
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
    obsHanderToolPut(avatarObjectKey(userId), image->jpegData(kAvatarJpegQuality), "image/jpeg", std::string(),
                     [success] {
                         if (success) success(1);
                     },
                     fallBack);
}

std::string OBSHanderTool::chatFileObjectKey(const std::string& userId, const std::string& fileName) {
    return "chat/" + platform::PercentEncoding::encodePathComponent(userId) + "/" +
           platform::Uuid::randomLowercase().substr(0, 16) + "/" + platform::PercentEncoding::encodePathComponent(fileName);
}

std::shared_ptr<OBSHanderToolUpload> OBSHanderTool::handleUploadFile(
    const std::string& path, const std::optional<std::string>& validTime, const std::string& key,
    const std::weak_ptr<ZPServerResult>& toView, FileSuccess success, FileFailed failed) {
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
    const std::string objectKey = chatFileObjectKey(myself ? myself->userId : std::string("0"), fileName);
    // Large files are read off the main loop.
    platform::WorkerPool::shared().submit<std::optional<std::string>>(
        [path] { return platform::FileSystem::readFile(path); },
        [objectKey, fileName, key, success, fallBack, upload](std::optional<std::string> bytes) {
            if (upload->isCancelled()) return;
            if (!bytes) {
                fallBack("the file cannot be read");
                return;
            }
            obsHanderToolPut(objectKey, std::move(*bytes), QV_ZPConnection::getUploadDataMimeType(fileName), key,
                             [objectKey, fileName, key, success, upload] {
                                 if (upload->isCancelled()) return;
                                 if (success) success(1, OBSHanderTool::objectUrl(objectKey), fileName, key);
                             },
                             fallBack, upload);
        });
    return upload;
}
