// The small image loader's downloader: the cache lookup, the queue of
// download operations (ZIDadaImageDownloaderOperation.cpp) with its two
// slots and its one download per address, the requesters who share a
// download, and the indirect addresses (resolved by ZIDadaRequest.cpp).
// Everything here runs on the main thread.

#include "ZIDadaImageDownloader.h"

#include "Log.h"
#include "SharedSlot.h"
#include "ZIDadaImageDownloaderOperation.h"
#include "ZIDadaRequest.h"
#include "ZIDadaRequestCache.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace zidada_download {

// The Retry and Cache bits a requester who joins a download adds to it.
constexpr int32_t kJoinedBits = ZIDadaOptionRetry | ZIDadaOptionCache;

// What one requester holds: cancelling it drops that requester's interest
// (the downloader stops the download when nobody is left).
class RequesterHandle final : public ZIDadaOperationDelegate {
public:
    explicit RequesterHandle(std::function<void()> drop) : drop_(std::move(drop)) {}
    // The function is moved out before it runs, so a second or nested cancel() does nothing, and
    // the local copy stays alive even if the call destroys this handle.
    void cancel() override {
        auto drop = std::move(drop_);
        drop_ = nullptr;
        if (drop) drop();
    }

private:
    std::function<void()> drop_;
};

} // namespace zidada_download

// Holds all the state, shared so that callbacks can keep weak pointers to it and do nothing once
// the downloader is gone. Each address in `downloads` is either in `running` or in one of the
// waiting queues, and release() clears all of these together; waitingCount() relies on that.
struct ZIDadaImageDownloader::Impl : std::enable_shared_from_this<ZIDadaImageDownloader::Impl> {
    using Op = ZIDadaImageDownloaderOperation;

    struct Requester {
        uint64_t id = 0;
        ZIDadaProcessBlock process;
        ZIDadaCompleteBlock complete;
    };
    // One address downloading or waiting for a slot.
    struct Download {
        // The id of the request that made the entry. Callbacks carry it, so a late one from an
        // ended download can't touch a newer download of the same address.
        uint64_t serial = 0;
        int32_t options = 0;
        std::shared_ptr<Op> op;
        std::vector<Requester> requesters;
    };
    // One indirect address being resolved, then downloaded.
    struct Indirect {
        uint64_t serial = 0;
        int32_t options = 0;
        std::vector<Requester> requesters;
        uint64_t resolution = 0;                       // while resolving
        std::shared_ptr<ZIDadaOperationDelegate> inner; // while downloading
    };

    std::map<std::string, Download> downloads; // every address downloading or waiting
    std::deque<std::string> waiting;           // normal priority, in order
    std::deque<std::string> waitingLow;        // behind all normal ones
    std::set<std::string> running;
    std::map<std::string, Indirect> indirects;
    // One counter serves direct and indirect requests. It starts at 1, so 0 is never the serial of
    // a stored entry.
    uint64_t nextId = 1;
    bool pumping = false;
    bool pumpAgain = false;

    // Finds the entry for an address only if it is still the one the callback was made for. The
    // pointer goes into the map and is good until that entry is erased, so look it up again after
    // a call that may run other blocks.
    template <class Entry>
    static Entry* entryOf(std::map<std::string, Entry>& table, const std::string& url, uint64_t serial) {
        const auto it = table.find(url);
        return it != table.end() && it->second.serial == serial ? &it->second : nullptr;
    }

    // Hands the requester its handle, when it asked for one.
    void hand(const ZIDadaValueReturnBlock& valueReturn, const std::string& key, uint64_t requester, bool indirect) {
        if (!valueReturn) return;
        // The handle holds the key and the requester's id, not the entry. Cancelling after the
        // download has ended is harmless: the key is missing, or a newer entry has no requester
        // with that id.
        std::weak_ptr<Impl> weak = weak_from_this();
        valueReturn(std::make_shared<zidada_download::RequesterHandle>([weak, key, requester, indirect] {
            auto self = weak.lock();
            if (!self) return;
            if (indirect)
                self->dropIndirect(key, requester);
            else
                self->drop(key, requester);
        }));
    }

