#pragma once

#include "RunLoop.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

// The copy of a user's database (upper-cased id, ".db", documents folder)
// in the container shared with the app's extensions, under the same name.
//
// Requests are coalesced: every request within kDelay seconds of the first
// pending one is served by one copy, made on the main run loop. A copy is a
// consistent snapshot (SQLite's online backup) written to a temporary file
// beside the target and renamed over it, so a reader of the shared container
// sees the previous copy or the new one, never a partial file. Each copy
// first removes the temporary files that copies of processes no longer
// running (killed while copying) left beside the target.
// Main thread only.
class ZPSharedDatabaseCopy {
public:
    static ZPSharedDatabaseCopy& shared();
    // Drops pending requests and the counters.
    static void resetForTesting();

    static constexpr double kDelay = 0.5;

    // Asks for a copy of that user's database soon.
    void requestCopy(const std::string& userId);
    // Makes every pending copy now (the app calls this when it goes to the
    // background and when it ends).
    void flush();
    // Makes the copy now; false when the id cannot name a file, the database
    // does not exist or the copy failed (the previous copy then stays).
    bool copyNow(const std::string& userId);

    bool hasPendingCopies() const { return !pending_.empty(); }
    // Copies made (successfully) since start or the last reset.
    std::size_t copiesMade() const { return copiesMade_; }

    // "<ID>.db" for a user id; nullopt for an id that cannot name a file:
    // the empty id and any id that is not decimal digits only. The user's
    // own database in the documents folder is named the same way.
    static std::optional<std::string> databaseFileName(const std::string& userId);

    ZPSharedDatabaseCopy(const ZPSharedDatabaseCopy&) = delete;
    ZPSharedDatabaseCopy& operator=(const ZPSharedDatabaseCopy&) = delete;

private:
    ZPSharedDatabaseCopy() = default;
    ~ZPSharedDatabaseCopy();

    std::set<std::string> pending_; // upper-cased ids
    platform::TimerRef timer_;
    std::size_t copiesMade_ = 0;
};
