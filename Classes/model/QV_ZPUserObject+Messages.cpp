// The operations of the friend rows that reach the message store: deleting
// a partner with its messages, the expiry sweep of the recent conversations
// and sending a message from a row.

#include "QV_ZPUserObject.h"

#include "Clock.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <memory>

namespace {

// Every message of the conversation with `peerId`; its table stays.
void deleteMessagesWith(const std::string& peerId) {
    QV_ZPMessageObject messages;
    messages.fromUserId = QV_ZPUserBaseObj::myUserId();
    messages.toUserId = peerId;
    messages.deleteAll();
}

} // namespace

void QV_ZPUserObject::deleteUserAndMsg(const std::string& userId) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = userId;
    row->notifyDelFriend();
    row->deleteRow();
    deleteMessagesWith(userId);
}

void QV_ZPUserObject::deleteRoom(const std::string& roomJid) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = roomJid;
    row->notifyDelRoom();
    row->deleteRow();
    deleteMessagesWith(roomJid);
}

bool QV_ZPUserObject::QV_deleteUserChatRecordTimeOutMsg() {
    auto store = QV_ZPMessageObject::sharedInstance();
    const auto recent = store->fetchRecentChat();
    if (!recent) return true;
    for (const auto& item : *recent) {
        if (item && item->user) store->deleteTimeOutMsg(item->user->userId, item->user->chatRecordTimeOut);
    }
    return true;
}

std::string QV_ZPUserBaseObj::doSendMsg(int type, const std::string& content) {
    auto msg = std::make_shared<QV_ZPMessageObject>();
    const auto& myself = ZPServer::sharedServer().myself;
    if (myself && !myself->userId.empty()) msg->fromUserId = myself->userId;
    if (myself && !myself->userNickname.empty()) msg->fromUserName = myself->userNickname;
    msg->toUserId = userId;
    if (!userNickname.empty()) msg->toUserName = userNickname;
    msg->content = content;
    msg->setFileName(userHead);
    msg->type = type;
    msg->setTimeSend(platform::wallNow());
    msg->isSend = 0;
    msg->setMsgId();
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
    return msg->messageId.value_or(std::string());
}
