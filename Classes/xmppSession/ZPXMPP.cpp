#include "ZPXMPP.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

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

std::shared_ptr<platform::Database> ZPXMPP::openUserDb(const std::string& userId) {
    std::string upper = userId;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (db_ && upper == dbUser_ && db_->goodConnection()) return db_;
    // The id names a file in the documents folder: nothing that could lead
    // out of it, and no NUL.
    if (upper.find('/') != std::string::npos || upper.find('\0') != std::string::npos ||
        upper == "." || upper == "..") {
        ZPLOG_WARN("user database refused for an id that cannot name a file");
        return nullptr;
    }
    auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + upper + ".db");
    if (!opened) {
        ZPLOG_ERROR("could not open the user database: {}", opened.error);
        return nullptr;
    }
    db_ = opened.database;
    dbUser_ = upper;
    if (!userId.empty()) loadBlackList();
    return db_;
}

void ZPXMPP::setReconnectTimer(platform::TimerRef timer) {
    if (reconnectTimer && reconnectTimer != timer) reconnectTimer->invalidate();
    reconnectTimer = std::move(timer);
}

void ZPXMPP::setIsReconnect(bool on) { isReconnect_ = on; }

void ZPXMPP::notify() {
    platform::NotificationCenter::defaultCenter().post(kLoginStateNotification);
}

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

void ZPXMPP::notifyNewMsg() {
    const double now = platform::wallNow();
    if (now - lastNewMsgTime_ > 0.5)
        platform::NotificationCenter::defaultCenter().post("xmppAllMsgNotifaction");
}

void ZPXMPP::sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                         const std::optional<std::string>& roomName) {
    if (!msg) return;
    queue_.push_back({msg, roomName});
}

void ZPXMPP::loadBlackList() {
    blackList.clear();
    if (!db_) return;
    // Read on the connection just opened: the store's usual way to its
    // database goes through the signed-in user, who may be someone else.
    auto blocked = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllBlackFromLocal(db_);
    if (!blocked) return;
    for (const auto& user : *blocked)
        if (user) blackList.push_back(user->userId);
}
