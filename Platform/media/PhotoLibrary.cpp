/*
 * Keeps a folder of pictures and videos in which the file name carries the index and the
 * modification time the date, so each listing is rebuilt from disk. A save has two steps:
 * startSave lets the worker pool prepare the content and write it to a hidden file, then
 * finishSave gives that file its final name. Listing and naming share one mutex, because both can
 * give out indexes. Looking up or reading a single item checks the authorization and goes to the
 * file without the mutex.
 */
#include "PhotoLibrary.h"

#include "AppPaths.h"
#include "Canvas.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Log.h"
#include "MediaDecoder.h"
#include "RunLoop.h"
#include "TextUtf8.h"
#include "Uuid.h"
#include "WorkerPool.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

using Asset = PhotoLibrary::Asset;
using SaveError = PhotoLibrary::SaveError;

constexpr const char* kLibraryFolderName = "PhotoLibrary";
constexpr const char* kNextIndexFileName = ".next-index";
constexpr const char* kNamePrefix = "IMG_";
constexpr double kSavedJpegQuality = 0.9;

// Held as an int in an atomic, so one thread can read the state while another sets it.
std::atomic<int> photoLibraryAuthorization{static_cast<int>(PhotoLibrary::Authorization::Authorized)};

// Listing (which may rename files it takes in) and giving out indexes.
std::mutex& photoLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

bool photoLibraryAuthorized() {
    return PhotoLibrary::authorizationStatus() == PhotoLibrary::Authorization::Authorized;
}

// Takes what follows the last dot, in lower case: "A.JPG" gives "jpg". A name without a dot gives
// an empty string, which is no kind of item.
std::string extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : asciiLowercase(name.substr(dot + 1));
}

// Compares exactly, so the extension must come in lower case and without its dot, as extensionOf
// returns it.
std::optional<Asset::Kind> kindOfExtension(const std::string& extension) {
    static const char* const photos[] = {"jpg", "jpeg", "png", "gif"};
    static const char* const videos[] = {"mp4", "mov", "m4v"};
    for (const char* e : photos)
        if (extension == e) return Asset::Kind::Photo;
    for (const char* e : videos)
        if (extension == e) return Asset::Kind::Video;
    return std::nullopt;
}

// The index of a name of the form "IMG_<digits>.<extension>".
std::optional<int64_t> indexInName(std::string_view name) {
    // The 4 here and below is the length of kNamePrefix; a longer or shorter prefix needs them
    // changed too.
    if (name.substr(0, 4) != kNamePrefix) return std::nullopt;
    const auto dot = name.find('.');
    // There must be something between the prefix and the dot, and only one dot: "IMG_7.tar.jpg"
    // has no index, so a listing renames it like any file put there by hand.
    if (dot == std::string_view::npos || dot == 4 || name.find('.', dot + 1) != std::string_view::npos)
        return std::nullopt;
    int64_t index = 0;
    const char* first = name.data() + 4;
    const char* last = name.data() + dot;
    const auto [end, ec] = std::from_chars(first, last, index);
    // from_chars stops at the first character that is no digit, so the end check refuses
    // "IMG_12a.jpg". A number too large for 64 bits, zero and a negative one are refused as well.
    if (ec != std::errc() || end != last || index <= 0) return std::nullopt;
    return index;
}

std::string nameForIndex(int64_t index, const std::string& extension) {
    char digits[32];
    // Four digits are the least, not the most: 7 gives "IMG_0007" and 12345 gives "IMG_12345".
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(index));
    return std::string(kNamePrefix) + digits + "." + extension;
}

