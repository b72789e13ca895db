// The desktop app's picture loader: HTTP through the shared HttpClient (on
// the main loop, never blocking it), decoding and disk I/O on the worker
// pool, a memory cache bounded by pixel bytes and a disk cache of the
// fetched bytes with their HTTP validators (for revalidation).

#include "ZPImageLoader.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Font.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "Screen.h"
#include "Url.h"
#include "WorkerPool.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using platform::ImageRef;
using platform::ImageView;

// 48 MiB, or 50,331,648 bytes of decoded pixels. A picture with a 4096-byte stride and 1024 rows
// costs 4 MiB, so twelve of them fit and a thirteenth pushes out the least recently used.
constexpr size_t kMemoryBudgetBytes = 48u * 1024 * 1024;
constexpr double kFetchTimeout = 30.0;

// A disk-cached copy: the bytes and the validators the server sent.
struct CachedCopy {
    std::optional<std::string> bytes;
    std::string etag;
    std::string lastModified;
};

// The disk cache's files, shared with the worker jobs. Removals run at once
// under the lock and bump the address's epoch; a write that was scheduled
// before a removal finds its epoch changed and leaves the files alone.
struct DiskCache {
    std::string folder;
    std::mutex mutex;
    // An address not looked up before starts at epoch 0, because the lookups insert a zero. An
    // entry has to outlive the files it guards, or an older write could match again.
    std::unordered_map<std::string, uint64_t> epochs;

    // The hash gives each address a fixed-length name without slashes, so query strings and paths
    // inside the address cannot affect the folder layout.
    std::string fileFor(const std::string& url) const { return folder + "/" + platform::md5Hex(url); }

    uint64_t epoch(const std::string& url) {
        std::lock_guard lock(mutex);
        return epochs[url];
    }

    // One lock covers both files, so a write or removal cannot slip in between the bytes and their
    // validators. Without bytes the validators stay empty. A missing or malformed ".meta" file
    // still yields the bytes, and a later refresh then sends no conditional headers.
    CachedCopy read(const std::string& url) {
        std::lock_guard lock(mutex);
        const std::string file = fileFor(url);
        CachedCopy copy;
        copy.bytes = platform::FileSystem::readFile(file);
        if (!copy.bytes) return copy;
        if (auto meta = platform::FileSystem::readFile(file + ".meta")) {
            // With exceptions turned off, a parse error gives a discarded value, which fails the
            // object test below.
            const auto json = nlohmann::json::parse(*meta, nullptr, false);
            if (json.is_object()) {
                copy.etag = json.value("etag", std::string());
                copy.lastModified = json.value("lastModified", std::string());
            }
        }
        return copy;
    }

    void write(const std::string& url, uint64_t expectedEpoch, const std::string& bytes, const std::string& etag,
               const std::string& lastModified) {
        std::lock_guard lock(mutex);
        // The epoch is compared under the lock that removals take. A fetch that noted epoch 0 and
        // finishes after a removal raised it to 1 returns here, so the removed picture does not
        // come back on disk.
        if (epochs[url] != expectedEpoch) return;
        if (!platform::FileSystem::createDirectories(folder)) return;
        const std::string file = fileFor(url);
        const nlohmann::json meta = {{"etag", etag}, {"lastModified", lastModified}};
        if (!platform::FileSystem::writeAtomically(file, bytes) ||
            !platform::FileSystem::writeAtomically(file + ".meta", meta.dump()))
            ZPLOG_WARN("image cache: a picture was not stored");
    }

    void remove(const std::string& url) {
        std::lock_guard lock(mutex);
        // This counts up even when no file exists yet, since a download for the address may still
        // be on its way to write().
        ++epochs[url];
        const std::string file = fileFor(url);
        platform::FileSystem::removeItem(file);
        platform::FileSystem::removeItem(file + ".meta");
    }
};

// The file an address names on this machine: an absolute path, or the
// decoded path of a file URL without a host (or "localhost"); nullopt for
// any other address.
std::optional<std::string> localFileOf(const std::string& url) {
    if (url.starts_with('/')) return url;
    const auto parsed = platform::Url::parse(url);
    if (!parsed || parsed->scheme() != "file") return std::nullopt;
    if (!parsed->host().empty() && parsed->host() != "localhost") return std::nullopt;
    auto path = parsed->decodedPath();
    if (!path || !path->starts_with('/') || path->find('\0') != std::string::npos) return std::nullopt;
    return path;
}

// Requiring a host as well as the scheme lets loadImageWithUrl() fail a malformed address at once,
// without a request.
bool fetchable(const std::string& url) {
    const auto parsed = platform::Url::parse(url);
    if (!parsed) return false;
    const std::string scheme = parsed->scheme();
    return (scheme == "http" || scheme == "https") && !parsed->host().empty();
}

