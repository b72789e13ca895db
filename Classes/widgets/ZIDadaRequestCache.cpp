// The image loader's cache: a memory cache bounded by decoded bytes, and per
// user a record table in a cache database of its own plus a folder of image
// files. The downloader (ZIDadaImageDownloader.cpp) stores what it fetched
// here; the image-view extension (UIImageView+ZIDadaCache.cpp) stores its
// cropped and scaled forms.

#include "ZIDadaRequestCache.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "FileSystem.h"
#include "Log.h"
#include "Md5.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "SharedSlot.h"
#include "TableSchema.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zidada_cache {

using platform::FileSystem;
using platform::ImageRef;

constexpr const char* kFolderName = "ZIDadaCache";
constexpr const char* kDatabaseSuffix = ".imagecache.db";
// Used when an opaque image arrives without its downloaded bytes; bytes that were downloaded are
// written as they came.
constexpr double kJpegQuality = 0.5;

// Works byte by byte. The cast to unsigned char matters, since toupper() is undefined for the
// negative values a plain char can hold.
std::string upperCasedId(std::string id) {
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return id;
}

// The signed-in user, upper-cased as the user database names it.
std::string signedInUser() { return upperCasedId(QV_ZPMessageObject::myUserId()); }

// The fraction is dropped, so 1000.9 becomes 1000; record ages are compared in whole seconds.
int64_t wholeSecondsNow() { return static_cast<int64_t>(std::trunc(platform::wallNow())); }

// Bytes of decoded pixels the image holds, its animation frames included.
size_t decodedCost(const platform::Image& image) {
    // Stride times height counts the padding at the end of rows too: a stride of 400 bytes and 50
    // rows cost 20000. A negative size is raised to 0 first, as it would turn into a huge size_t.
    const auto bitmap = [](const platform::Image& i) {
        return static_cast<size_t>(std::max(i.stride(), 0)) * static_cast<size_t>(std::max(i.pixelHeight(), 0));
    };
    size_t cost = bitmap(image);
    // A frame may be the image itself; it is skipped so that its bitmap is not counted twice.
    for (const auto& frame : image.frames())
        if (frame.image && frame.image.get() != &image) cost += bitmap(*frame.image);
    return cost;
}

// Whether any pixel is not fully opaque (alpha in the top byte of each
// native-endian ARGB32 word).
bool hasTransparency(const platform::Image& image) {
    // Rows are stepped by the stride, not by width times 4, because a row may end in padding.
    const uint8_t* row = image.data();
    for (int y = 0; y < image.pixelHeight(); ++y, row += image.stride()) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            uint32_t pixel = 0;
            // Copied out with memcpy so that the read needs no 4-byte alignment.
            std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, sizeof pixel);
            // A pixel 0x80FFFFFF shifts down to 0x80 and ends the scan here; an opaque image is
            // read to its last pixel.
            if ((pixel >> 24) != 0xFF) return true;
        }
    }
    return false;
}

// The bytes of an image that came without its downloaded ones: PNG keeps
// transparency, JPEG keeps the rest small.
std::string encodedForDisk(const platform::Image& image) {
    return hasTransparency(image) ? image.pngData() : image.jpegData(kJpegQuality);
}

// A path without a slash is returned whole, and one that ends in a slash gives an empty name,
// which matches no file name of a key.
std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A serial queue on the worker pool: tasks run one at a time, in the order
// they came, each as one pool job that schedules the next.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    // The call that finds the queue at rest sets running_ and schedules a job. Tasks added while
    // running_ is set are picked up by runNext(), so two jobs of one queue never overlap.
    void async(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            if (running_) return;
            running_ = true;
        }
        schedule();
    }

    // Blocks until every task has run.
    void waitUntilIdle() {
        // Tasks added during the wait prolong it. A task of this queue must not call this:
        // running_ stays set until that task returns, so the wait would not end.
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !running_ && tasks_.empty(); });
    }

