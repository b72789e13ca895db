/*
 * Downloads files by address into one folder and keeps a receipt for each address in memory and,
 * when a database is set, in a table. download() puts the address in queue_, a later run loop turn
 * calls pump(), and pump() hands waiting entries to startTransfer() while slots are free. The
 * transfer's handlers come back through progressed() and finished(), which update the entry in
 * entries_ and report to the callers and then to the observers. Handlers and posted tasks carry
 * the address rather than a pointer to the entry, and look it up again, since the entry may be
 * gone by then. Posted tasks also compare generation_, so work from before configure() or a reset
 * does nothing.
 */
#include "DownloadManager.h"

#include "Database.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "Log.h"
#include "Md5.h"
#include "ResultSet.h"
#include "RunLoop.h"
#include "TableSchema.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {
namespace download_manager {

// The address is the primary key, which is what lets save() replace a row instead of adding a
// second one. The error text has no column, so a receipt read back as failed carries an empty
// message.
constexpr TableColumn kColumns[] = {
    {"url", "TEXT PRIMARY KEY NOT NULL"}, {"fileName", "TEXT"},         {"filePath", "TEXT"},
    {"state", "INTEGER", "0"},            {"received", "INTEGER", "0"}, {"expected", "INTEGER", "-1"},
};
constexpr TableSchema kTable{"downloadReceipt", kColumns};

// Gives -1 when the size cannot be read, for instance when there is no file. Callers test for >= 0
// to learn whether a file is there, or clamp with max(0, ...) to count a missing part as 0 bytes.
int64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

// The longest stored name, in bytes: the file system takes 255 per name,
// and the transfer writes beside it under the name with ".part" added.
constexpr size_t kMaxNameBytes = 200;
// An extension kept when a long name is shortened: 1 to 16 ASCII letters
// and digits.
constexpr size_t kMaxExtensionBytes = 16;

// Returns the extension with its dot, or nothing: "a.tar.gz" gives ".gz", while ".profile",
// "name." and "a.b c" give an empty string. The strict character set means that boundedName() can
// cut the rest of the name without splitting a character in the extension.
std::string keptExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A leading dot names a dot-file, not an extension.
    if (dot == std::string::npos || dot == 0) return {};
    const std::string extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtensionBytes) return {};
    const bool plain = std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    return plain ? "." + extension : std::string();
}

// A name longer than the file system takes, cut to kMaxNameBytes at a
// character's start, with a digest of the whole name so that every long
// name keeps a name of its own, and its extension. The same name always
// gives the same result; a name that fits is kept as it is.
std::string boundedName(const std::string& name) {
    // The limit counts bytes, not characters, so a name in a multi-byte script reaches it with
    // fewer characters.
    if (name.size() <= kMaxNameBytes) return name;
    const std::string extension = keptExtension(name);
    const std::string tag = "~" + md5Hex(name).substr(0, 8);
    const std::string base = name.substr(0, name.size() - extension.size());
    // For a 250-byte name ending in ".pdf" the tag takes 9 bytes and the extension 4, so the cut
    // is at 187 and the result has 200 bytes. If byte 187 continues a UTF-8 character that began
    // at 186, the loop steps back to 186 and the result has 199. The index stays inside base,
    // because the whole name is longer than 200 bytes.
    size_t cut = kMaxNameBytes - tag.size() - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    return base.substr(0, cut) + tag + extension;
}

// The record's name as one plain name the file system takes: its last path
// component without control characters, shortened when too long, or a
// stand-in when nothing usable is left ("..", "", control characters only).
std::string plainName(const std::string& fileName) {
    // Both separators count, so "a/b\c.txt" becomes "c.txt" although a backslash is an ordinary
    // character in file names here.
    const size_t slash = fileName.find_last_of("/\\");
    std::string name = FileSystem::displayFileName(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    // This check comes after the cleaning, because removing characters can itself leave an empty
    // or dot-only name.
    if (name.empty() || name == "." || name == "..") name = "download";
    return boundedName(name);
}

// Content-Range "bytes N-M/T": T, or -1.
int64_t rangeTotal(const std::string& range) {
    const size_t slash = range.rfind('/');
    if (slash == std::string::npos) return -1;
    try {
        return std::stoll(range.substr(slash + 1));
    } catch (...) {
        return -1;
    }
}

} // namespace download_manager
} // namespace

