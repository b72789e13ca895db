/*
 * Builds per-user file paths, lists, sizes and deletes files, reads a video's first picture or
 * length through ffmpeg, and completes FTP addresses. The per-user paths start from
 * myFolderName(), which asks ZPServer for the current user on each call. A video text goes through
 * videoSource(), which chooses the URL and the permitted protocols, then openVideo(), the decoder
 * in firstFrame() and oriented(); cachedFirstFrame() puts a JPEG cache in front of that chain.
 * Failures come back as an empty string, null, zero or nullopt, not as exceptions raised here.
 * Opening and decoding block the calling thread.
 */
#include "FileInfo.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "Md5.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Url.h"
#include "Uuid.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using platform::Image;
using platform::ImageRef;

// ---- per-user paths ---------------------------------------------------------------

// The signed-in user's id when it can name a folder; nullopt (logged)
// otherwise.
std::optional<std::string> myFolderName() {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string id = me ? me->userId : std::string();
    // The id becomes one path component, so a slash or a dot name would lead the path to another
    // folder, and a NUL would cut it short in the C calls.
    if (id.find('/') != std::string::npos || id.find('\0') != std::string::npos || id == "." || id == "..") {
        ZPLOG_WARN("file paths: the user id cannot name a folder");
        return std::nullopt;
    }
    return id;
}

// A random UUID without its hyphens: 36 characters become 32. Callers rely on the randomness for a
// new name and do not look for an existing file.
std::string freshName() {
    std::string id = platform::Uuid::randomLowercase();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

// The extension is given without its dot, which the callers add. It follows the same rule as the
// user id: nothing that could start another path component or end the C string early.
bool usableExtension(const std::string& extension) {
    if (extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos) {
        ZPLOG_WARN("file paths: refused a file extension with a slash or NUL");
        return false;
    }
    return true;
}

std::string documentsPath() { return platform::AppPaths::home() + "/Documents/"; }

// Adds a slash only where the folder lacks one, so "/a" and "/a/" both give "/a/b" for "b". With
// an empty folder the name stays relative.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// On Linux the first thread's id equals the process id, so this needs no id stored at start-up.
bool onProcessMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// ---- videos ------------------------------------------------------------------------------

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What ffmpeg opens for a video text, and the protocols it may use for it.
struct VideoSource {
    std::string url;
    // Points at a string literal, so it needs no owner and outlives the struct.
    const char* protocols;
};

// Web addresses must parse as http or https; everything else is opened as a local file. Nullopt
// means there is nothing to open, and callers then return their empty result without touching
// ffmpeg.
std::optional<VideoSource> videoSource(const std::string& pathOrUrl) {
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string::npos) return std::nullopt;
    if (contains(pathOrUrl, "http://") || contains(pathOrUrl, "https://")) {
        const auto url = platform::Url::parse(pathOrUrl);
        if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
            ZPLOG_WARN("video: not an http or https URL");
            return std::nullopt;
        }
        return VideoSource{url->string(), "http,https,tcp,tls,crypto"};
    }
    if (pathOrUrl.rfind("file://", 0) == 0) {
        const auto url = platform::Url::parse(pathOrUrl);
        const auto path = url ? url->decodedPath() : std::nullopt;
        // Decoding can bring in a NUL that the text itself did not hold, so the test made at the
        // top is repeated on the decoded path.
        if (!path || path->find('\0') != std::string::npos) return std::nullopt;
        return VideoSource{"file:" + *path, "file"};
    }
    // "file:" keeps a path that looks like another protocol a path.
    return VideoSource{"file:" + pathOrUrl, "file"};
}