private:
    void schedule() {
        // The job holds the queue alive until it has run. This requires the queue to be owned by a
        // shared_ptr, as State's is.
        auto self = shared_from_this();
        platform::WorkerPool::shared().run([self] { self->runNext(); });
    }

    void runNext() {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            // The front exists: async() pushes before it schedules, and a job schedules the next
            // one only when it saw tasks left.
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run without the lock, so a task may call async() on its own queue without a deadlock.
        if (task) task();
        bool more = false;
        {
            std::lock_guard lock(mutex_);
            // The check for more tasks and the clearing of running_ share one lock. Otherwise a
            // task pushed between the two would see running_ set, schedule nothing, and stay in
            // the queue.
            more = !tasks_.empty();
            if (!more) running_ = false;
        }
        if (more)
            schedule();
        else
            idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    // Also covers the task being executed, which has already left tasks_; that is why
    // waitUntilIdle() tests both.
    bool running_ = false;
};

} // namespace zidada_cache

using zidada_cache::FileSystem;
using zidada_cache::ImageRef;

// Everything the cache shares with its queued tasks. Tasks hold it by shared_ptr, so it may
// outlive the cache object. Methods ending in "Locked" expect the caller to hold the mutex of
// their half, memoryMutex or diskMutex. The two mutexes are not held together anywhere here;
// keeping it so rules out a lock-order deadlock.
struct ZIDadaRequestCache::State {
    // ---- memory: decoded images of one user, least recently used last -------------
    struct MemoryEntry {
        ImageRef image;
        size_t cost = 0;
        // The key's position in `recent`. List iterators survive insertions, splices and the
        // removal of other elements, so it stays valid until this entry goes.
        std::list<std::string>::iterator place;
    };
    std::mutex memoryMutex;
    // Whose images memory holds. Keys do not carry the user, so the map has to be emptied before
    // this changes.
    std::string memoryUser;
    // Holds the same keys as `memory`, each once, with the latest used in front; memoryCost is the
    // sum of the entries' costs. The three change together.
    std::list<std::string> recent;
    std::unordered_map<std::string, MemoryEntry> memory;
    size_t memoryCost = 0;

    // ---- disk: one user's database and folder at a time ---------------------------------
    mutable std::mutex diskMutex;
    // The user openLocked() last tried to open, set even when that failed; `db` is then null and
    // the next call tries again.
    std::string dbUser;
    std::shared_ptr<platform::Database> db;
    // Folders set with setDirectoryAtPath(), the current one last; none: the
    // default "<documents>/ZIDadaCache".
    std::vector<std::string> directories;
    int64_t staleTime = kDefaultStaleTime;
    bool timeLimit = true;
    uint64_t sizeLimit = kDefaultDiskSizeLimit;
    // Bytes of the open user's files; counted when first needed.
    std::optional<uint64_t> diskBytes;

    // Waiting tasks hold the State, which holds this queue; the circle ends as the tasks are run
    // and released.
    std::shared_ptr<zidada_cache::SerialQueue> queue = std::make_shared<zidada_cache::SerialQueue>();

    // ---- memory -------------------------------------------------------------------------
    void switchMemoryUserLocked(const std::string& user) {
        if (user == memoryUser) return;
        clearMemoryLocked();
        memoryUser = user;
    }

    void clearMemoryLocked() {
        memory.clear();
        recent.clear();
        memoryCost = 0;
    }

    void forgetMemoryLocked(const std::string& key) {
        const auto it = memory.find(key);
        if (it == memory.end()) return;
        // The cost and the place are read while the entry still exists, so the map entry is erased
        // last.
        memoryCost -= it->second.cost;
        // `key` may refer to this very list element, as when rememberImage() passes recent.back().
        // It must not be used after this line, so the map entry is erased through the iterator.
        recent.erase(it->second.place);
        memory.erase(it);
    }

    ImageRef memoryImage(const std::string& user, const std::string& key) {
        std::lock_guard lock(memoryMutex);
        switchMemoryUserLocked(user);
        const auto it = memory.find(key);
        if (it == memory.end()) return nullptr;
        // Moves the list node to the front without copying the key or invalidating the stored
        // place.
        recent.splice(recent.begin(), recent, it->second.place);
        return it->second.image;
    }

