#pragma once

#include "TypedNotification.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>

class QV_ZPMessageObject;
namespace platform {
class Image;
} // namespace platform

// The notifications of the chat screens: those they post to each other and
// to the rest of the app, and those the chat screen observes that only its
// neighbours post (a call's invitation, a course message, a forward that
// ended). Each comment names the object the notification carries and its
// user-info keys; observers match the texts exactly, spelling included.
namespace zpchat {

// The chat's own message menu.
// object: std::int64_t (the row of the message to send again); user info: none.
inline constexpr platform::Name<std::int64_t> kResendMsgNotification{"kCellResendMsgNotifaction"};
// object: std::int64_t (the row of the message to delete); user info: none.
inline constexpr platform::Name<std::int64_t> kDeleteMsgNotification{"kCellDeleteMsgNotifaction"};

// Posted for the open chat by its neighbours.
// object: std::shared_ptr<QV_ZPMessageObject> (a call or meeting invitation sent for a chat); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kShowMsgNotification{"xmppShowMsgNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (a course message just sent, QV_ZPCommonService); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSendCourseMsgNotification{"kSendCourseMsg_QVNotification"};
// A forward ended (the forward screen): open chats and chat settings close.
// object: none; user info: none.
inline constexpr platform::Name<> kActionRelayQuitNotification{"kActionRelayQuitVC_QVNotification"};
// object: platform::ImageRef (the new chat background; null for the default); user info: none.
inline constexpr platform::Name<std::shared_ptr<const platform::Image>>
    kSetBackGroundImageViewNotification{"kSetBackGroundImageView_QVNotification"};
// A room's member count changed: the group chat's title shows it.
// object: nlohmann::json (the count: a number, or its digits as text); user info: none.
inline constexpr platform::Name<nlohmann::json> kRoomMembersRefreshNotification{"kRoomMembersRefresh_QVNotification"};
// A transfer's message was marked received: the open chat redraws its rows
// (posted by the store's side too, so it is the store's name).
using zpstore::kUpdateReceivedYourTransferStateNotification;

// Posted by the chat screens.
// The chat screen went away while a video played. object: none; user info: none.
inline constexpr platform::Name<> kCancelVideoPlayNotification{"CancleVideoPlay_Notification"};
// A saved course was deleted. object: none; user info: none.
inline constexpr platform::Name<> kUpdateCourseListNotification{"kUpdateCourseList_QVNotification"};
// The chat's read-once switch changed (chat settings).
// object: std::int64_t (the chat's isOpenReadDel, 0 when off); user info: none.
inline constexpr platform::Name<std::int64_t> kOpenReadDelNotification{"kOpenReadDelNotif"};

} // namespace zpchat
