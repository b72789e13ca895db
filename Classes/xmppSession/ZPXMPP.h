#pragma once

#include "RunLoop.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;
class QV_ZPRoomPool;

namespace platform {
class Database;
class XmlElement;
class XmppStream;
} // namespace platform

namespace ui {
class Button;
class Label;
class TextField;
class Image;
} // namespace ui

// The XMPP session of the process: the chat connection and its login state,
// the messages waiting for their receipts, the batched acknowledgement of
// received messages, the incoming dispatch and the open user database.
// Main thread only.
//
// The class is split over several files by concern: ZPXMPP.cpp (connection,
// login and reconnect), ZPXMPP+Send.cpp (sending, resends, receipts),
// ZPXMPP+Ack.cpp (batched acknowledgement), ZPXMPP+Receive.cpp (incoming
// messages), ZPXMPP+UserDb.cpp (user database and black list) and
// ZPXMPP+Text.cpp / ZPXMPP+Text+UI.cpp (text and widget class operations).
// Each concern keeps its private state in its own struct, defined in its
// own file.
class ZPXMPP {
public:
    static ZPXMPP& sharedInstance();
    // Tears the session down (stream closed, timers stopped) and forgets it;
    // the next sharedInstance() makes a fresh one.
    static void resetForTesting();

    ZPXMPP(const ZPXMPP&) = delete;
    ZPXMPP& operator=(const ZPXMPP&) = delete;
    ~ZPXMPP();

    // ===== Connection, login and reconnect (ZPXMPP.cpp) =====================

    // Asks for a login: connects when the network is reachable and the
    // session is not online; logs out when it is not reachable.
    void login();
    // Ends the session (nothing while connecting).
    void logout();
    // Starts the connection; false when it cannot start or the stored
    // credentials are missing. True without doing anything when the stream is
    // not disconnected.
    bool connect();
    // Badge report, offline announcement, unavailable presence, stream closed.
    void disconnect();
    // The two-button reconnect alert.
    void showXmppOfflineAlert();
    // Posts the login-state notification and runs the follow-up steps; called
    // after every change of isLogined.
    void notify();
    // The XMPP password of a salted login: MD5(MD5(s + MD5(p + s))), or ""
    // when either is absent (nil-like texts count as absent).
    static std::string getXMPPLoginPwsWith(const std::optional<std::string>& password,
                                           const std::optional<std::string>& salt);
    // Whether a salt (or password) text counts as absent: empty, "NULL",
    // "<null>", "(null)".
    static bool isAbsentText(const std::optional<std::string>& text);
    // Asks the API for a user's profile; the reply becomes a contact row.
    void fetchUser(const std::string& userId);
    // Subscribes to a user's presence.
    void addSomeBody(const std::string& userId);
    // The system-wide sign-out the server can order.
    void loginOutMethod();

    // The stream; nullptr before the first connect.
    platform::XmppStream* stream() const;
    // The XMPP domain of the server configuration.
    static std::string xmppDomain();
    // The signed-in user's id ("myUserId").
    static std::string myUserId();
    // "<user>@<domain>/tolmar".
    static std::string myJid();
    // "<user>@<domain>".
    static std::string myBareJid();
    // Whether the reachability probe host can be reached now.
    static bool isNetworkReachable();

    // 1 online, 0 connecting, -1 offline.
    int isLogined = -1;
    int pingTimeoutCount = 0;
    bool isXmppConnected = false;
    bool isShowLoginChange = false;
    bool isCloseStream = false;
    bool isPasswordError = false;
    int newMsgAfterLogin = 0;
    // The peers of the open chat screens.
    std::vector<std::string> chatingUserIds;

    // The 10-second re-login timer; nullptr when none is armed.
    platform::TimerRef reconnectTimer;
    void setReconnectTimer(platform::TimerRef timer);
    // Whether a lost connection is repaired automatically.
    bool isReconnect() const { return isReconnect_; }
    void setIsReconnect(bool on);
    void setIsCloseStream(bool on) { isCloseStream = on; }
    // The 30-second timer of the reconnect alert.
    platform::TimerRef timer;

    // The joined group rooms.
    QV_ZPRoomPool& roomPool();

    // The login-state notification every state change posts.
    static constexpr const char* kLoginStateNotification = "xmppLoginNotifaction";

