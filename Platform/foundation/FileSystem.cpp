/*
 * Reads, replaces and removes files through POSIX calls and std::filesystem, and decides whether a
 * name from outside stays within a folder. Writing goes through a temporary file, fsync and
 * rename; the temporary's name carries the writer's pid, which the later clean-up uses to tell
 * dead writers from live ones. The containment checks share one resolver that walks a path
 * component by component and follows symbolic links. They describe the disk at the moment of the
 * call and open nothing. Names are escaped before they reach the log.
 */
#include "FileSystem.h"

#include "Log.h"
#include "PercentEncoding.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Ends link loops: with a -> b and b -> a, the walk gives up at the 41st link it meets.
constexpr int kMaxSymlinkHops = 40;

std::string errnoText(int err) { return std::strerror(err); }

// Outside names are printed quoted and cut short; they may be anything.
std::string printable(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 200)) {
        unsigned char u = static_cast<unsigned char>(c);
        // A line feed (0x0A) becomes the four characters \x0A, so a name cannot start a log line
        // of its own. Bytes from 0x80 up pass through, which keeps UTF-8 readable.
        if (u < 0x20 || u == 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    if (name.size() > 200) out += "...";
    return out;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write() may take fewer bytes than offered, so the loop moves on by what was taken. On
        // failure errno is left for the caller to report.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder, so flushing the file alone does not make the new name durable.
// Failure is ignored: the new file is already in place by then.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        // Empty components are skipped, so "/a//b/" gives "a" and "b".
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::string joinAbsolute(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    return out;
}

// Resolves like the kernel's path walk, but tolerates parts that do not
// exist yet (they are taken as written). Symbolic links are followed
// wherever they are met, dangling or not.
std::optional<std::vector<std::string>> resolveComponents(const std::string& input) {
    // C calls stop at a NUL and would look at a shorter path than the string holds.
    if (input.find('\0') != std::string::npos) return std::nullopt;
    std::string absolute = input;
    if (absolute.empty() || absolute[0] != '/') {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (ec) return std::nullopt;
        absolute = cwd.string() + "/" + absolute;
    }
    std::deque<std::string> rest;
    for (auto& c : componentsOf(absolute)) rest.push_back(std::move(c));

    std::vector<std::string> out;
    int hops = 0;
    // Invariant: out holds components already resolved, rest those still to walk. For "/a/l/../x"
    // with l -> "/b/c", out goes from a, l to b, c, then ".." leaves b, and the result is "/b/x".
    // Removing ".." from the text first would give "/a/x".
    while (!rest.empty()) {
        std::string c = std::move(rest.front());
        rest.pop_front();
        if (c == ".") continue;
        if (c == "..") {
            // At the root ".." stays at the root, as in the kernel.
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(std::move(c));
        std::string current = joinAbsolute(out);
        struct stat st;
        // Any lstat() failure, not just a missing entry, leaves the component as written.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        if (++hops > kMaxSymlinkHops) return std::nullopt;
        std::string target(4096, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        // A full buffer may mean a target cut short, so it counts as failure.
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
        target.resize(static_cast<size_t>(n));
        // The link's own name gives way to its target. A relative target continues from the folder
        // holding the link, an absolute one from the root.
        out.pop_back();
        if (!target.empty() && target[0] == '/') out.clear();
        auto linkParts = componentsOf(target);
        // The target's parts go in front of the remaining ones, so a ".." after the link applies
        // to where the link leads.
        rest.insert(rest.begin(), linkParts.begin(), linkParts.end());
    }
    return out;
}

} // namespace

bool FileSystem::writeAtomically(const std::string& path, std::string_view bytes,
                                 FileAccess access) {
    fs::path target(path);
    std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        ZPLOG_ERROR("writeAtomically: not a file path: {}", printable(path));
        return false;
    }
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;

    // The pid keeps processes apart and the counter keeps calls within one process apart, so
    // concurrent writers of one path do not share a temporary file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    int openError = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        // O_EXCL refuses an existing file or link, so nothing already there is overwritten. A
        // taken name leads to another try with the next counter value; other errors end the loop.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        openError = errno;
        if (fd < 0 && openError != EEXIST) break;
    }
    if (fd < 0) {
        ZPLOG_ERROR("writeAtomically: cannot create a temporary file in {}: {}", printable(folder),
                    errnoText(openError));
        return false;
    }
    bool ok = true;
    int err = 0;
    // The umask may have taken away more than asked, never less; an owner-only
    // file gets exactly 0600.
    if (access == FileAccess::OwnerOnly && ::fchmod(fd, 0600) != 0) ok = false, err = errno;
    if (ok && !writeAll(fd, bytes)) ok = false, err = errno;
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    // The descriptor is closed on failure too, but an earlier error is the one reported.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    // Both names are in one folder, so the rename stays within one file system. If path is a
    // symbolic link, the link itself is replaced, not its target.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        ZPLOG_ERROR("writeAtomically: writing {} failed: {}", printable(path), errnoText(err));
        return false;
    }
    syncFolder(folder);
    return true;
}