// The bytes the pixels occupy, row padding included: a stride of 800 over 200 rows costs 160,000.
// A negative height counts as 0, as the cast would otherwise turn it into a huge size. The image
// must not be null.
size_t costOf(const ImageRef& image) {
    return static_cast<size_t>(image->stride()) * static_cast<size_t>(std::max(image->pixelHeight(), 0));
}

// Instances must be owned by a shared_ptr: the asynchronous callbacks hold the loader through
// weak_from_this(), and without an owner they would find it gone and drop their results.
class DesktopImageLoader : public ZPImageLoader, public std::enable_shared_from_this<DesktopImageLoader> {
public:
    // The disk cache has shared ownership because worker jobs capture it and may still be reading
    // or writing after the loader is destroyed.
    explicit DesktopImageLoader(std::string cacheFolder) : disk_(std::make_shared<DiskCache>()) {
        disk_->folder = std::move(cacheFolder);
    }
    // The pointer matches the owner that fetch() puts on its requests, so both must stay the same
    // value.
    ~DesktopImageLoader() override { platform::HttpClient::shared().cancelAll(this); }

    void setImageWithUrl(const std::shared_ptr<ImageView>& view, const std::string& url,
                         const ImageRef& placeholder, unsigned options, Completion done) override {
        uint64_t token = 0;
        if (view) {
            // The claim comes before the load because a memory hit completes inside the call, and
            // the completion checks this token. With RefreshCached a picture in memory stays
            // visible during the check with the server instead of the placeholder.
            token = claim(view);
            const ImageRef cached = memoryImage(url);
            view->setImage(cached ? cached : placeholder);
        }
        std::weak_ptr<DesktopImageLoader> self = weak_from_this();
        std::weak_ptr<ImageView> weakView = view;
        const bool hadView = view != nullptr;
        // Weak references keep a slow load from prolonging the life of the view or the loader.
        // When the view has moved on, `done` is not called either. A failed load leaves the
        // placeholder or cached picture in place and still reports to `done`.
        loadImageWithUrl(url, options, [self, weakView, hadView, token, done](ImageRef image, bool failed) {
            if (hadView) {
                auto loader = self.lock();
                auto shown = weakView.lock();
                // The view went away or was given another picture meanwhile.
                if (!loader || !shown || !loader->holds(shown, token)) return;
                if (image) shown->setImage(image);
            }
            if (done) done(image, failed);
        });
    }

    void loadImageWithUrl(const std::string& url, unsigned options, Completion done) override {
        if (!done) done = [](ImageRef, bool) {};
        if (!fetchable(url) && !localFileOf(url)) {
            done(nullptr, true);
            return;
        }
        // Memory is asked before the failure list, so an address whose refresh failed still shows
        // the picture it already has.
        if (!(options & RefreshCached)) {
            if (auto hit = memoryImage(url)) {
                done(hit, false);
                return;
            }
        }
        if (failed_.count(url) && !(options & RetryFailed)) {
            done(nullptr, true);
            return;
        }
        // Callers for one address share a single load, started by the first of them. That caller's
        // options decide how it runs: a RefreshCached caller that joins a plain load gets the
        // plain load's result.
        auto& waiting = waiting_[url];
        waiting.push_back(std::move(done));
        if (waiting.size() > 1) return; // joins the load under way
        start(url, options);
    }

    void removeImageForUrl(const std::string& url, std::function<void()> done) override {
        forgetMemory(url);
        // With the failure mark gone, the next load runs even without RetryFailed.
        failed_.erase(url);
        disk_->remove(url);
        if (done) done();
    }

    bool isImageCached(const std::string& url) override {
        // This tests for presence only: it neither decodes the file nor changes the order of use
        // in memory.
        return memory_.count(url) > 0 || platform::FileSystem::exists(disk_->fileFor(url));
    }

    // Disk access and decoding happen on the calling thread, so a large picture holds it up. A
    // decoded picture is remembered, which makes the next call a memory hit; bytes that do not
    // decode give null.
    ImageRef cachedImage(const std::string& url) override {
        if (auto hit = memoryImage(url)) return hit;
        CachedCopy copy = disk_->read(url);
        if (!copy.bytes) return nullptr;
        auto image = platform::Image::decode(*copy.bytes, 1.0, platform::Screen::pixelBound());
        if (image) remember(url, image);
        return image;
    }

    ImageRef imageOfView(const std::shared_ptr<ImageView>& view) override {
        return view ? view->image() : nullptr;
    }

    void setImageOfView(const std::shared_ptr<ImageView>& view, const ImageRef& image) override {
        if (!view) return;
        claim(view); // a load still under way for the view no longer shows
        view->setImage(image);
    }

