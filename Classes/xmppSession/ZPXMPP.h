#pragma once

#include "RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;

namespace platform {
class Database;
}

// The XMPP session of the process: the chat connection, its login state and
// the messages waiting to go out.
class ZPXMPP {
public:
    static ZPXMPP& sharedInstance();
    static void resetForTesting();

    // The one open connection to a user's database: the file named by the
    // upper-cased user id with ".db" in the documents folder. The held
    // connection is reused while the same user (compared upper-cased) asks
    // and it is still good; otherwise the file is opened (created when
    // missing) and, for a non-empty id, the user's black list is loaded.
    // nullptr when the file cannot be opened or the id cannot name a file.
    std::shared_ptr<platform::Database> openUserDb(const std::string& userId);
    // The signed-in user's black list (user ids).
    std::vector<std::string> blackList;

    // The timer that retries the login; nullptr when none is armed.
    platform::TimerRef reconnectTimer;
    void setReconnectTimer(platform::TimerRef timer);
    // Whether a lost connection is repaired automatically.
    bool isReconnect() const { return isReconnect_; }
    void setIsReconnect(bool on);

    // 1 online, 0 connecting, -1 offline.
    int isLogined = -1;

    // Ends the session: records the offline time when logged in, then marks
    // the connection logged out.
    void logout();

    // The time of the last new-message announcement (seconds since 1970).
    double lastNewMsgTime() const { return lastNewMsgTime_; }
    void setLastNewMsgTime(double t) { lastNewMsgTime_ = t; }
    // Posts "xmppAllMsgNotifaction" when more than half a second has passed
    // since lastNewMsgTime.
    void notifyNewMsg();

    // A message to a user (no room) or a group room.
    void sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                     const std::optional<std::string>& roomName);

    // What sendMessage() was given, in order; the session sends these once
    // the chat connection exists.
    struct QueuedMessage {
        std::shared_ptr<QV_ZPMessageObject> message;
        std::optional<std::string> roomName;
    };
    const std::vector<QueuedMessage>& queuedMessages() const { return queue_; }

    // The login-state notification every state change posts.
    static constexpr const char* kLoginStateNotification = "xmppLoginNotifaction";

    ZPXMPP(const ZPXMPP&) = delete;
    ZPXMPP& operator=(const ZPXMPP&) = delete;

private:
    ZPXMPP() = default;
    void notify();
    void loadBlackList();

    bool isReconnect_ = true;
    std::shared_ptr<platform::Database> db_;
    std::string dbUser_; // upper-cased
    double lastNewMsgTime_ = 0;
    std::vector<QueuedMessage> queue_;
};
