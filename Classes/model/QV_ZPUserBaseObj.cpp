/*
 * Keeps contact and room records in an SQL table of the signed-in user's database. The store calls
 * fetch that database and have the table created or extended before their statement runs. insert()
 * tries a new row and falls back to updateRow(), which update() shares; there keepsStoredSummary
 * decides whether unset summary fields leave the row's values alone. Records are filled from a
 * result row, a dictionary or another record. The column list sets an order that the enum, the
 * name list and the values in insert() must all follow.
 */
#include "QV_ZPUserBaseObj.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "QV_ZPUserObject.h"
#include "TableSchema.h"
#include "Utf16.h"
#include "ZPJsonRead.h"
#include "ZPFriendRelation.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cctype>

using platform::SqlValue;

namespace {

// The columns of "friend" and "newFriend", in creation order. A column added
// later goes at the end: checkTableCreatedInDb() adds it to older files.
// Each record names its table (tableName).
constexpr platform::TableColumn kFriendColumns[] = {
    {"userId", "VARCHAR PRIMARY KEY NOT NULL UNIQUE"},
    {"userNickname", "VARCHAR"},
    {"remarkName", "VARCHAR"},
    {"describe", "VARCHAR"},
    {"role", "VARCHAR"},
    {"createUserId", "VARCHAR"},
    {"userDescription", "VARCHAR"},
    {"userHead", "VARCHAR"},
    {"roomFlag", "INTEGER", "0"},
    {"category", "INTEGER", "0"},
    {"content", "VARCHAR"},
    {"type", "INTEGER"},
    {"timeSend", "DATETIME"},
    {"downloadTime", "DATETIME"},
    {"timeCreate", "DATETIME"},
    {"newMsgs", "INTEGER"},
    {"status", "INTEGER", "1"},
    {"userType", "INTEGER", "0"},
    {"companyId", "INTEGER"},
    {"isMySend", "INTEGER"},
    {"roomId", "VARCHAR"},
    {"showRead", "INTEGER"},
    {"showMember", "INTEGER"},
    {"allowSendCard", "INTEGER"},
    {"allowInviteFriend", "INTEGER"},
    {"allowUploadFile", "INTEGER"},
    {"allowConference", "INTEGER"},
    {"allowSpeakCourse", "INTEGER"},
    {"lastInput", "VARCHAR"},
    {"topTime", "DATETIME"},
    {"groupStatus", "INTEGER", "0"},
    {"isOnLine", "INTEGER"},
    {"isOpenReadDel", "INTEGER"},
    {"isGroupSignIn", "INTEGER"},
    {"isSendRecipt", "INTEGER"},
    {"isDevice", "INTEGER"},
    {"chatRecordTimeOut", "VARCHAR"},
    {"offlineNoPushMsg", "INTEGER"},
    {"isAtMe", "INTEGER"},
    {"talkTime", "VARCHAR"},
    {"joinTime", "DATETIME"},
    {"clearChatTime", "DATETIME"},
};
// One schema serves both tables: the record's own quoted table name is passed to setUp() and
// cachedInsertSql() on each call.
constexpr platform::TableSchema kFriendTable{"", kFriendColumns};

// The columns by their place in kFriendColumns.
namespace column {
// Unscoped, so that a place can be used directly as an index, and in a namespace of its own
// because names such as type and status are also fields. The compile-time checks below compare
// kColumnOrder with kFriendColumns and do not look at this enum, so a new column needs its
// enumerator at the same place by hand.
enum : std::size_t {
    userId,
    userNickname,
    remarkName,
    describe,
    role,
    createUserId,
    userDescription,
    userHead,
    roomFlag,
    category,
    content,
    type,
    timeSend,
    downloadTime,
    timeCreate,
    newMsgs,
    status,
    userType,
    companyId,
    isMySend,
    roomId,
    showRead,
    showMember,
    allowSendCard,
    allowInviteFriend,
    allowUploadFile,
    allowConference,
    allowSpeakCourse,
    lastInput,
    topTime,
    groupStatus,
    isOnLine,
    isOpenReadDel,
    isGroupSignIn,
    isSendRecipt,
    isDevice,
    chatRecordTimeOut,
    offlineNoPushMsg,
    isAtMe,
    talkTime,
    joinTime,
    clearChatTime,
};
} // namespace column

// userFromDataset() looks these names up in a result; the enumerator with the same place then
// picks the column for a field.
constexpr std::string_view kColumnOrder[] = {
    "userId",
    "userNickname",
    "remarkName",
    "describe",
    "role",
    "createUserId",
    "userDescription",
    "userHead",
    "roomFlag",
    "category",
    "content",
    "type",
    "timeSend",
    "downloadTime",
    "timeCreate",
    "newMsgs",
    "status",
    "userType",
    "companyId",
    "isMySend",
    "roomId",
    "showRead",
    "showMember",
    "allowSendCard",
    "allowInviteFriend",
    "allowUploadFile",
    "allowConference",
    "allowSpeakCourse",
    "lastInput",
    "topTime",
    "groupStatus",
    "isOnLine",
    "isOpenReadDel",
    "isGroupSignIn",
    "isSendRecipt",
    "isDevice",
    "chatRecordTimeOut",
    "offlineNoPushMsg",
    "isAtMe",
    "talkTime",
    "joinTime",
    "clearChatTime",
};

// The lengths are compared first, so the loop cannot index past the end of the shorter list.
constexpr bool columnsInOrder() {
    if (std::size(kColumnOrder) != std::size(kFriendColumns)) return false;
    for (std::size_t i = 0; i < std::size(kFriendColumns); ++i)
        if (kFriendColumns[i].name != kColumnOrder[i]) return false;
    return true;
}
static_assert(columnsInOrder(), "the column places follow kFriendColumns");
// userFromDataset() runs to kColumnCount over kColumnOrder, so a count that differs would skip
// columns or read past the list.
static_assert(std::size(kFriendColumns) == QV_ZPUserBaseObj::kColumnCount);

// An empty text is stored as NULL. For an empty userId this means that no row is written: INSERT
// OR IGNORE skips the row because the key is NOT NULL, and "userId=NULL" in the fallback update
// matches nothing, so insert() returns false.
SqlValue textValue(const std::string& text) { return text.empty() ? SqlValue() : SqlValue(text); }

// The readers of one column of a row, each given the column's type and
// value as read in one call (platform::ColumnValue; a column the statement
// does not select reads as NULL). Fields are filled in place.

// A text column: NULL as unset; any other value as its text.
inline void readText(std::optional<std::string>& field, const platform::ColumnValue& v) {
    if (v.isNull())
        field.reset();
    else
        field.emplace(v.text());
}

inline std::optional<double> readDate(const platform::ColumnValue& v) {
    if (v.isNull()) return std::nullopt;
    return v.real();
}

// A number column that holds no integer: a real toward zero; a text (what
// an older build stored from a reply that held no integer) reads as unset.
[[gnu::noinline]] ZPRowNumber readOtherNumber(const platform::ColumnValue& v) {
    // A real 3.9 reads as 3 and the text "42" as 42; a blob falls to the default and reads as
    // unset.
    switch (v.type()) {
    case platform::ColumnType::Real: return ZPInteger(nlohmann::json(v.real()));
    case platform::ColumnType::Text:
        // The decimal text of a VARCHAR column (talkTime).
        if (auto number = ZPWholeNumberOfText(v.text())) return *number;
        ZPLOG_WARN("user store: a number column holds a text that is no integer; read as unset");
        return std::nullopt;
    default: return std::nullopt;
    }
}

// A number column: an integer as it is, NULL as unset, anything else by
// readOtherNumber.
inline ZPRowNumber readNumber(const platform::ColumnValue& v) {
    // The database types each stored value, not the column, so a column declared INTEGER can still
    // hand back a real or a text. Those go to the slower reader.
    if (v.type() == platform::ColumnType::Integer) return v.int64();
    if (v.isNull()) return std::nullopt;
    return readOtherNumber(v);
}

// The role column: its text kept for ZPRoleList to parse when asked; a
// number as it is.
ZPRoleList readRole(const platform::ColumnValue& v) {
    // Keeping the text unparsed spares a JSON parse for every row read, and lets an unchanged role
    // be written back exactly as it was. NULL and blobs give a null role.
    switch (v.type()) {
    case platform::ColumnType::Text: return ZPRoleList::columnText(std::string(v.text()));
    case platform::ColumnType::Integer: return nlohmann::json(v.int64());
    case platform::ColumnType::Real: return nlohmann::json(v.real());
    default: return nlohmann::json();
    }
}

} // namespace

