#pragma once

// The notifications the local store posts as its records change. Each
// comment names the object the notification carries and its user-info keys;
// observers match the texts exactly, spelling included.
namespace zpstore {

// Messages.
// object: std::shared_ptr<QV_ZPMessageObject> (the new message); user info: none.
inline constexpr const char* kNewMsgNotification = "xmppNewMsgNotifaction";
// object: std::shared_ptr<QV_ZPMessageObject> (the message its receipt reached); user info: none.
inline constexpr const char* kReceiptNotification = "xmppReceiptNotifaction";
// object: std::shared_ptr<QV_ZPMessageObject> (the message that timed out); user info: none.
inline constexpr const char* kSendTimeOutNotification = "xmppSendTimeOutNotifaction";
// object: std::shared_ptr<QV_ZPMessageObject> (my last message sent); user info: none.
inline constexpr const char* kMyLastSendNotification = "xmppMyLastSendNotifaction";
// object: none; user info: none. A room's ownership was transferred.
inline constexpr const char* kTransferOwnerNotification = "kTransferOwner_QVNotifaction";
// object: none; user info: none. A member signed in to a room.
inline constexpr const char* kGroupSignInNotification = "GroupSignInState";

// Users and friends.
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr const char* kDeleteUserNotification = "kDeleteUser_QVNotifaction";
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr const char* kNewFriendNotification = "xmppNewFriendNotifaction";
// object: the record's notificationObject() (std::shared_ptr to the record); user info: none.
inline constexpr const char* kDeleteRoomNotification = "kDeleteRoom_QVNotifaction";
// object: std::shared_ptr<QV_ZPFriendObject> (the request); user info: none.
inline constexpr const char* kNewRequestNotification = "xmppNewRequestNotifaction";
// object: std::shared_ptr<QV_ZPFriendObject> (the request passed); user info: none.
inline constexpr const char* kFriendPassNotification = "kFriendPassNotif";
// object: std::int64_t (the whole send seconds of the open chat's newest item); user info: none.
inline constexpr const char* kChatVCMessageSyncNotification = "kChatVCMessageSync";
// object: std::shared_ptr<QV_ZPUserObject> (the user table); user info: none.
inline constexpr const char* kFriendListRefreshNotification = "kFriendListRefresh222_QVNotification";
// object: none; user info: none. My other devices' online state changed.
inline constexpr const char* kMultipointOnLineNotification = "kUpdateIsOnLineMultipointLogin_QVNotification";

} // namespace zpstore
