#include "AppHome.h"

#include "AppPaths.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "SecureStore.h"
#include "TestPaths.h"
#include "UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

TemporaryAppHome::TemporaryAppHome() : path_(zpchat::testing::makeTemporaryFolder("zpchat-home")) {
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
