#include "ZPXMPP.h"

#include "Clock.h"
#include "NotificationCenter.h"
#include "QV_ZPRoomPool.h"
#include "UserDefaults.h"
#include "ZPServer.h"
#include "QV_ZPUserObject.h"

#include <cmath>

struct ZPXMPP::Connection {
    QV_ZPRoomPool roomPool;
};

namespace {
ZPXMPP*& instanceSlot() {
    static ZPXMPP* slot = nullptr;
    return slot;
}
} // namespace

ZPXMPP& ZPXMPP::sharedInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = new ZPXMPP();
    return *slot;
}

void ZPXMPP::resetForTesting() {
    auto& slot = instanceSlot();
    delete slot;
    slot = nullptr;
}

ZPXMPP::ZPXMPP() {
    setUpAcknowledging();
    setUpSending();
    setUpReceiving();
    setUpConnection();
}

ZPXMPP::~ZPXMPP() {
    tearDownConnection();
    tearDownReceiving();
    tearDownSending();
    tearDownAcknowledging();
}

void ZPXMPP::setUpConnection() { connection_ = std::make_shared<Connection>(); }
void ZPXMPP::tearDownConnection() { connection_.reset(); }

QV_ZPRoomPool& ZPXMPP::roomPool() { return connection_->roomPool; }

platform::XmppStream* ZPXMPP::stream() const { return nullptr; }

void ZPXMPP::setReconnectTimer(platform::TimerRef t) {
    if (reconnectTimer && reconnectTimer != t) reconnectTimer->invalidate();
    reconnectTimer = std::move(t);
}

void ZPXMPP::setIsReconnect(bool on) { isReconnect_ = on; }

void ZPXMPP::notify() {
    platform::NotificationCenter::defaultCenter().post(kLoginStateNotification);
}

void ZPXMPP::login() {}
bool ZPXMPP::connect() { return false; }
void ZPXMPP::disconnect() {}
void ZPXMPP::showXmppOfflineAlert() {}
void ZPXMPP::fetchUser(const std::string&) {}
void ZPXMPP::addSomeBody(const std::string&) {}
void ZPXMPP::loginOutMethod() {}
bool ZPXMPP::isAbsentText(const std::optional<std::string>&) { return true; }
std::string ZPXMPP::getXMPPLoginPwsWith(const std::optional<std::string>&,
                                        const std::optional<std::string>&) {
    return {};
}
std::string ZPXMPP::xmppDomain() { return {}; }
std::string ZPXMPP::myUserId() { return platform::UserDefaults::standard().string("myUserId").value_or(""); }
std::string ZPXMPP::myJid() { return {}; }
std::string ZPXMPP::myBareJid() { return {}; }
bool ZPXMPP::isNetworkReachable() { return false; }

void ZPXMPP::logout() {
    if (isLogined == 1) {
        auto& server = ZPServer::sharedServer();
        const double now = platform::wallNow();
        server.lastOfflineTime = now;
        const std::string userId = server.myself ? server.myself->userId : std::string();
        platform::UserDefaults::standard().set("lastOfflineTime_" + userId,
                                               static_cast<int64_t>(std::floor(now)));
    }
    if (isLogined == 0) return;
    isLogined = -1;
    notify();
}
