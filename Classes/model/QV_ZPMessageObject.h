#pragma once

#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ResultSet;
} // namespace platform

// The one record of a chat message in the whole system. The same record is
// the JSON body of every XMPP chat and group-chat message (toDictionary() to
// send, fromDictionary() / fromBodyText() on receipt), the row of a
// conversation's message table (fromRs() reads one back) and the model of a
// bubble on the chat screen.
//
// Records travel as std::shared_ptr<QV_ZPMessageObject>, so that every holder
// sees one change. Main thread only (sharedInstance() may be called from any
// thread).
//
// Fields are public and named as they travel. An unset ("absent") field is
// an empty std::optional. Texts are UTF-8; times are seconds since 1970 with
// fraction. Number fields hold numbers only: a reader that meets a value of
// the wrong kind, out of range, or a text that is not a number leaves the
// field unset and logs the key (never the value).
//
// Two fields have setters with rules: fileName (setFileName(), which also
// sets fileSize; read it with fileName()) and timeSend (setTimeSend(), which
// marks a new local time as not yet corrected by the server clock offset).
class QV_ZPMessageObject : public std::enable_shared_from_this<QV_ZPMessageObject> {
public:
    // ---- message type numbers ---------------------------------------------------
    // One integer space for every feature; the numbers travel in bodies and
    // sit in the message and conversation tables. This is the only place a
    // number is written: everything else names it. What each type is and
    // how it is handled is its row in ZPMessageTypes.h; a number not listed
    // here gets the row of its range (zpmsgtype::rowOf()).
    enum : int {
        kTypeNone = 0,
        kTypeText = 1,
        kTypeImage = 2,
        kTypeVoice = 3,
        kTypeLocation = 4,
        kTypeGif = 5,
        kTypeVideo = 6,
        kTypeAudio = 7,
        kTypeCard = 8,
        kTypeFile = 9,
        kTypeTip = 10,
        // Kinds this client knows only as drawn like tips (isPinbaMsg()).
        kTypePinba11 = 11,
        kTypePinba12 = 12,
        kTypePinba13 = 13,
        kTypePinba14 = 14,
        kTypePinba16 = 16,
        kTypePinba17 = 17,
        kTypePinba19 = 19,
        kTypePinba20 = 20,
        kTypePinba21 = 21,
        kTypeReadReceipt = 26,
        kTypeExclusiveRedPacket = 27,
        kTypeRedPacket = 28,
        kTypeTransfer = 29,
        kTypePinba31 = 31,
        kTypeGraphic = 80,
        kTypeGraphic2 = 81,
        kTypeLink = 82,
        kTypeRedPacketTaken = 83,
        kTypeShake = 84,
        kTypeChatRecord = 85,
        kTypeRedPacketExpired = 86,
        kTypeShareLink = 87,
        kTypeTransferReceived = 88,
        kTypeTransferRefunded = 89,
        kTypePaymentCodePaid = 90,
        kTypePaymentCodeReceived = 91,
        kTypePaymentCodePaid2 = 92,
        kTypePaymentCodeReceived2 = 93,
        kTypeReply = 94,
        kTypeScreenshot = 95,
        kTypeClearChatHistory = 96,
        kTypeRechargeNotice = 98,
        kTypeWebPayNotice = 99,
        kTypeChatLast = 99, // an unlisted number up to here is shown (isVisible())
        kTypeAudioCallInvite = 100,
        kTypeAudioCallReady = 101,
        kTypeAudioCallAccepted = 102,
        kTypeAudioCallCancelled = 103,
        kTypeAudioCallEnded = 104,
        kTypeVideoCallInvite = 110,
        kTypeVideoCallReady = 111,
        kTypeVideoCallAccepted = 112,
        kTypeVideoCallCancelled = 113,
        kTypeVideoCallEnded = 114,
        kTypeVideoMeetingInvite = 115,
        kTypeAudioMeetingInvite = 120,
        kTypeCallPing = 123,
        kTypeCallBusy = 124,
        kTypeDeviceOnline = 200,
        kTypeTyping = 201,
        kTypeRecall = 202,
        kTypeRecall2 = 203,
        kTypeBlogLike = 301,
        kTypeBlogComment = 302,
        kTypeBlogMention = 304,
        kTypeReadDelSetting = 365,
        kTypeGroupFileUpload = 401,
        kTypeGroupFileDelete = 402,
        kTypeGroupFileDownload = 403,
        kTypeFriendFirst = 500, // 500 to 599: the friend-request protocol
        kTypeFriendRequest = 500,
        kTypeFriendAccepted = 501,
        kTypeFriendReply = 502,
        kTypeFriendFollow = 503,
        kTypeFriendUnfollow = 504,
        kTypeFriendDelete = 505,
        kTypeFriendRecommend = 506, // a friend recommended to me
        kTypeFriendBlack = 507,
        kTypeFriendAddedDirectly = 508,
        kTypeFriendUnblack = 509,
        kTypeFriendFromContacts = 510,
        kTypeFriendContactRegistered = 511,
        kTypeFriendDeletedForMe = 512,  // objectId: the partner
        kTypeFriendBlackOfDevice = 513,   // objectId: {from, to}
        kTypeFriendUnblackOfDevice = 514, // objectId: {from, to}
        kTypeFriendDeleteOfDevice = 515,  // objectId: {from, to}
        kTypeFriendBanned = 516,
        kTypeFriendLast = 599,
        kTypeRoomFirst = 900, // 900 to 999: group-room control
        kTypeRoomNickname = 901,
        kTypeRoomName = 902,
        kTypeRoomDissolved = 903,
        kTypeRoomMemberLeft = 904,
        kTypeRoomNotice = 905,
        kTypeRoomMute = 906,
        kTypeRoomMemberJoined = 907,
        kTypeLiveBarrage = 910,
        kTypeLiveGift = 911,
        kTypeLiveLike = 912,
        kTypeRoomAdmin = 913,
        kTypeLiveEnter = 914,
        kTypeRoomReadMode = 915,
        kTypeRoomJoinVerify = 916,
        kTypeRoomPrivate = 917,
        kTypeRoomShowMember = 918,
        kTypeRoomAllowSendCard = 919,
        kTypeRoomMuteAll = 920,
        kTypeRoomAllowInvite = 921,
        kTypeRoomAllowUpload = 922,
        kTypeRoomAllowConference = 923,
        kTypeRoomAllowSpeakCourse = 924,
        kTypeRoomNewOwner = 925,
        kTypeLiveClosed = 926,
        kTypeLiveLeft = 927,
        kTypeLiveMute = 928,
        kTypeLiveAdmin = 929,
        kTypeRoomInvisible = 930,
        kTypeRoomDisabled = 931,
        kTypeRoomMsgDelTime = 932,
        kTypeRoomFaceToFace = 933,
        kTypeRoomSignIn = 934,
        kTypeRoomHistoryCleared = 935,
        kTypeRoomLast = 999,
        kTypeMyProfileChanged = 1000,
        kTypeUserProfileChanged = 2000,
    };

