/*
 * Writes, lists and updates rows of the friend table, and keeps one shared record for the
 * signed-in user behind a lock. Queries for lists pass their SQL and bound values through
 * doFetch() to readUsers(), which turns each result row into a new record. Small updates go the
 * other way: the caller sets a field on a record, and updateColumns() writes that field to the row
 * with the record's userId. Some methods address the record's own table through tableDatabase()
 * and quotedTableName(), others name "friend" outright, so the two kinds are not interchangeable.
 * A table of dialled phone numbers in the same user database is kept at the end.
 */
#include "QV_ZPUserObject.h"

#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "SharedSlot.h"
#include "ZPFriendRelation.h"
#include "ZPRecycledAllocator.h"
#include "ZPJsonRead.h"

#include <mutex>

using platform::SqlValue;

namespace {

// Recursive, because sharedUserInstance() loads the document while it holds the lock, and a call
// back into it on the same thread must not deadlock. The mutex is never deleted, so it stays
// usable while static objects are destroyed at exit.
std::recursive_mutex& sharedMutex() {
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

// Binds an empty text as a default SqlValue instead of as an empty string.
SqlValue optionalText(const std::string& text) { return text.empty() ? SqlValue() : SqlValue(text); }

} // namespace

QV_ZPUserObject::QV_ZPUserObject() = default;

QV_ZPUserObject::~QV_ZPUserObject() = default;

// Reading through a non-const record also lands here and makes the profile. Use a const reference
// or hasProfile() where a row record should stay without one.
QV_ZPUserObject::Profile& QV_ZPUserObject::profile() { return profile_.get(); }

// Records without a profile share the one static empty profile. A reference taken here before the
// profile is made keeps showing the empty one, so fetch it again after a write.
const QV_ZPUserObject::Profile& QV_ZPUserObject::profile() const {
    static const Profile kNone;
    const Profile* part = profile_.find();
    return part ? *part : kNone;
}

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::sharedUserInstance() {
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    auto& slot = platform::sharedSlot<QV_ZPUserObject>();
    if (!slot) {
        // The slot is filled before the document is loaded. A nested call during the load then
        // finds this record; with the order reversed it would build a second one and recurse.
        slot = std::make_shared<QV_ZPUserObject>();
        slot->getCurrentUserFromDocument();
    }
    // The caller gets its own reference, so the record outlives a later reset for as long as it is
    // held. The lock covers only making and fetching the record, not the use of its fields.
    return slot;
}

// Drops only the slot's reference: holders of the old record keep it, and the next
// sharedUserInstance() makes a new one and loads the document again.
void QV_ZPUserObject::resetForTesting() {
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    platform::sharedSlot<QV_ZPUserObject>().reset();
}

// Shared pointers have no covariant return types, so the override returns the base type and the
// typed version lives in notificationUser().
std::shared_ptr<QV_ZPUserBaseObj> QV_ZPUserObject::notificationObject() { return notificationUser(); }

// A record owned by a shared_ptr is handed out itself. One that is not, such as a local variable,
// is copied together with its profile, so receivers then hold a snapshot that does not follow
// later changes.
std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::notificationUser() {
    if (auto self = weak_from_this().lock()) return std::static_pointer_cast<QV_ZPUserObject>(self);
    return std::make_shared<QV_ZPUserObject>(*this);
}

// ---- writers of a row ------------------------------------------------------------------

bool QV_ZPUserObject::insert() {
    // These values are set on the record itself, so the caller sees them afterwards even when the
    // insert fails.
    roomFlag = 0;
    companyId = 0;
    if (!offlineNoPushMsg) offlineNoPushMsg = 0;
    isAtMe = 0;
    talkTime = 0;
    return QV_ZPUserBaseObj::insert();
}

bool QV_ZPUserObject::insertRoom() {
    // Unlike insert(), this leaves talkTime alone, so a value set from the room's switches reaches
    // the new row.
    roomFlag = 1;
    companyId = 0;
    status = zpfriend::kFriend;
    if (!offlineNoPushMsg) offlineNoPushMsg = 0;
    isAtMe = 0;
    // The base insert is called by name: the virtual insert() would set roomFlag back to 0 and
    // store the room as a contact.
    return QV_ZPUserBaseObj::insert();
}

// Looks the row up first and then takes one of two paths. An update touches three columns, so the
// remark name, the conversation summary and the switches of a known contact survive a refresh of
// the friend list. An empty userId skips the lookup and goes to the insert.
bool QV_ZPUserObject::insertFriend() {
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    if (!db) return false;
    bool exists = false;
    std::string storedName;
    if (!userId.empty()) {
        auto rs = db->executeQuery("SELECT userNickname FROM friend WHERE userId=? LIMIT 1", userId);
        exists = rs.next();
        // Kept to tell a rename from a plain refresh: with "Ann" stored, an incoming "Ann" posts
        // nothing, while "Anna" posts the rename once the update has succeeded.
        if (exists) storedName = rs.stringForColumn(0);
    }
    bool ok = false;
    if (exists) {
        ok = db->executeUpdate("UPDATE friend SET userNickname=?, status=?, userType=? WHERE userId=?",
                               {optionalText(userNickname), ZPSqlValue(status), ZPSqlValue(userType), userId});
        // The lists that show him follow his new name.
        if (ok && !userNickname.empty() && userNickname != storedName)
            platform::post(zpstore::kUserRenamedNotification, userId);
    } else {
        // Columns, placeholders and values are matched by position alone, so a new column needs an
        // entry at the same place in all three. The field msgsNew feeds the column newMsgs. No
        // defaults are filled in here as insert() does; fields go in as the record holds them.
        ok = db->executeUpdate(
            "INSERT INTO friend (userId, userNickname, remarkName, role, createUserId, userDescription, userHead, "
            "roomFlag, category, timeCreate, newMsgs, status, userType, companyId, type, content, isMySend, roomId, "
            "timeSend, downloadTime, lastInput, showRead, showMember, allowSendCard, allowInviteFriend, "
            "allowUploadFile, allowConference, allowSpeakCourse, topTime, groupStatus, isOnLine, isOpenReadDel, "
            "isSendRecipt, isDevice, chatRecordTimeOut, offlineNoPushMsg, isAtMe, talkTime) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {optionalText(userId),
             optionalText(userNickname),
             remarkName,
             role.sqlValue(),
             createUserId,
             userDescription,
             userHead,
             ZPSqlValue(roomFlag),
             ZPSqlValue(category),
             timeCreate,
             ZPSqlValue(msgsNew),
             ZPSqlValue(status),
             ZPSqlValue(userType),
             ZPSqlValue(companyId),
             ZPSqlValue(type),
             content,
             ZPSqlValue(isMySend),
             roomId,
             timeSend,
             downloadTime,
             lastInput,
             ZPSqlValue(showRead),
             ZPSqlValue(showMember),
             ZPSqlValue(allowSendCard),
             ZPSqlValue(allowInviteFriend),
             ZPSqlValue(allowUploadFile),
             ZPSqlValue(allowConference),
             ZPSqlValue(allowSpeakCourse),
             topTime,
             ZPSqlValue(groupStatus),
             ZPSqlValue(isOnLine),
             ZPSqlValue(isOpenReadDel),
             ZPSqlValue(isSendRecipt),
             ZPSqlValue(isDevice),
             chatRecordTimeOut,
             ZPSqlValue(offlineNoPushMsg),
             ZPSqlValue(isAtMe),
             ZPSqlValue(talkTime)});
    }
    // Runs after a failed statement too; the result tells only whether the row was written.
    copyDatabaseForExtensions();
    return ok;
}

