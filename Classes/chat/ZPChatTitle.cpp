#include "ZPChatTitle.h"

#include "NotificationCenter.h"
#include "ZPChatState.h"

void ZPChatTitle::changeKeyBoard(const platform::Notification&) { notBuilt("title", "changeKeyBoard"); }
void ZPChatTitle::enteringNotifi(const platform::Notification&) { notBuilt("title", "enteringNotifi"); }
void ZPChatTitle::actionQuitChatVC(const platform::Notification&) { notBuilt("title", "actionQuitChatVC"); }
void ZPChatTitle::delFriend(const platform::Notification&) { notBuilt("title", "delFriend"); }
void ZPChatTitle::delRoom(const platform::Notification&) { notBuilt("title", "delRoom"); }
void ZPChatTitle::sendCourseMsg(const platform::Notification&) { notBuilt("title", "sendCourseMsg"); }
void ZPChatTitle::friendRemarkNotifi(const platform::Notification&) { notBuilt("title", "friendRemarkNotifi"); }
void ZPChatTitle::roomMembersRefreshNotifi(const platform::Notification&) {
    notBuilt("title", "roomMembersRefreshNotifi");
}
void ZPChatTitle::setBackGroundImageViewNotifi(const platform::Notification&) {
    notBuilt("title", "setBackGroundImageViewNotifi");
}

void ZPChatTitle::stopTimers() {
    state.enteringTimer.reset();
    state.noEnteringTimer.reset();
}