    bool rememberImage(const std::string& user, const std::string& key, const ImageRef& image) {
        if (!image || key.empty()) return false;
        const size_t cost = zidada_cache::decodedCost(*image);
        // Refused before anything is evicted: such an image could not fit even in an empty cache.
        if (cost > kMemoryCostLimit) {
            ZPLOG_DEBUG("image cache: an image of {} bytes is larger than the memory cache", cost);
            return false;
        }
        std::lock_guard lock(memoryMutex);
        switchMemoryUserLocked(user);
        // The old entry goes first; otherwise its cost would stay in the sum and the key would
        // stand in the list twice.
        forgetMemoryLocked(key);
        recent.push_front(key);
        memory[key] = MemoryEntry{image, cost, recent.begin()};
        // Then the least recently used images go until the sum fits. With 6,000,000 bytes held and
        // 2,000,000 added, the sum of 8,000,000 is above 7,340,032, so the back of the list is
        // dropped. The new image is at the front and fits by itself, so it stays.
        memoryCost += cost;
        while (memoryCost > kMemoryCostLimit && recent.size() > 1) forgetMemoryLocked(recent.back());
        return true;
    }

    void clearMemoryOf(const std::string& user) {
        std::lock_guard lock(memoryMutex);
        // A clear queued for one user may run after another signed in; the newcomer's images are
        // then left alone.
        if (user == memoryUser) clearMemoryLocked();
    }

    // ---- disk: places -------------------------------------------------------------------
    static std::string defaultRoot() { return platform::AppPaths::documents() + "/" + zidada_cache::kFolderName; }

    std::string rootLocked() const { return directories.empty() ? defaultRoot() : directories.back(); }

    std::string userFolderLocked(const std::string& user) const {
        // The id becomes part of a path, so one that is no plain file name gives an empty result.
        // Callers must test for that before they create or delete anything.
        if (!platform::FileSystem::isPlainFileName(user)) return {};
        return FileSystem::resolveInside(rootLocked(), user).value_or(std::string());
    }

    // Whether the cache wrote the record's file: named after its key, in one
    // of the cache's folders. Anything else in a record is never deleted.
    bool isOursLocked(const ZIDadaCacheData& record) const {
        if (record.cacheType != ZIDadaCacheData::kTypeFile || record.cacheData.empty()) return false;
        // The path comes from the database, so the name is computed again from the key and
        // compared. A record that names some other file is thereby neither read by lookup() nor
        // deleted.
        if (zidada_cache::lastComponent(record.cacheData) != getFileName(record.cacheUrl)) return false;
        // The default folder and the ones set earlier still count after setDirectoryAtPath(), so
        // files written there can still be read and removed.
        if (FileSystem::isPathInside(defaultRoot(), record.cacheData)) return true;
        return std::any_of(directories.begin(), directories.end(),
                           [&](const std::string& folder) { return FileSystem::isPathInside(folder, record.cacheData); });
    }

    // ---- disk: the database -----------------------------------------------------------------
    // The user's database, opened (and its table set up) when another user's
    // was open or none.
    bool openLocked(const std::string& user) {
        // The open database is kept for the same user, unless it reported an error and its
        // connection no longer answers as good; then it is closed and opened afresh.
        if (db && user == dbUser && db->isOpen() && (!db->hadError() || db->goodConnection())) return true;
        if (db) db->close();
        db.reset();
        // The count belonged to the database just closed.
        diskBytes.reset();
        dbUser = user;
        const auto path = databasePathForUser(user);
        if (!path) return false;
        bool replaced = false;
        auto opened = ZIDadaCacheData::openTable(*path, replaced);
        if (replaced) {
            // The records of another layout are gone: their files go too.
            const std::string folder = userFolderLocked(user);
            if (!folder.empty()) FileSystem::removeItem(folder);
        }
        if (!opened) return false;
        db = std::move(opened);
        return true;
    }

