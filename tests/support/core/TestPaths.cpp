/*
 * Finds the build and source trees at run time and manages temporary folders. An environment
 * variable takes precedence for each tree; otherwise buildDir() climbs from the running program,
 * and sourceDir() reads the CMake cache that buildDir() leads to. ScratchFolder owns a folder from
 * makeTemporaryFolder() and deletes it in its destructor.
 */
#include "TestPaths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zpchat::testing {

namespace {

// Unset and empty variables both give an empty path, which callers treat as not set.
std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::filesystem::path executablePath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::filesystem::path executableDir() {
    return executablePath().parent_path();
}

std::filesystem::path buildDir() {
    if (auto dir = fromEnvironment("ZPCHAT_BUILD_DIR"); !dir.empty()) {
        return dir;
    }
    const auto exe = executablePath();
    // For /b/tests/core/prog this tries /b/tests/core, /b/tests, then /b.
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "CMakeCache.txt")) {
            return dir;
        }
        // The parent of "/" is "/" itself, so without this check the loop would never end.
        if (dir == dir.root_path()) {
            break;
        }
    }
    throw std::runtime_error("no CMakeCache.txt in any folder above " + exe.string() +
                             " (set ZPCHAT_BUILD_DIR)");
}

std::filesystem::path sourceDir() {
    if (auto dir = fromEnvironment("ZPCHAT_SOURCE_DIR"); !dir.empty()) {
        return dir;
    }
    const auto cache = buildDir() / "CMakeCache.txt";
    std::ifstream in(cache);
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(in, line);) {
        // Matches only at the start of the line; whatever follows the "=" is the path.
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    throw std::runtime_error("no source folder named in " + cache.string() + " (set ZPCHAT_SOURCE_DIR)");
}

std::string makeTemporaryFolder(std::string_view prefix, TemporaryRoot root) {
    const char* base = std::getenv("TMPDIR");
    std::string folder = base && *base ? base : "/tmp";
    // This tests for an unset TMPDIR only: one set to an empty string still means /tmp.
    if (root == TemporaryRoot::MemoryUnlessTmpdir && !base) {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
    }
    std::string pattern = folder + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
    }
    std::error_code ec;
    auto canonical = std::filesystem::canonical(pattern, ec);
    // The folder already exists here, so a failed lookup returns the path as made instead of
    // throwing and leaving it behind.
    return ec ? pattern : canonical.string();
}

ScratchFolder::ScratchFolder(std::string_view prefix, TemporaryRoot root)
    : path_(makeTemporaryFolder(prefix, root)) {}

ScratchFolder::~ScratchFolder() {
    if (kept_) {
        return;
    }
    namespace fs = std::filesystem;
    // Errors go into `ec` because a destructor must not throw.
    std::error_code ec;
    // What was made read-only is opened up first, or it could not be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The iterator enters a folder on its next increment, so access is granted just before
        // that. Links are skipped because changing permissions through one would alter its target,
        // perhaps outside this folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

std::string ScratchFolder::pathOf(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string ScratchFolder::write(std::string_view name, std::string_view bytes) const {
    std::string file = pathOf(name);
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the path is returned.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

unsigned fileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    // The mask drops the file type and keeps the set-id and sticky bits: 0100600 becomes 0600.
    return st.st_mode & 07777;
}

} // namespace zpchat::testing