// The number fields not listed here start unset, which is not the same as 0: unset is bound as
// NULL and left out of toDictionary(), while 0 is written by both.
QV_ZPUserBaseObj::QV_ZPUserBaseObj()
    : msgsNew(0), status(zpfriend::kNoRelation), userType(0), companyId(0), groupStatus(0), isDevice(0), talkTime(0) {
    downloadTime = 0.0;
}

QV_ZPUserBaseObj::~QV_ZPUserBaseObj() = default;

const std::vector<std::string_view>& QV_ZPUserBaseObj::columnNames() {
    // Built once, on the first call. The views point at the names in kFriendColumns, which live as
    // long as the program.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& c : kFriendColumns) out.push_back(c.name);
        return out;
    }();
    return names;
}

// ---- shared helpers ------------------------------------------------------------

std::string QV_ZPUserBaseObj::myUserId() { return QV_ZPUserObject::sharedUserInstance()->userId; }

// The database is chosen by the current user's id at every call, so a record holds no connection
// and follows a change of the signed-in user. Null means that nobody is signed in or that the
// database could not be opened; callers have to test it.
std::shared_ptr<platform::Database> QV_ZPUserBaseObj::myDatabase() {
    const std::string id = myUserId();
    if (id.empty()) {
        ZPLOG_DEBUG("user store: nobody is signed in, no database");
        return nullptr;
    }
    return ZPXMPP::sharedInstance().openUserDb(id);
}

