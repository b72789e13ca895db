// The group's state in the chat: the personal mute check, the room events
// (ZPChatRoomState does the work) and leaving when the room is left.

#include "QV_ZPChat_QVViewController.h"

#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomRemind.h"
#include "ZPChatRoomState.h"

bool QV_ZPChat_QVViewController::showDisableSay() { return roomState_->showDisableSay(); }

void QV_ZPChat_QVViewController::onMember() { logNotBuilt("onMember: the group information page"); }

void QV_ZPChat_QVViewController::createRoom() { logNotBuilt("createRoom: the chat settings"); }

void QV_ZPChat_QVViewController::onQuitRoom(const Notification& n) {
    const auto* room = n.objectAs<std::shared_ptr<QV_ZPRoomObject>>();
    if (room && *room && *room == chatRoom) actionQuit();
}

void QV_ZPChat_QVViewController::onReceiveRoomRemind(const Notification& n) {
    const auto* remind = n.objectAs<std::shared_ptr<QV_ZPRoomRemind>>();
    if (remind && *remind) roomState_->onReceiveRoomRemind(*remind);
}
