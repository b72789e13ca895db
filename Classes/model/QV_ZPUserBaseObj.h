#pragma once

#include "QV_ZPUserBaseObj+Values.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// One row of the signed-in user's table "friend": a conversation partner (a
// contact, a group room, one of my own other devices, a fixed system row)
// with the summary of the conversation. The record owns the table: it
// creates and migrates it and writes and reads its rows. "newFriend" (the
// friend requests) has the same columns; a record addresses the table named
// by `tableName`.
//
// Fields are optional: an unset field is stored as NULL and has no entry in
// the record's dictionary. Text fields are std::optional<std::string>, except
// `userId` and `userNickname`, where the empty text stands for unset. Number
// fields are ZPRowNumber: unset or an integer. A value received as a text
// that holds an integer ("1") is held as that integer, as the column's
// integer affinity would store it; a text that holds none is left unset,
// with a log line. `talkTime` is kept the same way although its column is
// VARCHAR: the column holds the integer's decimal text, as it always did.
// The role list is a ZPRoleList: JSON, or the column's text until asked. Dates are seconds since 1970.
//
// All operations run on the main thread against the connection that the XMPP
// session holds for the signed-in user (ZPXMPP::openUserDb with my user id).
// Without a signed-in user or an open database, writes report false and
// reads find nothing.
class QV_ZPUserBaseObj : public std::enable_shared_from_this<QV_ZPUserBaseObj> {
public:
    QV_ZPUserBaseObj();
    QV_ZPUserBaseObj(const QV_ZPUserBaseObj&) = default;
    QV_ZPUserBaseObj& operator=(const QV_ZPUserBaseObj&) = default;
    virtual ~QV_ZPUserBaseObj();

    // ---- columns ------------------------------------------------------------
    std::string userId;
    std::string userNickname;
    std::optional<std::string> remarkName;
    std::optional<std::string> describe;
    // The role list; the column holds its JSON text, which a record read
    // from a row parses only when asked (role.json()).
    ZPRoleList role;
    std::optional<std::string> createUserId;
    std::optional<std::string> userDescription;
    std::optional<std::string> userHead;
    ZPRowNumber roomFlag;
    ZPRowNumber category;
    std::optional<std::string> content;
    ZPRowNumber type;
    std::optional<double> timeSend;
    std::optional<double> downloadTime;
    std::optional<double> timeCreate;
    // Column "newMsgs": the unread count.
    ZPRowNumber msgsNew;
    // The relation (zpfriend::Relation) and the server's user type
    // (zpfriend::kPublicAccountType), ZPFriendRelation.h.
    ZPRowNumber status;
    ZPRowNumber userType;
    ZPRowNumber companyId;
    ZPRowNumber isMySend;
    std::optional<std::string> roomId;
    ZPRowNumber showRead;
    ZPRowNumber showMember;
    ZPRowNumber allowSendCard;
    ZPRowNumber allowInviteFriend;
    ZPRowNumber allowUploadFile;
    ZPRowNumber allowConference;
    ZPRowNumber allowSpeakCourse;
    std::optional<std::string> lastInput;
    std::optional<double> topTime;
    ZPRowNumber groupStatus;
    ZPRowNumber isOnLine;
    ZPRowNumber isOpenReadDel;
    ZPRowNumber isGroupSignIn;
    ZPRowNumber isSendRecipt;
    ZPRowNumber isDevice;
    std::optional<std::string> chatRecordTimeOut;
    ZPRowNumber offlineNoPushMsg;
    ZPRowNumber isAtMe;
    ZPRowNumber talkTime;
    std::optional<double> joinTime;
    std::optional<double> clearChatTime;

    // ---- in memory only ---------------------------------------------------------
    std::string tableName = "friend";
    // Set on records filled from a server user object or friend-list item:
    // such a record carries no conversation summary, so writing it over an
    // existing row keeps the row's preview, type, send time and unread count
    // where the record leaves them unset, and always keeps its download time.
    bool keepsStoredSummary = false;