// insert(), update() and deleteRow() call this after running their statement, even when the
// statement failed. updateRow() leaves it to its callers, so that an insert which falls back to an
// update copies once.
void QV_ZPUserBaseObj::copyDatabaseForExtensions() {
    const std::string id = myUserId();
    if (!id.empty()) AppDelegateHooks::shared().copyDbWithUserId(id);
}

std::int64_t QV_ZPUserBaseObj::integerValueOfId(std::string_view id) { return ZPIntegerOfText(id); }

std::string QV_ZPUserBaseObj::quotedTableName() const {
    // A table name cannot be bound as a parameter and has to be quoted into the SQL text. The
    // empty result makes checkTableCreatedInDb() fail, so the methods that start with
    // tableDatabase() stop before they build a statement around it.
    if (tableName.empty() || tableName.find('\0') != std::string::npos) {
        ZPLOG_WARN("user store: refused a table name that cannot name a table");
        return {};
    }
    return platform::Database::quoteIdentifier(tableName);
}

std::shared_ptr<platform::Database> QV_ZPUserBaseObj::friendTableDatabase() {
    // A fresh record brings the default table name, so the result does not depend on a name set on
    // some other record.
    QV_ZPUserBaseObj friendTable;
    return friendTable.tableDatabase();
}

// No value means that there is no such row, no id or no database. A row whose columns are NULL
// still gives a value, with its fields unset, so a caller can tell the two cases apart.
std::optional<QV_ZPUserBaseObj::RoomColumns> QV_ZPUserBaseObj::roomColumnsOf(const std::string& userId) {
    if (userId.empty()) return std::nullopt;
    auto db = tableDatabase();
    if (!db) return std::nullopt;
    auto rs = db->executeQuery("SELECT roomFlag, roomId FROM " + quotedTableName() + " WHERE userId=? LIMIT 1", userId);
    if (!rs.next()) return std::nullopt;
    RoomColumns room;
    // The places 0 and 1 follow the order of the SELECT list above, not the order of
    // kFriendColumns.
    room.roomFlag = readNumber(rs.column(0));
    readText(room.roomId, rs.column(1));
    return room;
}

// Gives the database only once this record's table is known to exist with its present columns. A
// statement that names a column added later relies on this having run on an older file.
std::shared_ptr<platform::Database> QV_ZPUserBaseObj::tableDatabase() {
    auto db = myDatabase();
    if (!db || !checkTableCreatedInDb(db)) return nullptr;
    return db;
}

// Runs before every insert and update, so for this id the row gets the localized name whatever
// nickname the record came with.
void QV_ZPUserBaseObj::applyPaymentNoticeName() {
    if (integerValueOfId(userId) == 1100)
        userNickname = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_PaymentNo.");
}

// ---- the table ---------------------------------------------------------------------

bool QV_ZPUserBaseObj::checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db) {
    if (!db) return false;
    const std::string table = quotedTableName();
    if (table.empty()) return false;
    // The callback runs for a column that setUp() adds to an existing table and only logs it; the
    // result of setUp() decides whether the table can be used.
    return kFriendTable.setUp(*db, table, [this](std::string_view column) {
        ZPLOG_INFO("user store: added the column {} to {}", column, tableName);
    });
}