    void removeSubviewsOfView(const std::shared_ptr<ImageView>& view) override {
        if (!view) return;
        // A copy of the list, because each removal changes the view's own.
        const auto subviews = view->subviews();
        for (const auto& subview : subviews) subview->removeFromSuperview();
    }

    void addNameTile(const std::shared_ptr<ImageView>& view, const std::string& text,
                     platform::Color background) override {
        if (!view) return;
        auto label = std::make_shared<platform::Label>(view->bounds());
        label->setBackgroundColor(background);
        label->setTextColor(platform::Color::whiteColor());
        label->setTextAlignment(platform::TextAlignment::Center);
        // A view not laid out yet (a row still being filled) is sized
        // later: the tile follows it, its text a third of its height.
        label->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        // The cast relies on this function being attached to the label alone. A height of 0 keeps
        // the current font; a height of 90 gives size 30. It captures nothing, so storing it in
        // the label creates no ownership cycle.
        const auto fitFont = [](platform::View& tile) {
            const double height = tile.bounds().height();
            if (height > 0) static_cast<platform::Label&>(tile).setFont(platform::Font::systemFont(height / 3));
        };
        fitFont(*label);
        label->onFrameChange = fitFont;
        label->setText(text);
        view->addSubview(label);
    }

private:
    // ---- which load a view shows ------------------------------------------------
    uint64_t claim(const std::shared_ptr<ImageView>& view) {
        // Entries of destroyed views are swept out only once the map has grown past 256, which
        // spares most calls the full pass.
        if (viewTokens_.size() > 256) std::erase_if(viewTokens_, [](const auto& entry) { return entry.first.expired(); });
        // Tokens start at 1 and grow with each claim. If a view takes 5 for one address and 6 for
        // the next, the first load's completion fails holds() with 5 and leaves the view alone.
        const uint64_t token = ++nextToken_;
        viewTokens_[view] = token;
        return token;
    }

    bool holds(const std::shared_ptr<ImageView>& view, uint64_t token) const {
        const auto it = viewTokens_.find(view);
        return it != viewTokens_.end() && it->second == token;
    }

    // ---- memory cache ---------------------------------------------------------------
    ImageRef memoryImage(const std::string& url) {
        const auto it = memory_.find(url);
        if (it == memory_.end()) return nullptr;
        // Splicing moves the node to the front without copying it, and the iterator stored in the
        // entry stays valid.
        recent_.splice(recent_.begin(), recent_, it->second.place);
        return it->second.image;
    }

    void remember(const std::string& url, const ImageRef& image) {
        // Dropping an older entry first takes its bytes off the total and keeps the address from
        // appearing twice in the list.
        forgetMemory(url);
        recent_.push_front(url);
        memory_[url] = {image, recent_.begin()};
        // If 40 MiB are held and 12 MiB arrive, the total of 52 MiB shrinks from the back of the
        // list until it is at most 48. The size test spares the newest picture, even one larger
        // than the whole budget.
        memoryBytes_ += costOf(image);
        while (memoryBytes_ > kMemoryBudgetBytes && recent_.size() > 1) forgetMemory(recent_.back());
    }

    void forgetMemory(const std::string& url) {
        // During eviction `url` refers to the string inside the list node that is erased below. It
        // is therefore read only here, and the map entry is erased by iterator, not by key.
        const auto it = memory_.find(url);
        if (it == memory_.end()) return;
        memoryBytes_ -= costOf(it->second.image);
        recent_.erase(it->second.place);
        memory_.erase(it);
    }

    // ---- loading ----------------------------------------------------------------------
    void start(const std::string& url, unsigned options) {
        std::weak_ptr<DesktopImageLoader> self = weak_from_this();
        // Local files bypass the disk cache and HTTP. One that cannot be read finishes with null,
        // which marks the address as failed.
        if (auto file = localFileOf(url)) {
            platform::WorkerPool::shared().submit<std::optional<std::string>>(
                [file = *file] { return platform::FileSystem::readFile(file); },
                [self, url](std::optional<std::string> bytes) {
                    auto loader = self.lock();
                    if (!loader) return;
                    if (bytes)
                        loader->decode(url, std::move(*bytes), std::nullopt);
                    else
                        loader->finish(url, nullptr);
                });
            return;
        }
        auto disk = disk_;
        platform::WorkerPool::shared().submit<CachedCopy>(
            [disk, url] { return disk->read(url); },
            [self, url, options](CachedCopy cached) {
                auto loader = self.lock();
                if (!loader) return;
                // A stored copy is taken as it is unless a refresh was asked for. Otherwise it
                // travels on to fetch(), which uses its validators and falls back on its bytes.
                if (cached.bytes && !(options & RefreshCached)) {
                    loader->decode(url, std::move(*cached.bytes), std::nullopt);
                    return;
                }
                loader->fetch(url, std::move(cached));
            });
    }