// Closes the input on every return path. avformat_close_input accepts a null context, so an input
// that never opened is fine. Hand it on by reference: a copy would close the same context twice.
struct FormatInput {
    AVFormatContext* context = nullptr;
    ~FormatInput() { avformat_close_input(&context); }
};
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { avcodec_free_context(&context); }
};
// Either allocation can fail and leave null, so the user must test both before decoding. The free
// calls accept null.
struct PacketAndFrame {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~PacketAndFrame() {
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// On success the caller's FormatInput holds the open context with its stream details read; on
// failure the reason is logged and the FormatInput still does the cleaning up.
bool openVideo(const VideoSource& source, FormatInput& input) {
    AVDictionary* options = nullptr;
    // The whitelist also binds what the opened media refers to, so a remote playlist cannot make
    // ffmpeg open a local file.
    av_dict_set(&options, "protocol_whitelist", source.protocols, 0);
    // 15,000,000 microseconds is 15 seconds for a network read or write; without it a silent
    // server could block the caller indefinitely.
    av_dict_set(&options, "rw_timeout", "15000000", 0); // microseconds
    const int rc = avformat_open_input(&input.context, source.url.c_str(), nullptr, &options);
    // ffmpeg takes out the options it used and leaves the rest in the dictionary, which has to be
    // freed whether or not the open succeeded.
    av_dict_free(&options);
    if (rc < 0) {
        ZPLOG_WARN("video: cannot open: {}", averror(rc));
        return false;
    }
    // Some containers say little in their header; this reads ahead to fill in the codec parameters
    // and the duration that the callers use next.
    if (const int info = avformat_find_stream_info(input.context, nullptr); info < 0) {
        ZPLOG_WARN("video: no stream information: {}", averror(info));
        return false;
    }
    return true;
}

// The clockwise turn (0, 90, 180, 270) and mirroring that show the frame
// upright, read from the stream's display matrix as ffmpeg's own player
// reads it.
struct Orientation {
    // Only 0, 90 or 270 is stored here: a half turn is expressed as both flips, with the turn left
    // at 0.
    int turn = 0;
    bool transposeFlip = false; // a mirrored quarter turn
    bool flipHorizontal = false;
    bool flipVertical = false;
};

Orientation orientationOf(const AVStream* stream) {
    Orientation o;
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // The matrix is nine 32-bit integers, 36 bytes; missing or shorter data means the frame is
    // shown as stored.
    if (!matrix || size < 9 * sizeof(int32_t)) return o;
    // ffmpeg reports the angle counter-clockwise, so the sign is turned to get a clockwise one. A
    // matrix that has no angle gives NaN, which the next line catches.
    double theta = -std::round(av_display_rotation_get(matrix));
    if (!std::isfinite(theta)) return o;
    // Brings the angle into 0 to 360. A reported 90 became -90, the floor gives -1, and the result
    // is 270. The small 0.9 term makes an angle just under a full turn count as 0.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1.0) {
        o.turn = 90;
        o.transposeFlip = matrix[3] > 0;
    } else if (std::fabs(theta - 180) < 1.0) {
        // The signs of the two diagonal entries tell a true half turn (both negative, both flips)
        // from a picture mirrored along one axis.
        o.flipHorizontal = matrix[0] < 0;
        o.flipVertical = matrix[4] < 0;
    } else if (std::fabs(theta - 270) < 1.0) {
        o.turn = 270;
        o.transposeFlip = matrix[3] < 0;
    } else if (std::fabs(theta) < 1.0) {
        o.flipVertical = matrix[4] < 0;
    }
    return o;
}

// The frame's pixels placed upright.
ImageRef oriented(const std::shared_ptr<Image>& frame, const Orientation& o) {
    // transposeFlip needs no test, as it is set only together with a quarter turn. The frame
    // itself is returned here, not a copy.
    if (o.turn == 0 && !o.flipHorizontal && !o.flipVertical) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    const bool quarter = o.turn == 90 || o.turn == 270;
    auto out = std::make_shared<Image>(quarter ? h : w, quarter ? w : h, 1.0);
    const int ow = out->pixelWidth(), oh = out->pixelHeight();
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            // Works backwards from each output pixel to its source, so no output pixel is left
            // unset. For a 4 x 2 frame turned by 90 the output is 2 x 4, and its pixel (0, 0)
            // reads source (0, 1): the bottom left corner moves to the top left.
            int sx = x, sy = y;
            if (o.turn == 90) { // clockwise; mirrored: transpose
                sx = y;
                sy = o.transposeFlip ? x : h - 1 - x;
            } else if (o.turn == 270) { // counter-clockwise; mirrored: anti-transpose
                sx = w - 1 - y;
                sy = o.transposeFlip ? h - 1 - x : x;
            } else {
                if (o.flipHorizontal) sx = w - 1 - x;
                if (o.flipVertical) sy = h - 1 - y;
            }
            // Rows are found through each image's own stride, which may exceed width times 4. A
            // pixel is 4 bytes, moved whole, so the channel order does not matter.
            std::memcpy(out->mutableData() + static_cast<size_t>(y) * out->stride() + static_cast<size_t>(x) * 4,
                        frame->data() + static_cast<size_t>(sy) * frame->stride() + static_cast<size_t>(sx) * 4, 4);
        }
    }
    return out;
}