    // This and the record helpers below dereference `db`, so openLocked() must have returned true
    // under the same lock.
    std::optional<ZIDadaCacheData> recordLocked(const std::string& key) { return ZIDadaCacheData::find(*db, key); }

    std::vector<ZIDadaCacheData> fileRecordsLocked(ZIDadaCacheData::Order order) {
        return ZIDadaCacheData::fileRecords(*db, order);
    }

    bool saveRecordLocked(const ZIDadaCacheData& record) { return record.save(*db); }

    bool deleteRecordLocked(const std::string& key) { return ZIDadaCacheData::remove(*db, key); }

    void removeFileLocked(const std::string& path) {
        // The size has to be read before the file is gone. A file whose size cannot be read counts
        // as 0.
        const uint64_t size = FileSystem::fileSize(path).value_or(0);
        if (!FileSystem::removeItem(path)) return;
        // The total is unsigned, so the subtraction is capped: a file of 800 bytes against a total
        // of 500 leaves 0 instead of wrapping. A total not yet counted stays uncounted.
        if (diskBytes) *diskBytes -= std::min(size, *diskBytes);
    }

    bool isStaleLocked(const ZIDadaCacheData& record, int64_t now) const {
        // With the default of 259200 seconds, a record stamped 1000 is still fresh at 260200 and
        // stale at 260201.
        return now - record.timestampSeconds() > staleTime;
    }

    void timeOutActionLocked(const ZIDadaCacheData& record) {
        if (record.cacheType == ZIDadaCacheData::kTypeFile) {
            // A file that is not the cache's own stays on disk; its record still goes.
            if (isOursLocked(record)) removeFileLocked(record.cacheData);
        } else if (record.cacheType != ZIDadaCacheData::kTypeText) {
            // A record of any other type is left untouched, row included.
            return;
        }
        deleteRecordLocked(record.cacheUrl);
    }

    uint64_t countedBytesLocked() {
        // Walks the table once; afterwards store() and removeFileLocked() keep the total current.
        // Code that changes files in another way must reset diskBytes, so that the next call
        // counts again.
        if (!diskBytes) {
            uint64_t total = 0;
            for (const auto& record : fileRecordsLocked(ZIDadaCacheData::Order::AsStored))
                if (isOursLocked(record)) total += FileSystem::fileSize(record.cacheData).value_or(0);
            diskBytes = total;
        }
        return *diskBytes;
    }

    // The oldest files go, with their records, while the user's files are
    // above the size limit.
    void enforceSizeLimitLocked() {
        // A limit of 0 is tested first, which also spares the count.
        if (sizeLimit == 0 || countedBytesLocked() <= sizeLimit) return;
        // The records are fetched as a list before the first deletion, so deleting rows does not
        // disturb the loop. With a limit of 100 and files of 60, 30 and 20, oldest first, the
        // total is 110; dropping the first leaves 50 and the loop stops.
        for (const auto& record : fileRecordsLocked(ZIDadaCacheData::Order::OldestFirst)) {
            if (countedBytesLocked() <= sizeLimit) break;
            if (isOursLocked(record)) removeFileLocked(record.cacheData);
            deleteRecordLocked(record.cacheUrl);
        }
    }