double DownloadReceipt::progress() const {
    // Covers the -1 of an unknown total as well as 0, which would otherwise be a division by zero.
    if (totalBytesExpectedToWrite <= 0) return 0;
    return std::clamp(static_cast<double>(totalBytesWritten) / static_cast<double>(totalBytesExpectedToWrite), 0.0,
                      1.0);
}

DownloadManager& DownloadManager::shared() {
    static DownloadManager manager;
    return manager;
}

DownloadManager::DownloadManager() = default;

DownloadManager::~DownloadManager() {
    // The handlers given to HttpClient hold this object's pointer, so the transfers are cancelled
    // before it goes.
    for (auto& [url, entry] : entries_)
        if (entry.request) HttpClient::shared().cancel(entry.request);
}

void DownloadManager::configure(std::shared_ptr<Database> database, std::string folder) {
    // Configuring again with the same pair leaves running transfers and their callers undisturbed.
    if (database == database_ && folder == folder_) return;
    for (auto& [url, entry] : entries_)
        if (entry.request) HttpClient::shared().cancel(entry.request);
    // The callers' handlers go with the entries, without hearing an end. Observers are kept in
    // other maps and stay installed, so they follow the same addresses under the new database.
    entries_.clear();
    queue_.clear();
    // Must change before anything new is queued: tasks already posted hold the old number and
    // would otherwise act on the new entries.
    ++generation_;
    database_ = std::move(database);
    folder_ = std::move(folder);
    if (!folder_.empty() && !FileSystem::createDirectories(folder_, 0700))
        ZPLOG_WARN("downloads: cannot make the download folder");
    // Runs after folder_ is set, because rows are checked against that folder.
    loadReceipts();
}

void DownloadManager::loadReceipts() {
    if (!database_ || !download_manager::kTable.setUp(*database_)) return;
    auto rs = database_->executeQuery("SELECT url, fileName, filePath, state, received, expected FROM downloadReceipt");
    while (rs.next()) {
        DownloadReceipt r;
        r.url = rs.stringForColumn(0);
        r.fileName = rs.stringForColumn(1);
        r.filePath = rs.stringForColumn(2);
        const int64_t state = rs.int64ForColumn(3);
        // A number outside 0 to 5 is read as None rather than cast to a state that does not exist.
        r.state = state >= 0 && state <= 5 ? static_cast<DownloadReceipt::State>(state) : DownloadReceipt::None;
        r.totalBytesWritten = rs.int64ForColumn(4);
        r.totalBytesExpectedToWrite = rs.int64ForColumn(5);
        // Only a path inside the folder is ours to read or delete.
        if (r.url.empty() || r.filePath.empty() || !FileSystem::isPathInside(folder_, r.filePath)) continue;
        if (r.state == DownloadReceipt::Completed) {
            // The file may have been deleted since the row was written. The receipt then falls
            // back to None, so that download() fetches it again.
            if (download_manager::fileSize(r.filePath) < 0) r.state = DownloadReceipt::None, r.totalBytesWritten = 0;
        } else if (r.state != DownloadReceipt::Failed) {
            // Interrupted by the end of the last run: what the part holds
            // is where the next download goes on.
            r.state = DownloadReceipt::None;
            // The size of the part on disk is used instead of the stored count, because
            // progressed() does not write each report to the table.
            r.totalBytesWritten = std::max<int64_t>(0, download_manager::fileSize(r.filePath + ".part"));
        }
        Entry entry;
        entry.receipt = r;
        entries_.emplace(r.url, std::move(entry));
    }
}

// The digest of the address forms the subfolder, so "report.pdf" from two addresses gives two
// paths. An empty result means that no path inside the folder could be formed, which download()
// turns into a failure.
std::string DownloadManager::pathFor(const std::string& url, const std::string& fileName) const {
    const std::string sub = md5Hex(url);
    auto path = FileSystem::resolveInside(folder_, sub + "/" + download_manager::plainName(fileName));
    return path ? *path : std::string();
}

