#pragma once

// The API's own upload service: media and files of messages and posts,
// avatars, and the copy of a file the server already stores.
//
// The file parts are made off the main loop (images encoded, files read)
// and added to the request when they are ready; a video given as an
// http(s) address is fetched first. Local files are read only inside the
// app's folders.
//
// Declared on ZPServer::Uploads, a handle on the API client:
//     ZPServer::sharedServer().uploads().<operation>(...);
// defined in ZPServer+Upload.cpp.

#include "ZPServerCall.h"

class ZPServer::Uploads {
public:
    explicit Uploads(ZPServer& server) : server_(server) {}

    // Media of a friend-circle post: the images as "file1.jpg", "file2.jpg",
    // ...; the audio, video and file under their file names. Local files
    // are read only inside the app's folders; the video may also be an
    // http(s) address. Files are read and images encoded off the main loop.
    void uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
        const std::vector<std::shared_ptr<const platform::Image>>& images,
        const std::optional<std::string>& audio, const std::optional<std::string>& video,
        const std::optional<std::string>& file, int type, const std::optional<std::string>& validTime,
        int timeLen, const ToView& toView);
    // One file of the app's folders; nothing happens when there is none.
    void uploadFileValidTimeMessageIdToView(const std::optional<std::string>& path,
                                            const std::optional<std::string>& validTime,
                                            const std::string& messageId, const ToView& toView);
    void QV_uploadHeadImageWithUserId(const std::string& userId,
                                      const std::shared_ptr<const platform::Image>& image,
                                      const ToView& toView);
    void setGroupAvatarServlet(const std::string& roomJid,
                               const std::shared_ptr<const platform::Image>& image, const ToView& toView);
    // A plain form to the API: the server copies a stored file.
    void QV_uploadCopyFileServletWithPaths(const std::string& paths, const nlohmann::json& validTime,
                                           const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Uploads ZPServer::uploads() { return Uploads(*this); }
