/*
 * Lets a test start an endpoint operation and then read back what the caller was told and what the
 * core asked of the app shell. ApiTest resets the shared objects before and after each test and
 * points the shell hooks at its RecordedShell. A RecordingCaller passed to an operation turns the
 * server callbacks into a list of events, and waitForResults runs the main loop until enough of
 * them are there. The hooks keep a plain pointer to the recorder, so they must be reset before the
 * fixture goes away.
 */
#pragma once

// Fixture of the API client's tests: a temporary app home, the manual clock,
// fresh shared objects, and the app shell's services recorded instead of
// shown.

#include "AppDelegateHooks.h"
#include "AppHome.h"
#include "BuildSettings.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "LocationService.h"
#include "PushService.h"
#include "NetworkReachability.h"
#include "QV_AppVersionUpdate.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// What the core asked of the app shell.
struct RecordedShell {
    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
    std::vector<std::pair<std::string, std::string>> blockingAlerts;
    std::vector<std::string> overlays;
    int loginRoots = 0;
    int hiddenTopWindows = 0;
    // Both recorded and answered back: it starts false and turns true once the login screen is set
    // as root, so later questions from the core get a consistent answer. A test can set it
    // beforehand to start on the login screen.
    bool rootIsLogin = false;
    std::vector<std::string> openedUrls;

    // The lambdas capture this, so the recorder must stay at the same address for as long as the
    // hooks are in place.
    void install() {
        auto& h = AppDelegateHooks::shared();
        h.toast = [this](const std::string& t) { toasts.push_back(t); };
        h.presentAlert = [this](const std::shared_ptr<AppAlert>& a) { alerts.push_back(a); };
        h.presentBlockingAlert = [this](const std::string& t, const std::string& m) {
            blockingAlerts.emplace_back(t, m);
        };
        h.showMessageOverlay = [this](const std::string& t, double) { overlays.push_back(t); };
        h.setLoginScreenAsRoot = [this] {
            ++loginRoots;
            rootIsLogin = true;
        };
        h.rootIsLoginScreen = [this] { return rootIsLogin; };
        h.hideSubTopWindow = [this] { ++hiddenTopWindows; };
        h.openUrl = [this](const std::string& u) { openedUrls.push_back(u); };
    }
};

// A caller of endpoint operations that records what it hears.
class RecordingCaller : public ZPServerResult {
public:
    // The JSON fields depend on the kind: success fills dict and array, failed fills dict alone,
    // and start and error leave both null. The error text is set for "error" only.
    struct Event {
        std::string kind; // "start", "success", "failed", "error"
        std::string path;
        nlohmann::json dict;
        nlohmann::json array;
        std::string error;
        // Shared ownership keeps the connection alive after the operation has ended, so a test can
        // still look at it.
        std::shared_ptr<QV_ZPConnection> connection;
    };

    // These two are handed back to the connection as the answers of the failure callbacks. Set
    // them before the loop runs, as they are read when the callback arrives.
    int failedResult = 1;
    int errorResult = 1;
    std::vector<Event> events;

    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& c,
                                     const nlohmann::json& dict,
                                     const nlohmann::json& array) override {
        events.push_back({"success", c->action, dict, array, {}, c});
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& c,
                                    const nlohmann::json& dict) override {
        events.push_back({"failed", c->action, dict, nullptr, {}, c});
        return failedResult;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& c,
                                    const ZPConnectionError& e) override {
        events.push_back({"error", c->action, nullptr, nullptr, e.localizedDescription, c});
        return errorResult;
    }
    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& c) override {
        events.push_back({"start", c->action, nullptr, nullptr, {}, c});
    }

    // The events other than "start".
    std::vector<Event> results() const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.kind != "start") out.push_back(e);
        return out;
    }
    // Runs the loop until `count` results arrived (real-time bound).
    bool waitForResults(std::size_t count, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil([&] { return results().size() >= count; },
                                                  seconds);
    }
};

// These objects outlive a single test, so a new shared object that keeps state needs its reset
// here, or one test's values reach the next.
inline void resetApiSharedObjects() {
    ZPServer::resetForTesting();
    ZPXMPP::resetForTesting();
    QV_ZPUserObject::resetForTesting();
    AppDelegateHooks::resetForTesting();
    BuildSettings::resetForTesting();
    QV_ZPConstant::resetForTesting();
    QV_AppVersionUpdate::resetForTesting();
    platform::CosServices::resetForTesting();
    platform::ConferenceComponent::resetForTesting();
    platform::LocationService::resetForTesting();
    platform::Geocoder::resetForTesting();
    platform::PushService::resetForTesting();
    platform::HttpClient::shared().resetForTesting();
    platform::NetworkReachability::resetForTesting();
}

class ApiTest : public AppHomeTest {
protected:
    // The home comes first so that the shared objects are reset with the temporary one in place.
    // The hooks are installed last because the reset covers AppDelegateHooks too.
    void SetUp() override {
        AppHomeTest::SetUp();
        resetApiSharedObjects();
        clock = platform::RunLoop::main().useManualClock();
        shell.install();
    }
    void TearDown() override {
        // Runs while the temporary home and the recorder still exist; the base class takes its
        // part down last.
        resetApiSharedObjects();
        platform::RunLoop::main().resetForTesting();
        AppHomeTest::TearDown();
    }

    // Asks for the shared server on each call instead of holding a reference, which a reset could
    // leave stale.
    ZPServer& server() { return ZPServer::sharedServer(); }
    std::shared_ptr<RecordingCaller> makeCaller() { return std::make_shared<RecordingCaller>(); }

    std::shared_ptr<platform::ManualClock> clock;
    RecordedShell shell;
};
