#pragma once

// Shared by the update card's and the launch advert's tests: the UI fixture
// with its window as the key window, a temporary app home, fresh API client
// objects pointed at a loopback test server, Chinese texts from the built
// constants database and the app shell's services recorded.

#include "../../networkRequest/ApiTestSupport.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "HttpTestServer.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"
#include "UiTest.h"
#include "WorkerPool.h"

#include <optional>

class UpdateAndAdvertTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        resetShared();
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        shell.install();
        AppDelegateHooks::shared().setProgressIndicatorVisible = [this](bool visible) {
            progressShown.push_back(visible);
        };
        server().config->apiUrl = http.url("/config");
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        resetShared();
        appHome_.reset();
        UiTest::TearDown();
    }

    static void resetShared() {
        resetApiSharedObjects();
        QV_SkinManage::resetForTesting();
        UIFactory::resetForTesting();
        platform::Application::shared().resetForTesting();
    }

    static ZPServer& server() { return ZPServer::sharedServer(); }

    // Waits (real time) until the API client has no request left.
    static bool waitForRequests() {
        return platform::RunLoop::main().runUntil([] { return server().arrayConnections.empty(); },
                                                  kPatienceSeconds);
    }

    static TestReply dataReply(const nlohmann::json& data) {
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
    }

    HttpTestServer http;
    RecordedShell shell;
    std::vector<bool> progressShown;

private:
    std::optional<TemporaryAppHome> appHome_;
};