// Decodes from the start until one picture comes out, converts it to BGRA and turns it upright.
// Null on any failure. The local owners release packet and frame, decoder and input in that order,
// the reverse of their declaration.
ImageRef firstFrame(const std::string& pathOrUrl) {
    const auto source = videoSource(pathOrUrl);
    if (!source) return nullptr;
    FormatInput input;
    if (!openVideo(*source, input)) return nullptr;
    const AVCodec* codec = nullptr;
    // Also picks the decoder for the stream, so a stream without a usable decoder ends here too.
    const int index = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        ZPLOG_WARN("video: no video stream");
        return nullptr;
    }
    const AVStream* stream = input.context->streams[index];
    CodecContext decoder;
    decoder.context = avcodec_alloc_context3(codec);
    if (!decoder.context || avcodec_parameters_to_context(decoder.context, stream->codecpar) < 0 ||
        avcodec_open2(decoder.context, codec, nullptr) < 0) {
        ZPLOG_WARN("video: cannot open the decoder");
        return nullptr;
    }
    PacketAndFrame pf;
    if (!pf.packet || !pf.frame) return nullptr;
    bool got = false;
    // Packets up to the first picture (bounded, for streams that never give one).
    for (int read = 0; !got && read < 5000 && av_read_frame(input.context, pf.packet) >= 0; ++read) {
        // Packets of other streams are skipped but count towards the 5000. A decoder may want
        // several packets before it gives a picture; receive then fails and the loop reads on. A
        // packet the decoder rejects is passed over in the same way.
        if (pf.packet->stream_index == index && avcodec_send_packet(decoder.context, pf.packet) >= 0)
            got = avcodec_receive_frame(decoder.context, pf.frame) >= 0;
        // av_read_frame hands over a new reference each time, so it must be dropped even for
        // skipped packets.
        av_packet_unref(pf.packet);
    }
    // A null packet tells the decoder that the input has ended, which makes it release pictures it
    // was holding back. A very short video may give its only picture here.
    if (!got && avcodec_send_packet(decoder.context, nullptr) >= 0)
        got = avcodec_receive_frame(decoder.context, pf.frame) >= 0;
    if (!got) {
        ZPLOG_WARN("video: no frame came out");
        return nullptr;
    }
    const int w = pf.frame->width, h = pf.frame->height;
    // At the limit of 16384 x 16384 the BGRA pixels take 2^30 bytes, which still fits an int.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        ZPLOG_WARN("video: frame of {}x{} refused", w, h);
        return nullptr;
    }
    auto image = std::make_shared<Image>(w, h, 1.0);
    // sws_scale writes w pixels per row through the raw pointer, so an image that did not take the
    // requested width must not be used.
    if (image->pixelWidth() != w) return nullptr;
    // Source and target have the same size; only the pixel format changes.
    SwsContext* sws = sws_getContext(w, h, static_cast<AVPixelFormat>(pf.frame->format), w, h, AV_PIX_FMT_BGRA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        ZPLOG_WARN("video: cannot convert the frame's pixels");
        return nullptr;
    }
    uint8_t* planes[4] = {image->mutableData(), nullptr, nullptr, nullptr};
    int strides[4] = {image->stride(), 0, 0, 0};
    sws_scale(sws, pf.frame->data, pf.frame->linesize, 0, h, planes, strides);
    sws_freeContext(sws);
    // The stream belongs to the input, so its matrix is read before the input closes on return.
    return oriented(image, orientationOf(stream));
}