    // ---- fields (in body and table order) ------------------------------------------
    // 32 lower-case hex digits when made here (setMsgId()); also the stanza id.
    std::optional<std::string> messageId;
    // The XMPP-level sender and receiver (localparts; my other devices carry
    // the device suffix). Set by the XMPP session.
    std::optional<std::string> fromId;
    std::optional<std::string> toId;
    // The message type (see above); unset reads as kTypeNone (typeValue()).
    std::optional<int> type = kTypeNone;
    std::optional<std::string> fromUserId;
    std::optional<std::string> fromUserName;
    // For a group message, the room JID.
    std::optional<std::string> toUserId;
    std::optional<std::string> toUserName;
    // Text, a file or image address, a notice text, or JSON text, by type. A
    // JSON object or array received here is held as its JSON text.
    std::optional<std::string> content;
    // (fileName: see fileName() / setFileName() below.)
    // Always text: a room JID, a mention list, JSON text of a quoted message.
    // A JSON object or array received here is held as its JSON text.
    std::optional<std::string> objectId;
    // Bytes, or a state for payment types (1, 2). Never negative.
    std::optional<std::int64_t> fileSize;
    // Seconds (voice, video, calls). Never negative.
    std::optional<double> timeLen;
    // Coordinates, or an image's width and height.
    std::optional<double> location_x;
    std::optional<double> location_y;
    // Read-and-burn (0 or 1; a boolean in a body reads as 0 or 1).
    std::optional<int> isReadDel;
    // The body's content is enciphered (0 or 1).
    std::optional<int> isEncrypt;
    // The send time. A new local time goes in through setTimeSend().
    std::optional<double> timeSend;
    // Deleted everywhere after this time; unset or 0 = never.
    std::optional<double> deleteTime;
    // The row number in the message table (read back only).
    std::optional<std::int64_t> messageNo;
    // Delivery of a message of mine: 0 sending, 1 delivered, -2 failed.
    std::optional<int> isSend = 1;
    std::optional<int> isRead = 1;
    // Media of a received message: 1 downloaded, -2 not downloaded or failed.
    std::optional<int> isReceive = 1;
    std::optional<int> isUpload = 1;
    std::optional<double> timeReceive;
    // A small payload (a thumbnail); Base64 in bodies and in the table.
    std::optional<std::vector<std::uint8_t>> fileData;
    // In a group: how many members have read my message.
    std::optional<std::int64_t> readPersons;
    std::optional<double> readTime;
    // Cached bubble height in points as text; "0" = not measured yet.
    std::optional<std::string> chatMsgHeight;
    // A call record's (103, 104, 113, 114) caller: the user id of whoever
    // placed the call. Kept in the table, never in a body.
    std::optional<std::string> callerId;
    bool isNotUpdateHeight = false;
    // A group message; read with getIsGroup().
    bool isGroup = false;
    bool isShowTime = false;
    // Arrived as offline history.
    bool isDelay = false;
    std::optional<double> imageWidth;
    std::optional<double> imageHeight;
    // The body that the last toDictionary() built (rebuilt from scratch on
    // every call), or what was set here; fromDictionary() without argument
    // reads it. A copy of the record gets its own copy.
    nlohmann::json dictionary = nlohmann::json::object();
    double progress = 0;
    int index = 0;
    // Sends left before the session gives up.
    int sendCount = 0;
    // Storing the message updates the conversation's summary row.
    bool updateLastContent = true;
    bool showRead = false;
    std::optional<std::string> other;
    // Override of getIsMySend(): 1 never, 2 always.
    int changeMySend = 0;
    bool isRepeat = false;
    bool isMultipleRelay = false;
    bool isShowWait = false;
    bool isShowRemind = false;
    std::optional<std::int64_t> remindType;
    // timeSend already includes the server clock offset. Never in a body.
    // Set by applyServerTimeDifference(), by every reader (a body's or a
    // row's send time is a corrected one) and cleared by setTimeSend().
    bool isTimeSendCorrected = false;