// Writes the record as a new row or, when the id is already there, over the old one. The result is
// true when either write took effect. Times filled in here stay on the record afterwards.
bool QV_ZPUserBaseObj::insert() {
    auto db = tableDatabase();
    if (!db) return false;

    const double now = platform::wallNow();
    // Set on the record and not just in the row: the fallback update writes timeCreate as it
    // stands and would otherwise store NULL.
    if (!timeCreate) timeCreate = now;
    // A record that keeps the stored summary gives the new row its send time
    // and download time without taking them on, so that the fallback update
    // leaves an existing row's summary as it is.
    const double rowTimeSend = timeSend.value_or(now);
    if (!keepsStoredSummary) {
        timeSend = rowTimeSend;
        downloadTime = 0.0;
    }
    applyPaymentNoticeName();

    // Bound by position: the entries must stand in the order of kFriendColumns, one for each
    // column. Nothing checks this at compile time, so a new column needs its value added at the
    // same place. An unset field is bound as NULL, and a bound NULL is stored as NULL; the
    // column's default does not replace it.
    std::vector<SqlValue> values = {
        textValue(userId),
        textValue(userNickname),
        remarkName,
        describe,
        role.sqlValue(),
        createUserId,
        userDescription,
        userHead,
        ZPSqlValue(roomFlag),
        ZPSqlValue(category),
        content,
        ZPSqlValue(type),
        rowTimeSend,
        0.0, // downloadTime: 1 January 1970 on a new row
        timeCreate,
        ZPSqlValue(msgsNew),
        ZPSqlValue(status),
        ZPSqlValue(userType),
        ZPSqlValue(companyId),
        ZPSqlValue(isMySend),
        roomId,
        ZPSqlValue(showRead),
        ZPSqlValue(showMember),
        ZPSqlValue(allowSendCard),
        ZPSqlValue(allowInviteFriend),
        ZPSqlValue(allowUploadFile),
        ZPSqlValue(allowConference),
        ZPSqlValue(allowSpeakCourse),
        lastInput,
        topTime,
        ZPSqlValue(groupStatus),
        ZPSqlValue(isOnLine),
        ZPSqlValue(isOpenReadDel),
        ZPSqlValue(isGroupSignIn),
        ZPSqlValue(isSendRecipt),
        ZPSqlValue(isDevice),
        chatRecordTimeOut,
        ZPSqlValue(offlineNoPushMsg),
        ZPSqlValue(isAtMe),
        ZPSqlValue(talkTime),
        joinTime,
        clearChatTime,
    };
    // OR IGNORE: an existing row is the usual reason an insert does not
    // happen, and it is no error; the update below then rewrites the row.
    const bool inserted = db->executeUpdate(kFriendTable.cachedInsertSql(quotedTableName(), platform::OnConflict::Ignore),
                                            values) &&
                          db->changes() > 0;
    // The update runs only when no row was inserted. It must then find a row: if it changes none,
    // the record was stored nowhere and the insert has failed.
    const bool ok = inserted || updateRow(/*mustChangeRow=*/true);
    copyDatabaseForExtensions();
    return ok;
}

