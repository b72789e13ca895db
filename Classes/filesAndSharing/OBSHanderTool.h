#pragma once

#include "Image.h"
#include "ZPServerResult.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// it on (`isOpenOSStatus`), names a bucket and one of the two kinds of
// storage (`osType`): 1, reached at "https://<endPoint>" with the
// configuration's own key pair (platform::ObsClient, a client made for each
// upload); 2, whose service must be registered
// (QV_VersionManageTool::registerObjectStorage). Any other kind uses the
// API's upload. The object goes to the bucket's address, or to the build
// setting "objectStorageEndpoint" when that is set (a local stand-in of the
// storage service). Objects are public-read: whoever has an address reads
// the medium, so a file's address holds 128 random bits no one guesses.
// The key pair arrives wrapped with the storage key, which the build's
// public key unwraps: it is no secret from whoever holds the app (the
// server hands a signed-in user a short-lived pair for its own objects),
// and is never logged.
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
    // put under avatarThumbnailObjectKey, then avatarObjectKey; `success`
    // hears status 1 once both are stored; a storage error of the first
    // calls `failed` and the API upload follows, whose result reaches
    // `toView`; one of the second calls `failed` alone (logged). Without
    // object storage the API upload runs directly and neither block is
    // called. A missing image or user id uploads nothing and calls
    // `failed`.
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
    // The key of a new chat file: "chat/<user id>/<32 random hex>/<name>".
    static std::string chatFileObjectKey(const std::string& userId, const std::string& fileName);

    // ---- a post's media ----------------------------------------------------
    // The upload result: code 1 and {"images": [...], "audios": [...],
    // "videos": [...]}, each list only when that media was given.
    using BatchSuccess = std::function<void(int code, const nlohmann::json& result)>;
    using BatchFailed = std::function<void()>;
    // Bytes sent over the whole batch, and the sum of the file sizes.
    using BatchProgress = std::function<void(int64_t sent, int64_t total)>;
    // Seconds the object store may stay silent (no bytes taken, no answer)
    // before a file of a batch goes to the API's upload instead.
    static constexpr double kBatchStorageTimeoutSeconds = 30;

    // Uploads a post's media one file after the other through the single
    // file upload: the image files in order, then the voice, then the video,
    // to the object store under "circle/<user id>/<random>/<name>" (pictures
    // with a thumbnail the store makes), each falling back on its own to the
    // API's "upload/UploadServlet" after a refusal, a 5xx, a dropped
    // connection or kBatchStorageTimeoutSeconds of silence on the run loop's
    // clock. When every file is stored `success` runs once with code 1 and
    // the result: per image "oFileName", "oUrl", "tUrl" (the thumbnail's
    // address, else the picture's own), "status" "1"; per voice and video
    // "oFileName", "oUrl", "status" "1". When a file is missing or its
    // fallback fails too, `failed` runs once and nothing more is uploaded.
    // `progress` hears the bytes sent over the batch, only growing, ending
    // at the total. The file argument is not uploaded; the type, validity
    // and length are not used (the fallback sends validity "-1"); `toView`
    // hears nothing: the results go to the handlers alone, never before
    // this returns. Nothing to upload succeeds with an empty result.
    static void handleUploadFile(const std::vector<std::string>& images, const std::optional<std::string>& audio,
                                 const std::optional<std::string>& video, const std::optional<std::string>& file,
                                 int type, const std::optional<std::string>& validTime, int timeLen,
                                 const std::weak_ptr<ZPServerResult>& toView, BatchSuccess success,
                                 BatchFailed failed, BatchProgress progress = nullptr);

    static bool isObjectStorageConfigured();
    // The configured kind of object storage: 1 or 2, 0 when uploads go to
    // the API's upload.
    static int storageKind();
    // "avatar/o/<id mod 10000>/<id>.jpg", as the avatars are read, and its
    // pair "avatar/t/<id mod 10000>/<id>.jpg".
    static std::string avatarObjectKey(const std::string& userId);
    static std::string avatarThumbnailObjectKey(const std::string& userId);
    // Where an object is put: the endpoint and the key (for the first kind
    // "https://<bucketName>.<endPoint>/<key>").
    static std::string objectUrl(const std::string& objectKey);
    // The object's address (objectUrl), handed to `competion` on the main
    // loop.
    static void fileUrlCompetion(const std::string& objectKey, std::function<void(const std::string& url)> competion);

    // A file the single-file upload stored: its address, its thumbnail's
    // (empty when none was made) and its name.
    struct StoredFile {
        std::string url;
        std::string thumbnailUrl;
        std::string fileName;
    };
    struct FileOptions {
        // The first folder of the object's key.
        std::string folder = "chat";
        // Seconds of the store's silence before the fallback; 0: none.
        double storageTimeout = 0;
        // Asks the store for a thumbnail of a picture.
        bool thumbnail = false;
    };
    // The single-file upload with these options; the chat's call is this
    // with the defaults.
    static std::shared_ptr<OBSHanderToolUpload> uploadFile(const std::string& path,
                                                           const std::optional<std::string>& validTime,
                                                           const std::string& key,
                                                           const std::weak_ptr<ZPServerResult>& toView,
                                                           const FileOptions& options,
                                                           std::function<void(const StoredFile&)> stored,
                                                           FileFailed failed);
    // Side of the thumbnails the store is asked for.
    static constexpr int kThumbnailSide = 200;
};
