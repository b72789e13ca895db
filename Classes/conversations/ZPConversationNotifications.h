#pragma once

#include "TypedNotification.h"

// The notifications between the conversation list and the main screen. Each
// comment names the object the notification carries and its user-info keys;
// observers match the texts exactly, spelling included.
namespace zpconversations {

// The chat connection came online: the main screen fetches the person's
// rooms again. object: none; user info: none.
inline constexpr platform::Name<> kSyncRoomsNotification{"kJinQianTaiTongBuQuanZu_QVNotifaction"};
// The main screen's room fetch ended (stored, failed or unreachable).
// object: none; user info: none.
inline constexpr platform::Name<> kSyncRoomsCompleteNotification{"kJinQianTaiTongBuQuanZuComplete_QVNotifaction"};
// The person agreed to a shared group link and the app shell kept it
// ("shareInfo"): the list joins the group now when the chat connection is
// online. object: none; user info: none.
inline constexpr platform::Name<> kShareLinkKeptNotification{"kShareLinkKept_QVNotifaction"};

// Every chat's history was deleted: the list reads the conversations again
// and clears its unread count. Nothing in the app posts it. object: none;
// user info: none.
inline constexpr platform::Name<> kDeleteAllChatLogNotification{"kDeleteAllChatLog_QVNotification"};

} // namespace zpconversations