std::optional<double> modificationTimeOf(const std::string& path) {
    struct stat st {};
    // Only a regular file has a time here, so a directory named like a picture never becomes an
    // item.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

bool setModificationTime(const std::string& path, double seconds) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(std::floor(seconds));
    // Taking the floor keeps the nanoseconds from going negative before 1970: -1.25 becomes -2
    // seconds and 750000000 nanoseconds.
    times[0].tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Needs only the name and a stat, so the content is not checked. A file put there by hand is not
// found under its own name, since that has no index.
std::optional<Asset> assetAt(const std::string& folder, const std::string& name) {
    const auto index = indexInName(name);
    const auto kind = kindOfExtension(extensionOf(name));
    if (!index || !kind) return std::nullopt;
    const std::string path = folder + "/" + name;
    const auto created = modificationTimeOf(path);
    if (!created) return std::nullopt;
    return Asset{name, *index, *kind, *created, path};
}

// The next index to give: above every item and the one kept on disk. The
// caller holds the mutex.
int64_t nextIndexLocked(const std::string& folder) {
    int64_t next = 1;
    // The kept number matters once the newest item is deleted: with IMG_0005 gone and 6 kept the
    // answer is 6, where the remaining names alone would give 5 again.
    if (const auto kept = FileSystem::readFile(folder + "/" + kNextIndexFileName)) {
        int64_t value = 0;
        if (std::from_chars(kept->data(), kept->data() + kept->size(), value).ec == std::errc() && value > next)
            next = value;
    }
    // The names still count, in case the kept number is absent or behind: 6 kept beside an
    // IMG_0009.jpg gives 10.
    for (const auto& name : FileSystem::contentsOfDirectory(folder))
        if (const auto index = indexInName(name); index && *index >= next) next = *index + 1;
    return next;
}

void keepNextIndexLocked(const std::string& folder, int64_t next) {
    FileSystem::writeAtomically(folder + "/" + kNextIndexFileName, std::to_string(next));
}

// Every item of the folder, taking in the files put there by hand. The
// caller holds the mutex.
std::vector<Asset> scanLocked(const std::string& folder) {
    std::vector<Asset> items;
    struct Foreign {
        std::string name;
        double modified;
    };
    std::vector<Foreign> foreign;
    for (const auto& name : FileSystem::contentsOfDirectory(folder)) {
        // Skipping hidden names also keeps the ".saving-" files of running saves from being listed
        // or renamed.
        if (name.empty() || name[0] == '.' || !kindOfExtension(extensionOf(name))) continue;
        if (auto item = assetAt(folder, name)) {
            items.push_back(std::move(*item));
        } else if (!indexInName(name)) {
            // Only a name without an index is taken in; an indexed one that assetAt refused is
            // left out and keeps its name.
            if (const auto modified = modificationTimeOf(folder + "/" + name)) foreign.push_back({name, *modified});
        }
    }
    // Without new files nothing is renamed and the kept index is not rewritten.
    if (foreign.empty()) return items;
    std::sort(foreign.begin(), foreign.end(), [](const Foreign& a, const Foreign& b) {
        // The name settles equal times, so the numbering does not depend on the order in which the
        // directory is read.
        return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
    });
    // Asked once and then counted up here, which holds because the caller keeps the mutex through
    // the whole loop.
    int64_t next = nextIndexLocked(folder);
    for (const auto& f : foreign) {
        const std::string name = nameForIndex(next, extensionOf(f.name));
        // With 8 as the next index, "beach.PNG" becomes "IMG_0008.png". A file that cannot be
        // moved uses up no index and is tried again by the next listing.
        if (!FileSystem::moveItem(folder + "/" + f.name, folder + "/" + name)) continue;
        ++next;
        if (auto item = assetAt(folder, name)) items.push_back(std::move(*item));
    }
    keepNextIndexLocked(folder, next);
    return items;
}

// What a save writes into the folder: bytes or a copy of a file.
struct PreparedSave {
    SaveError error = SaveError::None;
    std::string extension;
    std::string bytes;
    // When this is set the file is copied and bytes is ignored; when it is empty, bytes is
    // written.
    std::string sourcePath;
    std::string temporaryPath; // the hidden file written in the folder
};

// Runs on the worker pool without the mutex: no index is chosen yet, so a long copy does not hold
// up listings.
void writeIntoFolder(const std::string& folder, PreparedSave& save) {
    if (!FileSystem::createDirectories(folder)) {
        save.error = SaveError::Unwritable;
        return;
    }
    // The leading dot hides the file from scanLocked, and the random part keeps saves running side
    // by side apart.
    save.temporaryPath = folder + "/.saving-" + Uuid::randomLowercase() + "." + save.extension;
    bool written = false;
    if (save.sourcePath.empty()) {
        written = FileSystem::writeAtomically(save.temporaryPath, save.bytes);
    } else {
        std::error_code ec;
        // With an error_code a failed copy is reported here instead of thrown out of the worker's
        // task.
        written = std::filesystem::copy_file(save.sourcePath, save.temporaryPath, ec) && !ec;
        if (!written) ZPLOG_WARN("PhotoLibrary: cannot copy {}: {}", save.sourcePath, ec.message());
    }
    if (!written) {
        // A copy can fail halfway, so whatever it left behind is removed.
        FileSystem::removeItem(save.temporaryPath);
        save.error = SaveError::Unwritable;
    }
}

// Names the written file as the next item, dated now (main loop).
std::optional<Asset> finishSave(const std::string& folder, const PreparedSave& save) {
    // Held from choosing the index until the file has its name, so no listing or other save can
    // take the same index in between.
    std::lock_guard<std::mutex> lock(photoLibraryMutex());
    const int64_t index = nextIndexLocked(folder);
    const std::string name = nameForIndex(index, save.extension);
    if (!FileSystem::moveItem(save.temporaryPath, folder + "/" + name)) {
        FileSystem::removeItem(save.temporaryPath);
        return std::nullopt;
    }
    // Follows the move, so a failed save does not use up an index.
    keepNextIndexLocked(folder, index + 1);
    // Replaces the time at which the hidden file was written. The mutex is still held, so no
    // listing sees the old one.
    setModificationTime(folder + "/" + name, wallNow());
    return assetAt(folder, name);
}

const char* saveErrorText(SaveError error) {
    switch (error) {
    case SaveError::None: return "none";
    case SaveError::NotAuthorized: return "not authorised";
    case SaveError::BadData: return "no readable picture";
    case SaveError::IncompatibleVideo: return "a video the album does not take";
    case SaveError::Unwritable: return "the folder cannot be written";
    }
    return "unknown";
}

// Runs prepare and the writing on the worker pool, then names the file in the completion. Each
// outcome goes through finish, which logs an error before it calls done; done may be null.
void startSave(std::function<PreparedSave()> prepare, PhotoLibrary::SaveCompletion done) {
    auto finish = [done = std::move(done)](const PhotoLibrary::SaveResult& result) {
        if (result.error != SaveError::None)
            ZPLOG_WARN("PhotoLibrary: nothing saved: {}", saveErrorText(result.error));
        if (done) done(result);
    };
    if (!photoLibraryAuthorized()) {
        // Posted rather than called, so that done does not run inside the save call here either.
        RunLoop::main().post([finish] { finish({SaveError::NotAuthorized, std::nullopt}); });
        return;
    }
    const std::string folder = PhotoLibrary::folder();
    // Shared by the two steps: the first fills it in, the second reads it.
    auto save = std::make_shared<PreparedSave>();
    WorkerPool::shared().run(
        [save, folder, prepare = std::move(prepare)] {
            *save = prepare();
            if (save->error == SaveError::None) writeIntoFolder(folder, *save);
        },
        [save, folder, finish] {
            PhotoLibrary::SaveResult result{save->error, std::nullopt};
            if (result.error == SaveError::None) {
                // Reached only when the hidden file is complete; a failed move shows as a missing
                // asset and is reported as Unwritable.
                result.asset = finishSave(folder, *save);
                if (!result.asset) result.error = SaveError::Unwritable;
            }
            finish(result);
        });
}

// The extension of a picture file by its first bytes; empty for anything else.
std::string pictureExtension(std::string_view bytes) {
    // substr shortens to what there is, so empty or very short input simply matches nothing.
    if (bytes.substr(0, 4) == "GIF8") return "gif";
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return "jpg";
    return {};
}

} // namespace