    // ---- disk: whole operations ---------------------------------------------------------
    // The picture is decoded within `bound` (the screen's pixels).
    ImageRef lookup(const std::string& user, const std::string& key, int64_t now, platform::PixelBound bound) {
        std::string bytes;
        std::string path;
        {
            // The lock covers the record and the reading of the file but not the decoding, so
            // other disk calls need not wait for a slow picture.
            std::lock_guard lock(diskMutex);
            if (key.empty() || !openLocked(user)) return nullptr;
            const auto record = recordLocked(key);
            if (!record) return nullptr;
            // Tested before the type, so a stale text record under this key is removed here too.
            if (timeLimit && isStaleLocked(*record, now)) {
                timeOutActionLocked(*record);
                return nullptr;
            }
            // A fresh text record is a miss for images and stays where it is.
            if (record->cacheType != ZIDadaCacheData::kTypeFile) return nullptr;
            if (!isOursLocked(*record)) {
                ZPLOG_WARN("image cache: a record named a file outside the cache; record dropped");
                deleteRecordLocked(key);
                return nullptr;
            }
            auto data = FileSystem::readFile(record->cacheData);
            if (!data) {
                deleteRecordLocked(key);
                // The file may have vanished without passing through removeFileLocked(), so the
                // running total is dropped and counted again when needed.
                diskBytes.reset();
                return nullptr;
            }
            bytes = std::move(*data);
            path = record->cacheData;
        }
        if (auto image = platform::Image::decode(bytes, 1.0, bound)) return image;
        ZPLOG_WARN("image cache: an unreadable image file was dropped");
        std::lock_guard lock(diskMutex);
        // The lock was free during decoding, and another call may have opened another user's
        // database, so this user's is asked for again.
        if (!openLocked(user)) return nullptr;
        // The record may meanwhile have gone, become a text or moved to another folder. Nothing is
        // deleted unless it still names the path that was read.
        if (const auto record = recordLocked(key); record && record->cacheData == path) {
            removeFileLocked(path);
            deleteRecordLocked(key);
        }
        return nullptr;
    }

    bool store(const std::string& user, const std::string& key, const std::string& bytes, int64_t now) {
        std::lock_guard lock(diskMutex);
        if (key.empty() || bytes.empty() || !openLocked(user)) return false;
        // Stored anyway, such a file would make enforceSizeLimitLocked() throw out the older files
        // and still not fit.
        if (sizeLimit != 0 && bytes.size() > sizeLimit) {
            ZPLOG_INFO("image cache: an image of {} bytes is larger than the disk limit; not stored", bytes.size());
            return false;
        }
        const std::string folder = userFolderLocked(user);
        if (folder.empty() || !FileSystem::createDirectories(folder)) return false;
        const std::string path = folder + "/" + getFileName(key);
        // After a change of folder the key's old file lies elsewhere. It is deleted now, because
        // the new record overwrites the only note of its path.
        if (const auto old = recordLocked(key); old && old->cacheData != path && isOursLocked(*old))
            removeFileLocked(old->cacheData);
        // Read before the write, which replaces the file and with it the old size.
        const uint64_t replaced = FileSystem::fileSize(path).value_or(0);

        ZIDadaCacheData record(now);
        record.cacheType = ZIDadaCacheData::kTypeFile;
        record.cacheData = path;
        record.cacheUrl = key;
        // The record is saved before the file is written. If the process ends in between, a record
        // without a file remains, which lookup() drops; a file without a record would be found by
        // no lookup or size count.
        if (!saveRecordLocked(record)) return false;
        if (!FileSystem::writeAtomically(path, bytes)) {
            ZPLOG_WARN("image cache: an image file could not be written");
            // Undoes the record saved above, so that it does not name a file that failed to be
            // written.
            deleteRecordLocked(key);
            removeFileLocked(path);
            return false;
        }
        // A total of 1000 with 300 bytes replaced by 500 becomes 1200. An uncounted total is left
        // for enforceSizeLimitLocked(), whose count finds the new file on disk.
        if (diskBytes) *diskBytes = *diskBytes - std::min(replaced, *diskBytes) + bytes.size();
        enforceSizeLimitLocked();
        return true;
    }

    bool storeText(const std::string& user, const std::string& text, const std::string& url, int64_t now) {
        std::lock_guard lock(diskMutex);
        if (url.empty() || !openLocked(user)) return false;
        // The text takes the place of the file path in the record, so a file stored under the same
        // key must go first or nothing would lead to it any more.
        if (const auto old = recordLocked(url); old && isOursLocked(*old)) removeFileLocked(old->cacheData);
        ZIDadaCacheData record(now);
        record.cacheType = ZIDadaCacheData::kTypeText;
        record.cacheData = text;
        record.cacheUrl = url;
        return saveRecordLocked(record);
    }

