/*
 * Builds the signed-in user's file paths, decides which local file or web address a message's
 * media is read from, and handles folder listings, emptying and video first frames. The per-user
 * paths start from myFolderName(), so an unusable user id becomes an empty path that later steps
 * treat as "no folder". Media lookup runs from messageMediaSource() through messageMediaFile() to
 * one of two rules, for own and for received messages. Cached first frames go through
 * cachedFirstFrame(), which takes its folder as an argument so that it can run on another thread
 * without reading the user record.
 */
#include "FileInfo.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "MediaDecoder.h"
#include "Md5.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Url.h"
#include "Uuid.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using platform::Image;
using platform::ImageRef;

// ---- per-user paths ---------------------------------------------------------------

// The signed-in user's id when it can name a folder; nullopt (logged)
// otherwise.
std::optional<std::string> myFolderName() {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string id = me ? me->userId : std::string();
    if (id.find('/') != std::string::npos || id.find('\0') != std::string::npos || id == "." || id == "..") {
        ZPLOG_WARN("file paths: the user id cannot name a folder");
        return std::nullopt;
    }
    return id;
}

std::string freshName() {
    std::string id = platform::Uuid::randomLowercase();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

// A slash in the extension would move the file into another folder, and a NUL would cut the path
// short in C calls such as stat().
bool usableExtension(const std::string& extension) {
    if (extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos) {
        ZPLOG_WARN("file paths: refused a file extension with a slash or NUL");
        return false;
    }
    return true;
}

std::string documentsPath() { return platform::AppPaths::home() + "/Documents/"; }

// Puts exactly one slash between the parts when the folder has one or none at its end: "/a" and
// "/a/" with "b" both give "/a/b".
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// ---- a message's media ----------------------------------------------------------------------

bool isRegularFile(const std::string& path) {
    // stat() follows links, so a link to a regular file counts as one.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// My own message's stored path, when it is a regular file in my folders.
std::optional<std::string> ownMediaFile(const std::string& path) {
    // The NUL test matters because c_str() users stop at the first NUL, so the path checked and
    // the path opened could differ.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    // The home holds the shared container too.
    if (!platform::FileSystem::isPathInside(platform::AppPaths::home(), path)) {
        ZPLOG_INFO("message media: my own file lies outside my folders; not read");
        return std::nullopt;
    }
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}

// A received message's file name, when it names a regular file among my
// downloads.
std::optional<std::string> receivedMediaFile(const std::string& name, const std::string& downloads) {
    if (name.empty() || downloads.empty()) return std::nullopt;
    // The explicit length 3 in the search below keeps the NUL in the set of characters; built from
    // the bare literal, the set would be empty.
    if (!platform::FileSystem::isPlainFileName(name)) {
        // The sender's own path is the usual case and worth no warning.
        if (name.front() == '/' && name.find_first_of(std::string("\0\n\r", 3)) == std::string::npos)
            ZPLOG_DEBUG("message media: a received file name is a path; not read");
        else
            ZPLOG_WARN("message media: a received file name is no plain name; not read");
        return std::nullopt;
    }
    auto path = platform::FileSystem::resolveInside(downloads, name);
    if (!path || !isRegularFile(*path)) return std::nullopt;
    return path;
}

// An http(s) address to fetch media from: the scheme in any case, "://"
// and something after it, no control character. Spaces may stand (the
// loaders encode them).
bool isWebMediaAddress(const std::string& text) {
    const auto begins = [&](std::string_view prefix) {
        if (text.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
        return true;
    };
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    return plain && (begins("http://") || begins("https://"));
}

// On Linux the main thread's thread id equals the process id.
bool onProcessMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// ---- videos ------------------------------------------------------------------------------

ImageRef firstFrame(const std::string& pathOrUrl) { return platform::videoFrameAt(pathOrUrl, 0); }

// The cache file of a video's first frame: its base name (without the
// extension) and the digest of the whole text, in the media folder.
std::string firstFrameCachePath(const std::string& folder, const std::string& pathOrUrl) {
    // "/v/clip.mp4" becomes "clip_", the digest and ".jpg". The digest covers the whole text, so
    // "clip.mp4" and "clip.mov" do not share a file although their base names are equal.
    std::string base = pathOrUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
    // A dot in first place is kept, so ".mp4" does not shrink to an empty base.
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    // Bounds the file name: 64 bytes of base, "_", 32 hex digits and ".jpg" make at most 101
    // bytes.
    base = base.substr(0, 64);
    const std::string name = (base.empty() || base == "." || base == ".." ? std::string() : base + "_") +
                             platform::md5Hex(pathOrUrl) + ".jpg";
    return folder + name;
}

ImageRef cachedFirstFrame(const std::string& pathOrUrl, const std::string& folder) {
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string::npos) return nullptr;
    // Without a folder the frame is still decoded, just neither looked up nor saved.
    const std::string cache = folder.empty() ? std::string() : firstFrameCachePath(folder, pathOrUrl);
    if (!cache.empty() && platform::FileSystem::exists(cache)) {
        // A cache file that does not load as an image falls through to decoding and is then
        // written again.
        if (auto image = Image::fromFile(cache, 1.0)) return image;
    }
    auto frame = firstFrame(pathOrUrl);
    if (!frame || cache.empty()) return frame;
    platform::FileSystem::createDirectories(folder);
    // A failed write costs only another decoding next time; the caller still gets the frame.
    if (!platform::FileSystem::writeAtomically(cache, frame->jpegData(1.0)))
        ZPLOG_WARN("video: the first frame was not cached");
    return frame;
}

} // namespace

// ---- per-user paths ------------------------------------------------------------------------

std::string FileInfo::temporaryMediaFolder() {
    const auto id = myFolderName();
    return id ? platform::AppPaths::home() + "/tmp/" + *id + "/" : std::string();
}

std::string FileInfo::getUUIDFileName(const std::string& extension) {
    const std::string folder = temporaryMediaFolder();
    // Either refusal gives an empty text, so callers never receive half a path.
    if (folder.empty() || !usableExtension(extension)) return {};
    return joined(folder, freshName() + "." + extension);
}

std::string FileInfo::getAttachImgFilePath(const std::string& extension) {
    const std::string folder = temporaryMediaFolder();
    if (folder.empty() || !usableExtension(extension)) return {};
    return folder + freshName() + "." + extension;
}

std::string FileInfo::getComImgFileName(const std::string& extension) {
    const auto id = myFolderName();
    if (!id || !usableExtension(extension)) return {};
    return documentsPath() + *id + "/comImgs/" + freshName() + "." + extension;
}

void FileInfo::deleteComImg() {
    const auto id = myFolderName();
    if (!id) return;
    const std::string path = documentsPath() + *id + "/comImgs/comImg.png";
    if (platform::FileSystem::exists(path)) ::unlink(path.c_str());
}

std::string FileInfo::pathForDocument() { return platform::AppPaths::home() + "/Library/Caches/"; }

// ---- a message's media on this device --------------------------------------------------------

std::string FileInfo::messageMediaFile(const std::optional<std::string>& fileName, bool mine) {
    if (!fileName || fileName->empty()) return {};
    // The two rules take different input: my own message holds an absolute path, a received one a
    // bare name looked up in the download folder. An empty folder makes the received lookup fail.
    const auto file = mine ? ownMediaFile(*fileName) : receivedMediaFile(*fileName, temporaryMediaFolder());
    return file.value_or(std::string());
}

std::string FileInfo::messageMediaSource(const std::optional<std::string>& fileName,
                                         const std::optional<std::string>& content, bool mine) {
    if (std::string file = messageMediaFile(fileName, mine); !file.empty()) return file;
    if (fileName && isWebMediaAddress(*fileName)) return *fileName;
    const std::string text = content.value_or(std::string());
    if (isWebMediaAddress(text)) return text;
    // Only my own message may name a local path in its content; a received one ends with an empty
    // text here.
    if (mine && !text.empty()) return ownMediaFile(text).value_or(std::string());
    return {};
}

std::string FileInfo::receivedFileName(const std::string& fileName) {
    // An address containing a space fails this test and is reduced to a file name like any other
    // text.
    if (isWebAddress(fileName)) return fileName;
    return platform::FileSystem::safeFileName(fileName);
}

bool FileInfo::isWebAddress(const std::string& text) {
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Unlike isWebMediaAddress(), this also refuses the space itself (0x20).
        return u <= 0x20 || u == 0x7f;
    });
    if (!plain) return false;
    const auto parsed = platform::Url::parse(text);
    if (!parsed || parsed->host().empty()) return false;
    const std::string scheme = parsed->scheme();
    if (scheme != "http" && scheme != "https") return false;
    // The text itself begins with the scheme (in any case) and "://".
    const std::string head = text.substr(0, scheme.size() + 3);
    std::string lower(head.size(), ' ');
    std::transform(head.begin(), head.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == scheme + "://";
}