    // ---- the table --------------------------------------------------------------
    // Creates the table named by `tableName` when missing and adds the
    // columns an older file lacks ("clearChatTime" and any later one), rows
    // kept. Returns whether the create statement succeeded.
    bool checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db);

    // A new row from the record; when a row with this id already exists (or
    // the insert fails otherwise) the row is rewritten by update(), which
    // must then change a row, else the call fails. Fills `timeCreate` and
    // `timeSend` with now when unset and sets `downloadTime` to 1970 (for a
    // record that keeps the stored summary, only the new row gets them).
    // Copies the database for the app's extensions.
    virtual bool insert();
    // Rewrites the row of `userId` from the record (every column except
    // createUserId, category, lastInput, topTime and clearChatTime) and copies
    // the database for the extensions. True when the statement ran.
    virtual bool update();
    bool haveTheUser();
    // Deletes the row unless the id is that of a fixed row (integer value
    // below 10100 and fewer than 16 characters); copies the database for the
    // extensions after a delete. (The row delete; `delete` is a C++ keyword.)
    virtual bool deleteRow();
    // Clears the conversation summary of `userId` in "friend" (whatever the
    // record's table): unread count 0, preview, type and send time NULL.
    bool reset();

    // Copies every field but lastInput, topTime and clearChatTime (and the
    // in-memory ones other than keepsStoredSummary).
    void loadFromObject(const QV_ZPUserBaseObj& other);
    // The number of columns of the table.
    static constexpr std::size_t kColumnCount = 42;
    // Where the table's columns sit in the rows of one statement (-1: not
    // selected): found when the first row is read through it, then kept
    // for the statement's other rows. For "SELECT *" on the table the
    // columns come in creation order.
    class RowColumns {
    private:
        friend class QV_ZPUserBaseObj;
        std::array<int, kColumnCount> index_{};
        bool found_ = false;
    };
    // Fills `target` from the current row of a query on this table; pass
    // one RowColumns for all the rows of a statement.
    static void userFromDataset(QV_ZPUserBaseObj& target, const platform::ResultSet& rs, RowColumns& columns);
    // The same for a single row.
    static void userFromDataset(QV_ZPUserBaseObj& target, const platform::ResultSet& rs);
    // Fills `target` from a dictionary keyed by column names; nothing when
    // the dictionary has no "userId".
    static void userFromDictionaryDict(QV_ZPUserBaseObj& target, const nlohmann::json& dict);
    // The set fields, keyed by column names ("newMsgs" for msgsNew).
    virtual nlohmann::json toDictionary() const;

    // Notifications with this record as their object (see notificationObject()).
    void notifyDelFriend();
    void notifyNewFriend();
    void notifyDelRoom();

    static constexpr auto kDeleteUserNotification = zpstore::kDeleteUserNotification;
    static constexpr auto kNewFriendNotification = zpstore::kNewFriendNotification;
    static constexpr auto kDeleteRoomNotification = zpstore::kDeleteRoomNotification;

    // Sends a chat message of `type` with `content` from me to this row's
    // user through the XMPP session (the row's head image address goes as
    // its fileName); answers the new message's id.
    std::string doSendMsg(int type, const std::string& content);

    // ---- shared by the record classes -----------------------------------------
    // The signed-in user's id (my user id).
    static std::string myUserId();
    // The connection to the signed-in user's database; null when nobody is
    // signed in or the file cannot be opened.
    static std::shared_ptr<platform::Database> myDatabase();
    // The same with the table "friend" ensured, whatever table a record
    // addresses; null when either fails.
    static std::shared_ptr<platform::Database> friendTableDatabase();
    // Asks the app delegate to copy my database for the extensions.
    static void copyDatabaseForExtensions();
    // The integer value of an id text ("10100abc" -> 10100, "abc" -> 0).
    static std::int64_t integerValueOfId(std::string_view userId);
    // The column names in creation order.
    static const std::vector<std::string_view>& columnNames();

    // The room columns of this record's table's row with that user id, read
    // as a whole row reads them; nullopt without such a row.
    struct RoomColumns {
        ZPRowNumber roomFlag;
        std::optional<std::string> roomId;
    };
    std::optional<RoomColumns> roomColumnsOf(const std::string& userId);

protected:
    // What a notification carries as its object: this record (a copy when
    // no shared_ptr holds it), of its own class.
    virtual std::shared_ptr<QV_ZPUserBaseObj> notificationObject();
    // My database with this record's table ensured, or null.
    std::shared_ptr<platform::Database> tableDatabase();
    // The record's table name as a quoted identifier; empty when the name
    // cannot name a table (empty, or holding a NUL).
    std::string quotedTableName() const;
    // Sets `userNickname` to the payment-notice text for the id 1100.
    void applyPaymentNoticeName();
    // The full update; with `mustChangeRow` a statement that matched no row
    // counts as a failure.
    bool updateRow(bool mustChangeRow);
};
