#pragma once

#include "Image.h"
#include "Screen.h"
#include "ZIDadaCacheData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The small image loader's cache: decoded images in memory, and image files
// on disk indexed by rows of the table "ZIDadaCacheData" in the signed-in
// user's cache database (beside the user's database), so that one user never
// sees another's pictures. Disk work runs on a serial queue of its own;
// completions arrive on the main run loop.
//
// Where things are, for the user with id U (upper-cased, as the user
// database names it):
//   records  <documents>/U.imagecache.db, table "ZIDadaCacheData"
//   files    <documents>/ZIDadaCache/U/<md5 of the key, lower-case hex>
// (setDirectoryAtPath() moves the folder that holds the per-user folders).
// Nobody signed in: the disk answers nothing and keeps nothing (so
// storeBitmap() keeps nothing either); storeBitmapToMemory() still works. The signed-in user is read (QV_ZPMessageObject::myUserId)
// at every call; a call for another user than the last one empties the
// memory cache and opens that user's database.
//
// Call it from the main thread. The memory cache and the database are
// guarded by locks of their own, since the queue's worker reads and writes
// them too.
class ZIDadaRequestCache {
public:
    // The memory cache's limit: bytes of decoded pixels, least recently used
    // images evicted first.
    static constexpr size_t kMemoryCostLimit = 0x700000;
    // Records older than this are stale while the time limit is on.
    static constexpr int64_t kDefaultStaleTime = 259200;
    // The default limit of a user's image files on disk.
    static constexpr uint64_t kDefaultDiskSizeLimit = 100ull * 1024 * 1024;

    // The one cache, created on first use.
    static ZIDadaRequestCache& shareCache();

    // ---- images ------------------------------------------------------------------------
    // The image kept in memory under the key, or null; at once.
    platform::ImageRef getBitmapFromMemory(const std::string& key);
    // The image of the key's file, read now on the calling thread, or null;
    // does not fill the memory cache. A row whose file is missing or
    // unreadable is removed (and the file with it).
    // The picture is decoded within `bound` (the screen's pixels unless the
    // picture browser asks for more).
    platform::ImageRef getBitmapFromDisk(const std::string& key,
                                         platform::PixelBound bound = platform::Screen::pixelBound());
    // The same lookup on the cache's queue; `complete` runs once, on the
    // main loop.
    void getBitmapFromDiskComplete(const std::string& key, std::function<void(platform::ImageRef)> complete);
    // Memory first (answered at once), then disk (answered on the main
    // loop; a disk hit is also put into memory). Exactly one answer.
    void getBitmap(const std::string& key, std::function<void(platform::ImageRef)> complete);
    // Writes the image under the key (the downloaded bytes when given, so
    // that its format is kept; else PNG for an image with transparency and
    // JPEG otherwise), then puts it into memory; `complete`, when given,
    // gets whether the file was written, on the main loop.
    void storeBitmap(const platform::ImageRef& image, const std::string& key,
                     std::function<void(bool)> complete = {}, std::string data = {});
    // The disk half of storeBitmap(): the file and its record, nothing in
    // memory. A key stored again gets the new file and a new timestamp.
    // After the write the oldest files go while the user's files exceed the
    // disk size limit. `complete`, when given, runs on the main loop.
    void storeBitmapToDisk(const platform::ImageRef& image, const std::string& key,
                           std::function<void(bool)> complete = {}, std::string data = {});
    // Puts the image into memory under the key, replacing what was there;
    // false for no image, an empty key, or an image larger than the whole
    // memory limit.
    bool storeBitmapToMemory(const platform::ImageRef& image, const std::string& key);

    // ---- texts -------------------------------------------------------------------------
    // Keeps a text under the URL (a text record, replacing any record of the
    // key); at once. False when it could not be stored.
    bool storeTextToDB(const std::string& text, const std::string& url);
    // The text kept under the URL; nothing for no record, a stale one, or a
    // file record. At once.
    std::optional<std::string> getTextFromDB(const std::string& url);

    // ---- clearing ----------------------------------------------------------------------
    // clearCache() of the shared cache.
    static void clearSharedCache();
    // On the queue: deletes the files of every file record, empties the
    // table (texts too) and the memory cache; then `complete`, when given,
    // on the main loop.
    void clearCache(std::function<void()> complete = {});
    void clearMemoryCache();
    // Deletes the user's image folder with everything in it and makes it
    // again, empty; at once. The records stay: lookups find their files gone
    // and delete them.
    void clearDiskCache();

    // ---- settings ----------------------------------------------------------------------
    // The folder that holds the per-user image folders from now on, created
    // when missing. Files already written stay where they are; their records
    // keep their paths.
    void setDirectoryAtPath(const std::string& path);
    // The age in seconds above which a record is stale.
    void setTimeLimit(int64_t seconds);
    int64_t staleTime() const;
    // Whether lookups drop stale records (on unless switched off).
    void setTimeLimitEnabled(bool enabled);
    bool isTimeLimitEnabled() const;
    // The most bytes of image files kept for a user; 0 for no limit.
    void setDiskSizeLimit(uint64_t bytes);
    uint64_t diskSizeLimit() const;

    // ---- records -----------------------------------------------------------------------
    // Whether the record is stale (age in whole seconds strictly above the
    // stale time); a stale record is removed first (timeOutAction()).
    bool timeOutCheck(const ZIDadaCacheData& record);
    // Deletes the record, and for a file record its file first.
    void timeOutAction(const ZIDadaCacheData& record);
    // The file name of a key: the MD5 of its UTF-8 bytes, 32 lower-case
    // hexadecimal digits.
    static std::string getFileName(const std::string& key);

    // ---- where --------------------------------------------------------------------------
    // The signed-in user's image folder; empty when nobody is signed in (or
    // the id cannot name a folder).
    std::string cacheFilePath();
    // The cache database of a user: "<documents>/<ID>.imagecache.db" with
    // the id upper-cased; nullopt for an id that cannot name a file.
    static std::optional<std::string> databasePathForUser(const std::string& userId);

    ZIDadaRequestCache();
    ~ZIDadaRequestCache();
    ZIDadaRequestCache(const ZIDadaRequestCache&) = delete;
    ZIDadaRequestCache& operator=(const ZIDadaRequestCache&) = delete;

    // Lets the queued disk work end, closes the database and forgets the
    // shared cache.
    static void resetForTesting();

    struct State;

private:
    std::shared_ptr<State> state_;
};