    // ---- life --------------------------------------------------------------------
    QV_ZPMessageObject();
    QV_ZPMessageObject(const QV_ZPMessageObject&) = default;
    QV_ZPMessageObject& operator=(const QV_ZPMessageObject&) = default;
    virtual ~QV_ZPMessageObject();

    // The record the store's queries run on; carries no message. Made once.
    static std::shared_ptr<QV_ZPMessageObject> sharedInstance();
    // Gives the shared instance the values of a new record again.
    static void resetForTesting();

    // A new record with the message's own fields (ids, texts, numbers, times,
    // states, flags, sizes, sendCount, updateLastContent, showRead,
    // chatMsgHeight, the send-time mark) and a copy of the dictionary. other,
    // changeMySend, isRepeat, isMultipleRelay, isShowWait, isShowRemind,
    // remindType and isNotUpdateHeight are those of a new record.
    std::shared_ptr<QV_ZPMessageObject> copyWithZone() const;
    std::shared_ptr<QV_ZPMessageObject> copy() const { return copyWithZone(); }

    // ---- fields with rules ---------------------------------------------------------
    const std::optional<std::string>& fileName() const { return fileName_; }
    // Stores the name; unless it equals the one held: a red packet
    // (kTypeExclusiveRedPacket, kTypeRedPacket) gets fileSize 1; a message of mine gets the size of the file at that
    // path (0 when there is none); a received one keeps its fileSize.
    void setFileName(const std::optional<std::string>& value);
    // A new send time on this device's clock: not yet corrected.
    void setTimeSend(std::optional<double> value);
    // Adds the server clock offset (ZPServer timeDifference, milliseconds) to
    // timeSend once: nothing when timeSend is unset or already corrected.
    // The store's insert and the session's first send both call it. True
    // when it changed timeSend.
    bool applyServerTimeDifference();