bool PhotoLibrary::Asset::isGif() const { return extensionOf(identifier) == "gif"; }

std::string PhotoLibrary::folder() { return AppPaths::home() + "/" + kLibraryFolderName; }

PhotoLibrary::Authorization PhotoLibrary::authorizationStatus() {
    return static_cast<Authorization>(photoLibraryAuthorization.load());
}

void PhotoLibrary::setAuthorizationStatus(Authorization status) {
    photoLibraryAuthorization.store(static_cast<int>(status));
}

std::vector<Asset> PhotoLibrary::assets(Filter filter) {
    if (!photoLibraryAuthorized()) return {};
    std::vector<Asset> items;
    {
        // Covers the scan alone; filtering and sorting work on this call's own list.
        std::lock_guard<std::mutex> lock(photoLibraryMutex());
        items = scanLocked(folder());
    }
    // Done after the scan, so files put there by hand are taken in whatever the filter asks for.
    std::erase_if(items, [filter](const Asset& a) {
        return (filter == Filter::Photos && !a.isPhoto()) || (filter == Filter::Videos && !a.isVideo());
    });
    std::sort(items.begin(), items.end(), [](const Asset& a, const Asset& b) {
        return a.creationDate != b.creationDate ? a.creationDate > b.creationDate : a.index > b.index;
    });
    return items;
}