    // The blocks are copied first because one of them may cancel a request and so change or erase
    // the list being walked. A requester cancelled by an earlier block in the same round still
    // gets this one report.
    static void forward(const std::vector<Requester>& requesters, int64_t received, int64_t expected) {
        std::vector<ZIDadaProcessBlock> blocks;
        for (const auto& requester : requesters)
            if (requester.process) blocks.push_back(requester.process);
        for (const auto& block : blocks) block(received, expected);
    }

    // The end of a request: a new image kept under `key` when a requester
    // asked for the cache, then every requester told.
    static void deliver(const std::string& key, int32_t options, const std::vector<Requester>& requesters,
                        const platform::ImageRef& image, const std::string& data,
                        const std::optional<ZIDadaError>& error, bool finished) {
        // The store comes before the requesters are told. The callers pass a list already taken
        // out of its table, so a complete block may ask for the same key again without disturbing
        // this loop.
        if (image && (options & ZIDadaOptionCache)) ZIDadaRequestCache::shareCache().storeBitmap(image, key, {}, data);
        for (const auto& requester : requesters)
            if (requester.complete) requester.complete(image, data, error, finished);
    }

    // A request for a key under way joins it, adding its Retry and Cache
    // bits; false when none is under way.
    template <class Entry>
    static bool join(std::map<std::string, Entry>& table, const std::string& key, uint64_t id,
                     ZIDadaProcessBlock& process, ZIDadaCompleteBlock& complete, int32_t option) {
        // When nothing is under way the blocks are left unmoved, and the caller still uses them to
        // make the new entry. Other bits of a joining request are dropped: a normal request that
        // joins a low priority download doesn't move it up the queue.
        const auto found = table.find(key);
        if (found == table.end()) return false;
        found->second.options |= option & zidada_download::kJoinedBits;
        found->second.requesters.push_back({id, std::move(process), std::move(complete)});
        return true;
    }

    // Drops one requester; whether it was the last of its key.
    template <class Entry>
    static bool dropRequester(std::map<std::string, Entry>& table, const std::string& key, uint64_t requester) {
        // On true the entry is still in the table, with no requesters; the caller must take it
        // out. A missing key gives false, so a late cancel goes no further.
        const auto it = table.find(key);
        if (it == table.end()) return false;
        std::erase_if(it->second.requesters, [&](const Requester& r) { return r.id == requester; });
        return it->second.requesters.empty();
    }

    // ---- the queue ------------------------------------------------------------------------
    bool popNext(std::string& url) {
        // The low queue is looked at only when the normal one is empty, so a low priority address
        // waits as long as normal ones keep coming.
        for (auto* queue : {&waiting, &waitingLow}) {
            if (queue->empty()) continue;
            url = std::move(queue->front());
            queue->pop_front();
            return true;
        }
        return false;
    }

    void removeWaiting(const std::string& url) {
        // Both queues are searched, which spares the callers from working out which one holds the
        // address.
        for (auto* queue : {&waiting, &waitingLow}) queue->erase(std::remove(queue->begin(), queue->end(), url), queue->end());
    }

    // Starts waiting downloads while a slot is free.
    void pump() {
        // start() may end an operation at once and lead back here. The nested call only leaves a
        // note, and the outer loop goes round again, so starts don't pile up on the stack and the
        // slots are counted in one place.
        if (pumping) {
            pumpAgain = true;
            return;
        }
        pumping = true;
        do {
            pumpAgain = false;
            std::string next;
            while (running.size() < kMaxConcurrentDownloads && popNext(next)) {
                const auto it = downloads.find(next);
                if (it == downloads.end()) continue;
                // Marked as running before the start, so that a download ending inside start()
                // finds its slot taken and release() can free it.
                running.insert(next);
                // A copy of the pointer keeps the operation alive through start(), even if its
                // callbacks erase the entry.
                const auto op = it->second.op;
                op->start();
            }
        } while (pumpAgain);
        pumping = false;
    }

    // Takes the address out of the queue's books.
    void release(const std::string& url) {
        downloads.erase(url);
        running.erase(url);
        removeWaiting(url);
    }