// ---- fixed rows ----------------------------------------------------------------------------

namespace {

// The row's preview as the first message of its chat, read, so that the
// chat shows what the conversation list previews.
void storeFirstMessage(const QV_ZPUserObject& row, const std::string& me) {
    // The message goes from the row's id to me, with the row's own content and send time, so the
    // chat and the conversation list agree. A failed insert is only logged and the row stays.
    QV_ZPMessageObject msg;
    msg.setMsgId();
    msg.type = QV_ZPMessageObject::kTypeText;
    msg.content = row.content;
    msg.fromUserId = row.userId;
    msg.fromUserName = row.userNickname;
    msg.toUserId = me;
    msg.timeSend = row.timeSend;
    msg.isTimeSendCorrected = true;
    msg.isRead = 1;
    if (!msg.insert()) ZPLOG_WARN("user store: the first message of the chat of {} could not be stored", row.userId);
}

} // namespace

void QV_ZPUserObject::QV_createSystemFriend() {
    // The device rows are named after this id, so without one nothing at all is written, not even
    // the fixed rows.
    const std::string me = myUserId();
    if (me.empty()) {
        ZPLOG_WARN("user store: fixed rows need a signed-in user");
        return;
    }
    auto& texts = QV_ZPConstant::sharedConstant();
    // New rows start with the timeout of my own record. Existing rows that are only renamed keep
    // the timeout they have stored.
    const auto myTimeOut = sharedUserInstance()->chatRecordTimeOut;
    // Read once, so rows created in the same pass carry the same send time.
    const double now = platform::wallNow();

    struct FixedRow {
        const char* id;
        const char* nameKey;
        zpfriend::Relation status;
        int userType;
        const char* contentKey; // text of the key on creation; "" the empty text; null none
        bool fullRefresh;       // an existing row is rewritten, else only renamed
        bool contentInChat;     // the content on creation is also the chat's first message
    };
    // On a first run "10000" is created with the localized welcome text, which also becomes its
    // first chat message, "1100" with an empty text, and "10001" and "10002" with no content. On a
    // later run the first three are only renamed and "10002" is rewritten.
    static constexpr FixedRow kFixedRows[] = {
        {"10000", "QV_ZPUserObject_SysMessage", zpfriend::kSystemRow, zpfriend::kPublicAccountType,
         "QV_ZPUserObject_Wealcome", false, true},
        {"1100", "ZP_PaymentNo.", zpfriend::kSystemRow, zpfriend::kPublicAccountType, "", false, false},
        {"10001", "ZPNewFriendVC_NewFirend", zpfriend::kSystemRow, 0, nullptr, false, false},
        {"10002", "QV_ZPUserObject_BusinessMessage", zpfriend::kBusinessRow, 0, nullptr, true, false},
    };
    for (const auto& f : kFixedRows) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = f.id;
        row->userNickname = texts.LocalizedWithStr(f.nameKey);
        row->status = f.status;
        row->userType = f.userType;
        row->roomFlag = 0;
        row->chatRecordTimeOut = myTimeOut;
        // This check makes the method repeatable: a row that exists is refreshed and skipped, so
        // its content and send time are not replaced and no second welcome message is stored.
        if (row->haveTheUser()) {
            if (f.fullRefresh) {
                // Rewritten from the fixed values; the conversation's preview,
                // unread count, send time and download time stay.
                row->keepsStoredSummary = true;
                row->msgsNew.reset();
                row->update();
            } else {
                // Nothing here gives the new record a remark name, so the localized nickname is
                // what gets written.
                row->QV_updateUserNickname();
            }
            continue;
        }
        // The pointer is tested before its first character is read. Null leaves the content unset,
        // and "" gives an empty text without looking up a key.
        if (f.contentKey) row->content = *f.contentKey ? texts.LocalizedWithStr(f.contentKey) : std::string();
        // Set before the insert, since the row and the first message both take their send time
        // from it.
        row->timeSend = now;
        row->insert();
        if (f.contentInChat && row->content && !row->content->empty()) storeFirstMessage(*row, me);
    }

    struct DeviceRow {
        const char* kind;
        const char* nameKey;
    };
    // The kind becomes part of the stored row id. Changing one would make haveTheUser() miss the
    // old row, and a second device row would be inserted beside it.
    static constexpr DeviceRow kDevices[] = {
        {"android", "ZP_MyAndroid"},
        {"pc", "ZP_MyWindowsComputer"},
        {"mac", "ZP_MyMacComputer"},
        {"web", "ZP_MyWebPage"},
    };
    for (const auto& d : kDevices) {
        auto row = std::make_shared<QV_ZPUserObject>();
        // For the user "42" this gives "42_android", "42_pc", "42_mac" and "42_web".
        row->userId = me + "_" + d.kind;
        row->userNickname = texts.LocalizedWithStr(d.nameKey);
        row->status = zpfriend::kOwnDevice;
        row->userType = 0;
        row->roomFlag = 0;
        row->isDevice = 1;
        row->isOnLine = 0;
        row->timeSend = now;
        row->chatRecordTimeOut = myTimeOut;
        if (row->haveTheUser()) {
            // The record holds isOnLine 0, so each run marks an existing device offline. The
            // notification below follows for each such device, up to four times in one run.
            row->updateIsOnLine();
            // The name follows the interface language, as the fixed rows' do.
            row->QV_updateUserNickname();
            platform::post(zpstore::kMultipointOnLineNotification);
        } else {
            row->insert();
        }
    }
}

