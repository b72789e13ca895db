/*
 * Gives a test its own ZPCHAT_HOME in a temporary folder and resets the shared platform objects
 * whenever that home begins, reopens or ends, so no state held in memory passes from one home to
 * the next.
 */
#include "AppHome.h"

#include "AppPaths.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "SecureStore.h"
#include "UserDefaults.h"

#include <cstdlib>

TemporaryAppHome::TemporaryAppHome() : folder_("zpchat-home") {
    if (const char* old = std::getenv("ZPCHAT_HOME")) previousHome_ = old;
    ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1);
    resetSharedObjects();
}

TemporaryAppHome::~TemporaryAppHome() {
    resetSharedObjects();
    if (previousHome_)
        ::setenv("ZPCHAT_HOME", previousHome_->c_str(), 1);
    else
        ::unsetenv("ZPCHAT_HOME");
    // The folder goes last, read-only folders a test left included.
}

// Folder and variable stay, so stored files outlive this simulated restart.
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