bool DownloadManager::namesOther(const Entry& entry, const std::string& fileName) {
    // The asked name is reduced the same way as the stored one before comparing, so "x/report.pdf"
    // matches a receipt stored as "report.pdf". An empty name matches whatever the receipt has.
    return !fileName.empty() && download_manager::plainName(fileName) != entry.receipt.fileName;
}

void DownloadManager::pointAt(Entry& entry, const std::string& fileName) {
    DownloadReceipt& r = entry.receipt;
    r.fileName = download_manager::plainName(fileName);
    r.filePath = pathFor(r.url, fileName);
    r.errorMessage.clear();
    // The old total belonged to the other name's file. If it were kept, startTransfer() would
    // compare it with the new file's Content-Range.
    r.totalBytesExpectedToWrite = -1;
    // A finished file is there only once its transfer has completed; the
    // other name's file stays where it is, for its own record.
    const int64_t size = r.filePath.empty() ? -1 : download_manager::fileSize(r.filePath);
    if (size >= 0) {
        r.state = DownloadReceipt::Completed;
        r.totalBytesWritten = size;
        r.totalBytesExpectedToWrite = size;
    } else {
        r.state = DownloadReceipt::None;
        // A part left by an earlier transfer under this name is counted, so the receipt shows
        // where the download would go on.
        r.totalBytesWritten = r.filePath.empty() ? 0 : std::max<int64_t>(0, download_manager::fileSize(r.filePath + ".part"));
    }
    save(r);
}

DownloadManager::Entry& DownloadManager::entryFor(const std::string& url, const std::string& fileName) {
    auto it = entries_.find(url);
    if (it != entries_.end()) {
        const auto state = it->second.receipt.state;
        const bool running = state == DownloadReceipt::Waiting || state == DownloadReceipt::Downloading;
        // A running entry keeps its name and path, since its transfer is writing to them.
        if (!running && namesOther(it->second, fileName)) pointAt(it->second, fileName);
        return it->second;
    }
    Entry entry;
    entry.receipt.url = url;
    entry.receipt.fileName = download_manager::plainName(fileName);
    entry.receipt.filePath = pathFor(url, fileName);
    // References into a std::map survive later insertions, so callers may hold the result until
    // this entry is erased. The new receipt is not saved here; download() does that when it queues
    // the address.
    return entries_.emplace(url, std::move(entry)).first->second;
}

// May change and save state: a receipt that is not under way is turned to the asked name. For an
// unknown address, or another name during a transfer, it returns a temporary receipt that is
// neither stored nor added to entries_.
DownloadReceipt DownloadManager::receipt(const std::string& url, const std::string& fileName) {
    auto it = entries_.find(url);
    if (it != entries_.end() && !namesOther(it->second, fileName)) return it->second.receipt;
    if (it != entries_.end()) {
        const auto state = it->second.receipt.state;
        if (state != DownloadReceipt::Waiting && state != DownloadReceipt::Downloading) {
            pointAt(it->second, fileName);
            return it->second.receipt;
        }
    }
    DownloadReceipt r;
    r.url = url;
    r.fileName = download_manager::plainName(fileName);
    r.filePath = folder_.empty() ? std::string() : pathFor(url, fileName);
    return r;
}

