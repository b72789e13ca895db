#pragma once

#include "TypedNotification.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class ZPServer;
namespace platform {
class Image;
} // namespace platform

// The object of zpserver::kGroupHeadImageModifyNotifaction: a room's new
// picture (ZPServer::GroupHeadImage).
struct ZPGroupHeadImage {
    std::shared_ptr<const platform::Image> groupHeadImage;
    std::string roomJid;
};

// The object of zpserver::kFeedChangedNotification: a write to the friend
// circle the server accepted.
struct ZPFeedChange {
    enum class Kind {
        PostAdded,   // a post published ("b/circle/msg/add")
        PostDeleted, // a post deleted
        PostChanged, // a comment added or deleted, a like given or taken back
    };
    Kind kind = Kind::PostChanged;
    // The post's id (for a post added, the id the server gave it).
    std::string messageId;
    // The owner of the request's reply (a screen), when it had one: it has
    // shown the change itself.
    std::weak_ptr<const void> by;
};

// The notifications the API client posts. Each comment names the object the
// notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
namespace zpserver {

// object: ZPServer* (the signed-in server); user info: none.
inline constexpr platform::Name<ZPServer*> kLoginNotification{"kSystemLogin_QVNotifaction"};
// object: std::shared_ptr<const ZPServer::GroupHeadImage> (the room's new picture); user info: none.
inline constexpr platform::Name<std::shared_ptr<const ZPGroupHeadImage>>
    kGroupHeadImageModifyNotifaction{"kGroupHeadImageModifyNotifaction"};
// object: nlohmann::json {"uploadProgress": {"completedUnitCount", "totalUnitCount", "fractionCompleted"},
// "file": the message id}; user info: none.
inline constexpr platform::Name<nlohmann::json> kUploadFileProgressNotification{"kUploadFileProgressNotifaction"};
// object: ZPFeedChange (what changed, the post, who asked); user info: none. Posted after the request's own reply.
inline constexpr platform::Name<ZPFeedChange> kFeedChangedNotification{"kFeedChanged_QVNotification"};
// object: std::string (the user id); user info: none. The user's cached pictures were dropped (his profile is being
// read again): views showing them load them again.
inline constexpr platform::Name<std::string> kHeadImageDroppedNotification{"kHeadImageDropped_QVNotification"};

} // namespace zpserver