    // ---- the body ------------------------------------------------------------------
    // Builds the body from the fields into `dictionary` and returns it. Keys
    // of unset fields are absent; "timeSend" and "deleteTime" are always
    // there (0 when unset). With isEncrypt, "content" holds the enciphered
    // text (the record's content stays plain). Texts that are not valid UTF-8
    // are repaired (U+FFFD), so the body can always be written as JSON.
    const nlohmann::json& toDictionary();
    // The body as JSON text (what the XMPP body carries).
    std::string toBodyText();
    // Fills the record from a received body. A body that is not an object
    // changes nothing and gives false (logged). Keys of the wrong type leave
    // their field unset (logged). The record then has isReceive 1, isSend 1,
    // isUpload 1.
    bool fromDictionary(const nlohmann::json& body);
    // From `dictionary`.
    bool fromDictionary();
    // Parses body text and fills the record; false (logged, record unchanged)
    // for text that is not a JSON object or is nested too deeply.
    bool fromBodyText(std::string_view text);
    // A one-to-one history entry ({"body", "message", optional "messageId"}):
    // the body, then the sender and receiver from the stanza's "from" and
    // "to" where the body gave none. False (logged) when "body" is missing
    // or does not parse; a stanza that does not parse leaves the ids as the
    // body gave them.
    bool fromXmlDict(const nlohmann::json& entry);
    // A group history entry: the body only.
    bool fromGroupXmlDict(const nlohmann::json& entry);
    // What a history entry says about its message beyond the body's
    // fields: the body as it came (JSON text, empty when it has none), the
    // id the server names it by ("messageId", empty when absent) and the
    // local parts of its stanza's "from" and "to" (empty when the stanza
    // names none or does not parse).
    struct HistoryEnvelope {
        std::string bodyText;
        std::string serverId;
        std::string from;
        std::string to;
    };
    static HistoryEnvelope historyEnvelope(const nlohmann::json& entry);
    // Fills the record from the current row of a query on a message table.
    void fromRs(const platform::ResultSet& rs);

    // The content key: MD5 hex of the whole seconds of timeSend followed by
    // messageId.
    std::string contentKey() const;
    static std::string contentKeyFor(const std::optional<double>& timeSend,
                                     const std::optional<std::string>& messageId);

    // ---- type rules ----------------------------------------------------------------
    // The type as an integer (unset: kTypeNone).
    int typeValue() const { return type.value_or(kTypeNone); }
    // The next four read the type's row (ZPMessageTypes.h).
    // Whether the message gets a bubble (or a tip line).
    bool isVisible() const;
    // A room command, which passes the room gate: kTypeRoomFirst to
    // kTypeRoomLast, and kTypeRecall.
    bool isRoomControlMsg() const;
    // The friend-request protocol: kTypeFriendFirst to kTypeFriendLast.
    bool isAddFriendMsg() const;
    // The kinds drawn like tips (kTypePinba11 ...).
    bool isPinbaMsg() const;
    bool getIsGroup() const { return isGroup; }
    // changeMySend 1: no; 2: yes; otherwise fromUserId equals my user id
    // (never when nobody is signed in).
    bool getIsMySend() const;
    // A call record stands on the side of whoever placed the call: whether
    // that was me. Its callerId decides; without one, a cancel (103, 113
    // with timeLen below 1) is the caller's and a refusal (timeLen 1 or
    // more) the callee's; anything else follows getIsMySend(), as does every
    // record while changeMySend is set.
    bool callPlacedByMe() const;
    // The one-to-one call under way with `peerId`: who placed it and when
    // (seconds since 1970 by the corrected clock). Call records stored with
    // that peer take the caller from it, and a refusal sent
    // kUnansweredSeconds or more after the start counts as unanswered.
    static void noteCallStarted(const std::string& peerId, const std::string& callerId, double startTime);
    static void clearCallsForTesting();
    static constexpr double kUnansweredSeconds = 31;
    // A new message id: a random UUID's 32 hex digits in lower case.
    void setMsgId();
    // Seconds the session waits for a delivery receipt before resending.
    int getMaxWaitTime() const { return 20; }
    // Whether this group message mentions me: a text whose objectId is the
    // room JID mentions everyone; otherwise my id must be one of the ids in
    // objectId (whole ids; separated by spaces or commas).
    bool isAtMe() const;
    // For a group-control message, posts it as a room event
    // (QV_ZPRoomRemind); nothing for other types.
    void doReceiveRoomRemind() const;

    // My user id (`userId` of ZPServer's `myself`); empty when nobody is
    // signed in.
    static std::string myUserId();

    // ---- storing
    // Each conversation's messages live in the table "msg_" + its peer id
    // (getTableName()) of the signed-in user's database. Table names are
    // quoted identifiers; an empty peer id or one holding a NUL names no
    // table and every operation on it fails. Values are always bound.
    // Without a signed-in user every operation answers false or nothing and
    // touches no database.
    //
    // The peer id: "10001" for a friend request (isAddFriendMsg()); the
    // room JID (toUserId) for a group message; otherwise fromUserId when
    // toUserId is my user id, else toUserId, else fromId.
    std::string getTableName() const;
    // "msg_" + peer id as a quoted SQL identifier; empty for a peer id that
    // names no table.
    static std::string quotedMsgTableName(const std::string& peerId);
    // The peer's table in my database: created when missing (`create`), or
    // only found; an older table gains the columns it lacks and the indexes
    // of the store's lookups. False without a user, a valid id or the table.
    static bool checkMsgTableCreated(const std::string& peerId, bool create);

