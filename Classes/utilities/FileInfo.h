#pragma once

#include "Image.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

// File and path helpers: the signed-in user's file locations, file sizes and
// listings, emptying folder trees, a video's first frame and length, and FTP
// addresses from typed text. Class operations only.
//
// Per-user locations (home = platform::AppPaths::home()):
//   <home>/tmp/<user id>/                   media files of the user
//   <home>/Documents/<user id>/comImgs/     composed images
//   <home>/Library/Caches/                  caches
// The user id is the API client's signed-in record's (ZPServer::myself). An
// id that cannot name a folder ("/", NUL, "." or "..") names no path: the
// path operations then answer "" (logged).
//
// Videos are named by a path or a URL text: a text holding neither
// "http://" nor "https://" is a local file path. Frames and lengths are read
// by the media layer's decoder (platform::MediaDecoder: local files, and
// http and https URLs only).
//
// Everything runs on the caller's thread except the two image-view
// operations, which read the frame on the worker pool and set the image on
// the main loop. Operations that name per-user paths belong to the main
// thread (they read the API client's record).
class FileInfo {
public:
    // ---- per-user paths ----------------------------------------------------------
    // <tmp folder><fresh name>.<extension>; a fresh name is a new UUID in
    // lower case without dashes.
    static std::string getUUIDFileName(const std::string& extension);
    // The same path, built as folder + name + "." + extension.
    static std::string getAttachImgFilePath(const std::string& extension);
    // <home>/Documents/<user id>/comImgs/<fresh name>.<extension>.
    static std::string getComImgFileName(const std::string& extension);
    // Deletes <home>/Documents/<user id>/comImgs/comImg.png when it exists.
    static void deleteComImg();
    // <home>/Library/Caches/ (with the trailing slash).
    static std::string pathForDocument();
    // <home>/tmp/<user id>/ (with the trailing slash); "" for an id that
    // cannot name a folder.
    static std::string temporaryMediaFolder();

    // ---- a message's media on this device ---------------------------------------------
    // A message's picture, voice, video or file is read from a local file
    // only where that file is this user's own:
    //  - my own message: its stored path, when it is absolute, lies inside
    //    the app home (which holds the shared container, where shared-in
    //    files arrive) and is a regular file;
    //  - a received message: its file name is a name, never a path: a plain
    //    name (FileSystem::isPlainFileName: no '/', no "..", no NUL, newline
    //    or other control character) of a regular file in the temporary
    //    media folder, where downloads are saved.
    // "" when it names no such file (a refused name is logged). Regular
    // files are told by stat(), which never opens (nor waits on) a FIFO or
    // a device.
    static std::string messageMediaFile(const std::optional<std::string>& fileName, bool mine);
    // Where a message's media is read from: messageMediaFile(), else the
    // file name or else the content when it is an http or https address
    // (the scheme in any case, no control character; spaces may stand, the
    // loaders encode them), else (my own message only) the content when it
    // is my own file by the same rule; "" when none of them. A local file
    // is an absolute path: anything else returned is a web address.
    static std::string messageMediaSource(const std::optional<std::string>& fileName,
                                          const std::optional<std::string>& content, bool mine);
    // A received file name as it may travel on (forwarded, shown, saved): a
    // web address as it is, else its last path component made safe
    // (FileSystem::safeFileName), "" when nothing is left. Never a path.
    static std::string receivedFileName(const std::string& fileName);
    // A well-formed http or https address: the scheme in any case followed
    // by "://" and a host, nothing before it, no space or control character
    // anywhere.
    static bool isWebAddress(const std::string& text);

    // ---- files and folders ----------------------------------------------------------
    // Creates the folder and its missing parents when nothing is there.
    static void createDir(const std::string& path);
    // The size of the regular file at the path; 0 when there is none or the
    // argument is not a text.
    static uint64_t getFileSize(const nlohmann::json& path);
    static uint64_t getFileSize(const std::string& path);
    static uint64_t getFileSize(const char* path);
    // Deletes every file in the folder tree and keeps the folders. Symbolic
    // links are deleted themselves, never followed. On the main thread the
    // main loop handles what is ready after each deleted file. Errors are
    // ignored.
    static void deleleFileAndDir(const std::string& folder);
    // Full paths of the entries directly in the folder that exist and are
    // not folders (a link counts as what it points to), in name order; empty
    // when the folder cannot be read.
    static std::vector<std::string> getFiles(const std::string& folder);
    // The same entries as bare names.
    static std::vector<std::string> getFilesName(const std::string& folder);

    // ---- videos ------------------------------------------------------------------------
    // The frame at time 0 turned upright by the video's display rotation;
    // null when no frame comes out. Not cached. Takes a file path or an
    // http, https or file URL.
    static platform::ImageRef getVideoFirstViewImage(const std::string& url);
    // The same, cached as JPEG in the temporary media folder: a cached frame
    // is read back without opening the video. The cache file is named after
    // the video's base name and a digest of the whole path or URL, so videos
    // of one name in different folders keep their own frames. Main thread.
    static platform::ImageRef getFirstImageFromVideo(const std::string& pathOrUrl);
    // On the worker pool: the (cached) first frame; on the main loop: its
    // centred square set on the image view. Nothing for no text, no frame or
    // a view that has gone.
    static void getFirstImageFromVideoImageView(const std::optional<std::string>& pathOrUrl,
                                                const std::shared_ptr<platform::ImageView>& imageView);
    // The same with the whole frame.
    static void getFullFirstImageFromVideo(const std::optional<std::string>& pathOrUrl,
                                           const std::shared_ptr<platform::ImageView>& imageView);
    // The video's length in whole seconds (the fraction cut off); 0 when it
    // cannot be opened.
    static double getTimeLenFromVideo(const std::string& pathOrUrl);
    // The cached first frame as work for another thread, its cache path
    // fixed now (call on the main thread).
    static std::function<platform::ImageRef()> firstImageTask(const std::string& pathOrUrl);
    // The centred square of an image: side h at x = (w - h) / 2 when it is
    // wider than high, else side w at y = (h - w) / 2.
    static platform::ImageRef centreSquare(const platform::ImageRef& image);

    // ---- FTP addresses ---------------------------------------------------------------------
    // An FTP URL from typed text: trimmed of spaces and tabs, "ftp://" put in
    // front when there is no "://"; nothing for empty text, another scheme or
    // text that is no URL. An "ftp" scheme in any case is kept as typed.
    static std::optional<std::string> smartURLForString(const std::optional<std::string>& text);
    // Always 0.
    static uint64_t getFTPStreamSize(std::FILE* readStream);
};