    // ---- direct addresses ----------------------------------------------------------------
    void load(const std::string& url, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option,
              const ZIDadaValueReturnBlock& valueReturn, platform::PixelBound bound = platform::Screen::pixelBound()) {
        const uint64_t id = nextId++;
        if (join(downloads, url, id, process, complete, option)) {
            // The running or waiting operation is shared, so it is told of this requester's bound
            // too. The entry is sure to exist, as join() has just found it.
            downloads.at(url).op->widenBound(bound);
            hand(valueReturn, url, id, false);
            return;
        }
        // The callbacks hold a weak pointer because the operation is owned by this object's own
        // table; a strong one would make a cycle and keep both alive.
        std::weak_ptr<Impl> weak = weak_from_this();
        Download download;
        download.serial = id;
        download.options = option;
        download.op = std::make_shared<Op>(
            url, option,
            [weak, url, id](int64_t received, int64_t expected) {
                if (auto self = weak.lock())
                    if (auto* d = entryOf(self->downloads, url, id)) forward(d->requesters, received, expected);
            },
            [weak, url, id](const platform::ImageRef& image, const std::string& data,
                            const std::optional<ZIDadaError>& error, bool finished) {
                if (auto self = weak.lock()) self->finished(url, id, image, data, error, finished);
            },
            [weak, url, id] {
                // If finished() or drop() has already released the entry, the serial check fails
                // and nothing happens. Otherwise the slot is freed and the next download started,
                // without calling any complete block.
                if (auto self = weak.lock(); self && entryOf(self->downloads, url, id)) {
                    self->release(url);
                    self->pump();
                }
            });
        download.op->widenBound(bound);
        download.requesters.push_back({id, std::move(process), std::move(complete)});
        downloads.emplace(url, std::move(download));
        ((option & ZIDadaOptionLowPriority) ? waitingLow : waiting).push_back(url);
        // The handle goes out before pump(), so a requester that cancels inside valueReturn takes
        // the address out of the queue before this call can start it.
        hand(valueReturn, url, id, false);
        pump();
    }

    void finished(const std::string& url, uint64_t serial, const platform::ImageRef& image, const std::string& data,
                  const std::optional<ZIDadaError>& error, bool finishedFlag) {
        // The order matters from here: check the serial, try again if allowed, free the slot,
        // start the next download, and only then tell the requesters. A complete block that asks
        // for the same address therefore starts a new download instead of joining the ended one.
        Download* download = entryOf(downloads, url, serial);
        if (!download) return;
        // A second attempt runs in the same slot; the address stays taken.
        if (!image && (download->options & ZIDadaOptionRetry) && download->op->retry()) return;
        // Moving the entry out also keeps its operation alive until the end of this method, which
        // is running inside one of that operation's callbacks.
        Download done = std::move(*download);
        release(url);
        pump();
        deliver(url, done.options, done.requesters, image, data, error, finishedFlag);
    }

    void drop(const std::string& url, uint64_t requester) {
        // While others still share the download, only the one requester goes and the transfer
        // carries on.
        if (!dropRequester(downloads, url, requester)) return;
        // Copied before release() erases the entry, since the operation is still to be cancelled.
        // Callbacks it makes while being cancelled find no entry with their serial.
        const auto op = downloads.at(url).op;
        release(url); // free at once: the address may be asked for again
        op->cancel();
        pump();
    }

    // ---- indirect addresses ----------------------------------------------------------------
    void loadIndirect(const std::string& url, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete,
                      int32_t option, const ZIDadaValueReturnBlock& valueReturn) {
        // Indirect addresses have their own table and take no slot while they are being resolved;
        // only the real address enters the queue. Requests for the same indirect address share one
        // resolution.
        const uint64_t id = nextId++;
        if (join(indirects, url, id, process, complete, option)) {
            hand(valueReturn, url, id, true);
            return;
        }
        Indirect entry;
        entry.serial = id;
        entry.options = option;
        entry.requesters.push_back({id, std::move(process), std::move(complete)});
        indirects.emplace(url, std::move(entry));
        hand(valueReturn, url, id, true);
        if (!entryOf(indirects, url, id)) return; // cancelled at once
        std::weak_ptr<Impl> weak = weak_from_this();
        const uint64_t resolution = ZIDadaRequest::newIntance().getBitmapURL(
            url, [weak, url, id](const std::string& realUrl, const std::optional<ZIDadaError>& error) {
                if (auto self = weak.lock()) self->resolved(url, id, realUrl, error);
            });
        // Looked up again, because the entry is gone if the callback has already finished it or a
        // requester has cancelled it.
        if (auto* pending = entryOf(indirects, url, id)) pending->resolution = resolution;
    }

