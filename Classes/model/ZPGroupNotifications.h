#pragma once

#include "TypedNotification.h"

#include <memory>

class QV_ZPRoomRemind;

// The notifications the group subsystem posts. Each comment names the object
// the notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
namespace zpgroups {

// object: std::shared_ptr<QV_ZPRoomRemind> (the group-control event); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPRoomRemind>> kRoomNotification{"xmppRoomNotifaction"};

} // namespace zpgroups