// ---- lists and lookups ------------------------------------------------------------------

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::rowRecord() {
    // allocate_shared places the record and its reference counts in one block, so the allocator
    // can reuse that block as a whole when the last reference goes.
    return std::allocate_shared<QV_ZPUserObject>(ZPRecycledAllocator<QV_ZPUserObject>());
}

// Hands rows over as they are read. A query that breaks off halfway has already delivered its
// earlier rows when false comes back, so a caller that needs all or nothing must be ready to drop
// them.
bool QV_ZPUserObject::forEachRow(const std::shared_ptr<platform::Database>& db, std::string_view sql,
                                 const std::vector<SqlValue>& values,
                                 const std::function<void(const platform::ResultSet&)>& row) {
    if (!db) return false;
    auto rs = db->executeQuery(sql, values);
    while (rs.next()) row(rs);
    return rs.ok();
}

namespace {
// The rows of a query on `db` as records, each read by the column places
// found on the first row; nullopt when none.
QV_ZPUserObject::UserList readUsers(const std::shared_ptr<platform::Database>& db, std::string_view sql,
                                    const std::vector<SqlValue>& values) {
    if (!db) return std::nullopt;
    std::vector<std::shared_ptr<QV_ZPUserObject>> users;
    // Lives for one query only: the column places belong to this result and would be wrong for a
    // query with another column order.
    QV_ZPUserBaseObj::RowColumns columns;
    auto rs = db->executeQuery(sql, values);
    while (rs.next()) {
        auto user = QV_ZPUserObject::rowRecord();
        QV_ZPUserBaseObj::userFromDataset(*user, rs, columns);
        users.push_back(std::move(user));
    }
    // A query that could not run and gave no rows also ends here, so callers cannot tell a failure
    // from no match.
    if (users.empty()) return std::nullopt;
    return users;
}
} // namespace

