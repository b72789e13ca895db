#pragma once

#include "HttpHandlers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Database;

// Where one address's download stands. States keep the numbers the screens
// use: 0 none, 1 waiting to start, 2 downloading, 3 suspended, 4 completed,
// 5 failed.
struct DownloadReceipt {
    enum State : int { None = 0, Waiting = 1, Downloading = 2, Suspended = 3, Completed = 4, Failed = 5 };

    std::string url;
    std::string fileName; // the name the file is stored under
    std::string filePath; // the local file (complete in state 4)
    State state = None;
    int64_t totalBytesWritten = 0;        // received so far
    int64_t totalBytesExpectedToWrite = -1; // -1 while unknown
    std::string errorMessage; // why it failed (state 5)

    // The fraction received, 0 to 1; 0 while the total is unknown.
    double progress() const;
};

// The app's downloads: one receipt per address, files in one folder. A
// download runs on HttpClient and continues after whoever started it has
// gone; its receipt is kept in a table ("downloadReceipt") of the database
// it is given, so that a restart finds finished files and continues an
// interrupted download (by range, from its ".part") when it is asked for
// again. Each address gets a folder of its own (named by a digest of the
// address) in the download folder, holding the file under its record's
// name reduced to a plain name, so two addresses with one name keep their
// own files and no name leads out of the folder. A name too long for the
// file system is cut at a character to at most 200 bytes, keeping its
// extension and a digest of the whole name; shorter names stay as they are.
//
// At most `maxConcurrentDownloads` transfers run at once; the others wait
// (state 1) in the order asked. Handlers run on the main thread, never
// inside the call that installs them. Main thread only.
class DownloadManager {
public:
    using ProgressHandler = std::function<void(const DownloadReceipt&)>;
    // The error text is empty when the file is complete.
    using CompletionHandler = std::function<void(const DownloadReceipt&, const std::string& error)>;
    using ListenerId = uint64_t;

    static DownloadManager& shared();

    DownloadManager();
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // The database that keeps the receipts and the download folder (made
    // when missing). Switching to another database (another user) cancels
    // the running transfers (their parts kept) and reads that database's
    // receipts: those that were downloading read as state 0 with what
    // their part holds. Without a database receipts live in memory only.
    void configure(std::shared_ptr<Database> database, std::string folder);
    const std::string& folder() const { return folder_; }

    // The receipt of an address (state 0 for one never asked for). The
    // file name names the file of a new receipt. An address keeps one
    // receipt: asked for with another name, a receipt not under way turns
    // to that name's file (completed when it is there, else state 0), the
    // other name's file staying where it is; while one name's transfer
    // runs, another name reads as state 0. Without a name, the receipt as
    // it stands. download() takes the name the same way.
    DownloadReceipt receipt(const std::string& url, const std::string& fileName = {});

    // Starts (or continues) the download of an address, or joins the one
    // running: each call's handlers hear that transfer's progress and its
    // end, then are dropped. A completed receipt whose file is there
    // completes again at once (on a later turn) without a transfer.
    void download(const std::string& url, const std::string& fileName, ProgressHandler progress = {},
                  CompletionHandler completion = {});

    // Handlers that follow an address's receipt for as long as they are
    // installed, whoever starts its downloads: every progress report and
    // every end. stopObserving() takes them off.
    ListenerId observe(const std::string& url, ProgressHandler progress, CompletionHandler completion = {});
    void stopObserving(ListenerId id);

    // Stops the address's transfer: state 0, what came so far kept for the
    // next download. The handlers of the stopped calls are dropped unheard.
    void cancel(const std::string& url);
    // Cancels and deletes the partial or finished file; state 0, the
    // receipt forgotten.
    void remove(const std::string& url);

    int maxConcurrentDownloads = 3;

    // Cancels everything and forgets every receipt and handler (the files
    // stay); no database.
    void resetForTesting();
    // What a running transfer's progress does, without one (benchmarks):
    // the address's receipt downloading with these counts, reported to its
    // callers and observers.
    void reportProgressForTesting(const std::string& url, int64_t received, int64_t total);

private:
    struct Call {
        ProgressHandler progress;
        CompletionHandler completion;
    };
    struct Observer {
        std::string url;
        std::shared_ptr<ProgressHandler> progress;
        std::shared_ptr<CompletionHandler> completion;
    };
    struct Entry {
        DownloadReceipt receipt;
        std::vector<Call> calls;
        HttpRequestId request = 0;
        bool restarted = false; // a stale part was dropped once already
    };

    Entry& entryFor(const std::string& url, const std::string& fileName);
    // Whether a name asked with names another file than the receipt's.
    static bool namesOther(const Entry& entry, const std::string& fileName);
    // Turns a receipt not under way to that name's file.
    void pointAt(Entry& entry, const std::string& fileName);
    std::string pathFor(const std::string& url, const std::string& fileName) const;
    void pump();
    void startTransfer(Entry& entry);
    void finished(const std::string& url, const HttpResponse& response);
    void restartWithoutPart(Entry& entry);
    void progressed(const std::string& url, int64_t received, int64_t total);
    std::vector<ListenerId> observersOf(const std::string& url) const;
    void reportProgress(const std::string& url);
    void reportEnd(const std::string& url, const std::string& error);
    void save(const DownloadReceipt& receipt);
    void forget(const std::string& url);
    void loadReceipts();

    std::shared_ptr<Database> database_;
    std::string folder_;
    std::map<std::string, Entry> entries_;
    std::vector<std::string> queue_; // waiting addresses, in order asked
    std::map<ListenerId, Observer> observers_;
    std::map<std::string, std::vector<ListenerId>> observersByUrl_;
    ListenerId nextListener_ = 1;
    uint64_t generation_ = 0;
};

} // namespace platform
