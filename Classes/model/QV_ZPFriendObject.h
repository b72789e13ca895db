#pragma once

#include "QV_ZPUserBaseObj.h"
#include "SqlValue.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QV_ZPMessageObject;

// The friend-request store: one row per partner in "newFriend" (the list of
// the new-friends screen; the columns of "friend"), written from every
// message of the friend-request family (isAddFriendMsg()), sent or
// received. The record also applies the event to the partner's row of
// "friend" (status, deletion, black list, the first chat line) and posts
// the notices that the contacts and the conversation list observe.
//
// How the XMPP session drives it, per friend-request message:
// loadFromMessageObj(), doWriteDb(), and for a received message
// notifyNewRequest(), then getFriendById() / getLastContent() for the
// new-friends summary and updateNewMsgUserId(id, 1).
//
// Relation statuses: zpfriend::Relation (ZPFriendRelation.h).
//
// Messages that delete a conversation or block, unblock or befriend a party
// named in the message (sender rule Who::NamedParty in their rows of
// ZPMessageTypes.h) take effect only when their verified sender may act for
// it: the partner acting on our relation itself, me (this device or one of
// my other clients), or a system account of the build setting
// "systemAccounts" (zpaccount::isListedSystemAccount). Otherwise they change nothing and leave the record
// without a partner.
//
// Main thread only, on the signed-in user's database.
class QV_ZPFriendObject : public QV_ZPUserBaseObj {
public:
    using FriendList = std::optional<std::vector<std::shared_ptr<QV_ZPFriendObject>>>;

    QV_ZPFriendObject();
    QV_ZPFriendObject(const QV_ZPFriendObject&) = default;
    QV_ZPFriendObject& operator=(const QV_ZPFriendObject&) = default;
    ~QV_ZPFriendObject() override;

    // The record that serves the queries, made on first use.
    static std::shared_ptr<QV_ZPFriendObject> sharedInstance();
    static void resetForTesting();

    // roomFlag, companyId, offlineNoPushMsg and talkTime 0, then the row
    // insert (an existing row of the partner is updated). False without a
    // partner id.
    bool insert() override;
    // A new record filled from a dictionary keyed by column names.
    static std::shared_ptr<QV_ZPFriendObject> userFromDictionary(const nlohmann::json& dict);

    // Every row, newest timeCreate first; nullopt when there is none.
    FriendList QV_fetchAllFriendsFromLocal();
    // A query on "newFriend" (the table ensured); nullopt when no row.
    FriendList doFetch(std::string_view sql, const std::vector<platform::SqlValue>& values = {});
    // The partner's row; an empty record when there is none.
    std::shared_ptr<QV_ZPFriendObject> selectUser(const std::string& userId);
    // The partner's row, or null.
    std::shared_ptr<QV_ZPFriendObject> getFriendById(const std::string& userId);
    // Sets the unread mark of the partner's row; true when the statement ran.
    bool updateNewMsgUserId(const std::string& userId, std::int64_t num);
    // The nickname stored in "newFriend"; nullopt for no id or no row.
    static std::optional<std::string> QV_getUserNameWithUserId(const std::optional<std::string>& userId);

    // Fills the record from a friend-request message and stores its row.
    void loadFromMessageObj(const QV_ZPMessageObject& msg);
    // Applies the stored event to "friend": onSendRequest() when I acted,
    // else onReceiveRequest(). Nothing for a record without a partner.
    void doWriteDb();
    void onSendRequest();
    void onReceiveRequest();
    // Writes the status of this record to the "newFriend" row and to the
    // partner's row of "friend" (a new row is inserted and announced; an
    // existing one keeps everything else).
    void doSaveUser();
    // Status 0 in "newFriend"; the partner's row of "friend" and the stored
    // chat with the partner are deleted (announced).
    void doDelUser();
    // Stores and announces a first text line in the chat with the partner
    // and makes it the conversation's preview; the partner's row keeps its
    // status. Returns the line.
    std::string doMsgForNewUser();
    // kNewRequestNotification with this record.
    void notifyNewRequest();
    // The preview text of the last event for the new-friends conversation.
    std::string getLastContent() const;

    static constexpr const char* kTableName = "newFriend";
    static constexpr auto kNewRequestNotification = zpstore::kNewRequestNotification;
    static constexpr auto kFriendPassNotification = zpstore::kFriendPassNotification;

protected:
    std::shared_ptr<QV_ZPUserBaseObj> notificationObject() override;
    // notificationObject() as its own class.
    std::shared_ptr<QV_ZPFriendObject> notificationRequest();

private:
    // The relation of the partner's row in "friend"; 0 when there is none.
    std::int64_t currentStatus() const;
    bool iActed() const;
};
