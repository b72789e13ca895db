#pragma once

// The notifications the chat's message cells post, and the one they observe
// that the screens post. The burn of a read-once message is announced with
// zpsession::kReadDelNotification (the session observes it and deletes the
// stored record). Observers match the texts exactly, spelling included.
namespace zpchatcells {

// object: std::shared_ptr<QV_ZPMessageObject> (the message whose avatar was tapped); user info: none.
inline constexpr const char* kHeadImageNotification = "kCellHeadImageNotification";
// object: std::shared_ptr<QV_ZPMessageObject> (the message of someone else whose avatar was held); user info: none.
inline constexpr const char* kLongGesHeadImageNotification = "kCellLongGesHeadImageNotification";
// object: int (the row of the message whose read count was tapped); user info: none.
inline constexpr const char* kShowReadPersonsNotification = "kCellShowReadPersonsNotifaction";

// Posted by the screens, observed by every cell.
// object: std::shared_ptr<QV_ZPMessageObject> (the received message whose media download ended); user info: none.
inline constexpr const char* kMsgDrawIsReceiveNotification = "kMsgDrawIsReceiveNotifaction";

} // namespace zpchatcells
