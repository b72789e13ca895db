#include "SecureStore.h"

#include "TextUtf8.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace platform {

using nlohmann::json;

namespace {

const char kFileName[] = "SecureStore.plist";
const char kLockName[] = "SecureStore.lock";

// Holds an exclusive advisory lock on the store's lock file, so that a
// read-modify-write of one process never interleaves with another's.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            ZPLOG_WARN("secure store: cannot open lock file {}", path);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};


// Makes sure the store file is a regular file of ours that only we can
// read. Returns false when it must not be used.
bool checkFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return true; // missing: fine
    if (!S_ISREG(st.st_mode)) {
        ZPLOG_ERROR("secure store: {} is not a regular file; refusing to use it", path);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        ZPLOG_ERROR("secure store: {} belongs to another user; refusing to use it", path);
        return false;
    }
    if ((st.st_mode & 0777) != 0600) {
        ZPLOG_WARN("secure store: {} had mode {:o}; restricting it to its owner", path,
                   st.st_mode & 0777);
        if (::chmod(path.c_str(), 0600) != 0) {
            ZPLOG_ERROR("secure store: cannot restrict {} to its owner", path);
            return false;
        }
    }
    return true;
}

// Reads the store's dictionary. A missing file is an empty store; an
// unreadable one is moved aside (its secrets are kept, not overwritten) and
// the store starts empty. Returns false when the file must not be used.
bool readStore(const std::string& path, json& out) {
    out = json::object();
    if (!checkFile(path)) return false;
    if (!FileSystem::exists(path)) return true;
    auto bytes = FileSystem::readFile(path);
    std::optional<json> value;
    if (bytes) value = PropertyList::parse(*bytes);
    if (value && value->is_object()) {
        out = std::move(*value);
        return true;
    }
    std::string aside = path + ".corrupt";
    for (int n = 1; FileSystem::exists(aside) && n < 1000; ++n)
        aside = path + ".corrupt-" + std::to_string(n);
    if (!FileSystem::moveItem(path, aside)) {
        ZPLOG_ERROR("secure store: {} is unreadable and cannot be moved aside", path);
        return false;
    }
    ZPLOG_ERROR("secure store: {} was unreadable; moved to {}, starting empty", path, aside);
    return true;
}

bool writeStore(const std::string& path, const json& values) {
    // A write cut short by a crash may have left secrets in a temporary file.
    FileSystem::removeStaleTemporaryFiles(path);
    if (!PropertyList::writeFile(path, values, PropertyList::Format::Xml, FileAccess::OwnerOnly)) {
        ZPLOG_ERROR("secure store: saving {} failed", path);
        return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0777) != 0600) {
        if (::chmod(path.c_str(), 0600) != 0) {
            ZPLOG_ERROR("secure store: cannot restrict {} to its owner", path);
            return false;
        }
    }
    return true;
}

std::string bytesOf(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_binary()) return std::string(v.get_binary().begin(), v.get_binary().end());
    return {};
}

} // namespace

SecureStore& SecureStore::app() {
    static SecureStore store(Kind::App);
    return store;
}

SecureStore& SecureStore::shared() {
    static SecureStore store(Kind::Shared);
    return store;
}

void SecureStore::resetForTesting() {}

std::string SecureStore::folder() const {
    return kind_ == Kind::App ? AppPaths::privateFolder() : AppPaths::sharedPrivateFolder();
}

std::string SecureStore::filePath() const { return folder() + "/" + kFileName; }

bool SecureStore::set(const std::string& key, std::string_view secret) {
    // A property-list string holds UTF-8 text without NUL bytes; other
    // secrets are kept as data and read back the same.
    if (!isValidUtf8(secret) || secret.find('\0') != std::string_view::npos)
        return setData(key, std::vector<uint8_t>(secret.begin(), secret.end()));
    return update([&](json& values) {
        values[key] = std::string(secret);
        return true;
    });
}

bool SecureStore::setData(const std::string& key, const std::vector<uint8_t>& secret) {
    return update([&](json& values) {
        values[key] = json::binary(secret);
        return true;
    });
}

std::optional<std::string> SecureStore::get(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = folder();
    FileLock fileLock(dir + "/" + kLockName);
    json values;
    if (!readStore(dir + "/" + kFileName, values)) return std::nullopt;
    auto it = values.find(key);
    if (it == values.end() || !(it->is_string() || it->is_binary())) return std::nullopt;
    return bytesOf(*it);
}

std::optional<std::vector<uint8_t>> SecureStore::getData(const std::string& key) const {
    auto text = get(key);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool SecureStore::contains(const std::string& key) const { return get(key).has_value(); }

bool SecureStore::remove(const std::string& key) {
    return update([&](json& values) { return values.erase(key) > 0; });
}

bool SecureStore::update(const std::function<bool(json&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = folder();
    FileLock fileLock(dir + "/" + kLockName);
    std::string path = dir + "/" + kFileName;
    json values;
    if (!readStore(path, values)) return false;
    if (!change(values)) return true;
    return writeStore(path, values);
}

bool SecureStore::removeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = folder();
    FileLock fileLock(dir + "/" + kLockName);
    std::string path = dir + "/" + kFileName;
    if (!checkFile(path)) return false;
    return writeStore(path, json::object());
}

std::vector<std::string> SecureStore::keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = folder();
    FileLock fileLock(dir + "/" + kLockName);
    json values;
    std::vector<std::string> out;
    if (!readStore(dir + "/" + kFileName, values)) return out;
    for (auto it = values.begin(); it != values.end(); ++it) out.push_back(it.key());
    return out;
}

} // namespace platform
