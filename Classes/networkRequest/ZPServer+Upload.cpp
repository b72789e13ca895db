// The API's own upload service: media and files of messages and posts,
// avatars, and the copy of a file the server already stores.
//
// The file parts are made off the main loop (images encoded, files read)
// and added to the request when they are ready; a video given as an
// http(s) address is fetched first. Local files are read only inside the
// app's folders.

#include "ZPServer+Upload.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "Image.h"
#include "Log.h"
#include "Url.h"
#include "WorkerPool.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

#include <utility>

using json = nlohmann::json;

namespace {

constexpr double kUploadJpegQuality = 0.5;

// The file parts of a request: name -> bytes.
using UploadParts = std::vector<std::pair<std::string, std::string>>;

bool isWebAddress(const std::string& text) {
    const auto url = platform::Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

// The name a file is sent under: the last component of its path.
std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes of a file inside the app's folders; nullopt for a file
// elsewhere or one that cannot be read.
std::optional<std::string> readAppFile(const std::string& path) {
    if (!platform::FileSystem::isPathInside(platform::AppPaths::home(), path)) {
        ZPLOG_WARN("upload: a file outside the app's folders is not sent");
        return std::nullopt;
    }
    return platform::FileSystem::readFile(path);
}

void addAppFile(UploadParts& parts, const std::optional<std::string>& path) {
    if (!path) return;
    const std::string name = fileNameOf(*path);
    if (name.empty()) return;
    if (auto bytes = readAppFile(*path)) parts.emplace_back(name, std::move(*bytes));
}

// Adds the parts and sends the request, unless it was stopped or dropped
// meanwhile.
void sendWithFiles(const std::weak_ptr<QV_ZPConnection>& request, UploadParts parts) {
    auto c = request.lock();
    if (!c) return;
    const std::string messageId = c->messageId;
    for (auto& [name, bytes] : parts) c->setData(bytes, name, messageId);
    c->go();
}

// Makes the parts on the worker pool, then sends the request.
void sendWhenReady(const std::shared_ptr<QV_ZPConnection>& request, std::function<UploadParts()> makeFiles) {
    std::weak_ptr<QV_ZPConnection> weak = request;
    platform::WorkerPool::shared().submit<UploadParts>(
        std::move(makeFiles), [weak](UploadParts parts) { sendWithFiles(weak, std::move(parts)); });
}

// An avatar: the image as "file.jpg" (no part without an image).
void sendAvatar(const std::shared_ptr<QV_ZPConnection>& request,
                const std::shared_ptr<const platform::Image>& image) {
    sendWhenReady(request, [image] {
        UploadParts parts;
        if (image) parts.emplace_back("file.jpg", image->jpegData(kUploadJpegQuality));
        return parts;
    });
}

json validTimeValue(const std::optional<std::string>& validTime) { return validTime ? *validTime : "-1"; }

} // namespace

void ZPServer::Uploads::uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
    const std::vector<std::shared_ptr<const platform::Image>>& images,
    const std::optional<std::string>& audio, const std::optional<std::string>& video,
    const std::optional<std::string>& file, int type, const std::optional<std::string>& validTime,
    int timeLen, const ToView& toView) {
    auto c = server_.prepare(zpendpoints::kUploadUploadServlet,
                             {{"type", type},
                              {"userId", server_.myId()},
                              {"validTime", validTimeValue(validTime)},
                              {"length", timeLen}},
                             toView);

    const std::optional<std::string> remoteVideo =
        video && isWebAddress(*video) ? video : std::optional<std::string>();
    const std::optional<std::string> localVideo = remoteVideo ? std::optional<std::string>() : video;
    std::weak_ptr<QV_ZPConnection> weak = c;
    platform::WorkerPool::shared().submit<UploadParts>(
        [images, audio, localVideo, file] {
            UploadParts parts;
            for (size_t i = 0; i < images.size(); ++i)
                if (images[i])
                    parts.emplace_back("file" + std::to_string(i + 1) + ".jpg",
                                       images[i]->jpegData(kUploadJpegQuality));
            addAppFile(parts, audio);
            addAppFile(parts, localVideo);
            addAppFile(parts, file);
            return parts;
        },
        [weak, remoteVideo](UploadParts parts) {
            if (!remoteVideo) {
                sendWithFiles(weak, std::move(parts));
                return;
            }
            // The video is fetched on the main loop's HTTP client, which
            // never blocks the loop; the upload goes when it has arrived.
            const std::string name = platform::Url::parse(*remoteVideo)->lastPathComponent();
            platform::HttpClient::shared().start(
                platform::HttpRequest::get(*remoteVideo),
                [weak, name, parts = std::move(parts)](const platform::HttpResponse& r) mutable {
                    if (r.isSuccess() && !name.empty())
                        parts.emplace_back(name, r.body);
                    else
                        ZPLOG_WARN("upload: the video could not be fetched ({})",
                                   r.error != platform::HttpError::None ? platform::httpErrorName(r.error)
                                                                        : std::to_string(r.status));
                    sendWithFiles(weak, std::move(parts));
                });
        });
}

void ZPServer::Uploads::uploadFileValidTimeMessageIdToView(const std::optional<std::string>& path,
                                                           const std::optional<std::string>& validTime,
                                                           const std::string& messageId,
                                                           const ToView& toView) {
    if (!path || !platform::FileSystem::exists(*path) || platform::FileSystem::isDirectory(*path)) return;
    if (!platform::FileSystem::isPathInside(platform::AppPaths::home(), *path)) {
        ZPLOG_WARN("upload: a file outside the app's folders is not sent");
        return;
    }
    auto c = server_.prepare(zpendpoints::kUploadUploadServlet,
                             {{"userId", server_.myId()}, {"validTime", validTimeValue(validTime)}}, toView);
    c->userData = fileNameOf(*path);
    c->messageId = messageId;
    sendWhenReady(c, [file = *path] {
        UploadParts parts;
        addAppFile(parts, file);
        return parts;
    });
}

void ZPServer::Uploads::QV_uploadHeadImageWithUserId(const std::string& userId,
                                                     const std::shared_ptr<const platform::Image>& image,
                                                     const ToView& toView) {
    sendAvatar(server_.prepare(zpendpoints::kUploadUploadAvatarServlet, {{"userId", userId}}, toView), image);
}

void ZPServer::Uploads::setGroupAvatarServlet(const std::string& roomJid,
                                              const std::shared_ptr<const platform::Image>& image,
                                              const ToView& toView) {
    sendAvatar(server_.prepare(zpendpoints::kUploadGroupAvatarServlet, {{"jid", roomJid}}, toView), image);
}

void ZPServer::Uploads::QV_uploadCopyFileServletWithPaths(const std::string& paths, const json& validTime,
                                                          const ToView& toView) {
    server_.call(zpendpoints::kUploadCopyFile, {{"validTime", validTime}, {"paths", paths}}, toView);
}