int FileSystem::removeStaleTemporaryFiles(const std::string& path) {
    fs::path target(path);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // For "a.json" the names look like ".a.json.tmp-1234-7": the pid, a dash, then the counter.
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    int removed = 0;
    for (const auto& name : contentsOfDirectory(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size()) continue;
        pid_t pid = 0;
        auto r = std::from_chars(name.data() + prefix.size(), name.data() + dash, pid);
        // The pid must fill the whole span between prefix and dash. Zero and negative values are
        // refused because kill() takes them as process groups.
        if (r.ec != std::errc() || r.ptr != name.data() + dash || pid <= 0) continue;
        // Signal 0 only tests for existence. ESRCH alone shows that the process is gone; EPERM
        // means that it lives under another user. Our own files are kept, as another thread may be
        // writing one.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (::unlink((folder + "/" + name).c_str()) == 0) ++removed;
    }
    if (removed > 0)
        ZPLOG_INFO("removed {} unfinished temporary file(s) of {}", removed, printable(path));
    return removed;
}

int FileSystem::openRegularFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return -1;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // Checking the descriptor rather than the path means that the answer is about the file opened,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file do not block anyway; the flag goes so that
    // the descriptor behaves as an ordinary one for whoever takes it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> FileSystem::readFile(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    // The size is only a hint. Reading goes on to end of file, because a file can grow and files
    // under /sys state sizes unlike their contents.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close() may change errno.
            int err = errno;
            ::close(fd);
            ZPLOG_WARN("readFile: reading {} failed: {}", printable(path), errnoText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool FileSystem::exists(const std::string& path) {
    struct stat st;
    // lstat() does not follow a final link, so a dangling link exists here although isDirectory()
    // and fileSize() find nothing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSystem::fileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool FileSystem::removeItem(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        ZPLOG_WARN("removeItem: {}: {}", printable(path), ec.message());
        return false;
    }
    return true;
}

bool FileSystem::createDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (isDirectory(path)) return true;
    // "/a/b" is built as "/a", "/a/b" and "a/b" as "./a", "./a/b".
    std::string current = path[0] == '/' ? "" : ".";
    for (const auto& part : componentsOf(path)) {
        current += "/" + part;
        if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) == 0) continue;
        int err = errno;
        // Also covers a folder that another process made in the meantime, and a link to a folder.
        if (err == EEXIST && isDirectory(current)) continue;
        ZPLOG_ERROR("createDirectories: {}: {}", printable(current),
                    err == EEXIST ? std::string("a file is in the way") : errnoText(err));
        return false;
    }
    return true;
}

std::vector<std::string> FileSystem::contentsOfDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileSystem::moveItem(const std::string& from, const std::string& to) {
    // An existing file at the destination is replaced. A move to another file system fails; there
    // is no fallback to copying.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        int err = errno;
        ZPLOG_WARN("moveItem: {} -> {}: {}", printable(from), printable(to), errnoText(err));
        return false;
    }
    return true;
}