    // Stores the message after the type rules and text conversions of its
    // type's row (`keep`, ZPMessageTypes.h), changing the record in place:
    // for a message of mine the conversation's expiry (deleteTime), a new id
    // when it has none; received payment and screenshot notices become tips
    // (Keep::TipOnReceipt); room commands pass the room gate and become tips
    // or are dropped (Keep::RoomGate); call texts are rewritten. Types not
    // kept (Keep::NotKept: the hidden ones other than read receipts and
    // friend requests) are refused (the database is still copied for the
    // extensions). `roomJid`, or a group
    // record, stores in the room's table. False: refused, a repeat of a
    // stored message id, a tip without text, or the statement failed.
    // The server clock offset is added to the send time of a message of mine
    // (applyServerTimeDifference()) only when the row is written.
    bool insert(const std::optional<std::string>& roomJid = std::nullopt);
    // Marks the record as a group message and stores it in the room's table
    // (`roomJid`; the record's peer id when absent or empty).
    bool doInsertRoomMsg(const std::optional<std::string>& roomJid);
    // Stores the record in `userId`'s database, table of peer `tableName`:
    // refused when that table already holds its message id, or, for a group
    // read receipt, that member's receipt for the same message.
    bool doInsertMsg(const std::string& userId, const std::string& tableName);
    // Writes the message into its conversation's row of "friend": preview,
    // type, send time and download time, and the unread count changed by `n`
    // (1, -1 or 0; never below 0; unchanged for a message of mine and for
    // the conversation open on screen). Nothing for hidden messages other
    // than friend requests, when updateLastContent is false, for a tip
    // without text, or when the row does not exist.
    void updateLastSend(int n);

    // Updates of this message's row (matched by its messageId in its own
    // table unless said otherwise); each sets the fields on the record first
    // and answers whether the statement ran.
    // isSend = s, timeReceive = now.
    bool updateIsSend(int s);
    // isReceive = r and the record's fileName.
    bool updateIsReceive(int r);
    // isUpload = u and the record's content; false, nothing written, when
    // isSend is unset.
    bool updateIsUpload(bool u);
    // The row of message id `msgId`: isSend 1, isRead 1, readTime `readTime`
    // (now when none); the record gets the same.
    bool updateIsRead(std::optional<double> readTime, const std::string& msgId);
    // For a read receipt (kTypeReadReceipt): in a group counts the reader on the read
    // message (updateReadPersons), otherwise marks the read message read at
    // the receipt's send time. False for other types.
    bool updateIsReadWithContent();
    // The row of message id `msgId`: fileSize from the record, isRead 1.
    bool updateReceivedYourTransferState(const std::string& msgId);
    // content and type; then the database is copied for the extensions.
    bool update();
    bool updateFileName();
    // fileName, in the table of the room named by "roomJid" of the JSON
    // object in objectId (join requests, kTypeRoomJoinVerify).
    bool updateNeedVerifyFileName();
    // chatMsgHeight, for the row whose messageId and type both match; a
    // height of that row still queued (queueChatMsgHeight) is dropped.
    bool updateChatMsgHeight();
    // chatMsgHeight as updateChatMsgHeight writes it, but later and together
    // with the other heights queued meanwhile, in one transaction
    // (+Heights.cpp): kChatMsgHeightWriteDelay after the first one queued
    // on the main run loop, at once when kMaxQueuedChatMsgHeights are
    // queued, or when a caller writes them (the chat screen as it closes).
    // A later height of the same row replaces the queued one. Written into
    // the database of the user signed in when it was queued, while that
    // database is open. Heights are a cache: one not written (the app ends
    // first) is measured again when the row is next shown.
    void queueChatMsgHeight();
    static constexpr double kChatMsgHeightWriteDelay = 1;
    static constexpr std::size_t kMaxQueuedChatMsgHeights = 500;
    // Writes the queued heights now; false when a write failed.
    static bool writeQueuedChatMsgHeights();
    static std::size_t queuedChatMsgHeightCount();
    bool updateIsShowTime();
    // In the table of the room objectId: fromUserName = content for every
    // row of fromUserId (a member's new name in the room).
    bool updateFromUserName();
    // chatMsgHeight "0" in every message table of my database; true when a
    // user is signed in.
    bool updateAllChatMsgHeight();

