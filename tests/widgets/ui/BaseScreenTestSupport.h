#pragma once

// Shared by the base screen's tests: the widget screens' fixture under
// either phone (a 20-point or a 44-point status bar), a base screen that
// counts its hooks, a loopback reply held back until the test lets it go,
// and the widget screens' fixture with the API client on a loopback server.

#include "BuildSettings.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TestPatience.h"
#include "WidgetScreensTest.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class BaseScreenProfileTest : public WidgetScreensTest, public testing::WithParamInterface<platform::ScreenProfile> {
protected:
    platform::ScreenProfile screenProfile() const override { return GetParam(); }
    // The status bar is taller than 20 points.
    bool tall() const { return GetParam().statusBarHeight > 20; }
    double screenHeight() const { return GetParam().size.height; }
};

inline std::string baseScreenProfileName(const testing::TestParamInfo<platform::ScreenProfile>& info) {
    return info.param.name;
}

// Runs a suite derived from BaseScreenProfileTest on both phones.
#define BASE_SCREEN_ON_BOTH_PHONES(Suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Phones, Suite,                                                                      \
                             testing::Values(platform::ScreenProfile::phone47(), platform::ScreenProfile::phone58()), \
                             baseScreenProfileName)

// A base screen that counts what reaches its hooks.
class BaseScreenProbe : public TGBaseViewController {
public:
    BaseScreenProbe() = default;
    BaseScreenProbe(std::string nib, std::string bundle) : TGBaseViewController(std::move(nib), std::move(bundle)) {}

    void onSing() override { ++sings; }
    void onBtnRight() override { ++rights; }
    void QV_actionTitle(ZPLabel&) override { ++titleTaps; }
    void actionQuit() override {
        ++quits;
        TGBaseViewController::actionQuit();
    }

    int sings = 0;
    int rights = 0;
    int titleTaps = 0;
    int quits = 0;
};

// A reply the server's thread holds back until the test lets it go.
class BaseScreenHeldReply {
public:
    ~BaseScreenHeldReply() { release(); }
    TestHandler handler(std::string body) {
        return [this, body](const RecordedRequest&, TestReply& out) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return released_; });
            out = TestReply::json(body);
            answered_ = true;
        };
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    bool answered() const { return answered_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::atomic<bool> answered_ = false;
};

class BaseScreenApiTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        WidgetScreensTest::SetUp();
        resetApi();
        ZPServer::sharedServer().config->apiUrl = http.url("/config");
    }
    void TearDown() override {
        held.release();
        resetApi();
        WidgetScreensTest::TearDown();
    }
    static void resetApi() {
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
        BuildSettings::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
    }

    HttpTestServer http;
    BaseScreenHeldReply held;
};
