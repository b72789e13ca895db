#pragma once

#include "ZPGroupNotifications.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QV_ZPMessageObject;

// A group-control event, in memory only: who did what in which room. Made
// from a received control message and posted to the screens that show rooms.
class QV_ZPRoomRemind : public std::enable_shared_from_this<QV_ZPRoomRemind> {
public:
    std::optional<int> type;
    std::optional<std::string> content;
    std::optional<std::string> userId;
    std::optional<std::string> fromUserId;
    std::optional<std::string> fromUserName;
    std::optional<std::string> toUserId;
    std::optional<std::string> toUserName;
    // The room JID.
    std::optional<std::string> objectId;
    // The room's server id (the message's fileName).
    std::optional<std::string> roomId;
    std::optional<double> time;
    std::optional<std::int64_t> fileSize;
    std::optional<std::string> other;

    // Copies the event from a control message: userId and fromUserId from
    // its fromUserId, time from timeSend, roomId from fileName, the rest
    // from the fields of the same names.
    void fromObject(const QV_ZPMessageObject& msg);
    // Posts kRoomNotification with this event (std::shared_ptr<QV_ZPRoomRemind>)
    // as its object.
    void notify();

    static constexpr auto kRoomNotification = zpgroups::kRoomNotification;
};