// The cache file of a video's first frame: its base name (without the
// extension) and the digest of the whole text, in the media folder.
std::string firstFrameCachePath(const std::string& folder, const std::string& pathOrUrl) {
    std::string base = pathOrUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
    // A dot in first place is kept, so ".mov" does not shrink to nothing.
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    // Keeps the file name short however long the address is.
    base = base.substr(0, 64);
    const std::string name = (base.empty() || base == "." || base == ".." ? std::string() : base + "_") +
                             platform::md5Hex(pathOrUrl) + ".jpg";
    // Relies on the folder ending in a slash, as temporaryMediaFolder() returns it.
    return folder + name;
}

// An empty folder means no caching: the frame is decoded on each call.
ImageRef cachedFirstFrame(const std::string& pathOrUrl, const std::string& folder) {
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string::npos) return nullptr;
    const std::string cache = folder.empty() ? std::string() : firstFrameCachePath(folder, pathOrUrl);
    if (!cache.empty() && platform::FileSystem::exists(cache)) {
        // A cache file that cannot be read as an image falls through to decoding and is then
        // written anew.
        if (auto image = Image::fromFile(cache, 1.0)) return image;
    }
    auto frame = firstFrame(pathOrUrl);
    if (!frame || cache.empty()) return frame;
    platform::FileSystem::createDirectories(folder);
    // A failed write costs only the next call's time; the decoded frame is returned either way.
    if (!platform::FileSystem::writeAtomically(cache, frame->jpegData(1.0)))
        ZPLOG_WARN("video: the first frame was not cached");
    return frame;
}

} // namespace

// ---- per-user paths ------------------------------------------------------------------------

std::string FileInfo::temporaryMediaFolder() {
    // An empty result means that the user id was refused. The callers test for it, since appending
    // a name to it would give a relative path.
    const auto id = myFolderName();
    return id ? platform::AppPaths::home() + "/tmp/" + *id + "/" : std::string();
}

// Only composes the path: neither the file nor its folder is created. Empty when the user id or
// the extension is refused.
std::string FileInfo::getUUIDFileName(const std::string& extension) {
    const std::string folder = temporaryMediaFolder();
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

// Removes the one file with the fixed name; files named by getComImgFileName() stay.
void FileInfo::deleteComImg() {
    const auto id = myFolderName();
    if (!id) return;
    const std::string path = documentsPath() + *id + "/comImgs/comImg.png";
    if (platform::FileSystem::exists(path)) ::unlink(path.c_str());
}

// The caches folder, unlike documentsPath(), which the per-user image paths use.
std::string FileInfo::pathForDocument() { return platform::AppPaths::home() + "/Library/Caches/"; }

// ---- files and folders ---------------------------------------------------------------------

void FileInfo::createDir(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || platform::FileSystem::exists(path)) return;
    platform::FileSystem::createDirectories(path);
}

// A value that is not a string, null included, counts as size 0. get_ref avoids a copy and leads
// to the std::string overload.
uint64_t FileInfo::getFileSize(const nlohmann::json& path) {
    return path.is_string() ? getFileSize(path.get_ref<const std::string&>()) : 0;
}

// 0 stands both for an empty file and for one whose size cannot be read.
uint64_t FileInfo::getFileSize(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return 0;
    return platform::FileSystem::fileSize(path).value_or(0);
}

// Takes plain C strings, which would otherwise convert equally well to std::string and to json and
// make the call ambiguous. It also catches null, from which no std::string may be built.
uint64_t FileInfo::getFileSize(const char* path) { return path ? getFileSize(std::string(path)) : 0; }

