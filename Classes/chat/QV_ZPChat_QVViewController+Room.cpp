// The group's state in the chat: the personal mute check, the room events
// (ZPChatRoomState does the work), the title bar's group page and chat
// settings, and leaving when the room is left.

#include "QV_ZPChat_QVViewController.h"

#include "QV_RoomData.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPRoomObject.h"
#include "ZPRoomCommands.h"
#include "ZPChatRoomState.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

bool QV_ZPChat_QVViewController::showDisableSay() { return roomState_->showDisableSay(); }

void QV_ZPChat_QVViewController::onMember() {
    if (recording) return;
    hideKeyboard(true);
    const int64_t status = ZPInteger(groupStatus);
    if (status == 1 || status == 2) {
        hideKeyboard(false);
        ZPServer::sharedServer().showMsg(localized(status == 1 ? "ZP_OutOfTheGroup1" : "ZP_DissolutionGroup1"));
        return;
    }
    auto info = std::make_shared<QV_ZPRoomMember_QVVC>();
    info->qv_roomId = roomId.value_or(std::string());
    if (room && (!room->roomJid || room->roomJid->empty())) room->roomJid = roomJid;
    info->qv_room = room;
    info->qv_chatRoom = chatRoom;
    info->delegate = sharedSelf();
    info->membersNum = room ? room->curCount() : 0;
    // The page names the announcement the chat's bar shows.
    info->noticeArr = noticesArry();
    info->init();
    ZPNavigation::push(info);
}

void QV_ZPChat_QVViewController::createRoom() {
    if (recording) return;
    auto settings = std::make_shared<QV_ZPChatSetting_QVVC>();
    settings->user = chatPerson_;
    settings->room = room;
    settings->chatRoom = chatRoom;
    settings->init();
    ZPNavigation::push(settings);
}

void QV_ZPChat_QVViewController::onQuitRoom(const std::shared_ptr<QV_ZPRoomObject>& quit) {
    if (!quit || quit != chatRoom) return;
    // The chat closes, also from multi-select mode.
    isSelectMore = false;
    actionQuit();
}

void QV_ZPChat_QVViewController::onReceiveRoomRemind(const ZPRoomChange& change) {
    roomState_->onReceiveRoomRemind(change);
}