void DownloadManager::download(const std::string& url, const std::string& fileName, ProgressHandler progress,
                               CompletionHandler completion) {
    Entry& entry = entryFor(url, fileName);
    // The handlers are added before the state is looked at, so every path below reports to them:
    // joining, already complete, failing at once or queued.
    entry.calls.push_back(Call{std::move(progress), std::move(completion)});
    DownloadReceipt& r = entry.receipt;
    if (r.state == DownloadReceipt::Waiting || r.state == DownloadReceipt::Downloading) return; // joins it
    // The file is checked again because it may have been deleted while the receipt stayed in
    // memory. In that case the download falls through and is queued like a new one.
    if (r.state == DownloadReceipt::Completed && download_manager::fileSize(r.filePath) >= 0) {
        const uint64_t generation = generation_;
        // Posted rather than called, so that the completion handler does not run inside
        // download().
        RunLoop::main().post([this, url, generation] {
            if (generation == generation_) reportEnd(url, {});
        });
        return;
    }
    if (r.filePath.empty()) {
        r.state = DownloadReceipt::Failed;
        r.errorMessage = "no download folder";
        const uint64_t generation = generation_;
        RunLoop::main().post([this, url, generation] {
            if (generation == generation_) reportEnd(url, "no download folder");
        });
        return;
    }
    r.state = DownloadReceipt::Waiting;
    r.errorMessage.clear();
    r.totalBytesWritten = std::max<int64_t>(0, download_manager::fileSize(r.filePath + ".part"));
    // Each new request may drop a stale part once more after a 416.
    entry.restarted = false;
    queue_.push_back(url);
    save(r);
    const uint64_t generation = generation_;
    // The first report, with the state Waiting, goes out before pump() can start the transfer.
    RunLoop::main().post([this, url, generation] {
        if (generation != generation_) return;
        reportProgress(url);
        pump();
    });
}

void DownloadManager::pump() {
    int running = 0;
    // A nonzero request id marks a used slot. With a limit of 3, two such entries and four waiting
    // addresses, one transfer starts and three addresses stay queued.
    for (const auto& [url, entry] : entries_)
        if (entry.request) ++running;
    while (running < maxConcurrentDownloads && !queue_.empty()) {
        const std::string url = queue_.front();
        queue_.erase(queue_.begin());
        auto it = entries_.find(url);
        // Skips addresses that were removed or are no longer waiting, without using up a slot.
        if (it == entries_.end() || it->second.receipt.state != DownloadReceipt::Waiting) continue;
        startTransfer(it->second);
        ++running;
    }
}

void DownloadManager::startTransfer(Entry& entry) {
    DownloadReceipt& r = entry.receipt;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(r.filePath).parent_path(), ec);
    HttpRequest request = HttpRequest::download(r.url, r.filePath);
    // Lets HttpClient go on from the ".part" file beside the target. The server's answer then
    // shows whether that part still fits: see the 206 check below and the 416 case in finished().
    request.resumePartial = true;
    request.timeout = 0; // a large file takes what it takes
    request.owner = this;
    // Copied for the handlers, since the entry and its receipt may be erased while the transfer
    // runs.
    const std::string url = r.url;
    HttpHandlers handlers;
    handlers.onResponse = [this, url](const HttpResponse& response) {
        auto it = entries_.find(url);
        if (it == entries_.end()) return;
        Entry& e = it->second;
        if (response.status == 206 && e.receipt.totalBytesExpectedToWrite > 0) {
            // The file changed since the part was written: start over.
            const int64_t total = download_manager::rangeTotal(response.headers.value("Content-Range"));
            // With 1000 bytes expected, "bytes 400-1199/1200" gives 1200 and the part is dropped,
            // since joining it to the new bytes would mix two versions of the file. An unknown
            // total (-1) proves nothing, so the transfer goes on.
            if (total > 0 && total != e.receipt.totalBytesExpectedToWrite) {
                restartWithoutPart(e);
                // The entry now belongs to the new transfer, so this answer must not set its state
                // or be reported.
                return;
            }
        }
        // For an error status the receipt stays as it is until finished() decides between a
        // restart and a failure.
        if (!HttpResponse::isSuccessStatus(response.status)) return; // told at the end
        e.receipt.state = DownloadReceipt::Downloading;
        save(e.receipt);
        reportProgress(url);
    };
    handlers.onDownloadProgress = [this, url](int64_t received, int64_t total) { progressed(url, received, total); };
    handlers.onComplete = [this, url](const HttpResponse& response) { finished(url, response); };
    entry.request = HttpClient::shared().start(std::move(request), std::move(handlers));
}

