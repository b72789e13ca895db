#include "OBSHanderTool.h"

#include "BuildSettings.h"
#include "CosServices.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "RunLoop.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <set>

namespace {

// The API upload's receiver: hands each result on to the caller's receiver
// while that lives, and keeps itself until the result came, so that an
// upload outlives the screen that started it (a screen's requests are
// cancelled when it leaves the stack).
class OBSHanderToolRelay : public ZPServerResult, public std::enable_shared_from_this<OBSHanderToolRelay> {
public:
    static std::shared_ptr<OBSHanderToolRelay> make(std::weak_ptr<ZPServerResult> target) {
        auto relay = std::make_shared<OBSHanderToolRelay>();
        relay->target_ = std::move(target);
        live().insert(relay);
        return relay;
    }
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json& dict,
                                     const nlohmann::json& array) override {
        auto keep = release();
        if (auto target = target_.lock()) target->QV_didServerResult_QVSucces(c, dict, array);
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json& dict) override {
        auto keep = release();
        if (auto target = target_.lock()) return target->QV_didServerResult_QVFailed(c, dict);
        ZPLOG_WARN("avatar upload: refused by the server after its screen closed");
        return 0;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& c,
                                    const ZPConnectionError& error) override {
        auto keep = release();
        if (auto target = target_.lock()) return target->QV_didServerConnect_QVError(c, error);
        ZPLOG_WARN("avatar upload: no connection after its screen closed");
        return 0;
    }
    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& c) override {
        if (auto target = target_.lock()) target->QV_didServerConnect_QVStart(c);
    }

private:
    static std::set<std::shared_ptr<OBSHanderToolRelay>>& live() {
        static std::set<std::shared_ptr<OBSHanderToolRelay>> relays;
        return relays;
    }
    std::shared_ptr<OBSHanderToolRelay> release() {
        auto self = shared_from_this();
        live().erase(self);
        return self;
    }
    std::weak_ptr<ZPServerResult> target_;
};

void obsHanderToolApiUpload(const std::string& userId, const platform::ImageRef& image,
                            const std::weak_ptr<ZPServerResult>& toView) {
    ZPServer::sharedServer().QV_uploadHeadImageWithUserId(userId, image, OBSHanderToolRelay::make(toView));
}

} // namespace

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
    if (!isObjectStorageConfigured()) {
        obsHanderToolApiUpload(userId, image, toView);
        return;
    }
    // A storage error: the failure block, then the API's own upload.
    auto fallBack = [userId, image, toView, failed](const std::string& why) {
        ZPLOG_WARN("avatar upload: object storage failed ({}); using the API upload", why);
        if (failed) failed();
        obsHanderToolApiUpload(userId, image, toView);
    };
    const auto& config = ZPServer::sharedServer().config;
    const std::string key = avatarObjectKey(userId);
    const std::string bucket = QV_VersionManageTool::textOf(config->bucketName);
    platform::CosSignatureFields fields{QV_VersionManageTool::textOf(config->osAppId), bucket, key};
    platform::CosRequest request{"PutObject", bucket, QV_VersionManageTool::textOf(config->location)};
    platform::CosUrlRequest urlRequest;
    urlRequest.method = "PUT";
    urlRequest.path = "/" + key;
    urlRequest.headers = {{"Content-Type", "image/jpeg"}};
    std::string jpeg = image->jpegData(kAvatarJpegQuality);
    platform::CosServices::shared().requestSignature(
        fields, request, urlRequest,
        [key, jpeg = std::move(jpeg), success, fallBack](const std::optional<platform::CosSignature>& signature,
                                                         const std::optional<platform::CosError>& error) {
            // The signer may answer on another thread: the upload starts on
            // the main loop.
            platform::RunLoop::main().post([key, jpeg, success, fallBack, signature, error] {
                if (!signature) {
                    fallBack(error ? error->message : std::string("no signature"));
                    return;
                }
                auto put = platform::HttpRequest::postRaw(objectUrl(key), jpeg, "image/jpeg");
                put.method = "PUT";
                put.headers.set("Authorization", signature->authorization);
                platform::HttpClient::shared().start(std::move(put), [success, fallBack](const platform::HttpResponse& r) {
                    if (!r.isSuccess()) {
                        fallBack(r.error != platform::HttpError::None ? r.errorMessage
                                                                       : "status " + std::to_string(r.status));
                        return;
                    }
                    if (success) success(1);
                });
            });
        });
}