// ---- files and folders ---------------------------------------------------------------------

void FileInfo::createDir(const std::string& path) {
    // Whatever exists at the path stops the call, so a plain file there is left alone and no
    // folder is made.
    if (path.empty() || path.find('\0') != std::string::npos || platform::FileSystem::exists(path)) return;
    platform::FileSystem::createDirectories(path);
}

uint64_t FileInfo::getFileSize(const nlohmann::json& path) {
    // get_ref() lends the text without a copy, but it needs the type test before it.
    return path.is_string() ? getFileSize(path.get_ref<const std::string&>()) : 0;
}

uint64_t FileInfo::getFileSize(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return 0;
    return platform::FileSystem::fileSize(path).value_or(0);
}

// Constructing a std::string from a null pointer is undefined, hence the test.
uint64_t FileInfo::getFileSize(const char* path) { return path ? getFileSize(std::string(path)) : 0; }

void FileInfo::deleleFileAndDir(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return;
    // The main loop may be run only from its own thread; a deletion on a worker goes on without
    // it.
    const bool pump = onProcessMainThread();
    for (const std::string& name : platform::FileSystem::contentsOfDirectory(folder)) {
        const std::string path = joined(folder, name);
        struct stat st;
        // Handlers run by the main loop between deletions may have removed the entry already; it
        // is then skipped.
        if (::lstat(path.c_str(), &st) != 0) continue;
        // lstat() reports a link to a folder as a link, so the link is unlinked below. With stat()
        // the recursion would enter it and delete files outside the tree.
        if (S_ISDIR(st.st_mode)) {
            deleleFileAndDir(path);
            continue;
        }
        ::unlink(path.c_str());
        // A long deletion on the main thread keeps the interface alive.
        if (pump) platform::RunLoop::main().runOnce(0);
    }
}