    std::optional<std::string> text(const std::string& user, const std::string& url, int64_t now) {
        std::lock_guard lock(diskMutex);
        if (url.empty() || !openLocked(user)) return std::nullopt;
        const auto record = recordLocked(url);
        if (!record) return std::nullopt;
        // A stale file record under this URL is removed as well, together with its file.
        if (timeLimit && isStaleLocked(*record, now)) {
            timeOutActionLocked(*record);
            return std::nullopt;
        }
        if (record->cacheType != ZIDadaCacheData::kTypeText) return std::nullopt;
        return record->cacheData;
    }

    void clearAll(const std::string& user) {
        {
            std::lock_guard lock(diskMutex);
            if (openLocked(user)) {
                // Files go before the rows, since the rows are what tells where the files are.
                for (const auto& record : fileRecordsLocked(ZIDadaCacheData::Order::AsStored))
                    if (isOursLocked(record)) removeFileLocked(record.cacheData);
                ZIDadaCacheData::removeAll(*db);
                diskBytes = 0;
            }
        }
        // Called after the disk lock is released, and also when the database could not be opened.
        clearMemoryOf(user);
    }
};

// ---- the shared cache ------------------------------------------------------------------------

ZIDadaRequestCache::ZIDadaRequestCache() : state_(std::make_shared<State>()) {}
// Does not wait for queued work: each waiting task holds the State by itself and finishes without
// the cache object.
ZIDadaRequestCache::~ZIDadaRequestCache() = default;

// The reference is good until resetForTesting() empties the slot, so callers should not keep it
// beyond that.
ZIDadaRequestCache& ZIDadaRequestCache::shareCache() {
    auto& slot = platform::sharedSlot<ZIDadaRequestCache>();
    if (!slot) slot = std::make_shared<ZIDadaRequestCache>();
    return *slot;
}

void ZIDadaRequestCache::resetForTesting() {
    auto& slot = platform::sharedSlot<ZIDadaRequestCache>();
    if (slot) {
        // Must come before the lock: queued tasks need diskMutex to finish, and waiting while
        // holding it would never end.
        slot->state_->queue->waitUntilIdle();
        std::lock_guard lock(slot->state_->diskMutex);
        if (slot->state_->db) slot->state_->db->close();
    }
    // Outside the block above, so the lock is released before the State that owns the mutex can be
    // destroyed.
    slot.reset();
}

// ---- images ------------------------------------------------------------------------------------

ImageRef ZIDadaRequestCache::getBitmapFromMemory(const std::string& key) {
    return state_->memoryImage(zidada_cache::signedInUser(), key);
}

ImageRef ZIDadaRequestCache::getBitmapFromDisk(const std::string& key, platform::PixelBound bound) {
    // Does not pass through the queue, so it can miss an image whose store is still waiting there.
    // getBitmapFromDiskComplete() lines up behind such a store and finds it.
    return state_->lookup(zidada_cache::signedInUser(), key, zidada_cache::wholeSecondsNow(), bound);
}

void ZIDadaRequestCache::getBitmapFromDiskComplete(const std::string& key, std::function<void(ImageRef)> complete) {
    auto state = state_;
    // The user, the time and the screen's bound are read now, on the calling thread. A task that
    // runs later still answers for the user who asked.
    state->queue->async([state, user = zidada_cache::signedInUser(), key, now = zidada_cache::wholeSecondsNow(),
                         bound = platform::Screen::pixelBound(), complete = std::move(complete)]() mutable {
        ImageRef image = state->lookup(user, key, now, bound);
        platform::RunLoop::main().post([complete = std::move(complete), image] {
            if (complete) complete(image);
        });
    });
}

