#pragma once

#include "TypedNotification.h"

#include <cstdint>
#include <memory>
#include <string>

class QV_ZPFriendObject;
class QV_ZPMessageObject;
class QV_ZPUserBaseObj;
class QV_ZPUserObject;

// The notifications the local store posts as its records change. Each
// comment names the object the notification carries and its user-info keys;
// observers match the texts exactly, spelling included.
namespace zpstore {

// Messages.
// object: std::shared_ptr<QV_ZPMessageObject> (the new message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kNewMsgNotification{"xmppNewMsgNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the message its receipt reached); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kReceiptNotification{"xmppReceiptNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the message that timed out); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSendTimeOutNotification{"xmppSendTimeOutNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (my last message sent); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kMyLastSendNotification{"xmppMyLastSendNotifaction"};
// object: none; user info: none. A transfer's message was marked received
// (fileSize 2): the open chat redraws its rows.
inline constexpr platform::Name<> kUpdateReceivedYourTransferStateNotification{"UpdateReceivedYourTransferState"};
// object: none; user info: none. A room's ownership was transferred.
inline constexpr platform::Name<> kTransferOwnerNotification{"kTransferOwner_QVNotifaction"};
// object: none; user info: none. A member signed in to a room.
inline constexpr platform::Name<> kGroupSignInNotification{"GroupSignInState"};

// Users and friends.
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPUserBaseObj>> kDeleteUserNotification{"kDeleteUser_QVNotifaction"};
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPUserBaseObj>> kNewFriendNotification{"xmppNewFriendNotifaction"};
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPUserBaseObj>> kDeleteRoomNotification{"kDeleteRoom_QVNotifaction"};
// object: std::shared_ptr<QV_ZPFriendObject> (the request); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPFriendObject>>
    kNewRequestNotification{"xmppNewRequestNotifaction"};
// object: std::shared_ptr<QV_ZPFriendObject> (the request passed); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPFriendObject>> kFriendPassNotification{"kFriendPassNotif"};
// object: std::int64_t (the whole send seconds of the open chat's newest item); user info: none.
inline constexpr platform::Name<std::int64_t> kChatVCMessageSyncNotification{"kChatVCMessageSync"};
// object: std::shared_ptr<QV_ZPUserObject> (the user table); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPUserObject>>
    kFriendListRefreshNotification{"kFriendListRefresh222_QVNotification"};
// object: std::string (the user id); user info: none. A stored user's nickname changed (his profile read again).
inline constexpr platform::Name<std::string> kUserRenamedNotification{"kUserRenamed_QVNotification"};
// object: none; user info: none. My other devices' online state changed.
inline constexpr platform::Name<> kMultipointOnLineNotification{"kUpdateIsOnLineMultipointLogin_QVNotification"};

} // namespace zpstore