// Rewrites the row with this userId and may complete the record on the way. createUserId,
// category, lastInput, topTime and clearChatTime are not among the assignments, so the row keeps
// its stored values for them whatever the record holds.
bool QV_ZPUserBaseObj::updateRow(bool mustChangeRow) {
    // A record with a room id is a room: its flag is forced to 1 and its company id to 0. This
    // happens before the database is fetched, so the record is changed even when nothing can be
    // written.
    if (roomId && !roomId->empty()) {
        roomFlag = 1;
        companyId = 0;
        // Tests for unset, not for 0: a status that holds any number, such as the one given by the
        // constructor, stays.
        if (!status) status = zpfriend::kFriend;
    }
    auto db = tableDatabase();
    if (!db) return false;
    if (!keepsStoredSummary && !timeSend) timeSend = platform::wallNow();
    if (!companyId) companyId = 0;
    applyPaymentNoticeName();

    std::string assignments;
    std::vector<SqlValue> values;
    values.reserve(40);
    // Adds the column text and its value together, so that the n-th "?" always meets the n-th
    // value. The column names are literals of this method; record data goes only into the bound
    // values.
    auto set = [&](std::string_view column, SqlValue value) {
        if (!assignments.empty()) assignments += ", ";
        assignments += column;
        assignments += "=?";
        values.push_back(std::move(value));
    };
    // For a record without a summary (one made from a server object, or a
    // fixed row refreshed at sign-in): what it sets is written, what it
    // leaves unset keeps the stored value. The same holds for the user's
    // own settings of the conversation (muted, read-and-burn).
    auto setOrKeep = [&](std::string_view column, SqlValue value) {
        // With the flag set, an unset content gives COALESCE(NULL, content) and the stored text
        // stays, while "hi" gives COALESCE('hi', content) and is written. The column named inside
        // COALESCE reads as its value before the update.
        if (!keepsStoredSummary) return set(column, std::move(value));
        if (!assignments.empty()) assignments += ", ";
        assignments += std::string(column) + "=COALESCE(?, " + std::string(column) + ")";
        values.push_back(std::move(value));
    };

    set("userNickname", textValue(userNickname));
    set("remarkName", remarkName);
    set("describe", describe);
    set("role", role.sqlValue());
    set("userDescription", userDescription);
    set("userHead", userHead);
    set("roomFlag", ZPSqlValue(roomFlag));
    setOrKeep("type", ZPSqlValue(type));
    set("companyId", ZPSqlValue(companyId));
    setOrKeep("content", content);
    set("timeCreate", timeCreate);
    set("status", ZPSqlValue(status));
    set("userType", ZPSqlValue(userType));
    set("isMySend", ZPSqlValue(isMySend));
    // A count of 0 is a value and is written; only an unset msgsNew keeps the stored count.
    setOrKeep("newMsgs", ZPSqlValue(msgsNew));
    // This assignment has two placeholders and so needs two values, in this order. With timeSend
    // unset, a stored 1000 stays 1000 and a stored NULL becomes the current time. downloadTime is
    // not assigned in this branch, so the stored one stays.
    if (keepsStoredSummary) {
        // The stored send time, or now for a row that has none.
        assignments += ", timeSend=COALESCE(?, timeSend, ?)";
        values.push_back(timeSend);
        values.push_back(platform::wallNow());
    } else {
        set("timeSend", timeSend);
        set("downloadTime", downloadTime);
    }
    set("roomId", roomId);
    set("showRead", ZPSqlValue(showRead));
    set("showMember", ZPSqlValue(showMember));
    set("allowSendCard", ZPSqlValue(allowSendCard));
    set("allowInviteFriend", ZPSqlValue(allowInviteFriend));
    set("allowUploadFile", ZPSqlValue(allowUploadFile));
    set("allowConference", ZPSqlValue(allowConference));
    set("allowSpeakCourse", ZPSqlValue(allowSpeakCourse));
    set("groupStatus", ZPSqlValue(groupStatus));
    set("isOnLine", ZPSqlValue(isOnLine));
    setOrKeep("isOpenReadDel", ZPSqlValue(isOpenReadDel));
    set("isGroupSignIn", ZPSqlValue(isGroupSignIn));
    set("isSendRecipt", ZPSqlValue(isSendRecipt));
    set("isDevice", ZPSqlValue(isDevice));
    set("chatRecordTimeOut", chatRecordTimeOut);
    setOrKeep("offlineNoPushMsg", ZPSqlValue(offlineNoPushMsg));
    set("isAtMe", ZPSqlValue(isAtMe));
    set("talkTime", ZPSqlValue(talkTime));
    set("joinTime", joinTime);
    // Must be the last value, since it belongs to the "?" of the WHERE clause that follows all the
    // assignments.
    values.push_back(textValue(userId));

    const bool ran =
        db->executeUpdate("UPDATE " + quotedTableName() + " SET " + assignments + " WHERE userId=?", values);
    if (!ran) return false;
    // A matched row counts as changed even when its new values equal the old ones, so 0 means that
    // no row has this id.
    if (mustChangeRow && db->changes() == 0) {
        ZPLOG_WARN("user store: a row of {} could be neither inserted nor updated", tableName);
        return false;
    }
    return true;
}

// True means that the statement ran, even if no row has this id; haveTheUser() or insert() answers
// whether there is one.
bool QV_ZPUserBaseObj::update() {
    const bool ok = updateRow(/*mustChangeRow=*/false);
    copyDatabaseForExtensions();
    return ok;
}

bool QV_ZPUserBaseObj::haveTheUser() {
    auto db = tableDatabase();
    // False stands both for "no such row" and for "no database", so it does not prove that the
    // user is unknown.
    if (!db || userId.empty()) return false;
    auto rs = db->executeQuery("SELECT 1 FROM " + quotedTableName() + " WHERE userId=? LIMIT 1", userId);
    return rs.next();
}