std::optional<Asset> PhotoLibrary::asset(std::string_view identifier) {
    if (!photoLibraryAuthorized()) return std::nullopt;
    return assetAt(folder(), std::string(identifier));
}

std::optional<std::string> PhotoLibrary::data(const Asset& asset) {
    if (!photoLibraryAuthorized()) return std::nullopt;
    return FileSystem::readFile(asset.path);
}

ImageRef PhotoLibrary::image(const Asset& asset) {
    if (!photoLibraryAuthorized()) return nullptr;
    if (asset.isPhoto()) return Image::fromFile(asset.path, 1.0);
    std::string why;
    auto frame = videoFrameAt(asset.path, 0, &why);
    if (!frame) ZPLOG_WARN("PhotoLibrary: no frame of {}: {}", asset.identifier, why);
    return frame;
}

ImageRef PhotoLibrary::thumbnail(const Asset& asset, Size pixels) {
    // Tested before image() is called, so an empty size costs no decoding.
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    return scaledToFill(image(asset), pixels);
}

ImageRef PhotoLibrary::scaledToFill(const ImageRef& image, Size pixels) {
    // A null picture gives null, so callers can pass on the result of a failed read unchecked.
    if (!image || pixels.width <= 0 || pixels.height <= 0) return nullptr;
    return Image::fromDrawing(pixels, 1.0, [&](Canvas& canvas) {
        canvas.drawImage(*image, Rect(Point{}, pixels), ImageContentMode::AspectFill);
    });
}

void PhotoLibrary::saveImage(ImageRef image, SaveCompletion done) {
    startSave(
        [image] {
            PreparedSave save;
            // A null image is not refused at once but reported to the completion as BadData.
            if (!image) {
                save.error = SaveError::BadData;
            } else {
                save.extension = "jpg";
                save.bytes = image->jpegData(kSavedJpegQuality);
            }
            return save;
        },
        std::move(done));
}

void PhotoLibrary::saveImageData(std::string bytes, SaveCompletion done) {
    startSave(
        [bytes = std::move(bytes)]() mutable {
            PreparedSave save;
            save.extension = pictureExtension(bytes);
            // The first bytes only choose the extension; decoding shows that the rest is readable.
            // The bytes are moved on as they came, not encoded again.
            if (save.extension.empty() || !Image::decode(bytes)) save.error = SaveError::BadData;
            else save.bytes = std::move(bytes);
            return save;
        },
        std::move(done));
}

void PhotoLibrary::saveVideo(const std::string& path, SaveCompletion done) {
    startSave(
        [path] {
            PreparedSave save;
            // Decodes a frame, which is why it runs here on the worker pool and not in the caller.
            if (!isVideoCompatibleWithSavedPhotosAlbum(path)) {
                save.error = SaveError::IncompatibleVideo;
            } else {
                // The check above has passed, so this is one of the video extensions, in lower
                // case: "clip.MOV" is saved as "mov".
                save.extension = extensionOf(path);
                save.sourcePath = path;
            }
            return save;
        },
        std::move(done));
}

bool PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(const std::string& path) {
    const auto kind = kindOfExtension(extensionOf(path));
    // The name and the file's existence are checked first, so the decoder is started only for
    // likely videos.
    if (!kind || *kind != Asset::Kind::Video || !FileSystem::exists(path)) return false;
    return videoFrameAt(path, 0) != nullptr;
}

// Resets only the authorization; the files and the kept index stay.
void PhotoLibrary::resetForTesting() { setAuthorizationStatus(Authorization::Authorized); }

} // namespace platform