// Empties the tree of files but leaves the folders themselves, the given one included.
void FileInfo::deleleFileAndDir(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return;
    const bool pump = onProcessMainThread();
    for (const std::string& name : platform::FileSystem::contentsOfDirectory(folder)) {
        const std::string path = joined(folder, name);
        struct stat st;
        // lstat looks at a link itself, so a link to a folder is unlinked and its target is not
        // entered. An entry that has vanished since the listing is skipped, which can happen
        // because the run loop below may run other code between deletions.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            deleleFileAndDir(path);
            continue;
        }
        ::unlink(path.c_str());
        // A long deletion on the main thread keeps the interface alive.
        if (pump) platform::RunLoop::main().runOnce(0);
    }
}

// Full paths of the direct entries, without going into subfolders. stat follows links here: a link
// to a file is listed, a link to a folder or to nothing is not.
std::vector<std::string> FileInfo::getFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty() || folder.find('\0') != std::string::npos) return files;
    for (const std::string& name : platform::FileSystem::contentsOfDirectory(folder)) {
        const std::string path = joined(folder, name);
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(path);
    }
    return files;
}

std::vector<std::string> FileInfo::getFilesName(const std::string& folder) {
    std::vector<std::string> names;
    // getFiles() joins each name to a non-empty folder with a slash, so the text after the last
    // slash is the name.
    for (const std::string& path : getFiles(folder)) names.push_back(path.substr(path.rfind('/') + 1));
    return names;
}

// ---- videos ----------------------------------------------------------------------------------

ImageRef FileInfo::getVideoFirstViewImage(const std::string& url) { return firstFrame(url); }

// A cache hit avoids opening the video; a miss blocks until the video has been opened and decoded.
ImageRef FileInfo::getFirstImageFromVideo(const std::string& pathOrUrl) {
    return cachedFirstFrame(pathOrUrl, temporaryMediaFolder());
}

std::function<ImageRef()> FileInfo::firstImageTask(const std::string& pathOrUrl) {
    // The folder is worked out now, not when the task runs, so the task does not read the
    // signed-in user and a later change of user does not redirect it. Both strings are held by
    // value and outlive the caller's.
    return [pathOrUrl, folder = temporaryMediaFolder()] { return cachedFirstFrame(pathOrUrl, folder); };
}

ImageRef FileInfo::centreSquare(const ImageRef& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    const double w = image->size().width, h = image->size().height;
    // Trims the longer side equally at both ends: 640 x 480 gives a 480 square starting at x = 80.
    // An image already square takes the second branch with offset 0.
    const platform::Rect square = w > h ? platform::Rect((w - h) / 2, 0, h, h) : platform::Rect(0, (h - w) / 2, w, w);
    return image->cropped(square);
}

double FileInfo::getTimeLenFromVideo(const std::string& pathOrUrl) {
    const auto source = videoSource(pathOrUrl);
    if (!source) return 0;
    FormatInput input;
    if (!openVideo(*source, input)) return 0;
    const int64_t duration = input.context->duration;
    if (duration == AV_NOPTS_VALUE || duration <= 0) return 0;
    // The duration counts in units of 1/1,000,000 second and the division is between integers, so
    // the result is whole seconds rounded down: 12,700,000 gives 12.
    return static_cast<double>(duration / AV_TIME_BASE);
}

// ---- FTP addresses -------------------------------------------------------------------------------

std::optional<std::string> FileInfo::smartURLForString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const size_t first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::string trimmed = text->substr(first, text->find_last_not_of(" \t") - first + 1);
    std::string candidate;
    if (const size_t colon = trimmed.find("://"); colon == std::string::npos) {
        candidate = "ftp://" + trimmed;
    } else {
        std::string scheme = trimmed.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
        if (scheme != "ftp") return std::nullopt;
        candidate = trimmed;
    }
    if (!platform::Url::parse(candidate)) return std::nullopt;
    return candidate;
}

uint64_t FileInfo::getFTPStreamSize(std::FILE*) { return 0; }
