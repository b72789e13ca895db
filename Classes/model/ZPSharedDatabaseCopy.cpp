#include "ZPSharedDatabaseCopy.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <signal.h>
#include <unistd.h>

namespace {

ZPSharedDatabaseCopy*& sharedCopySlot() {
    static ZPSharedDatabaseCopy* slot = nullptr;
    return slot;
}

std::string upperCased(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// A name beside the target that no other copy uses at the same time:
// "<target>.copy-<pid>-<n>".
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// The temporary file and the files SQLite may have left beside it.
void removeTemporary(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) platform::FileSystem::removeItem(path + suffix);
}

// What copies of processes that are gone (killed while copying) left beside
// the target: their temporary files, each as large as the database, and
// SQLite's files beside them. A running process's files are its own.
void removeUnfinishedCopies(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = target.substr(0, slash);
    const std::string prefix = target.substr(slash + 1) + ".copy-";
    int removed = 0;
    for (const auto& name : platform::FileSystem::contentsOfDirectory(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (platform::FileSystem::removeItem(folder + "/" + name)) ++removed;
    }
    if (removed > 0) ZPLOG_INFO("database copy: removed {} file(s) of unfinished copies", removed);
}

} // namespace

ZPSharedDatabaseCopy& ZPSharedDatabaseCopy::shared() {
    auto& slot = sharedCopySlot();
    if (!slot) slot = new ZPSharedDatabaseCopy();
    return *slot;
}

void ZPSharedDatabaseCopy::resetForTesting() {
    auto& slot = sharedCopySlot();
    delete slot;
    slot = nullptr;
}

ZPSharedDatabaseCopy::~ZPSharedDatabaseCopy() {
    if (timer_) timer_->invalidate();
}

std::optional<std::string> ZPSharedDatabaseCopy::databaseFileName(const std::string& userId) {
    // User ids are numbers: anything else (a server's placeholder, a path)
    // names no file.
    if (userId.empty() || !std::all_of(userId.begin(), userId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return upperCased(userId) + ".db";
}

void ZPSharedDatabaseCopy::requestCopy(const std::string& userId) {
    if (!databaseFileName(userId)) {
        ZPLOG_WARN("database copy refused for an unusable user id");
        return;
    }
    pending_.insert(upperCased(userId));
    if (timer_ && timer_->isValid()) return;
    timer_ = platform::RunLoop::main().postAfter(kDelay, [] { shared().flush(); });
}

void ZPSharedDatabaseCopy::flush() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    // Taken first: a copy that asks for another one (it does not) would not
    // be lost.
    std::set<std::string> ids;
    ids.swap(pending_);
    for (const auto& id : ids) copyNow(id);
}

bool ZPSharedDatabaseCopy::copyNow(const std::string& userId) {
    const auto name = databaseFileName(userId);
    if (!name) {
        ZPLOG_WARN("database copy refused for an unusable user id");
        return false;
    }
    const std::string source = platform::AppPaths::documents() + "/" + *name;
    if (!platform::FileSystem::exists(source)) {
        ZPLOG_INFO("database copy: no database to copy yet");
        return false;
    }
    // A connection of its own: the session's connection stays with whichever
    // user it belongs to. With WAL it sees every committed write.
    auto opened = platform::Database::open(source, platform::OpenMode::ReadWrite);
    if (!opened) {
        ZPLOG_WARN("database copy: cannot open the database: {}", opened.error);
        return false;
    }
    const std::string target = platform::AppPaths::sharedContainer() + "/" + *name;
    removeUnfinishedCopies(target);
    const std::string temporary = temporaryNameFor(target);
    // Never a backup over old bytes (a file of a process that had this id).
    removeTemporary(temporary);
    const bool copied = opened.database->backupTo(temporary);
    opened.database->close();
    if (!copied || !platform::FileSystem::moveItem(temporary, target)) {
        ZPLOG_WARN("database copy into the shared container failed; the previous copy stays");
        removeTemporary(temporary);
        return false;
    }
    removeTemporary(temporary);
    ++copiesMade_;
    return true;
}
