#include "FuzzApp.h"

#include "AppHome.h"

#include "AppDelegateHooks.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "HttpClient.h"
#include "Log.h"
#include "NetworkReachability.h"
#include "NotificationCenter.h"
#include "QV_AppVersionUpdate.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "ZPDevice.h"
#include "ZPOpenChat.h"
#include "ZPSensitiveLogFields.h"
#include "ZPServer.h"
#include "ZPSharedDatabaseCopy.h"
#include "ZPXMPP.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzz {

namespace {

// What the store's and the API client's test fixtures reset, except what
// the build ships, which no input can change and which costs more to load
// than an input to run: the constants (QV_ZPConstant: the interface texts
// and reference tables of constant.db) and the build settings
// (BuildSettings: settings.json). Those are loaded once.
void resetSharedObjects() {
    ZPServer::resetForTesting();
    ZPXMPP::resetForTesting();
    QV_ZPUserObject::resetForTesting();
    ZPDevice::resetForTesting();
    ZPSharedDatabaseCopy::resetForTesting();
    QV_ZPLabelObject::resetForTesting();
    QV_ZPFriendObject::resetForTesting();
    QV_ZPMediaObject::resetForTesting();
    QV_ZPMessageObject::resetForTesting();
    QV_ZPLiveJid_QVManager::resetForTesting();
    QV_AppVersionUpdate::resetForTesting();
    ZPOpenChat::resetForTesting();
    AppDelegateHooks::resetForTesting();
    platform::CosServices::resetForTesting();
    platform::ConferenceComponent::resetForTesting();
    platform::HttpClient::shared().resetForTesting();
    platform::NetworkReachability::resetForTesting();
    platform::RunLoop::main().resetForTesting();
    platform::NotificationCenter::defaultCenter().resetForTesting();
}

void captureLog() {
    platform::resetLoggingForTesting();
    registerSensitiveLogFields();
    // Captured, so that formatting and masking run as in the app; printed
    // only when asked for.
    const char* print = std::getenv("ZPCHAT_FUZZ_LOG");
    platform::setLogCapture(!(print && *print));
}

} // namespace

struct App::State {
    TemporaryAppHome home;
    std::shared_ptr<platform::ManualClock> clock;
};

App::App(const std::string& userId) {
    captureLog();
    state_ = std::make_unique<State>();
    resetSharedObjects();
    state_->clock = platform::RunLoop::main().useManualClock();
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    static const bool constantsLoaded = [] {
        QV_ZPConstant::sharedConstant().resetlocalized();
        return true;
    }();
    (void)constantsLoaded;
    ZPServer::sharedServer().config->XMPPDomain = kDomain;
    if (!userId.empty()) {
        // Signed in as the app leaves it: the API client reads the stored id
        // when it is first used.
        platform::UserDefaults::standard().set("myUserId", userId);
        QV_ZPUserObject::sharedUserInstance()->userId = userId;
    }
}

App::~App() {
    resetSharedObjects();
    state_.reset();
    platform::clearCapturedLog();
}

const std::string& App::home() const { return state_->home.path(); }

void App::advance(double seconds) { state_->clock->advance(seconds); }

void App::addContacts() {
    auto peer = std::make_shared<QV_ZPUserObject>();
    peer->userId = kPeer;
    peer->userNickname = "Ann";
    peer->status = 2;
    peer->content = "earlier preview";
    check(peer->insert(), "the friend's row is stored");
    auto room = std::make_shared<QV_ZPUserObject>();
    room->userId = kRoom;
    room->userNickname = "Team";
    room->roomId = "r-1";
    check(room->insertRoom(), "the room's row is stored");
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