std::optional<std::string> FileSystem::resolvedPath(const std::string& path) {
    auto parts = resolveComponents(path);
    if (!parts) return std::nullopt;
    return joinAbsolute(*parts);
}

bool FileSystem::isPathInside(const std::string& folder, const std::string& path) {
    if (path.empty() || folder.empty()) return false;
    auto base = resolveComponents(folder);
    auto full = resolveComponents(path[0] == '/' ? path : folder + "/" + path);
    // Equal length would be the folder itself or a sibling, so the path needs at least one more
    // component.
    if (!base || !full || full->size() <= base->size()) return false;
    // Whole components are compared, so "/data/ab" is not inside "/data/a" as a text prefix would
    // suggest.
    return std::equal(base->begin(), base->end(), full->begin());
}

bool FileSystem::isPlainFileName(std::string_view name) {
    // Two dots anywhere are refused, so "a..b" fails as well.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

std::string FileSystem::displayFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) continue;
        // U+061C, U+200E-U+200F, U+202A-U+202E and U+2066-U+2069 in UTF-8.
        if (c == 0xD8 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x9C) {
            ++i;
            continue;
        }
        if (c == 0xE2 && i + 2 < name.size()) {
            const auto b = static_cast<unsigned char>(name[i + 1]);
            const auto d = static_cast<unsigned char>(name[i + 2]);
            // The second and third bytes pick the mark: U+202E is E2 80 AE. Other characters
            // starting with E2 fall through and are kept.
            if ((b == 0x80 && (d == 0x8E || d == 0x8F || (d >= 0xAA && d <= 0xAE))) ||
                (b == 0x81 && d >= 0xA6 && d <= 0xA9)) {
                i += 2;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

std::string FileSystem::safeFileName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Marks go before the leading dots are looked for; otherwise an invisible mark in front of a
    // dot would shield it. "../a/.env" becomes ".env" and then "env".
    const std::string out = displayFileName(name);
    const size_t start = out.find_first_not_of(". ");
    return start == std::string::npos ? std::string() : out.substr(start);
}

std::optional<std::string> FileSystem::resolveInside(const std::string& folder,
                                                     std::string_view relativeName) {
    auto reject = [&](const char* why) -> std::optional<std::string> {
        ZPLOG_WARN("rejected file name \"{}\" for {}: {}", printable(relativeName),
                   printable(folder), why);
        return std::nullopt;
    };
    if (relativeName.empty()) return reject("empty");
    if (relativeName.find('\0') != std::string_view::npos) return reject("NUL byte");
    if (relativeName[0] == '/') return reject("absolute");
    std::string cleaned;
    for (const auto& part : componentsOf(std::string(relativeName))) {
        // Refused even where it would stay inside, as in "a/../b".
        if (part == "..") return reject("parent component");
        if (part == ".") continue;
        if (!cleaned.empty()) cleaned += '/';
        cleaned += part;
    }
    if (cleaned.empty()) return reject("names the folder itself");
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string joined = base + "/" + cleaned;
    // The checks above see only text; this one finds a link below the folder that leads out of it.
    // The joined path is returned with its links unresolved.
    if (!isPathInside(base, joined)) return reject("leads outside the folder");
    return joined;
}

std::optional<std::string> FileSystem::resolvePercentEncodedInside(const std::string& folder,
                                                                   std::string_view encodedName) {
    auto decoded = PercentEncoding::decode(encodedName);
    if (!decoded) {
        ZPLOG_WARN("rejected file name \"{}\" for {}: malformed percent escape",
                   printable(encodedName), printable(folder));
        return std::nullopt;
    }
    // The checks run on the decoded text, and decoding happens once: "%252E" arrives here as the
    // literal "%2E".
    return resolveInside(folder, *decoded);
}

} // namespace platform