// A row is refused only if its id reads as a fixed account number and is also shorter than 16
// UTF-16 units. The length test keeps a long room JID deletable even where its text reads as such
// a number. Deleting an id that has no row still returns true.
bool QV_ZPUserBaseObj::deleteRow() {
    // Fixed rows (system messages, payments, new friends, business) keep
    // their rows; room JIDs are long.
    if (zpaccount::isFixedId(integerValueOfId(userId)) && platform::utf16Length(userId) < 16) return false;
    auto db = tableDatabase();
    if (!db) return false;
    const bool ok = db->executeUpdate("DELETE FROM " + quotedTableName() + " WHERE userId=?", userId);
    copyDatabaseForExtensions();
    return ok;
}

// Clears the conversation's summary (unread count, last message, its type and time) and keeps the
// row itself with its names and settings. It works on "friend" whatever this record's tableName
// is, hence the table check through a fresh record. The fields in memory are not touched.
bool QV_ZPUserBaseObj::reset() {
    auto db = myDatabase();
    if (!db) return false;
    QV_ZPUserBaseObj friendTable;
    if (!friendTable.checkTableCreatedInDb(db)) return false;
    return db->executeUpdate(
        "UPDATE friend SET newMsgs=0, content=NULL, type=NULL, timeSend=NULL WHERE userId=?", textValue(userId));
}

// ---- copying and reading -----------------------------------------------------------

void QV_ZPUserBaseObj::loadFromObject(const QV_ZPUserBaseObj& o) {
    userId = o.userId;
    userNickname = o.userNickname;
    remarkName = o.remarkName;
    describe = o.describe;
    role = o.role;
    createUserId = o.createUserId;
    userHead = o.userHead;
    userDescription = o.userDescription;
    roomFlag = o.roomFlag;
    category = o.category;
    timeCreate = o.timeCreate;
    msgsNew = o.msgsNew;
    status = o.status;
    userType = o.userType;
    companyId = o.companyId;
    type = o.type;
    content = o.content;
    timeSend = o.timeSend;
    downloadTime = o.downloadTime;
    chatRecordTimeOut = o.chatRecordTimeOut;
    talkTime = o.talkTime;
    isMySend = o.isMySend;
    roomId = o.roomId;
    showRead = o.showRead;
    showMember = o.showMember;
    allowSendCard = o.allowSendCard;
    allowInviteFriend = o.allowInviteFriend;
    allowUploadFile = o.allowUploadFile;
    allowConference = o.allowConference;
    allowSpeakCourse = o.allowSpeakCourse;
    groupStatus = o.groupStatus;
    isOnLine = o.isOnLine;
    isOpenReadDel = o.isOpenReadDel;
    isGroupSignIn = o.isGroupSignIn;
    offlineNoPushMsg = o.offlineNoPushMsg;
    isAtMe = o.isAtMe;
    isSendRecipt = o.isSendRecipt;
    isDevice = o.isDevice;
    joinTime = o.joinTime;
    keepsStoredSummary = o.keepsStoredSummary;
}

// Looks the column names up again on every call. A loop over many rows should use the other
// overload with one RowColumns.
void QV_ZPUserBaseObj::userFromDataset(QV_ZPUserBaseObj& t, const platform::ResultSet& rs) {
    RowColumns columns;
    userFromDataset(t, rs, columns);
}

