#include "TestPaths.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zpchat::testing {

namespace {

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
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "CMakeCache.txt")) {
            return dir;
        }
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
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    throw std::runtime_error("no source folder named in " + cache.string() + " (set ZPCHAT_SOURCE_DIR)");
}

std::string makeTemporaryFolder(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
    }
    std::error_code ec;
    auto canonical = std::filesystem::canonical(pattern, ec);
    return ec ? pattern : canonical.string();
}

unsigned fileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 07777;
}

} // namespace zpchat::testing
