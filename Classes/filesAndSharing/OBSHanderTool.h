#pragma once

#include "Image.h"
#include "ZPServerResult.h"

#include <functional>
#include <memory>
#include <string>

// Uploads of avatars: to the configured object storage, falling back to the
// API's avatar upload ("upload/UploadAvatarServlet").
//
// Object storage counts as configured when the server configuration turns
// it on (`isOpenOSStatus`), names a bucket, and the storage service is
// registered (QV_VersionManageTool::registerObjectStorage). The object goes
// to the bucket's address, or to the build setting "objectStorageEndpoint"
// when that is set (a local stand-in of the storage service). Main thread
// only.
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

    static bool isObjectStorageConfigured();
    // "avatar/o/<id mod 10000>/<id>.jpg", as the avatars are read.
    static std::string avatarObjectKey(const std::string& userId);
    // Where an object is put: the endpoint and the key.
    static std::string objectUrl(const std::string& objectKey);
};
