/*
 * Keeps the "newFriend" records and applies friend messages to them and to the partner's user row.
 * loadFromMessageObj() turns a message into a stored record; doWriteDb() then picks
 * onSendRequest() or onReceiveRequest() by who acted, and these set the status before saving,
 * blocking or deleting. Loading has to come first: it leaves userId empty for a message it
 * refuses, and doWriteDb() then does nothing. getLastContent() words the same type and direction
 * for display.
 */
#include "QV_ZPFriendObject.h"

#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPMessageTypes.h"
#include "ZPServer.h"
#include "ZPSystemAccounts.h"
#include "SharedSlot.h"

#include <nlohmann/json.hpp>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;

namespace {

std::string myNickname() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userNickname : std::string();
}

// Types that change a relation that the message itself names (a deletion,
// a black-list change of a named party): who sent them matters.
bool needsAllowedSender(int type) { return zpmsgtype::rowOf(type).sender == zpmsgtype::Who::NamedParty; }

// This account: this device, or one of my other clients.
bool isMyClient(const std::string& sender, const std::string& me) {
    // Without this test an empty own id would match an empty sender, or a sender that is just
    // "_pc".
    if (me.empty()) return false;
    if (sender == me) return true;
    // The whole text must match: for the id 1001, "1001_pc" is accepted, while "1001_tv" and
    // "10012" are not.
    for (const char* suffix : {"_android", "_pc", "_mac", "_web"})
        if (sender == me + suffix) return true;
    return false;
}

// The sender of a message as the session verified it; a record that never
// came through the session (no sender at all) is one of mine made here.
std::optional<std::string> senderOf(const Msg& msg, const std::string& me) {
    const auto& verified = msg.verifiedSenderOrFromId();
    // An empty sender counts as none. Both ids that can be returned are non-empty, so the caller
    // needs to test only for nullopt.
    if (verified && !verified->empty()) return verified;
    if (msg.getIsMySend() && !me.empty()) return me;
    return std::nullopt;
}

} // namespace

// ---- life -------------------------------------------------------------------------------------

QV_ZPFriendObject::QV_ZPFriendObject() { tableName = kTableName; }
QV_ZPFriendObject::~QV_ZPFriendObject() = default;

std::shared_ptr<QV_ZPFriendObject> QV_ZPFriendObject::sharedInstance() {
    // The record is created on first use and stays in the slot until resetForTesting() empties it;
    // the next call then creates a fresh one.
    auto& slot = platform::sharedSlot<QV_ZPFriendObject>();
    if (!slot) slot = std::make_shared<QV_ZPFriendObject>();
    return slot;
}

void QV_ZPFriendObject::resetForTesting() { platform::sharedSlot<QV_ZPFriendObject>().reset(); }

std::shared_ptr<QV_ZPUserBaseObj> QV_ZPFriendObject::notificationObject() { return notificationRequest(); }

std::shared_ptr<QV_ZPFriendObject> QV_ZPFriendObject::notificationRequest() {
    // lock() succeeds only when a shared_ptr already owns this record. Otherwise, as for one on
    // the stack, observers get a copy, and later changes to this record do not reach it.
    if (auto self = weak_from_this().lock()) return std::static_pointer_cast<QV_ZPFriendObject>(self);
    return std::make_shared<QV_ZPFriendObject>(*this);
}

// ---- rows -------------------------------------------------------------------------------------

bool QV_ZPFriendObject::insert() {
    if (userId.empty()) {
        ZPLOG_DEBUG("friend requests: a record without a partner is not stored");
        return false;
    }
    // These fields are reset on the record itself, so values it carried before the call are lost
    // even if the insert fails.
    roomFlag = 0;
    companyId = 0;
    offlineNoPushMsg = 0;
    talkTime = 0;
    return QV_ZPUserBaseObj::insert();
}

std::shared_ptr<QV_ZPFriendObject> QV_ZPFriendObject::userFromDictionary(const nlohmann::json& dict) {
    auto record = std::make_shared<QV_ZPFriendObject>();
    userFromDictionaryDict(*record, dict);
    return record;
}

