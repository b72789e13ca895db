#pragma once

#include "Image.h"
#include "ZPServerResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A chat file's upload in flight: cancel() ends it (the object store's
// request is stopped, the API fallback's answer dropped) and no handler of
// it runs afterwards.
class OBSHanderToolUpload {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // The object store's request now running (0: none).
    uint64_t storageRequest = 0;

private:
    bool cancelled_ = false;
};

// Uploads of avatars and chat files: to the configured object storage,
// falling back to the API's own upload ("upload/UploadAvatarServlet",
// "upload/UploadServlet").
//
// Object storage counts as configured when the server configuration turns
// it on (`isOpenOSStatus`), names a bucket, and the storage service is
// registered (QV_VersionManageTool::registerObjectStorage). The object goes
// to the bucket's address, or to the build setting "objectStorageEndpoint"
// when that is set (a local stand-in of the storage service).
//
// The API upload's result reaches `toView` while it lives, held weakly; a
// per-request reply (ZPReply) is kept until the result and hears it while
// its owner lives. Either way the upload outlives its caller: a screen's
// leaving (ZPServer::stopConnection) does not stop it. Main thread only.
class OBSHanderTool {
public:
    using Success = std::function<void(int status)>;
    using Failed = std::function<void()>;
    // JPEG quality of an uploaded avatar.
    static constexpr double kAvatarJpegQuality = 0.5;

    // The avatar (JPEG, quality 0.5) for the user: with object storage,
    // `success` hears status 1 once it is stored; on a storage error
    // `failed` runs and the API upload follows, whose result reaches
    // `toView`. Without object storage the API upload runs directly and
    // neither block is called. A missing image or user id uploads nothing
    // and calls `failed`.
    static void QV_handleUploadOBSHeadImage(const std::string& userId, const platform::ImageRef& image,
                                            const std::weak_ptr<ZPServerResult>& toView, Success success,
                                            Failed failed);

    // ---- chat files ------------------------------------------------------
    // Why a file upload reported a failure. MissingFile ends the upload;
    // after ObjectStorage the API upload follows.
    enum class FileFailure { MissingFile, ObjectStorage };
    // status 1, the stored file's URL, the uploaded file name (the last
    // component of the path) and the caller's key.
    using FileSuccess =
        std::function<void(int status, const std::string& url, const std::string& fileName, const std::string& key)>;
    using FileFailed = std::function<void(FileFailure why, const std::string& key)>;

    // Uploads the file at `path` (inside the app's folders) for a chat
    // message. `key` names the upload to its caller: it comes back to both
    // handlers and, when not empty, rides on every
    // zpserver::kUploadFileProgressNotification as its "file" (a message id, or a key
    // of the caller's own for a file made before its message). With object
    // storage the file is put under "chat/<user id>/<random>/<file name>"
    // with progress, and `success` hears status 1, its URL and the name; a
    // storage error calls `failed` (ObjectStorage) and sends the file to the
    // API's upload instead, with `validTime` (days, -1 when absent) and the
    // key as the request's message id, whose result reaches `toView` (the
    // request carries the file name as user data and the key as message
    // id). Without object storage the API upload runs directly. A missing
    // file, a folder or a file outside the app's folders uploads nothing and
    // calls `failed` (MissingFile) before this returns. The handle cancels
    // the upload.
    static std::shared_ptr<OBSHanderToolUpload> handleUploadFile(const std::string& path, const std::optional<std::string>& validTime,
                                 const std::string& key, const std::weak_ptr<ZPServerResult>& toView,
                                 FileSuccess success, FileFailed failed);
    // The key of a new chat file: "chat/<user id>/<16 random hex>/<name>".
    static std::string chatFileObjectKey(const std::string& userId, const std::string& fileName);

    static bool isObjectStorageConfigured();
    // "avatar/o/<id mod 10000>/<id>.jpg", as the avatars are read.
    static std::string avatarObjectKey(const std::string& userId);
    // Where an object is put: the endpoint and the key.
    static std::string objectUrl(const std::string& objectKey);
};
