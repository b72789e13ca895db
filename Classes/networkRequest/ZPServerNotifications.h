#pragma once

// The notifications the API client posts. Each comment names the object the
// notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
namespace zpserver {

// object: ZPServer* (the signed-in server); user info: none.
inline constexpr const char* kLoginNotification = "kSystemLogin_QVNotifaction";
// object: std::shared_ptr<const ZPServer::GroupHeadImage> (the room's new picture); user info: none.
inline constexpr const char* kGroupHeadImageModifyNotifaction = "kGroupHeadImageModifyNotifaction";
// object: nlohmann::json {"uploadProgress": {"completedUnitCount", "totalUnitCount", "fractionCompleted"},
// "file": the message id}; user info: none.
inline constexpr const char* kUploadFileProgressNotification = "kUploadFileProgressNotifaction";

} // namespace zpserver
