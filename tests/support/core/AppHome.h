#pragma once

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A fresh app home in a temporary folder for the life of the object:
// ZPCHAT_HOME points at it and every shared object of the foundation layer
// (paths, user defaults, secure stores, device-info and date caches) starts
// from scratch. On destruction the shared objects are reset again, the
// previous ZPCHAT_HOME comes back and the folder is removed.
class TemporaryAppHome {
public:
    TemporaryAppHome();
    ~TemporaryAppHome();
    TemporaryAppHome(const TemporaryAppHome&) = delete;
    TemporaryAppHome& operator=(const TemporaryAppHome&) = delete;

    const std::string& path() const { return folder_.path(); }

    // What a new process on the same home would see: every shared object
    // forgets its state and reads the files again.
    void reopen();

    // Resets the process-wide objects of the foundation layer.
    static void resetSharedObjects();

private:
    zpchat::testing::ScratchFolder folder_;
    std::optional<std::string> previousHome_;
};

// Base fixture for tests that touch the app's files. Fixtures of higher
// layers derive from it and call its SetUp/TearDown first/last.
class AppHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& home() const { return appHome_->path(); }
    // Simulates restarting the app on the same home.
    void reopenApp() { appHome_->reopen(); }

private:
    std::optional<TemporaryAppHome> appHome_;
};
