#pragma once

// The notifications the contact screens post. Each comment names the object
// the notification carries and its user-info keys; observers match the
// texts exactly, spelling included.
namespace zpcontacts {

// The friend list was stored anew: open chat screens refresh what they
// show of their partner. object: none; user info: none.
inline constexpr const char* kChatViewDisappearNotification = "kChatViewDisappear_QVNotification";

} // namespace zpcontacts