    void resolved(const std::string& url, uint64_t serial, const std::string& realUrl,
                  const std::optional<ZIDadaError>& error) {
        Indirect* entry = entryOf(indirects, url, serial);
        if (!entry) return;
        // Zero means there is no resolution left to cancel, so dropIndirect() will turn to the
        // inner download instead.
        entry->resolution = 0;
        if (realUrl.empty()) {
            // With no real address the request ends here: the requesters get a null image, the
            // resolver's error and a false finished flag.
            finishIndirect(url, serial, nullptr, {}, error, false);
            return;
        }
        // The real address goes through the queue like any other (joining
        // its download when one runs); the image is kept under the indirect
        // address only.
        std::weak_ptr<Impl> weak = weak_from_this();
        // The whole indirect entry counts as one requester of the real download, and its blocks
        // pass progress and result on to the entry's own requesters. A Cache bit added by a later
        // joiner still counts, because finishIndirect() reads the entry's options at the end.
        load(
            realUrl,
            [weak, url, serial](int64_t received, int64_t expected) {
                if (auto self = weak.lock())
                    if (auto* e = entryOf(self->indirects, url, serial)) forward(e->requesters, received, expected);
            },
            [weak, url, serial](const platform::ImageRef& image, const std::string& data,
                                const std::optional<ZIDadaError>& failure, bool finished) {
                if (auto self = weak.lock()) self->finishIndirect(url, serial, image, data, failure, finished);
            },
            entry->options & ~ZIDadaOptionCache,
            [weak, url, serial](const std::shared_ptr<ZIDadaOperationDelegate>& handle) {
                // load() hands this over before it pumps the queue, so the entry normally has its
                // inner handle before a new download starts. If the entry has gone meanwhile,
                // nobody wants the image and the handle is cancelled on the spot.
                auto self = weak.lock();
                Indirect* e = self ? entryOf(self->indirects, url, serial) : nullptr;
                if (e)
                    e->inner = handle;
                else
                    handle->cancel();
            });
    }

    void finishIndirect(const std::string& url, uint64_t serial, const platform::ImageRef& image,
                        const std::string& data, const std::optional<ZIDadaError>& error, bool finishedFlag) {
        // As with direct downloads, the entry leaves the table before the blocks run, so they may
        // ask for the address again. The inner handle is let go without a cancel, as no download
        // is left for it to stop.
        Indirect* entry = entryOf(indirects, url, serial);
        if (!entry) return;
        Indirect done = std::move(*entry);
        indirects.erase(url);
        deliver(url, done.options, done.requesters, image, data, error, finishedFlag);
    }

    void dropIndirect(const std::string& url, uint64_t requester) {
        if (!dropRequester(indirects, url, requester)) return;
        // Taken out of the table first, so callbacks set off by the cancels below find nothing.
        // Cancelling the inner handle drops one requester of the real address; others who share
        // that download keep it.
        Indirect gone = std::move(indirects.at(url));
        indirects.erase(url);
        if (gone.resolution) ZIDadaRequest::newIntance().cancel(gone.resolution);
        if (gone.inner) gone.inner->cancel();
    }

    // ---- a request: the cache, then a download ---------------------------------------------
    void request(const std::string& url, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option,
                 ZIDadaValueReturnBlock valueReturn, bool indirect, platform::PixelBound bound) {
        // An address refused here calls none of the blocks: the caller gets neither a handle nor a
        // completion.
        if (!Op::isFetchableURL(url)) {
            ZPLOG_DEBUG("image download: an address that is no http(s) URL was ignored");
            return;
        }
        // Without the Cache bit the cache is not even read, so such a request goes to the network
        // or joins a download under way.
        if (!(option & ZIDadaOptionCache)) {
            startLoad(url, std::move(process), std::move(complete), option, valueReturn, indirect, bound);
            return;
        }
        std::weak_ptr<Impl> weak = weak_from_this();
        // On a hit the requester gets the image with empty data and no handle; valueReturn is used
        // only after a miss. The lambda is mutable so that the blocks it holds can be moved on
        // into startLoad(). After a miss with the downloader gone, no block is called.
        ZIDadaRequestCache::shareCache().getBitmap(
            url, [weak, url, process = std::move(process), complete = std::move(complete), option,
                  valueReturn = std::move(valueReturn), indirect, bound](platform::ImageRef image) mutable {
                if (image) {
                    if (complete) complete(image, {}, std::nullopt, true);
                    return;
                }
                if (auto self = weak.lock())
                    self->startLoad(url, std::move(process), std::move(complete), option, valueReturn, indirect,
                                    bound);
            });
    }