    // ===== Sending, resending and delivery receipts (ZPXMPP+Send.cpp) ======

    // A message to a user (no room) or a group room, with a receipt request.
    void sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                     const std::optional<std::string>& roomName);
    // A copy for one of the user's own devices ("<me>_<kind>").
    void relaySendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                          const std::string& relayUserId,
                          const std::optional<std::string>& roomName);
    void sendMessageInvite(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void doSendFriendRequest(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // Answers a received stanza that asks for a receipt.
    void sendMsgReceipt(const platform::XmlElement& stanza);
    // A receipt response in a stanza addressed to the user.
    void handleReceipt(const platform::XmlElement& stanza, const std::string& receiptId);
    // Run by the login when the session comes online: resends what waited
    // for the connection.
    void sendingDidLogin();

    // Until the sending path is in: what sendMessage() was given, in order.
    struct QueuedMessage {
        std::shared_ptr<QV_ZPMessageObject> message;
        std::optional<std::string> roomName;
    };
    const std::vector<QueuedMessage>& queuedMessages() const;

    // Sent messages awaiting a receipt, by message id.
    std::map<std::string, std::shared_ptr<QV_ZPMessageObject>> poolSend;
    // Sent read receipts awaiting a receipt.
    std::vector<std::shared_ptr<QV_ZPMessageObject>> poolSendRead;

    // ===== Batched acknowledgement of received messages (ZPXMPP+Ack.cpp) ===

    // Asks the server to switch the batched acknowledgement on.
    void enableIQ();
    // Queues a received message id for acknowledgement.
    void sendXMPPIQ(const std::string& messageId);
    // One tick of the flush timer.
    void sendIQ();

    bool enableMsgIQ = false;
    std::vector<std::string> poolSendIQ;
    int64_t IQNum = 0;
    platform::TimerRef IQTimer;

    // ===== Incoming messages (ZPXMPP+Receive.cpp) ===========================

    // The stream's "did receive message".
    void didReceiveMessage(const platform::XmlElement& stanza);

    // The time of the last new-message announcement (seconds since 1970).
    double lastNewMsgTime() const { return lastNewMsgTime_; }
    void setLastNewMsgTime(double t) { lastNewMsgTime_ = t; }
    // Posts "xmppAllMsgNotifaction" when more than half a second has passed
    // since lastNewMsgTime.
    void notifyNewMsg();

    // ===== User database and black list (ZPXMPP+UserDb.cpp) ================

    // The one open connection to a user's database: the file named by the
    // upper-cased user id with ".db" in the documents folder. The held
    // connection is reused while the same user (compared upper-cased) asks
    // and it is still good; otherwise the file is opened (created when
    // missing) and, for a non-empty id, the user's black list is loaded.
    // nullptr when the file cannot be opened or the id cannot name a file.
    std::shared_ptr<platform::Database> openUserDb(const std::string& userId);
    // Reloads the black list from the store.
    void getBlackList();
    // The text before the first "@", or the whole text.
    static std::string getUserId(const std::string& jid);
    void saveFromUser(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void saveToUser(const std::shared_ptr<QV_ZPMessageObject>& msg);
    bool deleteMessageWithUserId(const std::string& conversationId, const std::string& messageId);
    std::shared_ptr<QV_ZPMessageObject> findMessageWithUserId(const std::string& conversationId,
                                                              const std::string& messageId);
    // The signed-in user's black list (user ids).
    std::vector<std::string> blackList;

    // ===== Text measuring and widget class operations (ZPXMPP+Text.cpp) =====
    // ===== end of text measuring and widget class operations ================

private:
    ZPXMPP();

    // Per-concern state, each defined in its own file.
    struct Connection;
    struct Sending;
    struct Acknowledging;
    struct Receiving;
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Sending> sending_;
    std::shared_ptr<Acknowledging> acknowledging_;
    std::shared_ptr<Receiving> receiving_;
    // Each file's set-up and tear-down of its own state.
    void setUpConnection();
    void tearDownConnection();
    void setUpSending();
    void tearDownSending();
    void setUpAcknowledging();
    void tearDownAcknowledging();
    void setUpReceiving();
    void tearDownReceiving();

    bool isReconnect_ = true;
    std::shared_ptr<platform::Database> db_;
    std::string dbUser_; // upper-cased
    double lastNewMsgTime_ = 0;
};
