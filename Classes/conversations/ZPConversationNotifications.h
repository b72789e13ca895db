#pragma once

// The notifications between the conversation list and the main screen. Each
// comment names the object the notification carries and its user-info keys;
// observers match the texts exactly, spelling included.
namespace zpconversations {

// The chat connection came online: the main screen fetches the person's
// rooms again. object: none; user info: none.
inline constexpr const char* kSyncRoomsNotification = "kJinQianTaiTongBuQuanZu_QVNotifaction";
// The main screen's room fetch ended (stored, failed or unreachable).
// object: none; user info: none.
inline constexpr const char* kSyncRoomsCompleteNotification = "kJinQianTaiTongBuQuanZuComplete_QVNotifaction";
// The person agreed to a shared group link and the app shell kept it
// ("shareInfo"): the list joins the group now when the chat connection is
// online. object: none; user info: none.
inline constexpr const char* kShareLinkKeptNotification = "kShareLinkKept_QVNotifaction";

} // namespace zpconversations