// Cancels first, so that the old transfer is stopped before its part is deleted. Resetting the
// expected total to -1 keeps the 206 check from comparing the new answer with the old size, and
// the restarted flag makes a second 416 count as a failure instead of looping. The entry takes its
// slot again at once, without going through queue_.
void DownloadManager::restartWithoutPart(Entry& entry) {
    if (entry.request) HttpClient::shared().cancel(entry.request);
    entry.request = 0;
    ::unlink((entry.receipt.filePath + ".part").c_str());
    entry.restarted = true;
    entry.receipt.totalBytesWritten = 0;
    entry.receipt.totalBytesExpectedToWrite = -1;
    startTransfer(entry);
}

void DownloadManager::finished(const std::string& url, const HttpResponse& response) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    Entry& entry = it->second;
    // Cleared first: the slot counts as free for pump(), and a restart has no finished request to
    // cancel.
    entry.request = 0;
    DownloadReceipt& r = entry.receipt;
    if (response.status == 416 && !entry.restarted) {
        // The part no longer fits the file on the server.
        restartWithoutPart(entry);
        return;
    }
    std::string error;
    // A success status alone is not enough; the response must also name the file it stored.
    if (response.isSuccess() && !response.downloadedFile.empty()) {
        r.state = DownloadReceipt::Completed;
        const int64_t size = download_manager::fileSize(r.filePath);
        r.totalBytesWritten = size;
        r.totalBytesExpectedToWrite = size;
    } else {
        error = response.errorMessage.empty() ? "HTTP status " + std::to_string(response.status)
                                              : response.errorMessage;
        r.state = DownloadReceipt::Failed;
        r.errorMessage = error;
        ZPLOG_INFO("downloads: a download failed: {}", error);
    }
    // Saved before reporting, because a handler may remove the address and thereby erase the entry
    // that r refers to. Nothing after reportEnd() touches the entry.
    save(r);
    reportEnd(url, error);
    // Comes after the handlers, so an address still waiting takes the freed slot.
    pump();
}

void DownloadManager::progressed(const std::string& url, int64_t received, int64_t total) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    DownloadReceipt& r = it->second.receipt;
    r.state = DownloadReceipt::Downloading;
    r.totalBytesWritten = received;
    // An unknown total does not overwrite one learned earlier.
    if (total > 0) r.totalBytesExpectedToWrite = total;
    reportProgress(url);
}

void DownloadManager::reportProgressForTesting(const std::string& url, int64_t received, int64_t total) {
    // The empty name leaves an existing receipt's file unchanged and creates an entry if there is
    // none.
    entryFor(url, {});
    progressed(url, received, total);
}

// Returns a copy, so handlers may add or take off observers while the caller walks the list. One
// added during a report is first heard at the next report.
std::vector<DownloadManager::ListenerId> DownloadManager::observersOf(const std::string& url) const {
    auto it = observersByUrl_.find(url);
    return it == observersByUrl_.end() ? std::vector<ListenerId>() : it->second;
}

void DownloadManager::reportProgress(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    // The receipt and the callers' handlers are copied before any handler runs, since a handler
    // may cancel or remove this address and invalidate the entry.
    const DownloadReceipt r = it->second.receipt;
    std::vector<ProgressHandler> calls;
    for (const auto& call : it->second.calls)
        if (call.progress) calls.push_back(call.progress);
    for (const auto& handler : calls) handler(r);
    // Each observer only while it is still installed: a handler may take
    // off another (a row that goes).
    for (const ListenerId id : observersOf(url)) {
        auto observer = observers_.find(id);
        if (observer == observers_.end() || !observer->second.progress) continue;
        // The shared pointer keeps the function alive while it runs, even if the handler takes
        // itself off.
        const auto handler = observer->second.progress;
        (*handler)(r);
    }
}

void DownloadManager::reportEnd(const std::string& url, const std::string& error) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    const DownloadReceipt r = it->second.receipt;
    std::vector<Call> calls;
    // Taking the list out first means that each call hears one end only. A download() made from
    // inside a completion handler joins a fresh list and waits for its own end.
    calls.swap(it->second.calls);
    for (const auto& call : calls)
        if (call.completion) call.completion(r, error);
    for (const ListenerId id : observersOf(url)) {
        auto observer = observers_.find(id);
        if (observer == observers_.end() || !observer->second.completion) continue;
        const auto handler = observer->second.completion;
        (*handler)(r, error);
    }
}