QV_ZPUserObject::UserList QV_ZPUserObject::doFetch(std::string_view sql, const std::vector<SqlValue>& values) {
    return readUsers(QV_ZPUserBaseObj::friendTableDatabase(), sql, values);
}

// Device rows made by QV_createSystemFriend() have the status kOwnDevice but isDevice 1, so they
// drop out. The comparisons with 0 are not true for NULL either: a row needs real zeros in
// companyId, roomFlag and isDevice to be listed.
QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllFriendsFromLocal() {
    return doFetch("SELECT * FROM friend WHERE (status=? OR status=?) AND companyId=0 AND roomFlag=0 "
                   "AND isDevice=0 AND userType<>? ORDER BY status DESC, timeCreate DESC",
                   {zpfriend::kFriend, zpfriend::kOwnDevice, zpfriend::kPublicAccountType});
}

// Sorted oldest first, unlike the other lists. "10000" and "1100" qualify by type and status;
// "10001" and "10002" have userType 0 and stay out. The last condition keeps "1100" in the list
// whatever its other columns hold.
QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchSystemUser() {
    return doFetch("SELECT * FROM friend WHERE (userType=? AND (status=? OR status=?) AND companyId=0 AND "
                   "roomFlag=0 AND isDevice=0) OR userId=? ORDER BY timeCreate ASC",
                   {zpfriend::kPublicAccountType, zpfriend::kSystemRow, zpfriend::kFriend, "1100"});
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchFriendsFromLocalWhereLike(const std::string& text) {
    // The same pattern is bound twice, once for each name column. The '\\' in the query reaches
    // SQL as a single backslash, the escape character of the pattern. A NULL remark name does not
    // stop a match on the nickname.
    const std::string like = ZPSqlLikeContaining(text);
    return doFetch("SELECT * FROM friend WHERE (status=? OR status=?) AND companyId=0 AND roomFlag=0 "
                   "AND (userNickname LIKE ? ESCAPE '\\' OR remarkName LIKE ? ESCAPE '\\') "
                   "ORDER BY status DESC, timeCreate DESC",
                   {zpfriend::kSystemRow, zpfriend::kFriend, like, like});
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllFriendsOrNotFromLocal() {
    return doFetch("SELECT * FROM friend WHERE (status=? OR status=? OR status=?) AND companyId=0 "
                   "AND roomFlag=0 ORDER BY status DESC, timeCreate DESC",
                   {zpfriend::kBlockedByMe, zpfriend::kOneWay, zpfriend::kFriend});
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllRoomsFromLocal() {
    return doFetch("SELECT * FROM friend WHERE roomFlag=1 AND companyId=0 ORDER BY status DESC, timeCreate DESC");
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchRoomsFromLocalWithCategory(const nlohmann::json& number) {
    return doFetch("SELECT * FROM friend WHERE roomFlag=1 AND category=? AND companyId=0 "
                   "ORDER BY status DESC, timeCreate DESC",
                   {ZPSqlValue(number)});
}

// Leaves out my own row but, unlike QV_fetchAllFriendsFromLocal(), keeps public accounts whose
// status is kFriend.
QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllUserFromLocal() {
    return doFetch("SELECT * FROM friend WHERE status=? AND companyId=0 AND roomFlag=0 AND userId<>? "
                   "ORDER BY status DESC, timeCreate DESC",
                   {zpfriend::kFriend, myUserId()});
}

namespace {
// Shared by both overloads below, so the list is the same on my database and on a given
// connection.
constexpr const char* kBlackListQuery = "SELECT * FROM friend WHERE status=? AND roomFlag=0 ORDER BY status DESC, "
                                        "timeCreate DESC";
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllBlackFromLocal() {
    return doFetch(kBlackListQuery, {zpfriend::kBlockedByMe});
}

QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchAllBlackFromLocal(const std::shared_ptr<platform::Database>& db) {
    QV_ZPUserBaseObj friendTable;
    // The friend table is ensured first, because the given connection does not come through
    // friendTableDatabase().
    if (!friendTable.checkTableCreatedInDb(db)) return std::nullopt;
    return readUsers(db, kBlackListQuery, {zpfriend::kBlockedByMe});
}

// Wider than the black list above, and it searches the nickname only, not the remark name.
QV_ZPUserObject::UserList QV_ZPUserObject::QV_fetchBlackFromLocalWhereLike(const std::string& text) {
    // Blocked either way: the statuses below "no relation".
    return doFetch("SELECT * FROM friend WHERE status<? AND userNickname LIKE ? ESCAPE '\\' "
                   "ORDER BY status DESC, timeCreate DESC",
                   {zpfriend::kNoRelation, ZPSqlLikeContaining(text)});
}

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::getUserById(const std::string& id) {
    if (id.empty()) return nullptr;
    auto db = tableDatabase();
    if (!db) return nullptr;
    // A table name cannot be a bound value, so the quoted name is joined into the text while the
    // id stays bound.
    auto rows = readUsers(db, "SELECT * FROM " + quotedTableName() + " WHERE userId=? LIMIT 1", {id});
    // readUsers() never returns an empty list, so front() is valid whenever there is a result.
    return rows ? rows->front() : nullptr;
}

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::getFriendWithUserId(const std::string& id) {
    if (id.empty()) return nullptr;
    auto rows = doFetch("SELECT * FROM friend WHERE userId=? LIMIT 1", {id});
    return rows ? rows->front() : nullptr;
}

std::optional<std::string> QV_ZPUserObject::QV_getUserNameWithUserId(const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    if (!db) return std::nullopt;
    auto rs = db->executeQuery("SELECT userNickname FROM friend WHERE userId=? LIMIT 1", *id);
    // A NULL name counts as no name, but a stored empty name comes back as an empty string.
    if (!rs.next() || rs.columnIsNull(0)) return std::nullopt;
    return rs.stringForColumn(0);
}

std::unordered_map<int64_t, std::string> QV_ZPUserObject::remarkNamesOf(const std::vector<int64_t>& userIds) {
    std::unordered_map<int64_t, std::string> remarks;
    if (userIds.empty()) return remarks;
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    if (!db) return remarks;
    // The friend table keys its rows by the id as text.
    nlohmann::json ids = nlohmann::json::array();
    // The ids 42 and 7 travel as ["42","7"] in one bound value, so the statement stays the same
    // for any number of ids.
    for (const int64_t id : userIds) ids.push_back(std::to_string(id));
    auto rs = db->executeQuery("SELECT userId, remarkName FROM friend WHERE userId IN (SELECT value FROM json_each(?)) "
                               "AND remarkName <> ''",
                               ids.dump());
    while (rs.next())
        if (const auto id = ZPWholeNumberOfText(rs.stringForColumn(0))) remarks.emplace(*id, rs.stringForColumn(1));
    // Rows read before the failure stay in the map, so the result may be partial.
    if (!rs.ok()) ZPLOG_WARN("friend remarks could not be read; members show their nicknames");
    return remarks;
}

std::unordered_map<std::string, QV_ZPUserObject::FriendName> QV_ZPUserObject::friendNamesOf(
    const std::vector<std::string>& userIds) {
    std::unordered_map<std::string, FriendName> names;
    if (userIds.empty()) return names;
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    if (!db) return names;
    // The ids must be valid UTF-8, since dump() throws on anything else. They need not be numbers,
    // unlike in remarkNamesOf(), and rows without a remark name are returned too.
    auto rs = db->executeQuery("SELECT userId, remarkName, userNickname FROM friend "
                               "WHERE userId IN (SELECT value FROM json_each(?))",
                               nlohmann::json(userIds).dump());
    while (rs.next()) {
        FriendName name;
        // NULL columns are skipped, which leaves the name an empty string.
        if (!rs.columnIsNull(1)) name.remarkName = rs.stringForColumn(1);
        if (!rs.columnIsNull(2)) name.userNickname = rs.stringForColumn(2);
        names.emplace(rs.stringForColumn(0), std::move(name));
    }
    if (!rs.ok()) ZPLOG_WARN("friend names could not be read; people show the names they came with");
    return names;
}

// ---- single-column updates ----------------------------------------------------------------

bool QV_ZPUserObject::updateColumns(std::initializer_list<std::pair<std::string_view, SqlValue>> columns) {
    // For showRead and talkTime the statement becomes "SET showRead=?, talkTime=? WHERE userId=?".
    // Column names are joined into the SQL text, so they must be literals from the code, and at
    // least one is needed for the statement to be valid.
    auto db = tableDatabase();
    if (!db) return false;
    std::string assignments;
    std::vector<SqlValue> values;
    for (const auto& [column, value] : columns) {
        if (!assignments.empty()) assignments += ", ";
        assignments += column;
        assignments += "=?";
        values.push_back(value);
    }
    // Bound last because its placeholder comes after those of the assignments.
    values.push_back(optionalText(userId));
    // An update that matches no row still runs, so true does not prove that the row exists.
    return db->executeUpdate("UPDATE " + quotedTableName() + " SET " + assignments + " WHERE userId=?", values);
}

// Each of these writes the value the record holds now, so the field must be set before the call.
// Other fields changed in memory stay unsaved.
bool QV_ZPUserObject::updateLastInput() { return updateColumns({{"lastInput", lastInput}}); }
bool QV_ZPUserObject::updateLastContent() { return updateColumns({{"content", content}}); }
bool QV_ZPUserObject::QV_updateTopTime() { return updateColumns({{"topTime", topTime}}); }
bool QV_ZPUserObject::QV_updateGroupInvalid() { return updateColumns({{"groupStatus", ZPSqlValue(groupStatus)}}); }

bool QV_ZPUserObject::QV_updateUserNickname() {
    // With the remark "Bob (work)" and the nickname "Bob", the userNickname column receives "Bob
    // (work)". A later insertFriend() puts the record's nickname back there.
    const SqlValue name = remarkName && !remarkName->empty() ? SqlValue(*remarkName) : optionalText(userNickname);
    return updateColumns({{"userNickname", name}});
}

bool QV_ZPUserObject::updateRemarkName() { return updateColumns({{"remarkName", remarkName}}); }
// The column describe is separate from userDescription, which insertFriend() stores.
bool QV_ZPUserObject::updateDescribe() { return updateColumns({{"describe", describe}}); }

bool QV_ZPUserObject::QV_updateUserChatRecordTimeOut() {
    return updateColumns({{"chatRecordTimeOut", chatRecordTimeOut}});
}
bool QV_ZPUserObject::QV_updateGroupTalkTime() { return updateColumns({{"talkTime", ZPSqlValue(talkTime)}}); }
bool QV_ZPUserObject::QV_updateIsOpenReadDel() {
    return updateColumns({{"isOpenReadDel", ZPSqlValue(isOpenReadDel)}});
}
bool QV_ZPUserObject::updateOfflineNoPushMsg() {
    return updateColumns({{"offlineNoPushMsg", ZPSqlValue(offlineNoPushMsg)}});
}
bool QV_ZPUserObject::updateIsAtMe() { return updateColumns({{"isAtMe", ZPSqlValue(isAtMe)}}); }
bool QV_ZPUserObject::updateUserType() { return updateColumns({{"userType", ZPSqlValue(userType)}}); }
bool QV_ZPUserObject::updateCreateUser() { return updateColumns({{"createUserId", createUserId}}); }
bool QV_ZPUserObject::updateDownloadTime() { return updateColumns({{"downloadTime", downloadTime}}); }

// One statement for all five, so the row never holds a mix of old and new settings.
bool QV_ZPUserObject::QV_updateGroupSetting() {
    return updateColumns({{"showRead", ZPSqlValue(showRead)},
                          {"allowSendCard", ZPSqlValue(allowSendCard)},
                          {"allowConference", ZPSqlValue(allowConference)},
                          {"allowSpeakCourse", ZPSqlValue(allowSpeakCourse)},
                          {"talkTime", ZPSqlValue(talkTime)}});
}

bool QV_ZPUserObject::updateShowRead() { return updateColumns({{"showRead", ZPSqlValue(showRead)}}); }
bool QV_ZPUserObject::updateShowMember() { return updateColumns({{"showMember", ZPSqlValue(showMember)}}); }
bool QV_ZPUserObject::updateAllowSendCard() {
    return updateColumns({{"allowSendCard", ZPSqlValue(allowSendCard)}});
}
bool QV_ZPUserObject::updateAllowInviteFriend() {
    return updateColumns({{"allowInviteFriend", ZPSqlValue(allowInviteFriend)}});
}
bool QV_ZPUserObject::updateAllowUploadFile() {
    return updateColumns({{"allowUploadFile", ZPSqlValue(allowUploadFile)}});
}
bool QV_ZPUserObject::updateAllowConference() {
    return updateColumns({{"allowConference", ZPSqlValue(allowConference)}});
}
bool QV_ZPUserObject::updateAllowSpeakCourse() {
    return updateColumns({{"allowSpeakCourse", ZPSqlValue(allowSpeakCourse)}});
}
bool QV_ZPUserObject::updateIsGroupSignIn() {
    return updateColumns({{"isGroupSignIn", ZPSqlValue(isGroupSignIn)}});
}

bool QV_ZPUserObject::QV_updateStatus() { return updateColumns({{"status", ZPSqlValue(status)}}); }
// The field and its column have different names: msgsNew is stored as newMsgs.
bool QV_ZPUserObject::QV_updateNewMsgNum() { return updateColumns({{"newMsgs", ZPSqlValue(msgsNew)}}); }
bool QV_ZPUserObject::updateTimeSend() { return updateColumns({{"timeSend", timeSend}}); }
bool QV_ZPUserObject::updateIsOnLine() { return updateColumns({{"isOnLine", ZPSqlValue(isOnLine)}}); }
bool QV_ZPUserObject::updateJoinTime() { return updateColumns({{"joinTime", joinTime}}); }

// Has no WHERE clause and touches only the table; records already in memory keep their msgsNew.
bool QV_ZPUserObject::QV_updateNewMsgsTo0() {
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    return db && db->executeUpdate("UPDATE friend SET newMsgs=0");
}

// ---- dictionaries -------------------------------------------------------------------------

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::userFromDictionary(const nlohmann::json& dict) {
    auto user = std::make_shared<QV_ZPUserObject>();
    userFromDictionaryDict(*user, dict);
    return user;
}

nlohmann::json QV_ZPUserObject::toDictionary() const {
    nlohmann::json d = QV_ZPUserBaseObj::toDictionary();
    // Inside a const method the const profile() is chosen, so writing out a row record makes no
    // profile. Its unset questions then give [""], while an array, even an empty one, is copied as
    // it is.
    const auto& questions = profile().questions;
    d["questions"] = questions.is_array() ? questions : nlohmann::json::array({""});
    return d;
}

// ---- dialled phone numbers ------------------------------------------------------------------

bool QV_ZPUserObject::checkPhoneTableCreatedInDb(const std::shared_ptr<platform::Database>& db) {
    // Runs before each use of the table, which costs nothing once it exists. A null database gives
    // false here, and the methods below rely on that before they use the pointer.
    return db && db->executeUpdate("CREATE TABLE IF NOT EXISTS telePhone (phone VARCHAR, time DATETIME)");
}

bool QV_ZPUserObject::insertPhone(const std::string& phone, double time) {
    auto db = myDatabase();
    if (!checkPhoneTableCreatedInDb(db)) return false;
    // The table has no unique key, so this lookup is what keeps one row per number. Storing a
    // number at time 100 and again at 200 leaves 100 in place and returns true both times.
    auto rs = db->executeQuery("SELECT 1 FROM telePhone WHERE phone=? LIMIT 1", phone);
    if (rs.next()) return true;
    // Ends the read before the insert uses the same connection.
    rs.close();
    return db->executeUpdate("INSERT INTO telePhone (phone, time) VALUES (?, ?)", phone, time);
}

// Deleting a number that is not stored also returns true, since the statement ran.
bool QV_ZPUserObject::deletePhone(const std::string& phone) {
    auto db = myDatabase();
    if (!checkPhoneTableCreatedInDb(db)) return false;
    return db->executeUpdate("DELETE FROM telePhone WHERE phone=?", phone);
}

// Ordered by the number as text, not by time; callers that want the latest call first must sort.
// An empty map stands for no numbers and for a missing database alike.
std::map<std::string, double> QV_ZPUserObject::getPhoneDic() {
    std::map<std::string, double> phones;
    auto db = myDatabase();
    if (!checkPhoneTableCreatedInDb(db)) return phones;
    auto rs = db->executeQuery("SELECT phone, time FROM telePhone");
    while (rs.next())
        if (!rs.columnIsNull(0)) phones.emplace(rs.stringForColumn(0), rs.doubleForColumn(1));
    return phones;
}
