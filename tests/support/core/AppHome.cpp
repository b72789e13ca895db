#include "AppHome.h"

#include "AppPaths.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "SecureStore.h"
#include "UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zpchat-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    // The canonical form, so that tests comparing paths are not fooled by a
    // symbolic link in TMPDIR.
    std::error_code ec;
    auto canonical = std::filesystem::canonical(pattern, ec);
    return ec ? pattern : canonical.string();
}

} // namespace

TemporaryAppHome::TemporaryAppHome() : path_(makeTemporaryFolder()) {
    if (const char* old = std::getenv("ZPCHAT_HOME")) previousHome_ = old;
    ::setenv("ZPCHAT_HOME", path_.c_str(), 1);
    resetSharedObjects();
}

TemporaryAppHome::~TemporaryAppHome() {
    resetSharedObjects();
    if (previousHome_)
        ::setenv("ZPCHAT_HOME", previousHome_->c_str(), 1);
    else
        ::unsetenv("ZPCHAT_HOME");
    std::error_code ec;
    // Tests may leave read-only folders behind; open them up before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void TemporaryAppHome::reopen() { resetSharedObjects(); }

void TemporaryAppHome::resetSharedObjects() {
    platform::AppPaths::resetForTesting();
    platform::UserDefaults::resetForTesting();
    platform::SecureStore::resetForTesting();
    platform::DeviceInfo::resetForTesting();
    platform::DateFormatter::resetForTesting();
}

void AppHomeTest::SetUp() { appHome_.emplace(); }

void AppHomeTest::TearDown() { appHome_.reset(); }