void ZIDadaRequestCache::getBitmap(const std::string& key, std::function<void(ImageRef)> complete) {
    const std::string user = zidada_cache::signedInUser();
    if (auto hit = state_->memoryImage(user, key)) {
        // A memory hit runs `complete` before this call returns, while a disk answer comes later;
        // callers must be ready for both.
        if (complete) complete(hit);
        return;
    }
    auto state = state_;
    getBitmapFromDiskComplete(key, [state, user, key, complete = std::move(complete)](ImageRef image) {
        // Someone else signed in meanwhile: the answer was for the one before.
        if (image && zidada_cache::signedInUser() != user) image = nullptr;
        // The image is handed on even when memory refuses it for its size.
        if (image) state->rememberImage(user, key, image);
        if (complete) complete(image);
    });
}

void ZIDadaRequestCache::storeBitmapToDisk(const ImageRef& image, const std::string& key,
                                           std::function<void(bool)> complete, std::string data) {
    if (!image || key.empty()) {
        // Posted rather than called, so a refusal also arrives after the call has returned.
        if (complete) platform::RunLoop::main().post([complete = std::move(complete)] { complete(false); });
        return;
    }
    auto state = state_;
    state->queue->async([state, image, key, data = std::move(data), user = zidada_cache::signedInUser(),
                         now = zidada_cache::wholeSecondsNow(), complete = std::move(complete)]() mutable {
        // Encoding happens here, on the worker, so the calling thread does not pay for it. If
        // encoding yields no bytes, store() refuses them and the answer is false.
        const std::string bytes = data.empty() ? zidada_cache::encodedForDisk(*image) : std::move(data);
        const bool stored = state->store(user, key, bytes, now);
        if (complete) platform::RunLoop::main().post([complete = std::move(complete), stored] { complete(stored); });
    });
}

void ZIDadaRequestCache::storeBitmap(const ImageRef& image, const std::string& key, std::function<void(bool)> complete,
                                     std::string data) {
    auto state = state_;
    const std::string user = zidada_cache::signedInUser();
    storeBitmapToDisk(
        image, key,
        [state, user, key, image, complete = std::move(complete)](bool stored) {
            // Runs on the main loop before the caller's own callback. The user is compared because
            // remembering an image for the previous one would switch the memory cache back and
            // empty it.
            if (stored && zidada_cache::signedInUser() == user) state->rememberImage(user, key, image);
            if (complete) complete(stored);
        },
        std::move(data));
}

bool ZIDadaRequestCache::storeBitmapToMemory(const ImageRef& image, const std::string& key) {
    return state_->rememberImage(zidada_cache::signedInUser(), key, image);
}

// ---- texts ---------------------------------------------------------------------------------------

bool ZIDadaRequestCache::storeTextToDB(const std::string& text, const std::string& url) {
    // Runs on the calling thread and may have to wait for diskMutex while a queued task reads or
    // writes a file.
    return state_->storeText(zidada_cache::signedInUser(), text, url, zidada_cache::wholeSecondsNow());
}

std::optional<std::string> ZIDadaRequestCache::getTextFromDB(const std::string& url) {
    return state_->text(zidada_cache::signedInUser(), url, zidada_cache::wholeSecondsNow());
}

// ---- clearing ------------------------------------------------------------------------------------

void ZIDadaRequestCache::clearSharedCache() { shareCache().clearCache(); }

void ZIDadaRequestCache::clearCache(std::function<void()> complete) {
    auto state = state_;
    // Takes its turn in the queue: images queued for storing before this call are written and then
    // cleared, those queued after it are kept.
    state->queue->async([state, user = zidada_cache::signedInUser(), complete = std::move(complete)]() mutable {
        state->clearAll(user);
        if (complete) platform::RunLoop::main().post(std::move(complete));
    });
}

void ZIDadaRequestCache::clearMemoryCache() {
    std::lock_guard lock(state_->memoryMutex);
    state_->clearMemoryLocked();
}