void QV_ZPUserBaseObj::userFromDataset(QV_ZPUserBaseObj& t, const platform::ResultSet& rs, RowColumns& columns) {
    // The places are looked up at the first row and reused afterwards, so a RowColumns belongs to
    // one statement: with a result whose columns are ordered differently it would fill fields from
    // the wrong columns.
    if (!columns.found_) {
        for (std::size_t c = 0; c < kColumnCount; ++c) columns.index_[c] = rs.columnIndexForName(kColumnOrder[c]);
        columns.found_ = true;
    }
    // A column that the statement did not select reads as NULL, so its field is cleared; nothing
    // survives from the record's earlier contents.
    const auto& index = columns.index_;
    // Each column read once, type and value together, by its place.
    auto at = [&rs, &index](std::size_t c) { return rs.column(index[c]); };
    t.userId.assign(at(column::userId).text());
    t.userNickname.assign(at(column::userNickname).text());
    readText(t.remarkName, at(column::remarkName));
    readText(t.describe, at(column::describe));
    t.role = readRole(at(column::role));
    readText(t.createUserId, at(column::createUserId));
    readText(t.userDescription, at(column::userDescription));
    readText(t.userHead, at(column::userHead));
    t.roomFlag = readNumber(at(column::roomFlag));
    t.category = readNumber(at(column::category));
    // The preview column holds text; a number stored there reads as its text.
    readText(t.content, at(column::content));
    t.type = readNumber(at(column::type));
    t.timeSend = readDate(at(column::timeSend));
    t.downloadTime = readDate(at(column::downloadTime));
    t.timeCreate = readDate(at(column::timeCreate));
    t.msgsNew = readNumber(at(column::newMsgs));
    t.status = readNumber(at(column::status));
    t.userType = readNumber(at(column::userType));
    t.companyId = readNumber(at(column::companyId));
    t.isMySend = readNumber(at(column::isMySend));
    readText(t.roomId, at(column::roomId));
    t.showRead = readNumber(at(column::showRead));
    t.showMember = readNumber(at(column::showMember));
    t.allowSendCard = readNumber(at(column::allowSendCard));
    t.allowInviteFriend = readNumber(at(column::allowInviteFriend));
    t.allowUploadFile = readNumber(at(column::allowUploadFile));
    t.allowConference = readNumber(at(column::allowConference));
    t.allowSpeakCourse = readNumber(at(column::allowSpeakCourse));
    readText(t.lastInput, at(column::lastInput));
    t.topTime = readDate(at(column::topTime));
    t.groupStatus = readNumber(at(column::groupStatus));
    t.isOnLine = readNumber(at(column::isOnLine));
    t.isOpenReadDel = readNumber(at(column::isOpenReadDel));
    t.isGroupSignIn = readNumber(at(column::isGroupSignIn));
    t.isSendRecipt = readNumber(at(column::isSendRecipt));
    t.isDevice = readNumber(at(column::isDevice));
    readText(t.chatRecordTimeOut, at(column::chatRecordTimeOut));
    t.offlineNoPushMsg = readNumber(at(column::offlineNoPushMsg));
    t.isAtMe = readNumber(at(column::isAtMe));
    t.talkTime = readNumber(at(column::talkTime));
    t.joinTime = readDate(at(column::joinTime));
    // The row supplied the summary, so a later update writes the summary fields in full, unset
    // ones included.
    t.keepsStoredSummary = false;
}

// A rejected dictionary leaves the record unchanged. An accepted one replaces and does not merge:
// a key that is absent makes its field unset or empty, even where the constructor had put 0. The
// content, lastInput, topTime and clearChatTime fields are not read and keep what they had.
void QV_ZPUserBaseObj::userFromDictionaryDict(QV_ZPUserBaseObj& t, const nlohmann::json& dict) {
    // Nothing without an id that is a text or a number.
    if (!dict.is_object() || dict.empty() || !ZPText(ZPEntry(dict, "userId"))) return;
    // The three readers build on each other: entry finds the raw value, value passes it through
    // ZPScalar, and number turns that into an integer or unset, so the text "1" and the boolean
    // true both give 1.
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    auto value = [&entry](std::string_view key) { return ZPScalar(entry(key)); };
    auto number = [&value](std::string_view key) { return ZPRowNumberOf(value(key)); };
    t.userId = ZPTextOrEmpty(entry("userId"));
    t.roomId = ZPText(entry("roomId"));
    t.userHead = ZPText(entry("userHead"));
    t.userDescription = ZPText(entry("userDescription"));
    t.userNickname = ZPTextOrEmpty(entry("userNickname"));
    t.remarkName = ZPText(entry("remarkName"));
    t.describe = ZPText(entry("describe"));
    // An array is taken whole; any other role goes through ZPScalar like the number fields.
    if (const auto* r = entry("role"); r && r->is_array())
        t.role = *r;
    else
        t.role = value("role");
    t.createUserId = ZPText(entry("createUserId"));
    t.msgsNew = number("newMsgs");
    t.timeCreate = ZPDate(entry("timeCreate"));
    t.roomFlag = number("roomFlag");
    t.category = number("category");
    t.status = number("status");
    t.userType = number("userType");
    t.companyId = number("companyId");
    t.type = number("type");
    t.timeSend = ZPDate(entry("timeSend"));
    t.downloadTime = ZPDate(entry("downloadTime"));
    t.chatRecordTimeOut = ZPText(entry("chatRecordTimeOut"));
    t.talkTime = number("talkTime");
    t.isMySend = number("isMySend");
    t.showRead = number("showRead");
    t.showMember = number("showMember");
    t.allowSendCard = number("allowSendCard");
    t.allowInviteFriend = number("allowInviteFriend");
    t.allowUploadFile = number("allowUploadFile");
    t.allowConference = number("allowConference");
    t.allowSpeakCourse = number("allowSpeakCourse");
    t.groupStatus = number("groupStatus");
    t.isOnLine = number("isOnLine");
    t.isOpenReadDel = number("isOpenReadDel");
    t.isGroupSignIn = number("isGroupSignIn");
    t.offlineNoPushMsg = number("offlineNoPushMsg");
    t.isAtMe = number("isAtMe");
    t.isSendRecipt = number("isSendRecipt");
    t.isDevice = number("isDevice");
    t.joinTime = ZPDate(entry("joinTime"));
}

