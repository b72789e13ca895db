#pragma once

#include "RunLoop.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;
class QV_ZPRoomPool;
class QVL_EventSource;
class ZPServerResult;

namespace zpdispatch {
struct Incoming;
}

namespace platform {
class Database;
class XmlElement;
class XmppStream;
} // namespace platform

namespace platform {
class Button;
class Label;
class TextField;
class Image;
struct Color;
struct Rect;
} // namespace platform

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
    // Whether a salt (or password) text counts as absent: ZPIsAbsentText
    // (ZPJsonRead.h).
    static bool isAbsentText(const std::optional<std::string>& text);
    // Asks the API for a user's profile; the reply becomes a contact row.
    void fetchUser(const std::string& userId);
    // Subscribes to a user's presence.
    void addSomeBody(const std::string& userId);
    // The one sign-out: the server's order, the settings screen's logout
    // and its language change. Posts kSystemLogoutNotification, turns the
    // automatic login off, ends the chat connection without reconnecting,
    // drops the main tab screen (the shell's source, below), marks the user
    // signed out, forgets the credentials (ZPServer::showLogin: with the top
    // sub-window hidden and a new login screen as the root) and ends what
    // the meeting object runs.
    void loginOutMethod();
    // How the sign-out drops the app shell's main tab screen: set by the app
    // delegate when it is made and kept for the process; without one the
    // sign-out drops nothing.
    static void setDropMainScreenSource(std::function<void()> source);
    // The follow-up of a login-state change: the result of a reconnect the
    // user asked for, and the 10-second re-login timer while not online.
    void loginChanged();
    // The 10-second re-login timer fired.
    void xmppTimerAction();
    // The reconnect alert's 30 seconds passed without a result.
    void timerAction();

    // The stream; nullptr before the first connect.
    platform::XmppStream* stream() const;
    // The session as the receiver of API replies: "user/logout" confirmed
    // runs loginOutMethod(), the reply of "user/get" becomes a contact row,
    // the messages of a "messages/sync" reply are dispatched.
    std::weak_ptr<ZPServerResult> apiResultReceiver() const;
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
    static constexpr auto kLoginStateNotification = zpsession::kLoginStateNotification;
    // The server closed the stream: the same account logged in elsewhere.
    static constexpr auto kLoginOtherNotification = zpsession::kLoginOtherNotification;
    // The system-wide sign-out.
    static constexpr auto kSystemLogoutNotification = zpsession::kSystemLogoutNotification;
    // The tag of the reconnect alert.
    static constexpr long kReconnectAlertTag = 12001;

    // ===== Sending, resending and delivery receipts (ZPXMPP+Send.cpp) ======

    // A message to a user (no room) or a group room: the record as the JSON
    // body of a stanza with a receipt request; the send count (5 for a
    // visible message without one), a new id when it has none, the
    // scrambling mark and the server clock offset (once) are set first. A
    // one-to-one message is copied to my other online devices; a
    // "<me>_<kind>" receiver is a chat with one of my devices. Typing
    // notices (201) go once; read receipts (26) wait in poolSendRead, the
    // rest in poolSend with a 20-second time-out. With the stream down a
    // message with sends left waits for the next login; with no network it
    // fails at once.
    void sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                     const std::optional<std::string>& roomName);
    // A message for one of my own devices ("<me>_<kind>"; the resource is
    // the text after the first "_", "1" without one), to my own JID with
    // that resource. A chat with the device (from me to me) waits in
    // poolSend like any message of mine; a copy of a message to or from
    // someone else waits apart, is settled by that device's receipt only,
    // and, when it is a message I received, is sent once and never counted.
    void relaySendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                          const std::string& relayUserId,
                          const std::optional<std::string>& roomName);
    // A copy of the message for one of my devices, whoever it is from and
    // to: a message to myself (from me to me) stays what it is and the
    // copy waits apart, as relaySendMessage's copies do.
    void relayCopyToMyDevice(const std::shared_ptr<QV_ZPMessageObject>& msg, const std::string& deviceId,
                             const std::optional<std::string>& roomName);
    // Pools the message and arms its time-out without sending it.
    void sendMessageInvite(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // A message's time-out: stored as waiting, then resent (after asking
    // for a login) while it has sends left, otherwise marked failed (-2)
    // with kSendTimeOutNotification (not for messages to myself nor the
    // call keep-alive). A resend that finds the stream down waits for the
    // next login; it never adds the clock offset again nor copies the
    // message to my devices again.
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // After the receipt of a friend request of mine (500 to 599): 500 and
    // 502 are stored in the chat as a delivered, read text; the request row
    // is written and the new-friends summary updated and announced.
    void doSendFriendRequest(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // Answers a received stanza that asks for a receipt; not a stanza from
    // this connection itself.
    void sendMsgReceipt(const platform::XmlElement& stanza);
    // A receipt response in a stanza addressed to the user, confirming
    // `receiptId`. It settles only what went to its sender: a copy for my
    // device by that device's receipt; a message by its peer's (or room's)
    // receipt, which marks it delivered (also after it failed) with
    // kReceiptNotification and kMyLastSendNotification; a device
    // announcement by each of my devices that answers (their presence);
    // a read receipt of mine, which marks the message it acknowledges read
    // and posts kReadReceiptConfirmedNotification. Anything else, and a
    // receipt from this connection itself, is ignored.
    void handleReceipt(const platform::XmlElement& stanza, const std::string& receiptId);
    // A read receipt that `readerId` sent for my one-to-one message
    // `messageId`, still waiting for its receipt, to that reader: read means
    // delivered, so the message is settled as its receipt would settle it
    // (the conversation's summary, kReceiptNotification,
    // kMyLastSendNotification), before the screens hear of the read; the
    // receipt that follows finds nothing left to settle. The dispatch calls
    // it for each read receipt it keeps.
    void readReceiptDelivers(const std::string& messageId, const std::string& readerId);
    // Run by the login when the session comes online: sends what waited
    // for the connection (the pools survive a logout).
    void sendingDidLogin();

    // Sent messages awaiting a receipt, by message id; finally failed ones
    // stay (the newest kMaxFailedKept of them) for a late receipt.
    std::map<std::string, std::shared_ptr<QV_ZPMessageObject>> poolSend;
    // Sent read receipts awaiting a receipt (the newest
    // kMaxReadReceiptsKept of them).
    std::vector<std::shared_ptr<QV_ZPMessageObject>> poolSendRead;
    static constexpr std::size_t kMaxFailedKept = 200;
    static constexpr std::size_t kMaxReadReceiptsKept = 1000;
    static constexpr auto kReadReceiptConfirmedNotification = zpsession::kReadReceiptConfirmedNotification;

    // ===== Batched acknowledgement of received messages (ZPXMPP+Ack.cpp) ===

    // Asks the server to switch the batched acknowledgement on. Only the
    // result of this very request, from our own server, switches it on and
    // (re)starts the one flush timer.
    void enableIQ();
    // Queues a received message id for acknowledgement; the receive path
    // calls it once the message is stored or deliberately not kept. Empty
    // and nil-like ids and ids already queued are ignored. Ids that arrive
    // before the server has agreed (right after a login) are kept, up to a
    // bound, and go out once it has.
    void sendXMPPIQ(const std::string& messageId);
    // One tick of the flush timer: the counter cycles 0..6; a batch of at
    // most 100 ids goes out when 100 are waiting, or at counts 5 and 6 when
    // any are. Ids stay queued until the stream is connected to take them.
    void sendIQ();

    bool enableMsgIQ = false;
    std::vector<std::string> poolSendIQ;
    int64_t IQNum = 0;
    platform::TimerRef IQTimer;
    // Ids of one acknowledgement batch at most.
    static constexpr std::size_t kAckBatchSize = 100;

    // ===== Incoming messages (ZPXMPP+Receive.cpp: admission; ZPXMPP+Dispatch.cpp:
    // the types; ZPXMPP+DispatchRules.cpp: who may do what) =================

    // The stream's "did receive message": admission (addressed to me, not a
    // receipt, not black-listed, a chat stanza or a group-chat stanza from a
    // room of the group-chat service "muc.<domain>"), the verified
    // sender, the body made a record, then the message's type decides:
    // stored, announced (kNewMsgNotification, and kAllMsgNotification
    // once a burst pauses), and its own notifications and side effects. A
    // privileged effect (a recall, a cleared history, a ban, wallet notices,
    // room control) happens only when its sender may cause it; otherwise the
    // message is taken as an ordinary one of its type, and a log line says
    // why. The id is acknowledged only once the message is stored or
    // deliberately not kept; a failed write leaves it for the server to send
    // again.
    void didReceiveMessage(const platform::XmlElement& stanza);
    // Whether a sender id is a system account that may speak for others:
    // one of the "systemAccounts" setting (zpaccount::isListedSystemAccount),
    // or the server's own domain.
    static bool isSystemAccount(const std::string& senderId);
    // A received friend request (500 to 599): 500 and 502 shown in the chat
    // as a read text, the request row written and announced, the
    // new-friends entry and the conversation counting one more unread, the
    // message announced. A 500 or 502 delivered again changes nothing.
    // False when the chat line could not be written (the message is then
    // left for the server to send again).
    bool doReceiveFriendRequest(const std::shared_ptr<QV_ZPMessageObject>& msg);

    // The time of the last new-message announcement (seconds since 1970).
    double lastNewMsgTime() const { return lastNewMsgTime_; }
    void setLastNewMsgTime(double t) { lastNewMsgTime_ = t; }
    // Posts kAllMsgNotification when more than half a second has passed
    // since lastNewMsgTime.
    void notifyNewMsg();
    // The dictionary form of a received message (an event of the message
    // feed, an element of the sync reply): "attributes" ("type", "id",
    // "from", "to") and "children" (the last "body" child's "cData", with
    // "&quot;" standing for double quotes) go through the same admission
    // (the receiver must be me) and dispatch as a stanza, except: no receipt
    // handling and no ping reset; a type 200 changes no device state;
    // always delayed; no copy to my other devices; a room history is
    // cleared (kTypeRoomMsgDelTime) only by a group record; a recall's summary row takes
    // the recall notice.
    void dealEventSourceMessageWithDict(const nlohmann::json& dict);
    // A group message from an occupant the stored members of its room
    // (`roomId`) do not hold, and a one-to-one invitation into a room I own
    // from such a sender, wait for one member fetch of that occupant
    // ("room/member/get"): true when it waits (handled, and `ackId`
    // acknowledged, once the reply comes), false when the occupant was
    // asked for already or has no user id (the message is then dropped).
    bool awaitRoomMember(const std::string& roomId, const std::string& occupant, const zpdispatch::Incoming& in,
                         const std::string& ackId);
    // The reply to that fetch: the server's member object, null when the
    // server knows no such member or (`answered` false) could not be
    // reached. A member is stored and its waiting messages go on to the
    // dispatch; otherwise they are dropped, and an unanswered occupant is
    // asked for again by its next message.
    void didFetchRoomMember(const std::string& roomId, const std::string& userId, const nlohmann::json* member,
                            bool answered = true);

    // A message the server's archive hands over outside the stream: an item
    // of its last-chat list or an entry of a history page.
    struct ArchivedMessage {
        // What its body says (not changed here).
        std::shared_ptr<QV_ZPMessageObject> msg;
        // The body as it came (JSON text); empty: as `msg` has it.
        std::string bodyText;
        // The id the archive names it by.
        std::string serverId;
        // The conversation the archive files it under: the partner's id or
        // the room's JID (its name part).
        std::string conversation;
        bool inRoom = false;
        // The account the archive says sent it (its stanza's sender), and
        // one-to-one the account it went to; the sender is empty when the
        // archive names none.
        std::string sender;
        std::string receiver;
    };
    // Why an archived message may not stand in the store or its
    // conversation's row, empty when it may: the admission every received
    // message passes (zpdispatch::refusal), with the sender the archive
    // names in place of the stream's: not black-listed, between the
    // conversation's parties as its body says, and the sender, room and type
    // rules, the burnt messages and what the dispatch would keep. The
    // last-chat merge and the history import ask it for every item. Writes
    // nothing.
    std::string archivedRefusal(const ArchivedMessage& archived);

    // ===== The store work of received messages (ZPXMPP+StoreWork.cpp) ======

    // The messages that one read of the stream hands over (and the elements
    // of one sync reply) are stored in one transaction, each message in a
    // savepoint of its own inside it. An id is acknowledged only once the
    // transaction that stored its message has committed: a message whose
    // writes fail is rolled back alone and left unacknowledged, and if the
    // store rolls the whole transaction back (a full disk, an I/O error), so
    // are the messages before it. Batches nest (a batch begun inside one
    // joins it). Without a batch, each message is a transaction of its own.
    void beginReceiveBatch();
    void endReceiveBatch();
    // Around the store work of one received message. `kept`: stored, or
    // deliberately not kept (then its id is acknowledged, once committed);
    // false: a write failed, its writes are undone and the id is not
    // acknowledged. An empty id acknowledges nothing. Units nest (an inner
    // one is a savepoint of the outer).
    void beginMessageWork();
    void endMessageWork(bool kept, const std::string& ackId);
    // The end of the store work of a message a sender rule refused: its
    // writes are undone (the user row of its sender among them) and its id
    // is acknowledged, once the work around it commits.
    void endRefusedMessageWork(const std::string& ackId);
    // A unit of store work for the life of the object, acknowledging
    // nothing: the writes of one sending action commit together.
    class StoreWorkScope {
    public:
        explicit StoreWorkScope(ZPXMPP& session) : session_(session) { session_.beginMessageWork(); }
        ~StoreWorkScope() { session_.endMessageWork(true, {}); }
        StoreWorkScope(const StoreWorkScope&) = delete;
        StoreWorkScope& operator=(const StoreWorkScope&) = delete;

    private:
        ZPXMPP& session_;
    };

    // ===== Message feed and sync entry points (ZPXMPP+Feed.cpp) =============

    // The message feed client, made on first use: host = backUrl() + ":8095",
    // with the access token of ZPServer; its message events go to
    // onEventSourceMessage() on the main loop.
    QVL_EventSource& eventSource();
    // The API address reduced to scheme and host (the port dropped).
    static std::string backUrl();
    // One feed event's data: "ok" and "fail" are ignored, a JSON object is
    // dispatched as a dictionary, anything else is read as an XML message
    // element (no entity expansion) and dispatched as a stanza.
    void onEventSourceMessage(const std::string& data);
    // The data of a successful "messages/sync" reply: each element (a JSON
    // text) is dispatched as a dictionary.
    void didReceiveSyncReply(const nlohmann::json& data);

    // ===== User database and black list (ZPXMPP+UserDb.cpp) ================

    // The one open connection to a user's database: the file named by the
    // upper-cased user id with ".db" in the documents folder. The held
    // connection is reused while the same user (compared upper-cased) asks
    // and it is still good; otherwise the file is opened (created when
    // missing) and the user's black list is loaded. nullptr when the file
    // cannot be opened or the id cannot name a file: a "/", "..", a control
    // character, or the empty id while someone is signed in (with nobody
    // signed in it opens the scratch file ".db" and loads no black list).
    std::shared_ptr<platform::Database> openUserDb(const std::string& userId);
    // Reloads the black list from the store.
    void getBlackList();
    // The text before the first "@", or the whole text.
    static std::string getUserId(const std::string& jid);
    // A user row for the message's sender (receiver) unless one exists.
    void saveFromUser(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void saveToUser(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // Deletes a read-and-burn message that has run out (the session observes
    // zpsession::kReadDelNotification with it from creation on); the notice
    // that stands for my message the friend has seen stays.
    void readDelete(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // True when the row was deleted.
    bool deleteMessageWithUserId(const std::string& conversationId, const std::string& messageId);
    std::shared_ptr<QV_ZPMessageObject> findMessageWithUserId(const std::string& conversationId,
                                                              const std::string& messageId);
    // The signed-in user's black list (user ids).
    std::vector<std::string> blackList;

    // ===== Text measuring and widget class operations (ZPXMPP+Text.cpp) =====
    // Class operations without any state; no session object is needed.
    // Sizes are in points; a font size picks the system font of that size.

    // The height the text needs laid out at that width with no height limit
    // (the largest single-precision height), not rounded; 0 for no text or
    // an empty one.
    static double getLabelHeightWithContent(const std::optional<std::string>& content, double labelWidth,
                                            int64_t labelFontSize);
    // The value as text: ZPTextOrJson (ZPJsonRead.h).
    static std::string getString(const nlohmann::json& value);
    // Today's date in the device's time zone, "yyyy-MM-dd".
    static std::string getCurrentDay();

    // ---- on labels, text fields and buttons (ZPXMPP+Text+UI.cpp, view
    // layer; core code never calls them)
    // Gives the first occurrence of the part in the label's text the colour
    // as its foreground, keeping the rest of the label's attributed text;
    // nothing for no label, a label without text, an empty part or a part
    // that does not occur.
    static void getAttributeTextWithLabel(const std::shared_ptr<platform::Label>& label,
                                          const std::string& textString, const platform::Color& color);
    // A label with that frame, text, text colour and system font size.
    static std::shared_ptr<platform::Label> createLabelWith(const std::string& text, const platform::Rect& frame,
                                                            const platform::Color& color, double fontSize);
    // A text field with that frame, placeholder, text colour and system font
    // size.
    static std::shared_ptr<platform::TextField> createTextFiledWith(const std::string& placeholder,
                                                                    const platform::Rect& frame,
                                                                    const platform::Color& color,
                                                                    double fontSize);
    // A button with that frame, the title and its colour for the normal
    // state and the system font of that size on the title.
    static std::shared_ptr<platform::Button> createButtonWithFrameColorFont(const std::string& title,
                                                                            const platform::Rect& frame,
                                                                            const platform::Color& color,
                                                                            double fontSize);
    // A button with that frame and the image for the normal state.
    static std::shared_ptr<platform::Button> createButtonWithFrame(const platform::Rect& frame,
                                                                   const std::shared_ptr<const platform::Image>& image);
    // Both of the above.
    static std::shared_ptr<platform::Button> createButtonWithFrameColorFontImage(
        const std::string& title, const platform::Rect& frame, const platform::Color& color, double fontSize,
        const std::shared_ptr<const platform::Image>& image);
    // The title left of the image, from the current bounds of the image view
    // and the title label.
    static void becomeButtonStyle(const std::shared_ptr<platform::Button>& button);
    // The image above the title, from the image view's frame and the title
    // label's bounds.
    static void getButtonStyle(const std::shared_ptr<platform::Button>& button);
    // ===== end of text measuring and widget class operations ================

private:
    ZPXMPP();

    // Per-concern state, each defined in its own file.
    struct Connection;
    struct Sending;
    struct Acknowledging;
    struct Receiving;
    struct Feed;
    struct StoreWork;
    void finishMessageWork(bool keepWrites, bool acknowledge, const std::string& ackId);
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Sending> sending_;
    std::shared_ptr<Acknowledging> acknowledging_;
    std::shared_ptr<Receiving> receiving_;
    std::shared_ptr<Feed> feed_;
    std::shared_ptr<StoreWork> storeWork_;
    // Each file's set-up and tear-down of its own state.
    void setUpConnection();
    void tearDownConnection();
    void setUpSending();
    void tearDownSending();
    // A pooled message's delivery (unless it was delivered already): the
    // friend-request bookkeeping, the summary, isSend 1 and the two
    // announcements; then it leaves the pool.
    void settleDelivered(const std::shared_ptr<QV_ZPMessageObject>& m, const std::string& id);
    void setUpAcknowledging();
    void tearDownAcknowledging();
    void setUpReceiving();
    void tearDownReceiving();

    bool isReconnect_ = true;
    std::shared_ptr<platform::Database> db_;
    std::string dbUser_; // upper-cased
    double lastNewMsgTime_ = 0;
};