    // Deletes this message's row; then the database is copied for the
    // extensions. (`delete` is a keyword.)
    bool deleteRow();
    // Deletes this read-once message's row because its time is up (or it
    // was read on another client): nothing of it stays readable; see
    // msgshared::burn. False without an id or a table.
    bool deleteBurnt();
    // Whether the message with that id burnt in the peer's conversation
    // (by its own id, or by the id the server named it by).
    static bool wasBurnt(const std::string& peerId, const std::string& messageId);
    // A stored read-once message of someone else's that the server names by
    // another id than its own (its stanza's id): that id is kept with it,
    // so that its burn counts it as burnt too. True when there is nothing
    // to keep or it was kept.
    bool rememberServerId(const std::string& serverId);
    // Deletes every row of this message's table; the table stays.
    bool deleteAll();
    // Clears every conversation of the signed-in user except those of
    // `keptPeerIds`, in one transaction: every message table's rows go (the
    // tables stay), and each conversation row that showed something (a
    // preview, an unread count, or a message table) gets its summary
    // cleared as reset() clears it. Then the extensions' copy follows.
    // False, nothing changed, when the store cannot do all of it.
    static bool deleteAllChatRecordsExcept(const std::vector<std::string>& keptPeerIds);
    // The stored file names of the media messages still waiting to be
    // uploaded (isUpload 0) or sent (isSend 0 or -2, which a resend takes
    // up again), over every conversation; empty names left out.
    static std::vector<std::string> fetchPendingMediaFileNames();
    // Deletes from the peer's table every row whose deleteTime is above 0
    // and before now. `chatRecordTimeOut` is not used.
    bool deleteTimeOutMsg(const std::string& peerId, const std::optional<std::string>& chatRecordTimeOut);
    // Deletes the peer's messages in both directions, then empties the
    // preview of its "friend" row and sets its clearChatTime to
    // `clearChatTime` / 1000 (the clear time arrives in milliseconds). True
    // when both succeeded (a peer without a table has nothing to delete).
    bool clearMessageWithUser(const std::string& peerId, double clearChatTime);
    // The clearChatTime of the peer's "friend" row in my database; 0 (1970)
    // when the row or the value is missing or is no time.
    double clearChatDateWithUserId(const std::string& peerId);

    // Whether this message's table holds its messageId.
    bool haveTheMessage();
    // The message of that id in this record's table / in the peer's table.
    std::shared_ptr<QV_ZPMessageObject> getMsgWithMsgId(const std::string& msgId);
    std::shared_ptr<QV_ZPMessageObject> getMsgWithMsgIdToUserId(const std::string& msgId, const std::string& peerId);
    // My own transfer message (kTypeTransfer, sent by me) of transfer `transferId`
    // in the conversation with `peerId`; nullptr when that conversation holds none.
    static std::shared_ptr<QV_ZPMessageObject> getMyTransferTo(const std::string& peerId,
                                                               const std::string& transferId);
    // The same for the session, in a conversation's existing table only (none
    // is made); nullptr without a signed-in user, table or row.
    static std::shared_ptr<QV_ZPMessageObject> findInConversation(const std::string& conversationId,
                                                                  const std::string& messageId);
    // Deletes the message of that id from a conversation's existing table;
    // true only when a row went.
    static bool deleteFromConversation(const std::string& conversationId, const std::string& messageId);
    // The row's isRead as a boolean; false without a row.
    bool queryIsRead();

    // The stored password red packets of the peer's table: kTypeRedPacket
    // rows whose fileName (the packet's kind) is 3, in table order; empty
    // without a user, a valid id, the table or a packet. Read through the
    // table's index of red packets, never the whole table.
    static std::vector<std::shared_ptr<QV_ZPMessageObject>> fetchPasswordRedPackets(const std::string& peerId);
    // The kind (fileName) of a password red packet.
    static constexpr std::int64_t kPasswordRedPacketKind = 3;
    // fileSize 2 (opened) for the peer's rows whose objectId is `packetId`;
    // false without a packet id, a user, a valid id or the table, or when
    // the statement failed.
    static bool markRedPacketOpened(const std::string& peerId, const std::string& packetId);

    // A group-file message (kTypeGroupFileUpload, kTypeGroupFileDelete,
    // kTypeGroupFileDownload) becomes a tip in the room objectId, is stored
    // (the room's unread count goes up) or marked isRepeat when already
    // stored, and is announced. A message without a tip text is neither
    // stored nor announced.
    void doGroupFileMsg();