std::vector<std::string> FileInfo::getFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty() || folder.find('\0') != std::string::npos) return files;
    for (const std::string& name : platform::FileSystem::contentsOfDirectory(folder)) {
        const std::string path = joined(folder, name);
        struct stat st;
        // stat() fails for a link whose target is gone, which leaves that link out of the list.
        if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(path);
    }
    return files;
}

std::vector<std::string> FileInfo::getFilesName(const std::string& folder) {
    std::vector<std::string> names;
    // getFiles() answers nothing for an empty folder name, so each path here has a slash before
    // its last component.
    for (const std::string& path : getFiles(folder)) names.push_back(path.substr(path.rfind('/') + 1));
    return names;
}

// ---- videos ----------------------------------------------------------------------------------

ImageRef FileInfo::getVideoFirstViewImage(const std::string& url) { return firstFrame(url); }

ImageRef FileInfo::getFirstImageFromVideo(const std::string& pathOrUrl) {
    return cachedFirstFrame(pathOrUrl, temporaryMediaFolder());
}

std::function<ImageRef()> FileInfo::firstImageTask(const std::string& pathOrUrl) {
    // The folder is worked out when the task is made, not when it runs, so the worker does not
    // touch the signed-in record and a later change of user does not redirect the cache.
    return [pathOrUrl, folder = temporaryMediaFolder()] { return cachedFirstFrame(pathOrUrl, folder); };
}

ImageRef FileInfo::centreSquare(const ImageRef& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    const double w = image->size().width, h = image->size().height;
    // A 1920 x 1080 image gives x = 420 and side 1080; 1080 x 1920 gives y = 420 and the same
    // side. Equal sides take the second branch with offset 0. The rectangle is in the units of
    // size(), not in the pixels tested above.
    const platform::Rect square = w > h ? platform::Rect((w - h) / 2, 0, h, h) : platform::Rect(0, (h - w) / 2, w, w);
    return image->cropped(square);
}

double FileInfo::getTimeLenFromVideo(const std::string& pathOrUrl) {
    const auto decoder = platform::MediaDecoder::open(pathOrUrl);
    // A length of 12.9 seconds gives 12.
    return decoder ? std::floor(decoder->info().duration) : 0;
}

// ---- FTP addresses -------------------------------------------------------------------------------

std::optional<std::string> FileInfo::smartURLForString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const size_t first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    // A non-blank character was found above, so the search from the end succeeds too. For " host/a
    // " the positions are 1 and 6, which gives 6 characters.
    const std::string trimmed = text->substr(first, text->find_last_not_of(" \t") - first + 1);
    std::string candidate;
    if (const size_t colon = trimmed.find("://"); colon == std::string::npos) {
        candidate = "ftp://" + trimmed;
    } else {
        std::string scheme = trimmed.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
        // The lower-cased copy serves this test alone. Text starting with "://" has an empty
        // scheme and is refused here.
        if (scheme != "ftp") return std::nullopt;
        candidate = trimmed;
    }
    if (!platform::Url::parse(candidate)) return std::nullopt;
    return candidate;
}

uint64_t FileInfo::getFTPStreamSize(std::FILE*) { return 0; }
