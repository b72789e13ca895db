#include "QV_ZPRoomRemind.h"

#include "NotificationCenter.h"
#include "ZPGroupNotifications.h"
#include "QV_ZPMessageObject.h"

void QV_ZPRoomRemind::fromObject(const QV_ZPMessageObject& msg) {
    userId = msg.fromUserId;
    fromUserId = msg.fromUserId;
    fromUserName = msg.fromUserName;
    objectId = msg.objectId;
    time = msg.timeSend;
    toUserId = msg.toUserId;
    content = msg.content;
    type = msg.type;
    roomId = msg.fileName();
    fileSize = msg.fileSize;
    other = msg.other;
    toUserName = msg.toUserName;
}

void QV_ZPRoomRemind::notify() {
    // Observers receive the event as a shared record; an event not owned by
    // one travels as a copy.
    std::shared_ptr<QV_ZPRoomRemind> self = weak_from_this().lock();
    if (!self) self = std::make_shared<QV_ZPRoomRemind>(*this);
    platform::post(zpgroups::kRoomNotification, self);
}