    // ---- queries and change notices
    // Lists of one conversation (peer id p, its table). A message counts
    // only when it was sent after the conversation's clear time
    // (clearChatDateWithUserId). Queries marked "burn" delete, while they
    // read, every received read-and-burn text whose countdown has run out
    // (10 seconds per measured line after it was opened) and leave it out.
    // Without a signed-in user every list is nullopt and every count 0.
    using MessageList = std::optional<std::vector<std::shared_ptr<QV_ZPMessageObject>>>;
    using RecentChatList = std::optional<std::vector<std::shared_ptr<class QV_ZPMsgAndUserObject>>>;

    // A page of the chat: messages of either direction, no read receipts,
    // sent at or after `startTime`; newest first, `count` of them after the
    // first `offset` (what the screen already shows), returned oldest first,
    // each with its bubble height in chatMsgHeight. nullopt when nothing is
    // left. Burn.
    MessageList fetchMessageListWithUser(const std::string& peerId, std::int64_t offset, std::int64_t count,
                                         double startTime);
    // Where a page of the chat ends: the send time and row number of its
    // oldest row. The chat is ordered newest first by (timeSend,
    // messageNo), so the next older page starts right after this key
    // whatever came or went above it since.
    struct PageKey {
        double timeSend = 0;
        std::int64_t messageNo = 0;
        // The key of a record read from its table; none for one that was
        // not (no row number) or has no send time.
        static std::optional<PageKey> of(const QV_ZPMessageObject& row);
    };
    // The same page taken by key: the `count` messages that follow `after`
    // in the chat's order (the newest ones without a key), returned oldest
    // first with their bubble heights; nullopt when nothing is left. Served
    // by the table's timeSend index however deep the page lies. Burn.
    MessageList fetchMessagePageWithUser(const std::string& peerId, const std::optional<PageKey>& after,
                                         std::int64_t count, double startTime);
    // The newest message that is neither a tip nor a read receipt, as a list
    // of at most one. Burn.
    MessageList fetchLatestMessageWithUser(const std::string& peerId);
    // Every message but read receipts, oldest first; nullopt when none. Burn.
    MessageList fetchAllMessageListWithUser(const std::string& peerId);
    // Messages of the given types, newest first; an empty list when none.
    // Burn.
    MessageList fetchAllMessageListWithUserWithTypes(const std::string& peerId, const std::vector<int>& types);
    // Images (kTypeImage), oldest first; nullopt when none.
    MessageList fetchImageMessageListWithUser(const std::string& peerId);
    // Texts (kTypeText) whose content contains `text` (SQL LIKE: ASCII letters match
    // either case, "%" and "_" are wildcards), newest first; empty when none.
    MessageList fetchSearchMessageWithUserId(const std::string& peerId, const std::string& text);
    // Read-and-burn messages not sent by me, newest first; empty when none.
    MessageList fetchDelMessageWithUserId(const std::string& peerId);
    // This message's position (from 1) in the chat: the messages of the
    // peer's table sent after the clear time and not after this one's send
    // time, read receipts aside; 0 when none.
    std::int64_t getLineNumWithUserId(const std::string& peerId);
    // The bubble height of the message in points (ZPChatCellHeights).
    double getMsgChatHeight(QV_ZPMessageObject& msg);
    // The recent conversations from "friend": pinned ones first, each group
    // newest first; never the new-friends entry "10001". nullopt when none.
    RecentChatList fetchRecentChat();
    // Whether the conversation of that user or room is one of those
    // fetchRecentChat() returns.
    static bool isRecentChat(const std::string& userId);
    // The unread count of this message's conversation to 0.
    bool QV_updateNewMsgsTo0();

    // Announces a new message: kNewMsgNotification with the record at
    // once, and kAllMsgNotification once a stream of messages has paused:
    // 0.7 s after the last of them (ZPXMPP::notifyNewMsg, on the main run
    // loop; each new message puts the pending call off). Nothing for type 0.
    void notifyNewMsg();
    // kReceiptNotification, kSendTimeOutNotification and
    // kMyLastSendNotification with the record.
    void notifyReceipt();
    void notifyTimeout();
    void notifyMyLastSend();

    static constexpr auto kNewMsgNotification = zpstore::kNewMsgNotification;
    static constexpr auto kAllMsgNotification = zpsession::kAllMsgNotification;
    static constexpr auto kReceiptNotification = zpstore::kReceiptNotification;
    static constexpr auto kSendTimeOutNotification = zpstore::kSendTimeOutNotification;
    static constexpr auto kMyLastSendNotification = zpstore::kMyLastSendNotification;