DownloadManager::ListenerId DownloadManager::observe(const std::string& url, ProgressHandler progress,
                                                     CompletionHandler completion) {
    // Ids only count up and are not reset even by resetForTesting(), so an old id cannot take off
    // a newer observer.
    const ListenerId id = nextListener_++;
    Observer observer;
    observer.url = url;
    if (progress) observer.progress = std::make_shared<ProgressHandler>(std::move(progress));
    if (completion) observer.completion = std::make_shared<CompletionHandler>(std::move(completion));
    observers_.emplace(id, std::move(observer));
    observersByUrl_[url].push_back(id);
    return id;
}

void DownloadManager::stopObserving(ListenerId id) {
    auto it = observers_.find(id);
    // An unknown id, or one already taken off, is ignored.
    if (it == observers_.end()) return;
    auto byUrl = observersByUrl_.find(it->second.url);
    if (byUrl != observersByUrl_.end()) {
        auto& ids = byUrl->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        // Empty lists are dropped, so addresses that nobody follows leave nothing behind.
        if (ids.empty()) observersByUrl_.erase(byUrl);
    }
    observers_.erase(it);
}

void DownloadManager::cancel(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    Entry& entry = it->second;
    if (entry.request) HttpClient::shared().cancel(entry.request);
    entry.request = 0;
    entry.calls.clear();
    queue_.erase(std::remove(queue_.begin(), queue_.end(), url), queue_.end());
    // A completed receipt keeps its state. For others the row is saved with the total known so
    // far, which a later 206 answer is checked against.
    if (entry.receipt.state != DownloadReceipt::Completed) {
        entry.receipt.state = DownloadReceipt::None;
        save(entry.receipt);
    }
    // Whoever follows the receipt sees it stopped.
    const uint64_t generation = generation_;
    // Observers hear the stop on a later turn, and pump() then gives the freed slot to the next
    // waiting address.
    RunLoop::main().post([this, url, generation] {
        if (generation != generation_) return;
        reportProgress(url);
        pump();
    });
}

void DownloadManager::remove(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    // Must come before the deletions: a running transfer would go on writing to the part, and
    // cancel() may save the row that forget() then deletes. The report cancel() posts finds no
    // entry later and is not delivered, but its pump() still runs.
    cancel(url);
    const std::string path = it->second.receipt.filePath;
    // Only files inside the current download folder are deleted.
    if (!path.empty() && FileSystem::isPathInside(folder_, path)) {
        ::unlink(path.c_str());
        ::unlink((path + ".part").c_str());
    }
    forget(url);
    entries_.erase(url);
}

void DownloadManager::save(const DownloadReceipt& r) {
    // Without a database this does nothing, and the receipt lives only in entries_. A failed write
    // is logged and the download goes on.
    if (!database_ || !download_manager::kTable.setUp(*database_)) return;
    if (!database_->executeUpdate("INSERT OR REPLACE INTO downloadReceipt (url, fileName, filePath, state, received, "
                                  "expected) VALUES (?, ?, ?, ?, ?, ?)",
                                  r.url, r.fileName, r.filePath, static_cast<int64_t>(r.state), r.totalBytesWritten,
                                  r.totalBytesExpectedToWrite))
        ZPLOG_WARN("downloads: could not store a receipt");
}

void DownloadManager::forget(const std::string& url) {
    if (!database_ || !download_manager::kTable.setUp(*database_)) return;
    if (!database_->executeUpdate("DELETE FROM downloadReceipt WHERE url = ?", url))
        ZPLOG_WARN("downloads: could not forget a receipt");
}

void DownloadManager::resetForTesting() {
    for (auto& [url, entry] : entries_)
        if (entry.request) HttpClient::shared().cancel(entry.request);
    entries_.clear();
    queue_.clear();
    observers_.clear();
    observersByUrl_.clear();
    database_.reset();
    folder_.clear();
    maxConcurrentDownloads = 3;
    // Makes tasks still waiting in the run loop do nothing when they run after the reset.
    ++generation_;
}

} // namespace platform
