#pragma once

#include "TypedNotification.h"

#include <memory>

class QV_ZPUserObject;

// The notifications the contact screens post. Each comment names the object
// the notification carries and its user-info keys; observers match the
// texts exactly, spelling included.
namespace zpcontacts {

// The friend list was stored anew: open chat screens refresh what they
// show of their partner. object: none; user info: none.
inline constexpr platform::Name<> kChatViewDisappearNotification{"kChatViewDisappear_QVNotification"};

// Read the friend list again from the store (no server fetch). object:
// none; user info: none.
inline constexpr platform::Name<> kFriendListReloadNotification{"kFriendListRefresh_QVNotification"};

// A friend's remark changed. object: std::shared_ptr<QV_ZPUserObject> (the
// friend with the new remark); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPUserObject>> kFriendRemarkNotification{"kFriendRemark"};

// The phone address book's rows changed (new registered contacts). object:
// none; user info: none.
inline constexpr platform::Name<> kRefreshAddressBookNotification{"kRefreshAddressBookNotif"};

// A label was saved by the label form (its name and members accepted by
// the server): label lists fetch the labels again, a friend picker left
// open beneath the form closes. object: none; user info: none.
inline constexpr platform::Name<> kLabelVCRefreshNotification{"kLabelVCRefreshNotif"};

// The profile page dialled the person: the people-nearby grid reloads.
// object: none; user info: none.
inline constexpr platform::Name<> kNearRefreshCallPhoneNotification{"kNearRefreshCallPhone"};

} // namespace zpcontacts