    // ---- preview and notice texts
    // Interface texts come from QV_ZPConstant in the current language and
    // are joined with names and values in a fixed order; a translated text
    // is never a format: only its "%@" (or "%1$@") places take a name.
    //
    // The short label of the message (the quoted message of a reply).
    std::string getTypeName() const;
    // The text a notice (type 10) shows: its content, or for a notice the
    // room sent as a JSON object (a strong reminder's "noticeType") that
    // object's "text". Other types: the content.
    std::string tipText() const;
    // The one-line preview of the message: the conversation row, lists,
    // quick reply. In a group (tips aside) it starts with the sender's name
    // as I know it and ":".
    std::string getLastContent() const;
    // The preview of one item of the server's last-chat list (keys "type",
    // "content", "from", "fromUserName", "to", "toUserName"); the item's
    // "content" for types without a text of their own.
    static std::string getLastListContent(const nlohmann::json& item);
    // Turns a received room command (isRoomControlMsg()) into a tip of the
    // room, with its side effects (kTypeRoomNickname renames the sender in
    // the room, kTypeRoomNewOwner and kTypeRoomSignIn post their notices). False: store nothing - the
    // message has no notice text, it concerns no room, it is a removal of
    // someone else that only the owner and administrators see and I am
    // neither (the record then has type 0), or the room already holds it.
    bool doNewRemindMsg();
    // The same conversion for a message of the server's history: with a
    // notice text, `m` becomes a tip holding it; otherwise `m` is unchanged.
    static void setRemindMsg(QV_ZPMessageObject& m);
    // The text of a room notice: the "text" of the JSON object in `content`
    // (empty when it has none), the content itself when that is no JSON
    // object, empty without content.
    static std::string getContentMsg(const QV_ZPMessageObject& m);
    // Writes the texts of call messages (kTypeAudioCallInvite to
    // kTypeAudioMeetingInvite) into `content`.
    void changeVideoChatContent();
    // Stores and announces a tip in the chat of `userId` (a user id, or a
    // room JID of 16 characters or more) after a relation or room-blocking
    // change; -1, 0, 1 and 2 have a text, any other status stores nothing.
    static void msgWithFriendStatus(const std::string& userId, int status);
    // The tip of a group-file message: the sender, what was done, ":" and
    // the file's name; nullopt for other types.
    std::optional<std::string> getGroupFileMsgText() const;

    // ---- read receipts and history
    // A read receipt (kTypeReadReceipt) carries the id of the message that was read
    // as its content. In a group the stored receipts are the message's
    // read list.
    //
    // The sender as the XMPP session verified it (the stanza's sender, with
    // the device suffix of my other clients); unset until the session sets
    // it. Never in a body or a row.
    std::optional<std::string> verifiedSender;
    // verifiedSender, else fromId.
    const std::optional<std::string>& verifiedSenderOrFromId() const {
        return verifiedSender ? verifiedSender : fromId;
    }
    // On a received message that is drawn or opened: stores a receipt in
    // the author's (or the room's) table and hands it to the session.
    // Nothing for a message of mine, one already read, a hidden one, one not
    // delivered, or a group message whose room has receipts off, and none
    // while the session still holds my receipt for it unacknowledged (one
    // that failed may be sent again). The message itself changes only when
    // it has no id yet (it gets one).
    void QV_sendAlreadyRead_QVMsg();
    // On a group receipt: one more reader of the message `msgId` in the
    // room's table (isSend 1; isRead 1 too when the receipt is mine, which
    // then also becomes read and sent). True when the statement ran, also
    // when no row has the id.
    bool updateReadPersons(const std::optional<std::string>& msgId);
    // Read-list entries: userId, userNickname and timeSend set.
    using ReadList = std::vector<std::shared_ptr<class QV_ZPUserObject>>;
    // On a group message of mine: who read it, from the room's stored
    // receipts, in the order they were stored; empty when none; nullopt
    // when nobody is signed in.
    std::optional<ReadList> fetchReadList();
    // On the shared instance: stores a page of the server's history of one
    // conversation (`items`: the history entries of the reply; `userId`:
    // the peer's user id, or the room JID when it has 16 characters or
    // more). Each message is stored once; the conversation row is not
    // touched. Messages of others count as read; mine keep the item's
    // "isRead". Mine keep their archived send time and the body's
    // "deleteTime" when above 0; otherwise their expiry counts from the
    // send time. Entries that do not parse or have no message id are
    // skipped (logged).
    void getHistory(const nlohmann::json& items, const std::string& userId);
    // Whether a conversation id names a room (a JID of 16 characters or
    // more) rather than a user, as the history import tells them apart.
    static bool isRoomConversation(const std::string& id);

private:
    std::optional<std::string> fileName_;
};