    // The bound goes only with direct addresses. An indirect one is loaded later by resolved(),
    // which leaves load() its default, the screen's bound.
    void startLoad(const std::string& url, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option,
                   const ZIDadaValueReturnBlock& valueReturn, bool indirect, platform::PixelBound bound) {
        if (indirect)
            loadIndirect(url, std::move(process), std::move(complete), option, valueReturn);
        else
            load(url, std::move(process), std::move(complete), option, valueReturn, bound);
    }

    // Cancels everything (the downloader goes away).
    void cancelAll() {
        // Operations and resolutions are collected first, then the tables are emptied, and only
        // then is anything cancelled. Callbacks that come back during the cancels find no entry,
        // so no requester is told. Inner handles need no cancel of their own, since their
        // downloads are in `downloads` too.
        std::vector<std::shared_ptr<Op>> ops;
        for (auto& [url, download] : downloads) ops.push_back(download.op);
        std::vector<uint64_t> resolutions;
        for (auto& [url, entry] : indirects)
            if (entry.resolution) resolutions.push_back(entry.resolution);
        downloads.clear();
        indirects.clear();
        waiting.clear();
        waitingLow.clear();
        running.clear();
        for (const auto& op : ops) op->cancel();
        for (const uint64_t resolution : resolutions) ZIDadaRequest::newIntance().cancel(resolution);
    }
};

// ---- the shared downloader ---------------------------------------------------------------------

ZIDadaImageDownloader::ZIDadaImageDownloader() : impl_(std::make_shared<Impl>()) {}
// impl_ is still alive here, so weak pointers can be locked during the cancels; the emptied tables
// are what keeps those callbacks quiet.
ZIDadaImageDownloader::~ZIDadaImageDownloader() { impl_->cancelAll(); }

// Made on first use and kept in the shared slot. The reference is good until resetForTesting()
// empties the slot, after which the next call makes a new downloader.
ZIDadaImageDownloader& ZIDadaImageDownloader::shareDownlader() {
    auto& slot = platform::sharedSlot<ZIDadaImageDownloader>();
    if (!slot) slot = std::make_shared<ZIDadaImageDownloader>();
    return *slot;
}

void ZIDadaImageDownloader::resetForTesting() { platform::sharedSlot<ZIDadaImageDownloader>().reset(); }

void ZIDadaImageDownloader::downBitmapWithURL(const std::string& url, ZIDadaProcessBlock process,
                                              ZIDadaCompleteBlock complete, int32_t option,
                                              ZIDadaValueReturnBlock valueReturn, platform::PixelBound bound) {
    impl_->request(url, std::move(process), std::move(complete), option, std::move(valueReturn), false, bound);
}

void ZIDadaImageDownloader::downBitmapWithIndirectURL(const std::string& url, ZIDadaProcessBlock process,
                                                      ZIDadaCompleteBlock complete, int32_t option,
                                                      ZIDadaValueReturnBlock valueReturn) {
    impl_->request(url, std::move(process), std::move(complete), option, std::move(valueReturn), true,
                   platform::Screen::pixelBound());
}

// True as well for an address that waits for a slot or is being resolved, but not yet while the
// cache is being read. During an indirect download both the indirect and the real address answer
// true.
bool ZIDadaImageDownloader::isDownloading(const std::string& url) const {
    return impl_->downloads.count(url) > 0 || impl_->indirects.count(url) > 0;
}

size_t ZIDadaImageDownloader::runningCount() const { return impl_->running.size(); }

// Each running address also has an entry in `downloads`, so the difference can't go below zero: 5
// entries with 2 running leave 3 waiting. Indirect addresses still being resolved are not counted.
size_t ZIDadaImageDownloader::waitingCount() const { return impl_->downloads.size() - impl_->running.size(); }