void ZIDadaRequestCache::clearDiskCache() {
    std::lock_guard lock(state_->diskMutex);
    // Only the signed-in user's folder under the current root is emptied; folders set earlier are
    // not touched.
    const std::string folder = state_->userFolderLocked(zidada_cache::signedInUser());
    if (folder.empty() || !FileSystem::isDirectory(folder)) return;
    FileSystem::removeItem(folder);
    FileSystem::createDirectories(folder);
    // The files went without removeFileLocked(), so the old total no longer holds. A new count
    // adds 0 for records whose files are missing.
    state_->diskBytes.reset();
}

// ---- settings ------------------------------------------------------------------------------------

void ZIDadaRequestCache::setDirectoryAtPath(const std::string& path) {
    // Besides relative paths, a NUL character is refused, since system calls would take it for the
    // end of the path.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        ZPLOG_WARN("image cache: a folder that is no absolute path was refused");
        return;
    }
    // When the folder cannot be created, the one used so far stays in force.
    if (!FileSystem::createDirectories(path)) return;
    std::lock_guard lock(state_->diskMutex);
    // Added, not replaced: isOursLocked() needs the earlier folders to recognise the files in
    // them.
    state_->directories.push_back(path);
}

void ZIDadaRequestCache::setTimeLimit(int64_t seconds) {
    std::lock_guard lock(state_->diskMutex);
    // Nothing is swept here; the new age applies when a record is next looked at.
    state_->staleTime = seconds;
}

int64_t ZIDadaRequestCache::staleTime() const {
    std::lock_guard lock(state_->diskMutex);
    return state_->staleTime;
}

void ZIDadaRequestCache::setTimeLimitEnabled(bool enabled) {
    std::lock_guard lock(state_->diskMutex);
    state_->timeLimit = enabled;
}

bool ZIDadaRequestCache::isTimeLimitEnabled() const {
    std::lock_guard lock(state_->diskMutex);
    return state_->timeLimit;
}

void ZIDadaRequestCache::setDiskSizeLimit(uint64_t bytes) {
    std::lock_guard lock(state_->diskMutex);
    // A lower limit deletes nothing by itself; the next successful store() brings the files down
    // to it.
    state_->sizeLimit = bytes;
}

uint64_t ZIDadaRequestCache::diskSizeLimit() const {
    std::lock_guard lock(state_->diskMutex);
    return state_->sizeLimit;
}

// ---- records -------------------------------------------------------------------------------------

bool ZIDadaRequestCache::timeOutCheck(const ZIDadaCacheData& record) {
    std::lock_guard lock(state_->diskMutex);
    // Goes by age alone, whatever isTimeLimitEnabled() says.
    if (!state_->isStaleLocked(record, zidada_cache::wholeSecondsNow())) return false;
    if (state_->openLocked(zidada_cache::signedInUser())) state_->timeOutActionLocked(record);
    return true;
}

void ZIDadaRequestCache::timeOutAction(const ZIDadaCacheData& record) {
    std::lock_guard lock(state_->diskMutex);
    // Takes the lock itself. Code that already holds diskMutex must call timeOutActionLocked()
    // instead, because the mutex is not recursive.
    if (state_->openLocked(zidada_cache::signedInUser())) state_->timeOutActionLocked(record);
}

// Hashing turns any key, slashes and all, into a plain name of fixed length. isOursLocked()
// compares stored files with this name, so another scheme would make existing files count as
// foreign.
std::string ZIDadaRequestCache::getFileName(const std::string& key) { return platform::md5Hex(key); }

// ---- where ---------------------------------------------------------------------------------------

std::string ZIDadaRequestCache::cacheFilePath() {
    std::lock_guard lock(state_->diskMutex);
    return state_->userFolderLocked(zidada_cache::signedInUser());
}

std::optional<std::string> ZIDadaRequestCache::databasePathForUser(const std::string& userId) {
    // Upper-cased here as well, so "ab12" and "AB12" both lead to "AB12.imagecache.db".
    const std::string upper = zidada_cache::upperCasedId(userId);
    if (!platform::FileSystem::isPlainFileName(upper)) return std::nullopt;
    return platform::AppPaths::documents() + "/" + upper + zidada_cache::kDatabaseSuffix;
}