// A field gets a key only when it is set, so a missing key means unset: msgsNew 0 gives "newMsgs":
// 0, while an unset one gives no key. lastInput, topTime and clearChatTime are left out
// altogether.
nlohmann::json QV_ZPUserBaseObj::toDictionary() const {
    nlohmann::json d = nlohmann::json::object();
    auto text = [&d](const char* key, const std::optional<std::string>& v) {
        if (v) d[key] = *v;
    };
    // userId and userNickname are plain strings with no unset state, so for them empty counts as
    // unset.
    auto plain = [&d](const char* key, const std::string& v) {
        if (!v.empty()) d[key] = v;
    };
    auto value = [&d](const char* key, const nlohmann::json& v) {
        if (!v.is_null()) d[key] = v;
    };
    auto date = [&d](const char* key, const std::optional<double>& v) {
        if (v) d[key] = *v;
    };
    auto number = [&d](const char* key, const ZPRowNumber& v) {
        if (v) d[key] = *v;
    };
    plain("userId", userId);
    plain("userNickname", userNickname);
    text("remarkName", remarkName);
    text("describe", describe);
    // A role read from a row is parsed at this point, so an array stored as text leaves as a real
    // array.
    value("role", role.json());
    text("createUserId", createUserId);
    text("userDescription", userDescription);
    text("userHead", userHead);
    number("roomFlag", roomFlag);
    number("category", category);
    number("newMsgs", msgsNew);
    date("timeSend", timeSend);
    date("downloadTime", downloadTime);
    text("chatRecordTimeOut", chatRecordTimeOut);
    number("talkTime", talkTime);
    number("status", status);
    number("userType", userType);
    text("content", content);
    number("type", type);
    date("timeCreate", timeCreate);
    number("isMySend", isMySend);
    text("roomId", roomId);
    number("showRead", showRead);
    number("showMember", showMember);
    number("allowSendCard", allowSendCard);
    number("allowInviteFriend", allowInviteFriend);
    number("allowUploadFile", allowUploadFile);
    number("allowConference", allowConference);
    number("allowSpeakCourse", allowSpeakCourse);
    number("groupStatus", groupStatus);
    number("isOnLine", isOnLine);
    number("isOpenReadDel", isOpenReadDel);
    number("isGroupSignIn", isGroupSignIn);
    number("offlineNoPushMsg", offlineNoPushMsg);
    number("isAtMe", isAtMe);
    number("isSendRecipt", isSendRecipt);
    number("isDevice", isDevice);
    date("joinTime", joinTime);
    return d;
}

// ---- notifications ---------------------------------------------------------------------

std::shared_ptr<QV_ZPUserBaseObj> QV_ZPUserBaseObj::notificationObject() {
    // The lock succeeds only for a record owned by a shared_ptr; observers then share that very
    // object and see later changes to it.
    if (auto self = weak_from_this().lock()) return self;
    // A record on the stack: observers get a copy that they may keep.
    return std::make_shared<QV_ZPUserBaseObj>(*this);
}

// Like the two methods below, this only announces the event. It does not touch the table, and
// deleteRow() posts nothing, so a caller who wants both has to call both.
void QV_ZPUserBaseObj::notifyDelFriend() {
    platform::post(zpstore::kDeleteUserNotification, notificationObject());
}

void QV_ZPUserBaseObj::notifyNewFriend() {
    platform::post(zpstore::kNewFriendNotification, notificationObject());
}

void QV_ZPUserBaseObj::notifyDelRoom() {
    platform::post(zpstore::kDeleteRoomNotification, notificationObject());
}