    void fetch(const std::string& url, CachedCopy cached) {
        platform::HttpRequest request = platform::HttpRequest::get(url);
        request.timeout = kFetchTimeout;
        request.owner = this;
        // Validators go out only when the bytes are at hand, since a "not modified" answer carries
        // no body to show.
        if (cached.bytes) {
            if (!cached.etag.empty()) request.headers.set("If-None-Match", cached.etag);
            if (!cached.lastModified.empty()) request.headers.set("If-Modified-Since", cached.lastModified);
        }
        // Noted before the request starts, so a removal during the download or the decoding makes
        // the later disk write void.
        const uint64_t epoch = disk_->epoch(url);
        std::weak_ptr<DesktopImageLoader> self = weak_from_this();
        platform::HttpClient::shared().start(
            std::move(request), [self, url, epoch, cached = std::move(cached)](const platform::HttpResponse& r) {
                auto loader = self.lock();
                if (!loader) return;
                if (r.isSuccess()) {
                    DiskCopy fresh{epoch, r.headers.value("ETag"), r.headers.value("Last-Modified")};
                    loader->decode(url, r.body, std::move(fresh));
                    return;
                }
                // An outcome served from the cached copy counts as a success once it decodes, so
                // the address is not marked as failed.
                if (cached.bytes) {
                    // Not modified, or the server cannot be asked now: the
                    // cached copy stands.
                    loader->decode(url, *cached.bytes, std::nullopt);
                    return;
                }
                ZPLOG_INFO("image loader: {} failed ({})", url,
                           r.error != platform::HttpError::None ? platform::httpErrorName(r.error)
                                                                : "HTTP " + std::to_string(r.status));
                loader->finish(url, nullptr);
            });
    }

    // What to store on disk once the bytes decode.
    struct DiskCopy {
        uint64_t epoch = 0;
        std::string etag;
        std::string lastModified;
    };

    // `store` is set for bytes fresh from the server and empty for bytes from the disk cache or a
    // local file. It decides what happens on disk after decoding.
    void decode(const std::string& url, std::string bytes, std::optional<DiskCopy> store) {
        std::weak_ptr<DesktopImageLoader> self = weak_from_this();
        auto disk = disk_;
        // Shared, so that copying the job does not copy the whole buffer.
        auto kept = std::make_shared<std::string>(std::move(bytes));
        platform::WorkerPool::shared().submit<ImageRef>(
            [kept, disk, url, store, bound = platform::Screen::pixelBound()]() -> ImageRef {
                auto image = platform::Image::decode(*kept, 1.0, bound);
                // Storing waits for a successful decode, so an error page sent with a success
                // status does not enter the cache.
                if (image && store) disk->write(url, store->epoch, *kept, store->etag, store->lastModified);
                // For a local file this touches only the cache's hashed name, not the file itself.
                if (!image && !store) disk->remove(url); // an unreadable cached copy
                return image;
            },
            [self, url](ImageRef image) {
                if (auto loader = self.lock()) loader->finish(url, image);
            });
    }

    void finish(const std::string& url, const ImageRef& image) {
        if (image) {
            remember(url, image);
            failed_.erase(url);
        } else {
            failed_.insert(url);
        }
        auto it = waiting_.find(url);
        if (it == waiting_.end()) return;
        // The waiting list is detached before the completions run. One of them may load the same
        // address again: it must find no entry so that a new load starts, and it must not grow the
        // vector being walked.
        auto completions = std::move(it->second);
        waiting_.erase(it);
        for (auto& done : completions) done(image, image == nullptr);
    }

    struct MemoryEntry {
        ImageRef image;
        // The address's node in `recent_`, which makes both moving and erasing it constant-time.
        // The two containers must hold the same addresses.
        std::list<std::string>::iterator place;
    };

    std::shared_ptr<DiskCache> disk_;
    std::unordered_map<std::string, MemoryEntry> memory_;
    std::list<std::string> recent_; // most recently used first
    // The sum of costOf() over `memory_`, kept in step by remember() and forgetMemory().
    size_t memoryBytes_ = 0;
    std::unordered_set<std::string> failed_;
    // An address has an entry here exactly while its load is under way.
    std::unordered_map<std::string, std::vector<Completion>> waiting_;
    // Ordering by owner keeps a key's position stable after its view is destroyed, which an
    // ordering by address could not do.
    std::map<std::weak_ptr<ImageView>, uint64_t, std::owner_less<>> viewTokens_;
    uint64_t nextToken_ = 0;
};

} // namespace

std::shared_ptr<ZPImageLoader> makeDesktopImageLoader(const std::string& cacheFolder) {
    return std::make_shared<DesktopImageLoader>(cacheFolder);
}

void installDesktopImageLoader() {
    // The folder itself is created by the first disk write.
    ZPServer::sharedServer().imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/ZPImageCache");
}