// A missing database and an empty result both give nullopt. A returned list therefore has at least
// one row, which getFriendById() relies on when it calls front().
QV_ZPFriendObject::FriendList QV_ZPFriendObject::doFetch(std::string_view sql,
                                                         const std::vector<SqlValue>& values) {
    auto db = tableDatabase();
    if (!db) return std::nullopt;
    std::vector<std::shared_ptr<QV_ZPFriendObject>> rows;
    auto rs = db->executeQuery(sql, values);
    // Declared outside the loop so that one object serves all rows of this result set.
    RowColumns columns;
    while (rs.next()) {
        auto row = std::make_shared<QV_ZPFriendObject>();
        userFromDataset(*row, rs, columns);
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

// loadFromMessageObj() sets timeCreate to the current time, so the partner whose message was
// loaded last comes first.
QV_ZPFriendObject::FriendList QV_ZPFriendObject::QV_fetchAllFriendsFromLocal() {
    // The partner's row of "friend" has no say in the list: strangers who
    // sent a request are listed too.
    return doFetch("SELECT * FROM \"newFriend\" ORDER BY timeCreate DESC");
}

std::shared_ptr<QV_ZPFriendObject> QV_ZPFriendObject::getFriendById(const std::string& id) {
    if (id.empty()) return nullptr;
    auto rows = doFetch("SELECT * FROM \"newFriend\" WHERE userId=? LIMIT 1", {id});
    return rows ? rows->front() : nullptr;
}

// Does not return null: an unknown id gives a fresh record, so loadFromMessageObj() can read the
// stored fields without a test.
std::shared_ptr<QV_ZPFriendObject> QV_ZPFriendObject::selectUser(const std::string& id) {
    auto row = getFriendById(id);
    return row ? row : std::make_shared<QV_ZPFriendObject>();
}

// Changes the stored row only; the fields of this object keep their values.
bool QV_ZPFriendObject::updateNewMsgUserId(const std::string& id, std::int64_t num) {
    auto db = tableDatabase();
    if (!db || id.empty()) return false;
    return db->executeUpdate("UPDATE \"newFriend\" SET newMsgs=? WHERE userId=?", num, id);
}

std::optional<std::string> QV_ZPFriendObject::QV_getUserNameWithUserId(const std::optional<std::string>& id) {
    if (!id || id->empty()) return std::nullopt;
    // This record serves only to reach the table's database.
    QV_ZPFriendObject query;
    auto db = query.tableDatabase();
    if (!db) return std::nullopt;
    auto rs = db->executeQuery("SELECT userNickname FROM \"newFriend\" WHERE userId=? LIMIT 1", *id);
    // No row and a NULL nickname both give nullopt; an empty stored nickname comes back as empty
    // text.
    if (!rs.next() || rs.columnIsNull(0)) return std::nullopt;
    return rs.stringForColumn(0);
}

// ---- loading a message ----------------------------------------------------------------------------

void QV_ZPFriendObject::loadFromMessageObj(const QV_ZPMessageObject& msg) {
    // The message is handled in steps: copy its plain fields, find the partner and the direction,
    // check the sender where the type demands it, carry over what the stored row knows, and
    // insert.
    const std::string me = myUserId();
    const int t = msg.typeValue();
    type = t;
    content = msg.content;
    timeSend = msg.timeSend;
    bool mine = msg.getIsMySend();

    std::optional<std::string> partnerId = mine ? msg.toUserId : msg.fromUserId;
    std::optional<std::string> partnerName = mine ? msg.toUserName : msg.fromUserName;
    // Who the message says acted.
    std::optional<std::string> actor = msg.fromUserId;
    if (t == Msg::kTypeFriendDeletedForMe) {
        // Here objectId names the partner, who also counts as the one who acted. The name comes
        // from the stored request row.
        partnerId = msg.objectId;
        partnerName = QV_getUserNameWithUserId(partnerId);
        actor = partnerId;
    } else if (t == Msg::kTypeFriendBlackOfDevice || t == Msg::kTypeFriendUnblackOfDevice ||
               t == Msg::kTypeFriendDeleteOfDevice) {
        // Parsing runs with exceptions off, so malformed text gives a discarded value instead of a
        // throw, and an absent objectId gives JSON null.
        const auto parties =
            msg.objectId ? nlohmann::json::parse(*msg.objectId, nullptr, false) : nlohmann::json();
        const bool toMe = !me.empty() && ZPIdText(ZPEntry(parties, "toUserId")) == me;
        partnerId = ZPIdText(ZPEntry(parties, toMe ? "fromUserId" : "toUserId"));
        partnerName = ZPIdText(ZPEntry(parties, toMe ? "fromUserName" : "toUserName"));
        actor = ZPIdText(ZPEntry(parties, "fromUserId"));
        mine = !toMe;
    }
    isMySend = mine ? 1 : 0;
    // Cleared before the checks, so that each early return below leaves no partner. A reused
    // record would otherwise keep the previous one, and doWriteDb() would act on it.
    userId.clear();
    userNickname.clear();

    // A message without a partner skips this check and ends at the empty userId test below.
    if (needsAllowedSender(t) && partnerId && !partnerId->empty()) {
        const auto sender = senderOf(msg, me);
        // A partner may speak only for itself: sender, actor and partner must be one id. A
        // deletion naming 20 passes when 20 sent it. Sent by 30 it is ignored, unless 30 is a
        // client of mine or a listed system account.
        const bool partnerActs = sender && actor && *sender == *actor && *actor == *partnerId;
        if (!sender || !(partnerActs || isMyClient(*sender, me) || zpaccount::isListedSystemAccount(*sender))) {
            ZPLOG_WARN("friend requests: a message of type {} was ignored: {}", t,
                       sender ? "its sender may not act for the party it names" : "it has no verified sender");
            return;
        }
    }

    userId = partnerId.value_or(std::string());
    userNickname = partnerName.value_or(std::string());
    if (userId.empty()) {
        ZPLOG_DEBUG("friend requests: a message of type {} names no partner; nothing stored", t);
        return;
    }
    // Status, unread count and nickname carry over from the stored row, so a new message does not
    // reset them. The name in the message is used only when none is stored.
    const auto stored = selectUser(userId);
    status = stored->status ? stored->status : ZPRowNumber(zpfriend::kNoRelation);
    msgsNew = stored->msgsNew ? stored->msgsNew : ZPRowNumber(0);
    if (!stored->userNickname.empty()) userNickname = stored->userNickname;
    // This is the local clock, which orders the request list; the message's own time is kept in
    // timeSend.
    timeCreate = platform::wallNow();
    insert();
}

// ---- applying it ------------------------------------------------------------------------------------

bool QV_ZPFriendObject::iActed() const { return ZPInteger(isMySend) != 0; }

// Reads the relation from the partner's user row, not from this record's status, which
// loadFromMessageObj() copied from the request row. No user row counts as no relation.
std::int64_t QV_ZPFriendObject::currentStatus() const {
    const auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(userId);
    if (!row) return zpfriend::kNoRelation;
    return ZPInteger(row->status);
}

void QV_ZPFriendObject::doWriteDb() {
    if (userId.empty()) return;
    if (iActed()) onSendRequest();
    else onReceiveRequest();
}

namespace {

void postFriendPass(std::shared_ptr<QV_ZPFriendObject> record) {
    platform::post(zpstore::kFriendPassNotification, std::move(record));
}

} // namespace

namespace {
// A block in either direction: the friend row keeps the blocked status and
// the contact lists drop the friend.
void blockFriend(QV_ZPFriendObject& friendRow, zpfriend::Relation blockedStatus) {
    // The status has to be set before doSaveUser(), which copies it to the user row.
    friendRow.status = blockedStatus;
    friendRow.doSaveUser();
    // The notice goes out through a user object filled from the record, after the save, so the
    // blocked status is written before observers hear of it.
    auto row = std::make_shared<QV_ZPUserObject>();
    row->loadFromObject(friendRow);
    row->notifyDelFriend();
}
} // namespace

void QV_ZPFriendObject::onSendRequest() {
    switch (ZPInteger(type)) {
    case Msg::kTypeFriendRequest:
    case Msg::kTypeFriendFollow:
        // Blocked values lie below kNoRelation, so the test covers them too: my request or follow
        // turns a blocked partner into one-way. A one-way or friend relation is left alone.
        if (currentStatus() <= zpfriend::kNoRelation) {
            status = zpfriend::kOneWay;
            doSaveUser();
        }
        break;
    case Msg::kTypeFriendAccepted:
    case Msg::kTypeFriendFromContacts:
        status = zpfriend::kFriend;
        doSaveUser();
        // Posted after the save, so observers that read the rows find the new status.
        postFriendPass(notificationRequest());
        break;
    case Msg::kTypeFriendUnfollow:
    case Msg::kTypeFriendDelete:
    case Msg::kTypeFriendDeletedForMe:
    // On my side an unfollow ends like a deletion: the partner's user row and messages are
    // removed.
    case Msg::kTypeFriendDeleteOfDevice: doDelUser(); break;
    case Msg::kTypeFriendBlack:
    case Msg::kTypeFriendBlackOfDevice:
        blockFriend(*this, zpfriend::kBlockedByMe);
        break;
    case Msg::kTypeFriendAddedDirectly:
        status = zpfriend::kFriend;
        // Saving comes first because doMsgForNewUser() updates the conversation preview, and a
        // user row created by doSaveUser() starts with its content cleared.
        doSaveUser();
        doMsgForNewUser();
        postFriendPass(notificationRequest());
        break;
    case Msg::kTypeFriendUnblack:
    case Msg::kTypeFriendUnblackOfDevice:
        status = zpfriend::kFriend;
        doSaveUser();
        break;
    default: break;
    }
}

void QV_ZPFriendObject::onReceiveRequest() {
    // Read once, before a case runs, because the saves and deletions below change the row it comes
    // from.
    const std::int64_t current = currentStatus();
    // Blocked either way: only the "newFriend" row follows the events.
    if (current < zpfriend::kNoRelation) return;
    switch (ZPInteger(type)) {
    case Msg::kTypeFriendAccepted:
    case Msg::kTypeFriendFromContacts:
        status = zpfriend::kFriend;
        doSaveUser();
        doMsgForNewUser();
        postFriendPass(notificationRequest());
        break;
    case Msg::kTypeFriendFollow:
        // A follow completes a relation that is already one-way. With no relation it leaves the
        // user row alone, and an existing friend needs no change.
        if (current == zpfriend::kOneWay) {
            status = zpfriend::kFriend;
            doSaveUser();
        }
        break;
    case Msg::kTypeFriendUnfollow:
        // The reverse of the follow case: only a full friend drops to one-way, so a repeated
        // unfollow changes nothing more.
        if (current == zpfriend::kFriend) {
            status = zpfriend::kOneWay;
            doSaveUser();
        }
        break;
    case Msg::kTypeFriendDelete:
    case Msg::kTypeFriendDeletedForMe:
    case Msg::kTypeFriendDeleteOfDevice: doDelUser(); break;
    case Msg::kTypeFriendBlack:
    case Msg::kTypeFriendBlackOfDevice:
        // Once this status is stored, later received events stop at the test at the top of this
        // method.
        blockFriend(*this, zpfriend::kBlockedByThem);
        break;
    case Msg::kTypeFriendAddedDirectly:
        status = zpfriend::kFriend;
        doSaveUser();
        doMsgForNewUser();
        break;
    case Msg::kTypeFriendUnblack:
    case Msg::kTypeFriendUnblackOfDevice:
        status = zpfriend::kFriend;
        doSaveUser();
        break;
    default: break; // the "newFriend" row is the whole effect
    }
}

// ---- the effects -------------------------------------------------------------------------------------

void QV_ZPFriendObject::doSaveUser() {
    if (userId.empty()) return;
    // The status lives in two places: this call writes the request record, and the code below
    // brings the partner's user row into line.
    update();
    auto& users = *QV_ZPUserObject::sharedUserInstance();
    if (auto row = users.getFriendWithUserId(userId)) {
        // The relation changes; the conversation, its settings and the
        // names I gave the partner stay.
        const bool becomesFriend =
            ZPInteger(status) == zpfriend::kFriend && ZPInteger(row->status) != zpfriend::kFriend;
        // becomesFriend has to be worked out before this line, which overwrites the old status it
        // compares with. One-way to friend gives true; friend to friend gives false, so a repeated
        // acceptance sends no second notice.
        row->status = status;
        // An empty nickname does not wipe the one already stored.
        if (!userNickname.empty()) row->userNickname = userNickname;
        // A stranger's row (the session keeps one for every sender) that
        // turns into a friend's is a new friend for the contact lists.
        if (row->update() && becomesFriend) row->notifyNewFriend();
        return;
    }
    auto row = std::make_shared<QV_ZPUserObject>();
    row->loadFromObject(*this);
    row->status = status;
    // The count and text copied from this record belong to the request, so the new conversation
    // starts without them.
    row->msgsNew = 0;
    row->content.reset();
    // A new row is announced whatever its status, even a blocked one; blockFriend() sends its
    // removal notice after this.
    if (row->insert()) row->notifyNewFriend();
}

void QV_ZPFriendObject::doDelUser() {
    if (userId.empty()) return;
    // The request record is kept with no relation, so the event stays in the request list while
    // the partner's user row and messages go.
    status = zpfriend::kNoRelation;
    update();
    QV_ZPUserObject::deleteUserAndMsg(userId);
}

std::string QV_ZPFriendObject::doMsgForNewUser() {
    const bool mine = iActed();
    // A direct add has one wording for both sides; the other types are worded by who acted.
    const std::string line = ZPInteger(type) == Msg::kTypeFriendAddedDirectly
                                 ? localized("Quvo_ZPFriendObject_AddedFriend")
                                 : localized(mine ? "Quvo_ZPFriendObject_ChatNow" : "Quvo_ZPFriendObject_StartChat");
    // The text is returned even when no message can be made for it.
    if (userId.empty()) return line;
    const std::string me = myUserId();
    auto msg = std::make_shared<Msg>();
    msg->type = Msg::kTypeText;
    msg->content = line;
    // Marked as sent and read because the line is made on this device and is only inserted here,
    // not sent.
    msg->isSend = 1;
    msg->isRead = 1;
    msg->setTimeSend(platform::wallNow());
    msg->setMsgId();
    const std::optional<std::string> partnerName =
        userNickname.empty() ? std::nullopt : std::optional<std::string>(userNickname);
    const std::optional<std::string> myName = myNickname();
    msg->fromUserId = mine ? me : userId;
    msg->fromUserName = mine ? myName : partnerName;
    msg->toUserId = mine ? userId : me;
    msg->toUserName = mine ? partnerName : myName;
    // The preview and the notice depend on the insert, so a failed one leaves the conversation as
    // it was.
    if (msg->insert()) {
        // The line becomes the conversation's preview; the partner's row
        // keeps the status doSaveUser() gave it.
        msg->updateLastSend(0);
        msg->notifyNewMsg();
    }
    return line;
}

void QV_ZPFriendObject::notifyNewRequest() {
    platform::post(zpstore::kNewRequestNotification, notificationRequest());
}

std::string QV_ZPFriendObject::getLastContent() const {
    // Most types have two wordings, chosen by who acted, so both sides of one event read
    // correctly.
    const bool mine = iActed();
    const std::string body = content.value_or(std::string());
    const std::string& nick = userNickname;
    switch (ZPInteger(type)) {
    // My own request shows that it is waiting; a received one shows the text the partner wrote.
    case Msg::kTypeFriendRequest: return mine ? localized("Quvo_ZPFriendObject_WaitPass") : body;
    case Msg::kTypeFriendAccepted:
        return localized(mine ? "Quvo_ZPFriendObject_Passed" : "Quvo_ZPFriendObject_PassGo");
    case Msg::kTypeFriendFollow:
        return localized(mine ? "Quvo_ZPFriendObject_Followed" : "Quvo_ZPFriendObject_FollowYour");
    case Msg::kTypeFriendUnfollow:
        return localized(mine ? "Quvo_ZPFriendObject_CencalFollowed" : "Quvo_ZPFriendObject_CancelFollow");
    case Msg::kTypeFriendDelete:
    case Msg::kTypeFriendDeleteOfDevice:
        return mine ? localized("ZPAlert_DeleteFirend") + " " + nick
                    : nick + " " + localized("Quvo_ZPFriendObject_Deleted");
    // The other way round from a request: my own recommendation shows its text, a received one the
    // fixed wording.
    case Msg::kTypeFriendRecommend: return mine ? body : localized("Quvo_ZPFriendObject_RecomYou");
    case Msg::kTypeFriendBlack:
    case Msg::kTypeFriendBlackOfDevice:
        return mine ? localized("Quvo_ZPFriendObject_AddedBlackList") + " " + nick
                    : nick + " " + localized("Quvo_ZPFriendObject_PulledBlack");
    case Msg::kTypeFriendAddedDirectly:
        return localized(mine ? "Quvo_ZPFriendObject_AddedFriend" : "Quvo_ZPFriendObject_BeAddFriend");
    case Msg::kTypeFriendUnblack:
    case Msg::kTypeFriendUnblackOfDevice:
        return (mine ? myNickname() : nick) + " " + localized("Quvo_ZPFriendObject_NoBlack");
    case Msg::kTypeFriendFromContacts: return localized("ZP_FriendsViaMobileContacts");
    default: return body; // replies, registered contacts, deletions for me and any other
    }
}
